/*
 * Finds the patches of texels that pass a channel threshold and reports the size, place and radius
 * of each, largest first. Start sets up a search and Continue runs it in slices of budgeted work,
 * stage after stage; cursor_ carries the place within a stage from call to call. Texels are joined
 * in texture space, then patches are joined where chart edges nearly meet on the object. Only the
 * first stage reads the paint, but later ones still walk the layer, so it must live until the
 * search finishes or is cancelled.
 */
#include "platform/paint/leftover_patches.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace sudsy {

namespace {

// Texels that no walk visits keep kNoSurface. Sum needs them apart from kClean: a patch ends at
// clean surface, but where the surface stops it may go on in another chart.
constexpr uint8_t kNoSurface = 0, kClean = 1, kLeft = 2;
// How far apart, in texel steps, two chart edges may lie and still be one surface.
constexpr float kSeamReachSteps = 1.5f;

// Packs a cell into 21 bits per axis, biased so that negative cells fit: -1 becomes 1048575 and 0
// becomes 1048576. Cells over about a million from the origin wrap and may share a key, which
// costs Seams extra distance tests but no wrong joins.
uint64_t CellKey(glm::ivec3 c) {
    constexpr int kBias = 1 << 20;
    const auto part = [](int v) { return static_cast<uint64_t>(v + kBias) & 0x1FFFFFu; };
    return part(c.x) << 42 | part(c.y) << 21 | part(c.z);
}

// Floor rather than a bare cast: with size 1, -0.5 belongs to cell -1, not 0. The size must be
// above 0.
glm::ivec3 CellOf(Vec3 p, float size) {
    return glm::ivec3(glm::floor(p / size));
}

}  // namespace

// Follows parents to the root and halves the path on the way, so later lookups get shorter. Works
// only until Label replaces the texel indices in parent_ with patch ids.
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

// Runs a whole search in one call. The returned list is the finder's own: the next Start or Cancel
// empties it.
const std::vector<LeftoverPatch>& LeftoverPatchFinder::Find(const PaintLayer& layer,
                                                            const LeftoverQuery& query) {
    Start(layer, query);
    while (!Continue(std::numeric_limits<uint32_t>::max())) {
    }
    return patches_;
}

// Drops any search under way. parent_ is only resized, so old entries remain; Join writes an entry
// before reading it.
void LeftoverPatchFinder::Start(const PaintLayer& layer, const LeftoverQuery& query) {
    layer_ = &layer;
    query_ = query;
    const PaintTexture& texture = layer.texture();
    width_ = texture.width();
    height_ = texture.height();
    patches_.clear();
    edges_.clear();
    state_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kNoSurface);
    parent_.resize(state_.size());
    stepSum_ = 0;
    steps_ = 0;
    lastX_ = -2;
    lastY_ = -1;
    last_ = Vec3(0);
    count_ = 0;
    cursor_ = 0;
    stage_ = Stage::Classify;
}

void LeftoverPatchFinder::Cancel() {
    stage_ = Stage::Idle;
    layer_ = nullptr;
    patches_.clear();
}

// Returns true once the search is done. A budget of 0 counts as 1, so a running search still moves
// on; a stage may overshoot its budget, as Join does by finishing its row.
bool LeftoverPatchFinder::Continue(uint32_t budget) {
    budget = std::max(budget, 1u);
    uint32_t done = 0;
    // Each stage gets what the ones before it left of the budget; a stage that finishes within
    // it moves the search on.
    while (running() && done < budget) {
        const uint32_t left = budget - done;
        switch (stage_) {
            case Stage::Classify:
                done += Classify(left);
                break;
            case Stage::Join:
                done += Join(left);
                break;
            case Stage::Label:
                done += Label(left);
                break;
            case Stage::Sum:
                done += Sum(left);
                break;
            case Stage::Seams:
                done += Seams(left);
                break;
            case Stage::Merge:
                done += Merge(left);
                break;
            case Stage::Emit:
                done += Emit(left);
                break;
            case Stage::Nearest:
                done += Nearest(left);
                break;
            case Stage::Idle:
            case Stage::Done:
                break;
        }
    }
    return stage_ == Stage::Done;
}

