/*
 * Turns the mouse button's state into events on one object. The press frame picks the target by
 * raycast and remembers it in pressed_; later frames use that reference without casting again,
 * until release clears it.
 */
#include "platform/physics/pointer_events.h"

#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace sudsy::physics_detail {

void PointerEvents::Update() {
    const Input& input = Input::Current();
    if (input.GetMouseButtonDown(0)) {
        // A press that finds no camera or hits nothing leaves no target, so its later frames send
        // neither Drag nor Up.
        pressed_ = nullptr;
        Camera* camera = Camera::main();
        if (camera == nullptr) return;
        const Ray ray = camera->ScreenPointToRay(input.mousePosition());
        const float reach = camera->farClipPlane - camera->nearClipPlane;
        if (auto hit = Physics::Raycast(ray, reach)) {
            pressed_ = hit->object;
            Send(*hit->object, Event::Down);
        }
    } else if (!input.GetMouseButton(0)) {
        if (Object* o = pressed_.get()) {
            // Cleared before the handlers run, so they already see the press as over.
            pressed_ = nullptr;
            Send(*o, Event::Up);
        }
        pressed_ = nullptr;
    } else if (Object* o = pressed_.get()) {
        Send(*o, Event::Drag);
    }
}

void PointerEvents::Send(Object& target, Event event) {
    // Handlers may add components: walk a copy.
    auto components = receivers_.Lend();
    components->assign(target.components().begin(), target.components().end());
    for (const auto& c : *components) {
        // Tested just before each call, so a component that an earlier handler disabled is
        // skipped.
        if (!c->isActiveAndEnabled()) continue;
        switch (event) {
            case Event::Down:
                engine_.Guard(*c, "OnMouseDown", [&] { c->OnMouseDown(); });
                break;
            case Event::Drag:
                engine_.Guard(*c, "OnMouseDrag", [&] { c->OnMouseDrag(); });
                break;
            case Event::Up:
                engine_.Guard(*c, "OnMouseUp", [&] { c->OnMouseUp(); });
                break;
        }
    }
    components->clear();  // holds no component past its event
}

}  // namespace sudsy::physics_detail
