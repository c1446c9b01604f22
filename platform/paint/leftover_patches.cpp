#include "platform/paint/leftover_patches.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace sudsy {

namespace {

constexpr uint8_t kNoSurface = 0, kClean = 1, kLeft = 2;
// How far apart, in texel steps, two chart edges may lie and still be one surface.
constexpr float kSeamReachSteps = 1.5f;

uint64_t CellKey(glm::ivec3 c) {
    constexpr int kBias = 1 << 20;
    const auto part = [](int v) { return static_cast<uint64_t>(v + kBias) & 0x1FFFFFu; };
    return part(c.x) << 42 | part(c.y) << 21 | part(c.z);
}

glm::ivec3 CellOf(Vec3 p, float size) {
    return glm::ivec3(glm::floor(p / size));
}

}  // namespace

uint32_t LeftoverPatchFinder::Root(uint32_t i) {
    while (parent_[i] != i) {
        parent_[i] = parent_[parent_[i]];
        i = parent_[i];
    }
    return i;
}

uint32_t LeftoverPatchFinder::SeamRoot(uint32_t i) {
    while (seamParent_[i] != i) {
        seamParent_[i] = seamParent_[seamParent_[i]];
        i = seamParent_[i];
    }
    return i;
}

void LeftoverPatchFinder::JoinAcrossSeams(float reach) {
    if (!(reach > 0) || edges_.empty()) return;
    for (EdgeTexel& e : edges_) e.cell = CellKey(CellOf(e.position, reach));
    std::sort(edges_.begin(), edges_.end(),
              [](const EdgeTexel& a, const EdgeTexel& b) { return a.cell < b.cell; });
    const float reach2 = reach * reach;
    for (const EdgeTexel& e : edges_) {
        const glm::ivec3 c = CellOf(e.position, reach);
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const uint64_t key = CellKey(c + glm::ivec3(dx, dy, dz));
                    auto it =
                        std::lower_bound(edges_.begin(), edges_.end(), key,
                                         [](const EdgeTexel& t, uint64_t k) { return t.cell < k; });
                    for (; it != edges_.end() && it->cell == key; ++it) {
                        if (it->patch == e.patch) continue;
                        const Vec3 d = it->position - e.position;
                        if (glm::dot(d, d) > reach2) continue;
                        const uint32_t a = SeamRoot(e.patch), b = SeamRoot(it->patch);
                        if (a != b) seamParent_[std::max(a, b)] = std::min(a, b);
                    }
                }
    }
}

