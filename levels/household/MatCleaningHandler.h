#pragma once
// The car mat level: the player sprays a muddy car floor mat with a spray gun until little mud is
// left; the mat then takes its clean look, the gun slides away, and confetti, the before/after
// reveal and the level-complete screen follow.
#include <memory>
#include <vector>

#include "levels/frame/frame.h"
#include "platform/core/type.h"
#include "platform/paint/components/paint_components.h"

namespace sudsy {

class AudioSource;
class Image;
class Material;

class MatCleaningHandler : public ComponentOf<MatCleaningHandler> {
    SUDSY_COMPONENT(MatCleaningHandler)
public:
    // The task ends once the mud's alpha ratio is at most this.
    static constexpr float kCleanAtMost = 0.107f;
    // Where the gun slides to (its local x) once the mat is clean, and how long it takes.
    static constexpr float kToolAwayX = 24;
    static constexpr float kToolAwaySeconds = 2;

    // The mat: a renderer with at least two material slots and the mud layer's counter.
    SUDSY_FIELD(Ref<Object>, carmat);
    SUDSY_FIELD(Ref<Object>, confetti);
    SUDSY_FIELD(Ref<Object>, spraytool);
    // The clean mat's material.
    SUDSY_FIELD(std::shared_ptr<Material>, newmat);
    SUDSY_FIELD(Ref<AudioSource>, spraysound);
    SUDSY_FIELD(Ref<Image>, fill);
    SUDSY_FIELD(int, noOfTask) = 1;
    SUDSY_FIELD(float, incFactor) = 1;
    SUDSY_FIELD(frame::RevealFields, reveal);

    void Start() override;
    void Update() override;

    // The confetti-loop completion, started once the gun has left.
    Sequence reloadScene();
    void BeforeAfterFun();

    bool ended() const { return isend; }
    // Whether the pointer is held on the scene (the press began outside the UI) before the end.
    bool spraying() const { return spraying_; }

private:
    void Pointer();
    void MatClean();
    void SwitchOffTool();

    bool isend = false;
    Ref<CoverageCounterComponent> _chcounter;
    bool spraying_ = false;
};

// Adds the level's component types.
void RegisterMatCleaningHandlerTypes(TypeRegistry& registry);

}  // namespace sudsy
