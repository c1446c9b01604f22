#include "levels/household/SofaCleaningScript.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "flow/level_complete.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/physics/physics.h"
#include "platform/render/particles.h"
#include "platform/touch/touch.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tools/held_tool.h"
#include "tools/tool_util.h"

namespace sudsy {

namespace {

using T = SofaCleaningScript;

constexpr Vec3 kPlayView{1.3f, 5.61f, 2.86f};
constexpr Vec3 kPlayAngles{40, 180, 0};
constexpr float kIntroSeconds = 1;
constexpr float kRayHeight = 5;
constexpr Vec3 kEndView{1.3f, 6.4f, 3.8f};
constexpr Vec3 kRevealPosition{0, 0, 0};
constexpr float kPutAwayToCamera = 1;
constexpr float kCameraSeconds = 1;
constexpr float kRevealToHandOff = 2;

}  // namespace

const TypeInfo& SofaCleaningScript::Type() {
    static const TypeInfo t = Fields<T>("SofaCleaningScript")
                                  .Op(SUDSY_NAME(PaintEnabler))
                                  .Op(SUDSY_NAME(cleanValChecking))
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void SofaCleaningScript::Start() {
    paintController = false;
    is_SceneComplete = false;
    dragUnlocked_ = false;
    frame::SchedulePaintEnabler(*this, "PaintEnabler");
    incFactor = frame::IncFactor(noOfTask);
    reveal.BeforeAfterCanvas->SetActive(false);
    // The roller waits for the camera: dragged before it settles, it would slide off screen.
    Drag().SetEnabled(false);
    HeldTool& tool = Tool();
    tool.SetEnabled(false);
    // A gate switched off before its start leaves its brushes as the scene woke them: on.
    for (const Ref<PaintBrush>& brush : tool.brushes) brush->SetEnabled(false);
    Transform& cam = Cam->transform();
    tween::LocalMove(cam, kPlayView, kIntroSeconds).SetEase(Ease::Linear);
    tween::LocalRotate(cam, kPlayAngles, kIntroSeconds)
        .SetEase(Ease::Linear)
        .OnComplete(*this, [this] {
            if (is_SceneComplete) return;
            dragUnlocked_ = true;
            Drag().SetEnabled(true);
            Tool().SetEnabled(true);
        });
}

void SofaCleaningScript::PaintEnabler() {
    paintController = true;
}

void SofaCleaningScript::Update() {
    // Before the gallery guard: a press on the open gallery is the gallery's, also once it shuts.
    TakePress();
    if (GalleryOpen()) return;
    cleanValChecking();
    StandOnCushion();
}

void SofaCleaningScript::cleanValChecking() {
    // A counter that has not counted yet reads 0, which is no clean sofa.
    if (!CC->hasCounted()) return;
    if (frame::PassBelow(CC->alphaRatio(), kCleanBelow, paintController, is_SceneComplete)) {
        frame::TaskStep(*fill, incFactor);
        engine().StartSequence(*this, SceneComplete());
    }
}

void SofaCleaningScript::TakePress() {
    const Input& input = Input::Current();
    const bool movable = dragUnlocked_ && !is_SceneComplete;
    if (input.GetMouseButtonDown(0)) {
        pressOnUi_ = GalleryOpen() || EventSystem::Current().IsPointerOverGameObject();
        // The roller comes to the finger, so a press anywhere on the seat rolls from there.
        if (movable && !pressOnUi_) PlaceUnder(input.mousePosition());
    }
    // A press that began on a button is not the roller's.
    const bool drag = movable && !(pressOnUi_ && input.GetMouseButton(0));
    PlaneDragGesture& gesture = Drag();
    if (gesture.enabled() != drag) gesture.SetEnabled(drag);
}

void SofaCleaningScript::PlaceUnder(Vec2 screenPoint) {
    const Ray ray = tool_util::MainCamera().ScreenPointToRay(screenPoint);
    Transform& roller = transform();
    const Vec3 at = roller.position();
    // Where the ray meets the level of the roller's base, if it does in front of the camera.
    if (std::abs(ray.direction.y) < 1e-6f) return;
    const float t = (at.y - ray.origin.y) / ray.direction.y;
    if (t <= 0) return;
    const Vec3 point = ray.GetPoint(t);
    roller.SetPosition({point.x, at.y, point.z});
}

void SofaCleaningScript::StandOnCushion() {
    Transform& roller = transform();
    Vec3 at = roller.position();
    // Its own colliders sit on the layer this ray leaves out, so it finds what lies below.
    const std::optional<RaycastHit> hit =
        Physics::Raycast(at + Vec3(0, kRayHeight, 0), Vec3(0, -1, 0), kInfinity,
                         LayerBit(kDefaultLayer), QueryTriggers::Collide);
    if (!hit || hit->object == nullptr || hit->object->name != kCushionName) return;
    at.y = hit->point.y;
    roller.SetPosition(at);
    const float share = std::clamp(RotSpeed * engine().time.deltaTime, 0.0f, 1.0f);
    roller.SetRotation(
        LerpNormalized(roller.rotation(), FromToRotation({0, 1, 0}, hit->normal), share));
}

void SofaCleaningScript::LateUpdate() {
    if (GalleryOpen()) return;
    const Input& input = Input::Current();
    if (input.GetMouseButton(0) && Drag().enabled()) {
        const float y = input.GetAxis("Mouse Y");
        if (y < 0) Roll(kRollToward, kRollAway);
        if (y > 0) Roll(kRollAway, kRollToward);
    }
    if (input.GetMouseButtonUp(0)) PauseRolls();
}

void SofaCleaningScript::Roll(const char* play, const char* pause) {
    // Only this roller's rolls: other preset tweens in the scene may share the identifiers.
    Object& cylinder = *RollerCylinder;
    tween::PauseById(cylinder, pause);
    tween::PlayById(cylinder, play);
}

void SofaCleaningScript::PauseRolls() {
    Object& cylinder = *RollerCylinder;
    tween::PauseById(cylinder, kRollAway);
    tween::PauseById(cylinder, kRollToward);
}

PlaneDragGesture& SofaCleaningScript::Drag() {
    return frame::Require<PlaneDragGesture>(object(), "the roller's drag");
}

HeldTool& SofaCleaningScript::Tool() {
    return frame::Require<HeldTool>(object(), "the roller's brush gate");
}

Sequence SofaCleaningScript::SceneComplete() {
    Drag().SetEnabled(false);
    PauseRolls();
    Tool().SetEnabled(false);
    RollerBody->SetActive(false);
    co_await Wait(kPutAwayToCamera);
    frame::CameraStep(*this, {.localPosition = kEndView, .duration = kCameraSeconds}, [this] {
        frame::PlayEndEffect(EndPs, EndSound);
        BeforeAfterFun();
    });
    co_await Wait(kCameraSeconds + kRevealToHandOff);
    frame::HandOff();
}

void SofaCleaningScript::BeforeAfterFun() {
    frame::BeforeAfter(*this,
                       {.scene = reveal, .revealPosition = kRevealPosition, .endView = kEndView});
}

// ---------------------------------------------------------------------------------------------

void RegisterSofaCleaningScriptTypes(TypeRegistry& registry) {
    registry.Add(SofaCleaningScript::Type());
}

}  // namespace sudsy