// Which texels are surface and which are left over; the mean step between neighbours in a row
// gives the texel's size on the object.
uint32_t LeftoverPatchFinder::Classify(uint32_t budget) {
    const Rgba8* texels = layer_->texture().texels().data();
    const uint32_t w = static_cast<uint32_t>(width_);
    uint32_t work = 0;
    // cursor_ counts surface pieces here, not texels. The last texel and the step sums are
    // members, so the mean carries on across slices.
    cursor_ = layer_->ForEachSurfaceTexelFrom(cursor_, budget, [&](int x, int y, Vec3 p) {
        const uint32_t i = static_cast<uint32_t>(y) * w + static_cast<uint32_t>(x);
        const int v = ChannelOf(texels[i], query_.channel);
        const bool left = query_.atOrAbove ? v >= query_.thresholdByte : v < query_.thresholdByte;
        state_[i] = left ? kLeft : kClean;
        if (y == lastY_ && x == lastX_ + 1) {
            stepSum_ += glm::length(p - last_);
            ++steps_;
        }
        lastX_ = x;
        lastY_ = y;
        last_ = p;
        ++work;
    });
    if (cursor_ >= layer_->surfacePieceCount()) {
        step_ = steps_ > 0 ? static_cast<float>(stepSum_ / steps_) : 0.0f;
        cursor_ = 0;
        stage_ = Stage::Join;
    }
    return work;
}

// Connected patches in texture space, a row at a time. A root is always the smallest index of
// its patch, so the next stage can label them in one pass in texture order.
uint32_t LeftoverPatchFinder::Join(uint32_t budget) {
    const int w = width_;
    uint32_t work = 0;
    for (; cursor_ < static_cast<uint32_t>(height_) && work < budget; ++cursor_) {
        const int y = static_cast<int>(cursor_);
        for (int x = 0; x < w; ++x) {
            const uint32_t i = static_cast<uint32_t>(y) * w + x;
            if (state_[i] != kLeft) continue;
            parent_[i] = i;
            const auto join = [&](uint32_t j) {
                if (state_[j] != kLeft) return;
                const uint32_t a = Root(i), b = Root(j);
                if (a != b) parent_[std::max(a, b)] = std::min(a, b);
            };
            // These four neighbours have already been visited; the other four join when their own
            // turn comes, so patches also connect diagonally.
            if (x > 0) join(i - 1);
            if (y > 0) {
                if (x > 0) join(i - w - 1);
                join(i - w);
                if (x + 1 < w) join(i - w + 1);
            }
        }
        work += static_cast<uint32_t>(w);
    }
    if (cursor_ == static_cast<uint32_t>(height_)) {
        cursor_ = 0;
        stage_ = Stage::Label;
    }
    return work;
}

// Turns every leftover texel's entry into its patch's id.
uint32_t LeftoverPatchFinder::Label(uint32_t budget) {
    // The budget is compared with n / 4 before it is multiplied, as the largest value, which Find
    // passes, would wrap.
    const uint32_t n = static_cast<uint32_t>(state_.size());
    // Mostly a byte test per texel: cheaper than a texel of the other stages.
    const uint32_t end = cursor_ + std::min(n - cursor_, budget > n / 4 ? n : budget * 4);
    for (uint32_t i = cursor_; i < end; ++i) {
        if (state_[i] != kLeft) continue;
        // A parent has a smaller index than its child, so it already holds its id even when it is
        // not the root. With 9 under 6 and 6 under 5, texel 5 becomes id 0, 6 reads 0 from 5 and 9
        // reads 0 from 6. This needs ascending order.
        parent_[i] = parent_[i] == i ? count_++ : parent_[parent_[i]];
    }
    const uint32_t work = (end - cursor_ + 3) / 4;
    cursor_ = end;
    if (cursor_ == n) {
        cursor_ = 0;
        if (count_ == 0) {
            Finish();
        } else {
            sums_.assign(count_, Sums{});
            stage_ = Stage::Sum;
        }
    }
    return work;
}

