#pragma once
// A tool that works only while the pointer is held after a press outside the UI: its brushes
// paint, its spray plays and, where it follows an object, it glides after it. A still tool would
// otherwise keep painting the spot it rests on.
#include <vector>

#include "platform/core/type.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/particles.h"

namespace sudsy {

class HeldTool : public ComponentOf<HeldTool> {
    SUDSY_COMPONENT(HeldTool)
public:
    std::vector<Ref<PaintBrush>> brushes;
    // May be left unset (a sponge has no spray).
    Ref<ParticleSystem> spray;
    // May be left unset (a tool carried by its parent).
    Ref<Object> follow;
    // Where the tool sits from the followed object, in world units.
    Vec3 offset{0};
    // When set (not 0): the tool keeps to this world z, on the main camera's line of sight
    // through the followed object, so it stays under the pointer at its own depth.
    float depth = 0;
    // Share of the way covered per second of scaled time.
    float speed = 18;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

    bool working() const { return working_; }

private:
    void SetWorking(bool on);
    bool working_ = false;
    // Shown while the pointer is held: the hold counts from the next frame, as a fresh press
    // would, unless it is over the UI.
    bool takeHold_ = false;
};

void RegisterHeldToolTypes(TypeRegistry& registry);

}  // namespace sudsy
