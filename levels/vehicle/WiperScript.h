#pragma once
// The windscreen level's wiper phase: waits for the wiper layer to be wiped clean, then plays the
// ending (bar to full, end view, end effect, before/after reveal) and hands off to the
// level-complete screen. It sits on the wiper tool, so it starts when the wiper is handed out.
#include "levels/frame/frame.h"
#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class CoverageCounterComponent;
class ParticleSystem;
class WindScreenScript;

class WiperScript : public ComponentOf<WiperScript> {
    SUDSY_COMPONENT(WiperScript)
public:
    SUDSY_FIELD(Ref<ParticleSystem>, EndPs);
    SUDSY_FIELD(Ref<Object>, Cam);
    // The wiper's visible part, hidden when the glass is clean.
    SUDSY_FIELD(Ref<Object>, WiperObj);
    SUDSY_FIELD(frame::RevealFields, reveal);

    // Taken on start.
    Ref<CoverageCounterComponent> CCWiper;
    Ref<WindScreenScript> WSS;

    void Start() override;
    void Update() override;

    Sequence SceneLoading();
    void BeforeAfterFun();

    bool sceneController() const { return SceneController; }

private:
    bool SceneController = false;
};

// Adds WiperScript (called by RegisterWindScreenScriptTypes).
void RegisterWiperScriptTypes(TypeRegistry& registry);

}  // namespace sudsy