// Sums per patch, and the texels on a chart's edge for joining across seams.
uint32_t LeftoverPatchFinder::Sum(uint32_t budget) {
    const int w = width_, h = height_;
    uint32_t work = 0;
    cursor_ = layer_->ForEachSurfaceTexelFrom(cursor_, budget, [&](int x, int y, Vec3 p) {
        ++work;
        const uint32_t i = static_cast<uint32_t>(y) * w + x;
        if (state_[i] != kLeft) return;
        Sums& s = sums_[parent_[i]];
        ++s.texels;
        s.x += p.x;
        s.y += p.y;
        s.z += p.z;
        s.squares += static_cast<double>(glm::dot(p, p));
        // The border tests come first, so the neighbour lookups stay inside the texture.
        const bool edge = x == 0 || y == 0 || x + 1 == w || y + 1 == h ||
                          state_[i - 1] == kNoSurface || state_[i + 1] == kNoSurface ||
                          state_[i - w] == kNoSurface || state_[i + w] == kNoSurface;
        if (edge) edges_.push_back({0, parent_[i], p});
    });
    if (cursor_ >= layer_->surfacePieceCount()) {
        cursor_ = 0;
        seamParent_.resize(count_);
        std::iota(seamParent_.begin(), seamParent_.end(), 0u);
        reach_ = step_ * kSeamReachSteps;
        // The reach is 0 when no row had two neighbouring texels, and cells of that width would
        // divide by zero.
        if (reach_ > 0 && !edges_.empty()) {
            PrepareSeams();
            // The sort is one piece of work: about a texel's worth per edge.
            work += static_cast<uint32_t>(edges_.size());
            stage_ = Stage::Seams;
        } else {
            stage_ = Stage::Merge;
        }
    }
    return work;
}

// Sorting puts each cell's edge texels side by side for the binary search in Seams. A cell is as
// wide as the reach, so whatever lies within reach is in the same cell or one of its 26
// neighbours.
void LeftoverPatchFinder::PrepareSeams() {
    for (EdgeTexel& e : edges_) e.cell = CellKey(CellOf(e.position, reach_));
    std::sort(edges_.begin(), edges_.end(),
              [](const EdgeTexel& a, const EdgeTexel& b) { return a.cell < b.cell; });
}

// Joins patches whose chart edges lie within reach of each other on the object.
uint32_t LeftoverPatchFinder::Seams(uint32_t budget) {
    // 27 cells looked up per edge texel.
    constexpr uint32_t kWorkPerEdge = 32;
    const float reach2 = reach_ * reach_;
    uint32_t work = 0;
    const uint32_t edges = static_cast<uint32_t>(edges_.size());
    for (; cursor_ < edges && work < budget; ++cursor_, work += kWorkPerEdge) {
        const EdgeTexel& e = edges_[cursor_];
        const glm::ivec3 c = CellOf(e.position, reach_);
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
                        // Neighbouring cells also hold texels out of reach: with reach 1,
                        // positions 0.1 and 1.9 are in cells 0 and 1 but 1.8 apart.
                        if (glm::dot(d, d) > reach2) continue;
                        const uint32_t a = SeamRoot(e.patch), b = SeamRoot(it->patch);
                        if (a != b) seamParent_[std::max(a, b)] = std::min(a, b);
                    }
                }
    }
    if (cursor_ == edges) {
        cursor_ = 0;
        stage_ = Stage::Merge;
    }
    return work;
}

