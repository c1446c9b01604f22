#pragma once
// Laying a smooth curve through a path's points.
#include <vector>

#include "platform/core/math.h"

namespace sudsy::path_detail {

// Drops points that repeat the one before them (and, on a closed path, a last point that
// repeats the first), so every segment has a length.
std::vector<Vec3> WithoutRepeats(const std::vector<Vec3>& points, bool closed);

// A centripetal Catmull-Rom curve through `points` (no repeats), sampled into a polyline with
// `samplesPerSegment` pieces between two points. The centripetal form never loops or overshoots
// at sharp corners. A closed curve ends back on its first point; an open one on its last.
std::vector<Vec3> SampleCatmullRom(const std::vector<Vec3>& points, bool closed,
                                   int samplesPerSegment);

}  // namespace sudsy::path_detail
