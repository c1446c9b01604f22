// The before/after reveal: the camera settles on the end view, then the dirty half and the two
// labels slide in together.
#include "levels/frame/frame.h"
#include "platform/audio/audio_source.h"
#include "platform/render/camera.h"

namespace sudsy::frame {

namespace {

using Kind = BeforeAfterParams::CameraStepKind;

// The label's UI rectangle: the first component of the object with an anchored position.
AnchoredTarget& AnchoredOn(const Ref<Object>& label) {
    Object& o = label.Require();
    for (const auto& c : o.components())
        if (c->alive())
            if (auto* a = dynamic_cast<AnchoredTarget*>(c.get())) return *a;
    throw MissingReference(std::string(label.fieldName()) + " (no UI rectangle on '" + o.name +
                           "')");
}

void Play(const Ref<AudioSource>& source) {
    source.Require().Play();
}

// Starts all three slides in the same call, after the canvas is switched on. The woosh plays when
// the mesh arrives and the interface sound when the "after" label does; the "before" label ends
// silently.
void Slide(Component& owner, const BeforeAfterParams& p) {
    const RevealFields& scene = p.scene;
    scene.BeforeAfterCanvas->SetActive(true);
    // Copied for the callbacks, which run after this function has returned and so must not reach
    // through p.
    const Ref<AudioSource> woosh = scene.Woosh;
    const Ref<AudioSource> sfx = scene.InterfaceSFx;
    tween::LocalMove(scene.HalfDirtyMesh->transform(), p.revealPosition, p.meshSeconds)
        .SetEase(Ease::Linear)
        .OnComplete(owner, [woosh] { Play(woosh); });
    tween::AnchorPosX(AnchoredOn(scene.BeforeText), p.beforeX, p.labelSeconds)
        .SetEase(Ease::Linear);
    tween::AnchorPosX(AnchoredOn(scene.AfterText), p.afterX, p.labelSeconds)
        .SetEase(Ease::Linear)
        .OnComplete(owner, [sfx] { Play(sfx); });
}

}  // namespace

void BeforeAfter(Component& owner, const BeforeAfterParams& params) {
    // Marked before the camera step, so LevelEnding() is already true while the camera is still
    // travelling.
    MarkLevelEnding();
    if (params.cameraStep == Kind::None) {
        Slide(owner, params);
        return;
    }
    // The slide may start long after this call returns, so it holds its own copy of params and a
    // Ref to the owner; if the owner is gone by then, nothing slides.
    Ref<Component> self(&owner);
    auto slide = [self, params] {
        if (Component* c = self.get()) Slide(*c, params);
    };
    Object& cam = params.camera != nullptr ? *params.camera : MainCameraObject();
    // This step changes only the field of view: endView and cameraDelay play no part in it.
    if (params.cameraStep == Kind::FieldOfView) {
        Camera* camera = cam.GetComponent<Camera>();
        if (camera == nullptr) throw MissingReference("Camera on '" + cam.name + "'");
        tween::To<float>(
            TweenLink(*camera), [camera] { return camera->fieldOfView; },
            [camera](const float& v) { camera->fieldOfView = v; }, params.fieldOfView,
            params.fieldOfViewSeconds)
            .SetEase(Ease::Linear)
            .OnComplete(owner, slide);
        return;
    }
    // The slide waits for both the delay and the move: a cameraDelay of 0.5 and cameraSeconds of 2
    // start it after about 2.5 seconds.
    tween::LocalMove(cam.transform(), params.endView, params.cameraSeconds)
        .SetDelay(params.cameraDelay)
        .SetEase(Ease::Linear)
        .OnComplete(owner, slide);
}

}  // namespace sudsy::frame
