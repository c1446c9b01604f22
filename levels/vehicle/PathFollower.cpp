/*
 * Adds speed times frame time to a running distance and puts the object at that point of its
 * track; Awake picks the speed by the saved path.
 */
#include "levels/vehicle/PathFollower.h"

#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"

namespace sudsy {

namespace {
constexpr const char* kPathSwapper = "PathSwapper";
constexpr float kStraightSpeed = 10;
constexpr float kCircularSpeed = 4;
}  // namespace

const TypeInfo& PathFollower::Type() {
    static const TypeInfo t = Fields<PathFollower>("PathFollower").Build();
    return t;
}

int PathSwapperValue() {
    return Prefs::Current().GetInt(kPathSwapper) == 1 ? 1 : 0;
}

void PathFollower::Awake() {
    // Replaces the speed the scene gave, so a user with its own speed must set it after Awake.
    speed = PathSwapperValue() == 1 ? kCircularSpeed : kStraightSpeed;
}

void PathFollower::Update() {
    if (!pathTrack) return;
    // At speed 10, a frame of 0.02 s adds 0.2.
    distanceTravelled += speed * engine().time.deltaTime;
    transform().SetPosition(pathTrack->GetPointAtDistance(distanceTravelled, endOfPathInstruction));
}

void PathFollower::SetPath(const Ref<PathTrack>& path) {
    pathTrack = path;
    distanceTravelled = 0;
}

void RegisterPathFollowerTypes(TypeRegistry& registry) {
    registry.Add(PathFollower::Type());
}

}  // namespace sudsy
