/*
 * Turns taps into thrown water balls and water jets. Both controllers poll for a press in Update
 * and cast a ray from the main camera to find the tapped point. The ball controller needs two
 * presses, one to make a ball and one to throw it; the throw then runs as a sequence that moves
 * the ball a step per frame, spawns the landing effects and destroys the ball. The jet is spawned
 * at once and not tracked afterwards.
 */
#include "tools/water_props.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "tools/tool_util.h"

namespace sudsy {

// Keys must be in ascending time, since the first key at or past t picks the segment. With keys
// (0,0), (0.5,0.8), (1,1), t = 0.75 gives 0.8 + 0.2 * 0.5 = 0.9. Two keys at the same time make a
// step: the earlier value holds at that time, the later one just after.
float EvaluateCurve(const std::vector<Vec2>& keys, float t) {
    if (keys.empty()) return t;
    if (t <= keys.front().x) return keys.front().y;
    for (size_t k = 1; k < keys.size(); ++k) {
        const Vec2 a = keys[k - 1], b = keys[k];
        if (t <= b.x) {
            const float span = b.x - a.x;
            return span > 0 ? a.y + (b.y - a.y) * ((t - a.x) / span) : b.y;
        }
    }
    return keys.back().y;
}

namespace {

// The tap's hit on the default layers, seen from the main camera.
std::optional<RaycastHit> TapHit() {
    const Ray ray = tool_util::MainCamera().ScreenPointToRay(Input::Current().mousePosition());
    return Physics::Raycast(ray);
}

}  // namespace

const TypeInfo& WaterBall::Type() {
    using T = WaterBall;
    static const TypeInfo t = TypeBuilder<T>("WaterBall")
                                  .Field("_WaterBallParticleSystem", &T::_WaterBallParticleSystem)
                                  .Field("_SpeedCurve", &T::_SpeedCurve)
                                  .Field("_Speed", &T::_Speed)
                                  .Field("_SplashTemplate", &T::_SplashTemplate)
                                  .Field("_SpillTemplate", &T::_SpillTemplate)
                                  .Build();
    return t;
}

void WaterBall::Throw(Vec3 target) {
    // Without this stop, two flights would both set the position each frame.
    engine().StopSequence(flight_);
    flight_ = engine().StartSequence(*this, Flight(target));
}

bool WaterBall::flying() const {
    // flight_ keeps its id after a flight ends, so the count of running sequences decides.
    return flight_ && engine().RunningSequences(*this) > 0;
}

Sequence WaterBall::Flight(Vec3 target) {
    float t = 0;
    const Vec3 start = transform().position();
    while (t < 1) {
        // The clamp keeps a curve that leaves 0..1 from carrying the ball behind its start or past
        // the target.
        const float share = std::clamp(EvaluateCurve(_SpeedCurve, t), 0.0f, 1.0f);
        transform().SetPosition(start + (target - start) * share);
        if (glm::distance(transform().position(), target) < kArriveDistance) break;
        // _Speed must be positive for t to reach 1; at 2, a flight lasts about half a second
        // unless it arrives early.
        t += engine().time.deltaTime * _Speed;
        co_await NextFrame();
    }
    // The loop can end with the ball short of the target, so the effects use the target itself,
    // not the ball's position.
    Land(start, target);
}

void WaterBall::Land(Vec3 start, Vec3 target) {
    // Only the ball's own system stops; its children run out by themselves.
    _WaterBallParticleSystem->Stop(false, ParticleStopBehavior::StopEmittingAndClear);
    // Height is dropped so that the effects turn only about the vertical axis.
    const Vec3 d(target.x - start.x, 0, target.z - start.z);
    const Quat facing = tool_util::LookRotation(d);
    tool_util::Spawn(*_SplashTemplate, target, facing);
    const Vec3 back = start - target;
    const float len = glm::length(back);
    if (len > 0) {
        // Rounding could push the ratio just outside -1..1, where acos gives NaN. A start 3 above
        // and 4 across from the target gives 0.6, about 53 degrees, so it spills; one straight
        // above gives 0 and does not.
        const float cosUp = std::clamp(back.y / len, -1.0f, 1.0f);
        if (glm::degrees(std::acos(cosUp)) > kSpillAngle)
            tool_util::Spawn(*_SpillTemplate, target, facing);
    }
    engine().Destroy(&object(), 0.5f);
}

const TypeInfo& WaterBallControll::Type() {
    using T = WaterBallControll;
    static const TypeInfo t = TypeBuilder<T>("WaterBallControll")
                                  .Field("_update", &T::_update)
                                  .Field("_CreationPoint", &T::_CreationPoint)
                                  .Field("WaterBallTemplate", &T::WaterBallTemplate)
                                  .Field("waterBall", &T::waterBall)
                                  .Op("CreateWaterBall", &T::CreateWaterBall)
                                  .Build();
    return t;
}

void WaterBallControll::Update() {
    if (!_update || !Input::Current().GetMouseButtonDown(0)) return;
    if (!WaterBallCreated()) {
        CreateWaterBall();
        // Returning here keeps one press from both making and throwing the ball.
        return;
    }
    // A press that meets no collider leaves the ball waiting; one during a flight redirects the
    // ball from where it is.
    if (const auto hit = TapHit()) ThrowWaterBall(hit->point);
}

void WaterBallControll::CreateWaterBall() {
    Object& copy = tool_util::Spawn(WaterBallTemplate->object(),
                                    _CreationPoint->transform().position(), Quat(1, 0, 0, 0));
    // Calling this while a ball exists drops the reference to the old one but does not destroy it.
    waterBall = copy.GetComponent<WaterBall>();
}

void WaterBallControll::ThrowWaterBall(Vec3 target) {
    // Needs a ball in waterBall; Update checks that first.
    waterBall->Throw(target);
}

const TypeInfo& WaterTubeController::Type() {
    using T = WaterTubeController;
    static const TypeInfo t = TypeBuilder<T>("WaterTubeController")
                                  .Field("_update", &T::_update)
                                  .Field("_CreationPoint", &T::_CreationPoint)
                                  .Field("_WaterTubeTemplate", &T::_WaterTubeTemplate)
                                  .Build();
    return t;
}

void WaterTubeController::Update() {
    if (!_update || !Input::Current().GetMouseButtonDown(0)) return;
    if (const auto hit = TapHit()) InstantiateWaterTube(hit->point);
}

void WaterTubeController::InstantiateWaterTube(Vec3 hitPoint) {
    const Vec3 p = _CreationPoint->transform().position();
    // The jet stays level however high or low the tapped point is.
    const Vec3 d(hitPoint.x - p.x, 0, hitPoint.z - p.z);
    tool_util::Spawn(*_WaterTubeTemplate, p, tool_util::LookRotation(d));
}

const TypeInfo& DestroyAnimCallback::Type() {
    static const TypeInfo t =
        TypeBuilder<DestroyAnimCallback>("DestroyAnimCallback")
            .Op("AnimationCallback_Destroy", &DestroyAnimCallback::AnimationCallback_Destroy)
            .Build();
    return t;
}

void DestroyAnimCallback::AnimationCallback_Destroy() {
    engine().Destroy(&object());
}

void RegisterWaterPropTypes(TypeRegistry& registry) {
    registry.Add(WaterBall::Type());
    registry.Add(WaterBallControll::Type());
    registry.Add(WaterTubeController::Type());
    registry.Add(DestroyAnimCallback::Type());
}

}  // namespace sudsy