const std::vector<LeftoverPatch>& LeftoverPatchFinder::Find(const PaintLayer& layer,
                                                            const LeftoverQuery& query) {
    const PaintTexture& texture = layer.texture();
    const int w = texture.width(), h = texture.height();
    const uint32_t n = static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
    const Rgba8* texels = texture.texels().data();
    patches_.clear();

    // Which texels are surface and which are left over; the mean step between neighbours in a
    // row gives the texel's size on the object.
    state_.assign(n, kNoSurface);
    double stepSum = 0;
    uint32_t steps = 0;
    int lastX = -2, lastY = -1;
    Vec3 last{0};
    layer.ForEachSurfaceTexel([&](int x, int y, Vec3 p) {
        const uint32_t i = static_cast<uint32_t>(y) * w + x;
        const int v = ChannelOf(texels[i], query.channel);
        const bool left = query.atOrAbove ? v >= query.thresholdByte : v < query.thresholdByte;
        state_[i] = left ? kLeft : kClean;
        if (y == lastY && x == lastX + 1) {
            stepSum += glm::length(p - last);
            ++steps;
        }
        lastX = x;
        lastY = y;
        last = p;
    });
    const float step = steps > 0 ? static_cast<float>(stepSum / steps) : 0.0f;

    // Connected patches in texture space. A root is always the smallest index of its patch, so
    // one pass in texture order turns every entry into its patch's id.
    parent_.resize(n);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t i = static_cast<uint32_t>(y) * w + x;
            if (state_[i] != kLeft) continue;
            parent_[i] = i;
            const auto join = [&](uint32_t j) {
                if (state_[j] != kLeft) return;
                const uint32_t a = Root(i), b = Root(j);
                if (a != b) parent_[std::max(a, b)] = std::min(a, b);
            };
            if (x > 0) join(i - 1);
            if (y > 0) {
                if (x > 0) join(i - w - 1);
                join(i - w);
                if (x + 1 < w) join(i - w + 1);
            }
        }
    }
    uint32_t count = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (state_[i] != kLeft) continue;
        parent_[i] = parent_[i] == i ? count++ : parent_[parent_[i]];
    }
    if (count == 0) return patches_;

    // Sums per patch, and the texels on a chart's edge for joining across seams.
    sums_.assign(count, Sums{});
    edges_.clear();
    layer.ForEachSurfaceTexel([&](int x, int y, Vec3 p) {
        const uint32_t i = static_cast<uint32_t>(y) * w + x;
        if (state_[i] != kLeft) return;
        Sums& s = sums_[parent_[i]];
        ++s.texels;
        s.x += p.x;
        s.y += p.y;
        s.z += p.z;
        s.squares += static_cast<double>(glm::dot(p, p));
        const bool edge = x == 0 || y == 0 || x + 1 == w || y + 1 == h ||
                          state_[i - 1] == kNoSurface || state_[i + 1] == kNoSurface ||
                          state_[i - w] == kNoSurface || state_[i + w] == kNoSurface;
        if (edge) edges_.push_back({0, parent_[i], p});
    });
    seamParent_.resize(count);
    std::iota(seamParent_.begin(), seamParent_.end(), 0u);
    JoinAcrossSeams(step * kSeamReachSteps);

    patchOfRoot_.assign(count, 0);
    for (uint32_t id = 0; id < count; ++id) {
        const uint32_t root = SeamRoot(id);
        seamParent_[id] = root;
        if (root == id) continue;
        Sums& into = sums_[root];
        const Sums& from = sums_[id];
        into.texels += from.texels;
        into.x += from.x;
        into.y += from.y;
        into.z += from.z;
        into.squares += from.squares;
    }
    for (uint32_t id = 0; id < count; ++id) {
        if (seamParent_[id] != id) continue;
        Sums& s = sums_[id];
        const double k = s.texels;
        const Vec3 centroid(static_cast<float>(s.x / k), static_cast<float>(s.y / k),
                            static_cast<float>(s.z / k));
        const double spread =
            s.squares / k - static_cast<double>(glm::dot(Vec3(centroid), Vec3(centroid)));
        const float radius = static_cast<float>(std::sqrt(std::max(2 * spread, 0.0)));
        s.nearest = std::numeric_limits<float>::infinity();
        patchOfRoot_[id] = static_cast<uint32_t>(patches_.size());
        patches_.push_back({s.texels, centroid, centroid, std::max(radius, step * 0.5f)});
    }

    // The texel nearest each centroid stands for the patch: a ring of dirt has its centroid in
    // the clean middle, off the surface.
    layer.ForEachSurfaceTexel([&](int x, int y, Vec3 p) {
        const uint32_t i = static_cast<uint32_t>(y) * w + x;
        if (state_[i] != kLeft) return;
        const uint32_t root = seamParent_[parent_[i]];
        LeftoverPatch& patch = patches_[patchOfRoot_[root]];
        const Vec3 d = p - patch.centroid;
        const float d2 = glm::dot(d, d);
        if (d2 < sums_[root].nearest) {
            sums_[root].nearest = d2;
            patch.center = p;
        }
    });
    std::stable_sort(
        patches_.begin(), patches_.end(),
        [](const LeftoverPatch& a, const LeftoverPatch& b) { return a.texels > b.texels; });
    return patches_;
}

size_t LeftoverPatchFinder::memoryBytes() const {
    return state_.capacity() + parent_.capacity() * sizeof(uint32_t) +
           seamParent_.capacity() * sizeof(uint32_t) + edges_.capacity() * sizeof(EdgeTexel) +
           sums_.capacity() * sizeof(Sums) + patchOfRoot_.capacity() * sizeof(uint32_t) +
           patches_.capacity() * sizeof(LeftoverPatch);
}

}  // namespace sudsy
