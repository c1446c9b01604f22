/*
 * Switches brushes and spray together on pointer presses and releases, and moves the tool in the
 * late step. Update decides when work starts or ends, SetWorking changes the state and everything
 * tied to it, and LateUpdate glides only while that state is set. OnEnable arms a flag that lets a
 * pointer already down count as a press.
 */
#include "tools/held_tool.h"

#include <algorithm>
#include <utility>

#include "flow/level_complete.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"

namespace sudsy {

const TypeInfo& HeldTool::Type() {
    static const TypeInfo t = TypeBuilder<HeldTool>("HeldTool")
                                  .Field("brushes", &HeldTool::brushes)
                                  .Field("spray", &HeldTool::spray)
                                  .Field("follow", &HeldTool::follow)
                                  .Field("offset", &HeldTool::offset)
                                  .Field("depth", &HeldTool::depth)
                                  .Field("speed", &HeldTool::speed)
                                  .Build();
    return t;
}

void HeldTool::OnEnable() {
    takeHold_ = true;
}

void HeldTool::Start() {
    // Brushes left enabled in the scene would paint before the first press.
    for (const Ref<PaintBrush>& b : brushes) b->SetEnabled(false);
}

void HeldTool::Update() {
    // The open gallery stops time and play; its own buttons take the pointer.
    if (GalleryOpen()) return;
    const Input& input = Input::Current();
    const bool held = input.GetMouseButton(0);
    // The flag is spent in the first Update without a fresh press, held or not, so a later hold
    // needs its own press.
    const bool newHold = input.GetMouseButtonDown(0) || (std::exchange(takeHold_, false) && held);
    if (newHold && !EventSystem::Current().IsPointerOverGameObject()) SetWorking(true);
    if (input.GetMouseButtonUp(0)) SetWorking(false);
}

void HeldTool::LateUpdate() {
    if (!working_ || !follow) return;
    Transform& t = transform();
    // The cap stops a long frame from overshooting: at speed 18, a 0.02 s frame covers 0.36 of the
    // gap and a 0.1 s frame lands on the target.
    const float k = std::clamp(speed * engine().time.deltaTime, 0.0f, 1.0f);
    Vec3 target = follow->transform().position();
    const Camera* camera = Camera::main();
    if (depth != 0 && camera != nullptr) {
        // Stretches or shortens the line from the eye to the target until its z equals depth. With
        // the eye at z -10, the target at 0 and depth -5, the factor is 5 / 10, the midpoint.
        const Vec3 eye = camera->transform().position();
        const float along = target.z - eye.z;
        // NOTE: a followed object level with the camera keeps its own depth.
        if (along != 0) target = eye + (target - eye) * ((depth - eye.z) / along);
    }
    const Vec3 at = t.position();
    t.SetPosition(at + (target + offset - at) * k);
}

void HeldTool::OnDisable() {
    // A tool hidden or sent away while held must not paint on when it is shown again.
    if (working_) SetWorking(false);
}

void HeldTool::SetWorking(bool on) {
    working_ = on;
    for (const Ref<PaintBrush>& b : brushes) b->SetEnabled(on);
    if (ParticleSystem* s = spray.get()) {
        if (on)
            s->Play();
        else
            s->Stop();
    }
}

void RegisterHeldToolTypes(TypeRegistry& registry) {
    registry.Add(HeldTool::Type());
}

}  // namespace sudsy
