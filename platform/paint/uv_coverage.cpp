#include "platform/paint/uv_coverage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/paint/stroke_kernel.h"

namespace sudsy::paint_internal {
namespace {

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

float SegmentDistance2(Vec2 p, Vec2 a, Vec2 b, float& s) {
    const Vec2 ab = b - a;
    s = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    const Vec2 d = p - (a + ab * s);
    return glm::dot(d, d);
}

}  // namespace

bool MakeTexelTriangle(const Mesh& mesh, size_t triangle, int width, int height,
                       TexelTriangle& out) {
    const Vec2 scale(static_cast<float>(width), static_cast<float>(height));
    for (int i = 0; i < 3; ++i) {
        out.vertex[i] = mesh.indices[triangle * 3 + i];
        out.corner[i] = mesh.uvs[out.vertex[i]] * scale;
    }
    const float area2 = Cross(out.corner[1] - out.corner[0], out.corner[2] - out.corner[0]);
    // NOTE: a triangle thinner than this in texel space covers nothing worth a texel of its own;
    // its neighbours' borders reach over it.
    if (!(std::abs(area2) > 1e-9f)) return false;
    if (area2 < 0) {
        std::swap(out.corner[1], out.corner[2]);
        std::swap(out.vertex[1], out.vertex[2]);
    }
    return true;
}

Vec3 NearestBarycentric(const TexelTriangle& tri, Vec2 p) {
    const Vec2 a = tri.corner[0], b = tri.corner[1], c = tri.corner[2];
    const float area2 = Cross(b - a, c - a);
    const float wa = Cross(c - b, p - b), wb = Cross(a - c, p - c), wc = Cross(b - a, p - a);
    if (wa >= 0 && wb >= 0 && wc >= 0) return Vec3(wa, wb, wc) / area2;
    float sAb, sBc, sCa;
    const float dAb = SegmentDistance2(p, a, b, sAb);
    const float dBc = SegmentDistance2(p, b, c, sBc);
    const float dCa = SegmentDistance2(p, c, a, sCa);
    if (dAb <= dBc && dAb <= dCa) return Vec3(1 - sAb, sAb, 0);
    if (dBc <= dCa) return Vec3(0, 1 - sBc, sBc);
    return Vec3(sCa, 0, 1 - sCa);
}

namespace {

// A triangle ready for texel tests: its edges as signed distances (positive inside).
struct EdgeTest {
    Vec2 normal[3];
    float offset[3];
    float Inside(Vec2 p) const {
        return std::min(
            glm::dot(normal[0], p) + offset[0],
            std::min(glm::dot(normal[1], p) + offset[1], glm::dot(normal[2], p) + offset[2]));
    }
};

EdgeTest MakeEdgeTest(const TexelTriangle& tri) {
    EdgeTest test;
    for (int e = 0; e < 3; ++e) {
        const Vec2 from = tri.corner[e], d = tri.corner[(e + 1) % 3] - from;
        test.normal[e] = Vec2(-d.y, d.x) / std::sqrt(glm::dot(d, d));
        test.offset[e] = -glm::dot(test.normal[e], from);
    }
    return test;
}

// The texels whose centres lie within `grow` of the triangle's box, clipped to the texture.
struct TexelBox {
    int x0, y0, x1, y1;
};

TexelBox BoxOf(const TexelTriangle& tri, float grow, int width, int height) {
    const Vec2 a = tri.corner[0], b = tri.corner[1], c = tri.corner[2];
    const Vec2 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
    // Clamped as floats first: UVs far outside the square must not overflow the casts.
    auto texel = [](float v, int size) {
        return static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(size)));
    };
    return {std::max(0, texel(std::ceil(lo.x - grow - 0.5f), width)),
            std::max(0, texel(std::ceil(lo.y - grow - 0.5f), height)),
            std::min(width - 1, texel(std::floor(hi.x + grow - 0.5f), width)),
            std::min(height - 1, texel(std::floor(hi.y + grow - 0.5f), height))};
}

// kLanes neighbouring texels of a row at a time, each lane with the scalar test's arithmetic.
#define SUDSY_LANES_INLINE inline __attribute__((always_inline))
constexpr int kLanes = 8;
using FV = float __attribute__((vector_size(4 * kLanes)));
using UV = uint32_t __attribute__((vector_size(4 * kLanes)));

SUDSY_LANES_INLINE FV LaneOffsets() {
    FV v;
    for (int lane = 0; lane < kLanes; ++lane) v[lane] = static_cast<float>(lane);
    return v;
}

// Takes the first `count` of kLanes owners from `owners` on for triangle `id` where its test
// holds; the other lanes are written back as they were read.
SUDSY_LANES_INLINE void CoverLanes(const EdgeTest& test, int x, int count, float py, uint32_t id,
                                   uint32_t* owners) {
    const FV px = LaneOffsets() + (static_cast<float>(x) + 0.5f);
    FV inside = px * test.normal[0].x + test.normal[0].y * py + test.offset[0];
    for (int e = 1; e < 3; ++e) {
        const FV d = px * test.normal[e].x + test.normal[e].y * py + test.offset[e];
        inside = d < inside ? d : inside;
    }
    UV v;
    std::memcpy(&v, owners, sizeof v);
    v = (inside >= 0) & (v > id) & (LaneOffsets() < static_cast<float>(count)) ? UV{} + id : v;
    std::memcpy(owners, &v, sizeof v);
}

