/*
 * Moves tools after the pointer in two ways, by ray hit or by screen motion, turns a tool by its
 * position and paces scrubbing feedback. Drag works afresh from the ray of each frame, while
 * SpongeDragController measures from a stored pointer position, so its press handler has to run
 * before its drag handler. SpongeDragScript derives both vibration and sound from one count of
 * held frames.
 */
#include "tools/sponge.h"

#include <algorithm>

#include "ads/vibration_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "tools/clamps.h"
#include "tools/tool_util.h"

namespace sudsy {

const TypeInfo& Drag::Type() {
    static const TypeInfo t =
        TypeBuilder<Drag>("Drag").Field("speed", &Drag::speed).Field("l", &Drag::l).Build();
    return t;
}

void Drag::LateUpdate() {
    const Input& input = Input::Current();
    // The ray is built every frame, held or not, so a main camera must exist.
    const Ray ray = tool_util::MainCamera().ScreenPointToRay(input.mousePosition());
    // A hold that began on a button belongs to the button: the tool stays where it is.
    if (!input.GetMouseButton(0) || EventSystem::Current().holdBeganOverUi()) return;
    const auto hit = Physics::Raycast(ray);
    // A ray that meets nothing leaves the tool where it is.
    if (!hit) return;
    // This is a share of the remaining gap, so the tool slows as it nears the target. At speed 10
    // a 0.02 s frame covers 0.2 of the gap, and the cap at 1 prevents overshooting in a long
    // frame.
    const float t = std::clamp(speed * engine().time.deltaTime, 0.0f, 1.0f);
    const Vec3 old = transform().localPosition();
    // The hit point is a world point used as a local target, as the tools were tuned.
    transform().SetLocalPosition(old + (hit->point - old) * t);
}

Ref<SpongeDragController> SpongeDragController::_instance;

const TypeInfo& SpongeDragController::Type() {
    using T = SpongeDragController;
    static const TypeInfo t = TypeBuilder<T>("SpongeDragController")
                                  .Field("xmin", &T::xmin)
                                  .Field("xmax", &T::xmax)
                                  .Field("ymin", &T::ymin)
                                  .Field("ymax", &T::ymax)
                                  .Field("zmin", &T::zmin)
                                  .Field("zmax", &T::zmax)
                                  .Field("spongesound", &T::spongesound)
                                  .Build();
    return t;
}

void SpongeDragController::Awake() {
    if (!_instance) _instance = this;
}

void SpongeDragController::OnMouseDown() {
    // Without this the first drag would measure from where the previous one ended, and the tool
    // would jump.
    lastMousePos = Vec3(Input::Current().mousePosition(), 0);
    // A sound that is still playing is left to run instead of starting over.
    if (!spongesound->isPlaying()) spongesound->Play();
}

void SpongeDragController::OnMouseDrag() {
    VibrationManager::Instance().SoftVibration();
    Log("drag");
    const Vec3 mouse(Input::Current().mousePosition(), 0);
    const float dx = mouse.x - lastMousePos.x;
    const float dy = mouse.y - lastMousePos.y;
    const Vec3 p = transform().position();
    // A motion of 50 pixels up and 20 right raises y by 0.5 and lowers z by 0.2 before the limits
    // apply. No pointer motion goes into x, which is only held within its range.
    transform().SetPosition({ClampTo(p.x, xmin, xmax), ClampTo(p.y + dy * 0.01f, ymin, ymax),
                             ClampTo(p.z - dx * 0.01f, zmin, zmax)});
    // Stored even when a limit cut the move, so pointer travel past the edge is not saved up and
    // turning back moves the tool at once.
    lastMousePos = mouse;
}

void SpongeDragController::OnMouseUp() {
    spongesound->Stop();
}

const TypeInfo& SpongeRotation::Type() {
    static const TypeInfo t = TypeBuilder<SpongeRotation>("SpongeRotation")
                                  .Field("Factor", &SpongeRotation::Factor)
                                  .Build();
    return t;
}

void SpongeRotation::FixedUpdate() {
    // All three angles are rewritten, so a turn given to this transform elsewhere does not last.
    // At local x 0.5 with a Factor of 40 the yaw is 20 degrees.
    transform().SetLocalEulerAngles({180, transform().localPosition().x * Factor, 0});
}

const TypeInfo& SpongeDragScript::Type() {
    static const TypeInfo t = TypeBuilder<SpongeDragScript>("SpongeDragScript")
                                  .Field("cleaning", &SpongeDragScript::cleaning)
                                  .Build();
    return t;
}

void SpongeDragScript::Start() {
    // The flag gates the sounds only; the vibrations do not look at it.
    sound = true;
}

void SpongeDragScript::Update() {
    const Input& input = Input::Current();
    if (input.GetMouseButton(0)) {
        // Short presses add up, because the count carries over: holds of 12 and 8 frames together
        // reach the first sound at 20, a frame that also vibrates.
        ++counter;
        if (counter % 5 == 0) VibrationManager::Instance().SoftVibration();
        if (counter % 20 == 0) {
            Log("UnderCount");
            if (sound) {
                Log("UnderSound");
                // The pick is among the first five; a shorter list picks among what it has.
                const int n = std::min<int>(5, static_cast<int>(cleaning.size()));
                if (n > 0) cleaning[engine().random.Range(0, n - 1)]->Play();
            }
        }
    }
    // Successive picks can leave several sources playing, so a release stops the whole list.
    if (input.GetMouseButtonUp(0))
        for (auto& source : cleaning) source->Stop();
}

void RegisterSpongeTypes(TypeRegistry& registry) {
    registry.Add(Drag::Type());
    registry.Add(SpongeDragController::Type());
    registry.Add(SpongeRotation::Type());
    registry.Add(SpongeDragScript::Type());
}

}  // namespace sudsy
