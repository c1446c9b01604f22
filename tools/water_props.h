#pragma once
// Water props driven by taps: a water ball made at a fixed point and thrown at the tapped spot,
// a water jet shot towards the tapped spot, and an animation event that removes its object.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/type.h"

namespace sudsy {

class ParticleSystem;

// A curve from 0..1 to a value, as keys (time, value) with straight lines between them and the
// end values held beyond the ends. An empty curve reads as its input.
float EvaluateCurve(const std::vector<Vec2>& keys, float t);

// The ball that WaterBallControll copies; it flies along `_SpeedCurve` and splashes.
class WaterBall : public ComponentOf<WaterBall> {
    SUDSY_COMPONENT(WaterBall)
public:
    Ref<ParticleSystem> _WaterBallParticleSystem;
    std::vector<Vec2> _SpeedCurve;  // share of the way covered against the flight parameter
    float _Speed = 1;               // flight parameter growth per second
    Ref<Object> _SplashTemplate;
    Ref<Object> _SpillTemplate;  // also made where the ball lands on a steep surface

    // Stops any flight in progress and flies from here towards the world point `target`.
    void Throw(Vec3 target);
    bool flying() const;

    // Closer than this to the target ends the flight.
    static constexpr float kArriveDistance = 0.4f;
    // A throw more than this far from vertical also spills.
    static constexpr float kSpillAngle = 30;

private:
    Sequence Flight(Vec3 target);
    void Land(Vec3 start, Vec3 target);
    SequenceId flight_;
};

// The first tap makes a ball at `_CreationPoint`, the next throws it at the tapped spot.
class WaterBallControll : public ComponentOf<WaterBallControll> {
    SUDSY_COMPONENT(WaterBallControll)
public:
    bool _update = false;  // taps are ignored while false
    Ref<Object> _CreationPoint;
    Ref<WaterBall> WaterBallTemplate;
    Ref<WaterBall> waterBall;  // the current ball, or none

    void Update() override;
    bool WaterBallCreated() const { return static_cast<bool>(waterBall); }
    void CreateWaterBall();
    void ThrowWaterBall(Vec3 target);
};

// Each tap that meets a collider shoots a jet from `_CreationPoint` towards it.
class WaterTubeController : public ComponentOf<WaterTubeController> {
    SUDSY_COMPONENT(WaterTubeController)
public:
    bool _update = false;
    Ref<Object> _CreationPoint;
    Ref<Object> _WaterTubeTemplate;

    void Update() override;
    void InstantiateWaterTube(Vec3 hitPoint);
};

// An animation calls AnimationCallback_Destroy by name at its end to remove its own object.
class DestroyAnimCallback : public ComponentOf<DestroyAnimCallback> {
    SUDSY_COMPONENT(DestroyAnimCallback)
public:
    void AnimationCallback_Destroy();
};

void RegisterWaterPropTypes(TypeRegistry& registry);

}  // namespace sudsy
