#pragma once
// Sponge and drag tools: behaviours that make a cleaning tool follow the pointer and voice it.
// The mesh-painting brush on the tool does the cleaning; these only place, orient and sound it.
// Each works alone; none calls another.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class LocalPosClamp;

// Slides the tool towards the point where the pointer's ray meets a collider, smoothed by
// `speed` per second of scaled time. Runs after all frame handlers, so the clamp on the same
// tool sees the new position only in the next frame.
class Drag : public ComponentOf<Drag> {
    SUDSY_COMPONENT(Drag)
public:
    float speed = 0;
    // The clamp on the same tool; it runs by itself, Drag never calls it.
    Ref<LocalPosClamp> l;
    void LateUpdate() override;
};

// Moves the tool by the pointer's screen motion while the pointer drags on the tool's collider
// (0.01 world units per pixel: up is +y, right is -z), kept inside a world-space box.
class SpongeDragController : public ComponentOf<SpongeDragController> {
    SUDSY_COMPONENT(SpongeDragController)
public:
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
    Ref<AudioSource> spongesound;

    // The first live instance created (nothing reads it).
    static Ref<SpongeDragController> _instance;

    void Awake() override;
    void OnMouseDown() override;
    void OnMouseDrag() override;
    void OnMouseUp() override;

private:
    Vec3 lastMousePos{0};
};

// Rocks the tool: local rotation (180, local x * Factor, 0) every physics step.
class SpongeRotation : public ComponentOf<SpongeRotation> {
    SUDSY_COMPONENT(SpongeRotation)
public:
    float Factor = 0;
    void FixedUpdate() override;
};

// Scrubbing sounds and soft vibrations while the pointer is held, paced by a count of held
// frames that is never reset.
class SpongeDragScript : public ComponentOf<SpongeDragScript> {
    SUDSY_COMPONENT(SpongeDragScript)
public:
    std::vector<Ref<AudioSource>> cleaning;
    void Start() override;
    void Update() override;
    // Held frames over the behaviour's whole life.
    int heldFrames() const { return counter; }

private:
    int counter = 0;
    bool sound = false;
};

void RegisterSpongeTypes(TypeRegistry& registry);

}  // namespace sudsy
