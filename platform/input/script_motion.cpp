/*
 * Turns a list of points into a path that can be sampled by share of its length, and lays out
 * zigzags over a rectangle. Set has to run before At, because At reads the running lengths that
 * Set stores beside the points. A zigzag is a plain point list, so it can be handed to Set like
 * any other.
 */
#include "platform/input/script_motion.h"

#include <algorithm>

namespace sudsy {

void PointerPath::Set(const std::vector<Vec2>& points) {
    points_.assign(points.begin(), points.end());
    lengthTo_.clear();
    double total = 0;
    for (size_t i = 0; i < points_.size(); ++i) {
        if (i > 0) total += glm::distance(points_[i - 1], points_[i]);
        lengthTo_.push_back(total);
    }
}

Vec2 PointerPath::At(double t) const {
    const double total = lengthTo_.back();
    if (t >= 1 || total <= 0) return t >= 1 ? points_.back() : points_.front();
    const double along = std::max(0.0, t) * total;
    // Points (0,0), (3,0), (3,4) have lengths 0, 3, 7; t = 0.5 gives 3.5, so i is 2 and the share
    // of that leg is 0.125. Repeated points have equal lengths and are skipped, which keeps span
    // above zero.
    const auto next = std::upper_bound(lengthTo_.begin(), lengthTo_.end(), along);
    const size_t i = static_cast<size_t>(next - lengthTo_.begin());
    const double span = lengthTo_[i] - lengthTo_[i - 1];
    return Lerp(points_[i - 1], points_[i], (along - lengthTo_[i - 1]) / span);
}

void ZigzagPoints(ScreenRect bounds, int lanes, bool columns, double margin,
                  std::vector<Vec2>& points) {
    const Vec2 size = bounds.max - bounds.min;
    const Vec2 lo = bounds.min + size * static_cast<float>(margin);
    const Vec2 hi = bounds.max - size * static_cast<float>(margin);
    points.clear();
    for (int lane = 0; lane < lanes; ++lane) {
        // Lanes are spread from edge to edge of the inset rectangle; one lane runs down the middle.
        const float f =
            lanes == 1 ? 0.5f : static_cast<float>(lane) / static_cast<float>(lanes - 1);
        // Every other lane swaps its ends, so a lane starts on the side where the one before it
        // stopped.
        const bool forward = lane % 2 == 0;
        if (columns) {
            const float x = glm::mix(lo.x, hi.x, f);
            points.push_back({x, forward ? hi.y : lo.y});
            points.push_back({x, forward ? lo.y : hi.y});
        } else {
            const float y = glm::mix(hi.y, lo.y, f);
            points.push_back({forward ? lo.x : hi.x, y});
            points.push_back({forward ? hi.x : lo.x, y});
        }
    }
}

}  // namespace sudsy