// Patches joined across seams pool their sums in their root.
uint32_t LeftoverPatchFinder::Merge(uint32_t budget) {
    uint32_t work = 0;
    for (; cursor_ < count_ && work < budget; ++cursor_, ++work) {
        const uint32_t id = cursor_;
        const uint32_t root = SeamRoot(id);
        // Storing the root lets Emit and Nearest do with one lookup. Sums go straight to the final
        // root, not the parent, so each patch is counted once.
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
    if (cursor_ == count_) {
        cursor_ = 0;
        patchOfRoot_.assign(count_, 0);
        stage_ = Stage::Emit;
    }
    return work;
}

uint32_t LeftoverPatchFinder::Emit(uint32_t budget) {
    uint32_t work = 0;
    for (; cursor_ < count_ && work < budget; ++cursor_, ++work) {
        const uint32_t id = cursor_;
        if (seamParent_[id] != id) continue;
        Sums& s = sums_[id];
        const double k = s.texels;
        const Vec3 centroid(static_cast<float>(s.x / k), static_cast<float>(s.y / k),
                            static_cast<float>(s.z / k));
        // Mean squared distance from the centroid. An evenly covered flat disc of radius R has R *
        // R / 2, so the root of twice the spread gives R back: radius 2 has spread 2, and the root
        // of 4 is 2. Rounding can take the spread just below 0, hence the clamp.
        const double spread =
            s.squares / k - static_cast<double>(glm::dot(Vec3(centroid), Vec3(centroid)));
        const float radius = static_cast<float>(std::sqrt(std::max(2 * spread, 0.0)));
        s.nearest = std::numeric_limits<float>::infinity();
        patchOfRoot_[id] = static_cast<uint32_t>(patches_.size());
        // The centroid stands in as center until Nearest replaces it. A single texel has no spread
        // and gets half a step as radius.
        patches_.push_back({s.texels, centroid, centroid, std::max(radius, step_ * 0.5f)});
    }
    if (cursor_ == count_) {
        cursor_ = 0;
        stage_ = Stage::Nearest;
    }
    return work;
}

// The texel nearest each centroid stands for the patch: a ring of dirt has its centroid in the
// clean middle, off the surface.
uint32_t LeftoverPatchFinder::Nearest(uint32_t budget) {
    const uint32_t w = static_cast<uint32_t>(width_);
    uint32_t work = 0;
    cursor_ = layer_->ForEachSurfaceTexelFrom(cursor_, budget, [&](int x, int y, Vec3 p) {
        ++work;
        const uint32_t i = static_cast<uint32_t>(y) * w + static_cast<uint32_t>(x);
        if (state_[i] != kLeft) return;
        // parent_ holds patch ids by now, which lead to the seam root and then to a place in
        // patches_. Sorting the list would break those places, so it waits for Finish.
        const uint32_t root = seamParent_[parent_[i]];
        LeftoverPatch& patch = patches_[patchOfRoot_[root]];
        const Vec3 d = p - patch.centroid;
        const float d2 = glm::dot(d, d);
        if (d2 < sums_[root].nearest) {
            sums_[root].nearest = d2;
            patch.center = p;
        }
    });
    if (cursor_ >= layer_->surfacePieceCount()) {
        work += static_cast<uint32_t>(patches_.size());
        Finish();
    }
    return work;
}

// Equal sizes keep the order of their first texels in the texture, because ids are given out in
// that order and the smallest id is the root of a joined patch.
void LeftoverPatchFinder::Finish() {
    std::stable_sort(
        patches_.begin(), patches_.end(),
        [](const LeftoverPatch& a, const LeftoverPatch& b) { return a.texels > b.texels; });
    layer_ = nullptr;
    stage_ = Stage::Done;
}

// Counts capacity rather than size, because clearing the lists between searches keeps their
// storage.
size_t LeftoverPatchFinder::memoryBytes() const {
    return state_.capacity() + parent_.capacity() * sizeof(uint32_t) +
           seamParent_.capacity() * sizeof(uint32_t) + edges_.capacity() * sizeof(EdgeTexel) +
           sums_.capacity() * sizeof(Sums) + patchOfRoot_.capacity() * sizeof(uint32_t) +
           patches_.capacity() * sizeof(LeftoverPatch);
}

}  // namespace sudsy
