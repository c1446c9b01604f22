#pragma once
// Paths the pointer follows in drags and sweeps (internal to platform/input).
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace sudsy {

// a + (b - a) t: unlike a (1 - t) + b t it keeps a coordinate that does not change exactly
// still, so a straight stroke never shows a stray axis movement.
inline Vec2 Lerp(Vec2 a, Vec2 b, double t) {
    return a + (b - a) * static_cast<float>(t);
}

// A polyline walked at constant speed; one path is reused from step to step, so a bot's drags
// allocate nothing once its lists have grown.
class PointerPath {
public:
    // Follows `points` from now on (at least one).
    void Set(const std::vector<Vec2>& points);
    void Reserve(size_t points) {
        points_.reserve(points);
        lengthTo_.reserve(points);
    }
    // The point a share `t` (0 to 1) of the whole length along.
    Vec2 At(double t) const;
    Vec2 front() const { return points_.front(); }
    Vec2 back() const { return points_.back(); }

private:
    std::vector<Vec2> points_;
    std::vector<double> lengthTo_;  // running length at each point
};

// A zigzag over `bounds` shrunk by `margin` (a share of each side): `lanes` passes, left and right
// starting at the top (or, with `columns`, up and down starting at the left).
// The points go to `out`, replacing what it held.
void ZigzagPoints(ScreenRect bounds, int lanes, bool columns, double margin,
                  std::vector<Vec2>& out);

}  // namespace sudsy