// Whether a triangle covers the centre of each of the first `count` of kLanes texels.
SUDSY_LANES_INLINE bool AllCovered(const uint32_t* owners, int count) {
    UV v;
    std::memcpy(&v, owners, sizeof v);
    uint32_t top = 0;
    for (int lane = 0; lane < kLanes; ++lane) top |= lane < count ? v[lane] : 0u;
    return top < kMaxTriangles;
}

}  // namespace

namespace {

SUDSY_LANES_INLINE void ResolveOwnersLanes(const Mesh& mesh, int width, int height,
                                           std::vector<uint32_t>& owner) {
    owner.assign(static_cast<size_t>(width) * height, kNoOwner);
    const float reach = kBorderReach;
    const float toKey = 254.0f / reach;
    std::vector<TexelTriangle> tris(mesh.triangleCount());
    std::vector<bool> usable(mesh.triangleCount());
    // Both passes test against the same edges: set up once (a square root and a division each).
    std::vector<EdgeTest> tests(mesh.triangleCount());
    for (size_t t = 0; t < tris.size(); ++t) {
        usable[t] = MakeTexelTriangle(mesh, t, width, height, tris[t]);
        if (usable[t]) tests[t] = MakeEdgeTest(tris[t]);
    }

    // Texels whose centre lies inside a triangle first: they never take a border owner, so the
    // border pass below measures distances only where no triangle covers the centre.
    for (size_t t = 0; t < tris.size(); ++t) {
        if (!usable[t]) continue;
        const EdgeTest& test = tests[t];
        const TexelBox box = BoxOf(tris[t], 0, width, height);
        const uint32_t id = static_cast<uint32_t>(t);
        for (int y = box.y0; y <= box.y1; ++y) {
            const float py = static_cast<float>(y) + 0.5f;
            uint32_t* row = owner.data() + static_cast<size_t>(y) * width;
            int x = box.x0;
            for (; x <= box.x1 && x + kLanes <= width; x += kLanes) {
                CoverLanes(test, x, std::min(kLanes, box.x1 - x + 1), py, id, row + x);
            }
            for (; x <= box.x1; ++x) {
                if (test.Inside(Vec2(static_cast<float>(x) + 0.5f, py)) >= 0)
                    row[x] = std::min(row[x], id);
            }
        }
    }
    for (size_t t = 0; t < tris.size(); ++t) {
        if (!usable[t]) continue;
        const TexelTriangle& tri = tris[t];
        const Vec2 a = tri.corner[0], b = tri.corner[1], c = tri.corner[2];
        const EdgeTest& test = tests[t];
        const TexelBox box = BoxOf(tri, reach, width, height);
        const uint32_t id = static_cast<uint32_t>(t);
        for (int y = box.y0; y <= box.y1; ++y) {
            const float py = static_cast<float>(y) + 0.5f;
            uint32_t* row = owner.data() + static_cast<size_t>(y) * width;
            for (int x = box.x0; x <= box.x1; ++x) {
                if (x + kLanes <= width && AllCovered(row + x, box.x1 - x + 1)) {
                    x += kLanes - 1;
                    continue;
                }
                if (row[x] < kMaxTriangles) continue;  // a triangle covers its centre
                const Vec2 p(static_cast<float>(x) + 0.5f, py);
                if (test.Inside(p) < -reach) continue;
                float s;
                const float distance = std::sqrt(
                    std::min(SegmentDistance2(p, a, b, s),
                             std::min(SegmentDistance2(p, b, c, s), SegmentDistance2(p, c, a, s))));
                if (distance > reach) continue;
                row[x] = std::min(row[x], id | (1 + static_cast<uint32_t>(distance * toKey)) << 24);
            }
        }
    }
}

#if SUDSY_HAS_AVX2_COPY
__attribute__((target("avx2"))) void ResolveOwnersAvx2(const Mesh& mesh, int width, int height,
                                                       std::vector<uint32_t>& owner) {
    ResolveOwnersLanes(mesh, width, height, owner);
}
#endif

}  // namespace

// The AVX2 copy follows the stroke kernel's switch; both copies give the same owners (nothing is
// fused).
void ResolveOwners(const Mesh& mesh, int width, int height, std::vector<uint32_t>& owner) {
#if SUDSY_HAS_AVX2_COPY
    if (ActiveStrokeKernel() == StrokeKernel::Avx2) {
        ResolveOwnersAvx2(mesh, width, height, owner);
        return;
    }
#endif
    ResolveOwnersLanes(mesh, width, height, owner);
}

}  // namespace sudsy::paint_internal
