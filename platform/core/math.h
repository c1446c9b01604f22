#pragma once
// Vectors, rotations and the game's angle conventions: left-handed, +y up, +z forward, Euler
// angles in degrees applied z, then x, then y (yaw * pitch * roll), read back in [0, 360).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace sudsy {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

Quat EulerToQuat(Vec3 degrees);
// Angles in [0, 360) that give the same orientation.
Vec3 QuatToEuler(Quat q);
// Wraps an angle into [0, 360).
float WrapAngle(float degrees);

// The shortest-arc rotation that turns direction `from` onto direction `to`.
Quat FromToRotation(Vec3 from, Vec3 to);
// Linear interpolation of quaternions by t, then normalised.
Quat LerpNormalized(Quat a, Quat b, float t);

inline Vec3 Forward(Quat q) {
    return q * Vec3(0, 0, 1);
}
inline Vec3 Up(Quat q) {
    return q * Vec3(0, 1, 0);
}
inline Vec3 Right(Quat q) {
    return q * Vec3(1, 0, 0);
}

// The shortest decimal that reads back as the same 32-bit float ("0.0033", "1", "0.25").
std::string FloatText(float value);

}  // namespace sudsy
