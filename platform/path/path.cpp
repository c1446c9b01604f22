/*
 * Turns a path definition into a polyline with a running length at each vertex, then answers
 * queries by distance. A query folds the distance into 0 to length() by the end instruction, finds
 * the segment by binary search, and interpolates along it or takes its direction. The constructor
 * fills vertices_ and cumulative_ to the same size, and the segment lookup relies on that.
 */
#include "platform/path/path.h"

#include <algorithm>
#include <cmath>

#include "platform/path/curve.h"

namespace sudsy {

Path::Path(const PathDef& def) : closed_(def.closed) {
    const std::vector<Vec3> points = path_detail::WithoutRepeats(def.points, def.closed);
    if (def.smooth && points.size() > 1) {
        // The sampler divides by this count, so it must be at least 1. Three open points at 16
        // samples give 2 * 16 + 1 = 33 vertices.
        vertices_ = path_detail::SampleCatmullRom(points, def.closed,
                                                  std::clamp(def.samplesPerSegment, 1, 256));
    } else {
        vertices_ = points;
        if (def.closed && points.size() > 1) vertices_.push_back(points.front());
    }
    cumulative_.reserve(vertices_.size());
    float total = 0.0f;
    for (size_t i = 0; i < vertices_.size(); ++i) {
        if (i > 0) total += glm::length(vertices_[i] - vertices_[i - 1]);
        cumulative_.push_back(total);
    }
}

float Path::Resolve(float distance, EndInstruction end) const {
    const float len = length();
    if (len <= 0.0f || !std::isfinite(distance)) return 0.0f;
    switch (end) {
        case EndInstruction::Loop: {
            // fmod keeps the sign of the distance: on a length of 10, -3 stays -3 here and becomes
            // 7 below.
            float s = std::fmod(distance, len);
            if (s < 0.0f) s += len;
            return s < len ? s : 0.0f;  // -tiny + len can round up to len
        }
        case EndInstruction::Reverse: {
            // A period is one trip out and back. On a length of 10, 13 gives 20 - 13 = 7, and -3
            // becomes 17 and then 3.
            const float period = 2.0f * len;
            float m = std::fmod(distance, period);
            if (m < 0.0f) m += period;
            if (m >= period) m = 0.0f;
            return m <= len ? m : period - m;
        }
        case EndInstruction::Stop:
            return std::clamp(distance, 0.0f, len);
    }
    return 0.0f;
}

size_t Path::SegmentAt(float s) const {
    // The segment that starts at or before s; at a shared vertex the one ahead.
    const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), s);
    // Needs two vertices or more, or size() - 2 wraps round. With cumulative lengths 0, 4, 8, s =
    // 4 gives index 2 and so segment 1; s = 8 gives index 3, held to segment 1.
    const auto index = static_cast<size_t>(std::max<std::ptrdiff_t>(it - cumulative_.begin(), 1));
    return std::min(index - 1, vertices_.size() - 2);
}

Vec3 Path::PointAtDistance(float distance, EndInstruction end) const {
    if (vertices_.empty()) return Vec3(0.0f);
    if (vertices_.size() == 1) return vertices_.front();
    const float s = Resolve(distance, end);
    const size_t i = SegmentAt(s);
    const float span = cumulative_[i + 1] - cumulative_[i];
    const float u = span > 0.0f ? std::clamp((s - cumulative_[i]) / span, 0.0f, 1.0f) : 0.0f;
    return glm::mix(vertices_[i], vertices_[i + 1], u);
}

Vec3 Path::DirectionAtDistance(float distance, EndInstruction end) const {
    // Also keeps empty and single-vertex paths away from SegmentAt.
    if (length() <= 0.0f) return Vec3(0, 0, 1);
    size_t i = SegmentAt(Resolve(distance, end));
    // A zero-length piece can only come from a smoothed curve doubling back; look past it.
    while (i + 2 < vertices_.size() && cumulative_[i + 1] <= cumulative_[i]) ++i;
    const Vec3 d = vertices_[i + 1] - vertices_[i];
    const float len = glm::length(d);
    return len > 0.0f ? d / len : Vec3(0, 0, 1);
}

Quat Path::RotationAtDistance(float distance, EndInstruction end) const {
    const Vec3 forward = DirectionAtDistance(distance, end);
    // Straight up or down leaves up undefined; the world's forward stands in for it.
    const Vec3 up = std::abs(forward.y) > 0.9999f ? Vec3(0, 0, -forward.y) : Vec3(0, 1, 0);
    return glm::quatLookAtLH(forward, up);
}

const char* EndInstructionName(EndInstruction end) {
    switch (end) {
        case EndInstruction::Loop:
            return "loop";
        case EndInstruction::Reverse:
            return "reverse";
        case EndInstruction::Stop:
            return "stop";
    }
    return "?";
}

bool ParseEndInstruction(std::string_view text, EndInstruction& out) {
    for (const EndInstruction e :
         {EndInstruction::Loop, EndInstruction::Reverse, EndInstruction::Stop}) {
        if (text == EndInstructionName(e)) {
            // Written only on a match, so a failed parse leaves the caller's value alone.
            out = e;
            return true;
        }
    }
    return false;
}

}  // namespace sudsy
