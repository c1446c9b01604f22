#pragma once
// Internal helpers shared by the tool behaviours.
#include <string>

#include "platform/core/math.h"
#include "platform/tween/tween.h"

namespace sudsy {
class Camera;
class Object;
}  // namespace sudsy

namespace sudsy::tool_util {

// The main camera; a missing one stops the calling handler like any missing reference.
Camera& MainCamera();
// A linear field-of-view tween of `camera`.
Tween TweenFieldOfView(Camera& camera, float degrees, float seconds);
// "(x, y, z)" with each coordinate in the default text form of a float.
std::string VecText(Vec3 v);
// The rotation that looks along `direction` with +y up; no turn for a zero direction.
Quat LookRotation(Vec3 direction);
// A shown copy of a template object at `position` with rotation `rotation`.
Object& Spawn(const Object& original, Vec3 position, Quat rotation);

}  // namespace sudsy::tool_util
