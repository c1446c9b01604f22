/*
 * Converts between Euler angles and quaternions and builds, blends and wraps rotations. The two
 * conversions share one order, yaw * pitch * roll, so changing either means changing the other.
 */
#include "platform/core/math.h"

#include <charconv>
#include <cmath>

namespace sudsy {

Quat EulerToQuat(Vec3 d) {
    // yaw(y) * pitch(x) * roll(z), multiplied out: the per-frame hot path of every rotation.
    const Vec3 h = glm::radians(d) * 0.5f;
    const float cx = std::cos(h.x), sx = std::sin(h.x);
    const float cy = std::cos(h.y), sy = std::sin(h.y);
    const float cz = std::cos(h.z), sz = std::sin(h.z);
    return Quat(cx * cy * cz + sx * sy * sz, sx * cy * cz + cx * sy * sz,
                cx * sy * cz - sx * cy * sz, cx * cy * sz - sx * sy * cz);
}

float WrapAngle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    // Adding 360 to a tiny negative remainder such as -1e-9 rounds to exactly 360, which this
    // brings back to 0; -90 simply becomes 270.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec3 QuatToEuler(Quat q) {
    // R = Ry * Rx * Rz; the matrix element m[2][1] (column-major: row 1 of column 2) is -sin(x).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sx = -m[2][1];
    float x, y, z;
    // Past about 89.74 degrees of pitch the cosine that scales both atan2 arguments nearly
    // vanishes, so yaw and roll can't be told apart.
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole turn into y.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {WrapAngle(glm::degrees(x)), WrapAngle(glm::degrees(y)), WrapAngle(glm::degrees(z))};
}

Quat FromToRotation(Vec3 from, Vec3 to) {
    from = glm::normalize(from);
    to = glm::normalize(to);
    const float d = glm::dot(from, to);
    if (d >= 1.0f - 1e-6f) return Quat(1, 0, 0, 0);
    // Opposite directions have a zero cross product, so a half turn about some perpendicular axis
    // is used; the second choice serves when from lies along x.
    if (d <= -1.0f + 1e-6f) {
        Vec3 axis = glm::cross(Vec3(1, 0, 0), from);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Vec3(0, 1, 0), from);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    const Vec3 c = glm::cross(from, to);
    // This is the half-angle quaternion times 2cos(angle/2), so normalising finishes it without
    // trigonometry: at 90 degrees, w = 1 becomes 0.707.
    return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

Quat LerpNormalized(Quat a, Quat b, float t) {
    // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                               a.z + (b.z - a.z) * t));
}

std::string FloatText(float value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

}  // namespace sudsy
