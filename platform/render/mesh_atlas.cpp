/*
 * Packs charts by bisecting on one common scale: each trial lays the charts out on shelves and
 * checks whether the used area stays inside the unit square. The largest scale found to fit is
 * laid out once more and stretched to the full square on both axes.
 */
#include "platform/render/mesh_atlas.h"

#include <algorithm>
#include <numeric>

namespace sudsy::mesh_internal {
namespace {

struct Layout {
    // Indexed like `sizes`, not in packing order.
    std::vector<Vec2> origins;
    Vec2 extent{0};  // used width and height, border gutters included
};

// Shelf packing, tallest first, at `scale` surface units to UV units.
Layout Shelve(const std::vector<Vec2>& sizes, const std::vector<size_t>& order, float scale,
              float gutter) {
    Layout layout;
    layout.origins.resize(sizes.size());
    float x = gutter;
    float y = gutter;
    float shelfHeight = 0;
    float widest = 0;
    for (const size_t i : order) {
        const Vec2 size = sizes[i] * scale;
        // The first chart on a shelf is placed even when it is too wide, since a new shelf would
        // not help; the extent then passes 1 and Fits refuses the scale.
        if (x > gutter && x + size.x + gutter > 1.0f) {
            y += shelfHeight + gutter;
            x = gutter;
            shelfHeight = 0;
        }
        layout.origins[i] = {x, y};
        x += size.x + gutter;
        widest = std::max(widest, x);
        shelfHeight = std::max(shelfHeight, size.y);
    }
    layout.extent = {widest, y + shelfHeight + gutter};
    return layout;
}

bool Fits(const Layout& layout) {
    return layout.extent.x <= 1.0f && layout.extent.y <= 1.0f;
}

}  // namespace

std::vector<UvRect> PackCharts(const std::vector<Vec2>& sizes, float gutter) {
    std::vector<UvRect> rects(sizes.size());
    if (sizes.size() == 1) {
        rects[0] = {Vec2(gutter), Vec2(1.0f - 2.0f * gutter)};
        return rects;
    }
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Equal heights keep their input order, so the layout is repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sizes[a].y > sizes[b].y; });

    // Every chart alone must fit, which bounds the scale from above.
    float high = 1e30f;
    for (const Vec2 size : sizes) {
        high = std::min(high, (1.0f - 2.0f * gutter) / std::max(size.x, size.y));
    }
    // `low` moves up only to scales that fit, so the final layout uses it and not `high`.
    float low = 0;
    for (int step = 0; step < 40; ++step) {
        const float mid = 0.5f * (low + high);
        (Fits(Shelve(sizes, order, mid, gutter)) ? low : high) = mid;
    }
    const Layout layout = Shelve(sizes, order, low, gutter);
    // Stretching only widens the gaps, so the gutters hold.
    const Vec2 stretch = Vec2(1.0f) / layout.extent;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Two 1 by 1 charts with gutter 0.05 get a scale of about 0.425 and sit side by side in an
        // extent of (1, 0.525); the stretch then makes them about 0.81 tall.
        rects[i] = {layout.origins[i] * stretch, sizes[i] * low * stretch};
    }
    return rects;
}

}  // namespace sudsy::mesh_internal
