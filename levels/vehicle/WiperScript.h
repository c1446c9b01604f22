#pragma once
// The windscreen level's wiper phase: waits for the wiper layer to be wiped clean, then plays the
// ending (bar to full, end view, end effect, before/after reveal) and hands off to the
// level-complete screen. It sits on the wiper tool, so it starts when the wiper is handed out.
#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class CoverageCounterComponent;
class ParticleSystem;
class WindScreenScript;

class WiperScript : public ComponentOf<WiperScript> {
    SUDSY_COMPONENT(WiperScript)
public:
    Ref<ParticleSystem> EndPs;
    Ref<Object> Cam;
    // The wiper's visible part, hidden when the glass is clean.
    Ref<Object> WiperObj;
    Ref<Object> BeforeAfterCanvas;
    Ref<Object> HalfDirtyMesh;
    Ref<Object> BeforeText;
    Ref<Object> AfterText;
    Ref<AudioSource> Woosh;
    Ref<AudioSource> InterfaceSFx;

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
