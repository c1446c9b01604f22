#pragma once
// Paths laid in a scene: a polyline through the authored points, or a smooth curve through them,
// measured by distance along it. Points are in the path's own space; whoever holds the path
// turns them into world space with its object's transform.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace sudsy {

// What a distance beyond either end of a path stands for.
enum class EndInstruction {
    Loop,     // wraps round: past the end starts again at the start, below 0 comes in from the end
    Reverse,  // runs back and forth between the ends
    Stop,     // holds at the nearer end
};

struct PathDef {
    std::vector<Vec3> points;
    bool closed = false;         // the last point joins back to the first
    bool smooth = false;         // a curve through every point instead of straight segments
    int samplesPerSegment = 16;  // how finely a smooth curve is laid out between two points
};

class Path {
public:
    Path() = default;
    explicit Path(const PathDef& def);

    float length() const { return cumulative_.empty() ? 0.0f : cumulative_.back(); }
    bool closed() const { return closed_; }
    // The polyline the path runs along; a closed path repeats its first vertex at the end.
    const std::vector<Vec3>& vertices() const { return vertices_; }

    // The distance along the path, from 0 to length(), that `distance` stands for under `end`.
    float Resolve(float distance, EndInstruction end) const;
    Vec3 PointAtDistance(float distance, EndInstruction end) const;
    // Unit direction of the path there, towards growing distance (not the way a follower on a
    // reversing path happens to be going). (0, 0, 1) on a path with no length.
    Vec3 DirectionAtDistance(float distance, EndInstruction end) const;
    // The rotation that turns forward (+z) along the path, keeping up as near +y as it can.
    Quat RotationAtDistance(float distance, EndInstruction end) const;

private:
    // Index of the segment that holds distance `s` (already resolved).
    size_t SegmentAt(float s) const;

    std::vector<Vec3> vertices_;
    std::vector<float> cumulative_;  // distance along the path at each vertex
    bool closed_ = false;
};

// Reads {"points": [[x, y, z], ...], "closed": false, "smooth": false, "samplesPerSegment": 16}.
// On a bad or unknown field it returns false, leaves `out` untouched and says why in `error`.
bool ParsePathDef(const nlohmann::json& value, PathDef& out, std::string& error);

// "loop", "reverse" or "stop".
const char* EndInstructionName(EndInstruction end);
bool ParseEndInstruction(std::string_view text, EndInstruction& out);

}  // namespace sudsy
