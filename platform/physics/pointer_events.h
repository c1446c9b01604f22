#pragma once
// Internal: the pointer's events on colliders. A press casts a ray from the main camera; the hit
// collider's object gets OnMouseDown, then OnMouseDrag in every later frame the pointer stays
// down, and OnMouseUp in the first frame it is up again, wherever the pointer has gone since.
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/core/reusable.h"

namespace sudsy::physics_detail {

class PointerEvents {
public:
    explicit PointerEvents(Engine& engine) : engine_(engine) { receivers_.Reserve(kReceiversKept); }
    // Runs once per frame, after the physics steps.
    void Update();

private:
    // More components than this on one pressed object is rare: the first press then grows nothing.
    static constexpr size_t kReceiversKept = 32;
    enum class Event { Down, Drag, Up };
    void Send(Object& target, Event event);

    Engine& engine_;
    Ref<Object> pressed_;  // the object the current press began on
    // Send's copy of the target's components, kept so a drag frame allocates nothing.
    Reusable<std::vector<std::shared_ptr<Component>>> receivers_;
};

}  // namespace sudsy::physics_detail
