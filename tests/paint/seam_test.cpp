// The generated meshes leave no texel that the renderer reads but no brush can paint. Charts
// need a gutter of two texels to keep apart (the generators' 1/128 is two at 256 and four at
// the 512 the levels use); at one texel a texel between two charts cannot sit on both.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "platform/paint/paint.h"
#include "platform/render/mesh_generators.h"

namespace sudsy {
namespace {

constexpr int kSize = 256;

LayerSettings Size(int size) {
    LayerSettings s;
    s.width = s.height = size;
    return s;
}

struct MeshCase {
    const char* name;
    std::function<Mesh()> make;
};

std::vector<MeshCase> Meshes() {
    return {
        {"box",
         [] {
             BoxDef def;
             def.size = {2, 1, 0.5f};
             def.subdivisions = 2;
             return MakeBox(def);
         }},
        {"sphere", [] { return MakeSphere({}); }},
        {"cylinder",
         [] {
             CylinderDef def;
             def.radius = 0.4f;
             def.height = 1.5f;
             return MakeCylinder(def);
         }},
        {"lathe pot",
         [] {
             LatheDef def;
             def.profile = {{0, 0}, {0.4f, 0}, {0.5f, 0.5f}, {0.35f, 0.8f}};
             return MakeLathe(def);
         }},
        {"torus", [] { return MakeTorus({}); }},
    };
}

struct Sample {
    Vec2 texel;  // in texel units
    Vec3 position;
    size_t triangle;
};

// Points spread over each triangle, edges and corners included.
std::vector<Sample> SampleTriangles(const Mesh& mesh) {
    std::vector<Sample> samples;
    constexpr int kSteps = 8;
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        const uint32_t* v = &mesh.indices[t * 3];
        for (int i = 0; i <= kSteps; ++i) {
            for (int j = 0; i + j <= kSteps; ++j) {
                const float a = float(i) / kSteps, b = float(j) / kSteps, c = 1 - a - b;
                const Vec2 uv = mesh.uvs[v[0]] * a + mesh.uvs[v[1]] * b + mesh.uvs[v[2]] * c;
                samples.push_back(
                    {uv * float(kSize),
                     mesh.positions[v[0]] * a + mesh.positions[v[1]] * b + mesh.positions[v[2]] * c,
                     t});
            }
        }
    }
    return samples;
}

// World length of a texel's longer side on the triangle.
float TexelLength(const Mesh& mesh, size_t t) {
    const uint32_t* v = &mesh.indices[t * 3];
    const Vec2 e1 = (mesh.uvs[v[1]] - mesh.uvs[v[0]]) * float(kSize);
    const Vec2 e2 = (mesh.uvs[v[2]] - mesh.uvs[v[0]]) * float(kSize);
    const Vec3 p1 = mesh.positions[v[1]] - mesh.positions[v[0]];
    const Vec3 p2 = mesh.positions[v[2]] - mesh.positions[v[0]];
    // World offsets of one texel step along u and along v: [p1 p2] * inverse([e1 e2]).
    const float det = e1.x * e2.y - e1.y * e2.x;
    const Vec3 du = (p1 * e2.y - p2 * e1.y) / det;
    const Vec3 dv = (p2 * e1.x - p1 * e2.x) / det;
    return std::max(glm::length(du), glm::length(dv));
}

// Each surface texel's stored position by its texture index.
std::map<int, Vec3> StoredPositions(const PaintLayer& layer) {
    std::map<int, Vec3> stored;
    layer.ForEachSurfaceTexel([&](int x, int y, Vec3 p) { stored[y * kSize + x] = p; });
    return stored;
}

TEST(PaintSeams, EveryTexelFilteringReadsOnTheSurfaceIsASurfaceTexel) {
    for (const MeshCase& c : Meshes()) {
        SCOPED_TRACE(c.name);
        const Mesh mesh = c.make();
        const PaintLayer layer(mesh, Size(kSize));
        int missing = 0;
        for (const Sample& s : SampleTriangles(mesh)) {
            // The four texels bilinear filtering blends at this point.
            const int x0 = static_cast<int>(std::floor(s.texel.x - 0.5f));
            const int y0 = static_cast<int>(std::floor(s.texel.y - 0.5f));
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = std::clamp(x0 + dx, 0, kSize - 1);
                    const int y = std::clamp(y0 + dy, 0, kSize - 1);
                    missing += !layer.IsSurfaceTexel(x, y);
                }
            }
        }
        EXPECT_EQ(missing, 0);
    }
}

TEST(PaintSeams, EachTexelSitsWhereTheSurfaceUnderItIs) {
    for (const MeshCase& c : Meshes()) {
        SCOPED_TRACE(c.name);
        const Mesh mesh = c.make();
        const PaintLayer layer(mesh, Size(kSize));
        const std::map<int, Vec3> stored = StoredPositions(layer);
        int misplaced = 0;
        for (const Sample& s : SampleTriangles(mesh)) {
            const int x = std::min(static_cast<int>(s.texel.x), kSize - 1);
            const int y = std::min(static_cast<int>(s.texel.y), kSize - 1);
            const auto it = stored.find(y * kSize + x);
            ASSERT_NE(it, stored.end());
            // The texel's centre is at most half a diagonal from the sample.
            misplaced += glm::length(it->second - s.position) > TexelLength(mesh, s.triangle);
        }
        EXPECT_EQ(misplaced, 0);
    }
}

TEST(PaintSeams, BrushesOnTheSurfaceReachEverySurfaceTexel) {
    for (const MeshCase& c : Meshes()) {
        SCOPED_TRACE(c.name);
        const Mesh mesh = c.make();
        PaintLayer layer(mesh, Size(kSize));
        Brush brush;
        brush.hardness = 1;
        // A sphere at each corner and centre of each triangle, just large enough for the
        // triangle and a texel and a half around it.
        for (size_t t = 0; t < mesh.triangleCount(); ++t) {
            const uint32_t* v = &mesh.indices[t * 3];
            const Vec3 centre =
                (mesh.positions[v[0]] + mesh.positions[v[1]] + mesh.positions[v[2]]) / 3.0f;
            float reach = 0;
            for (int i = 0; i < 3; ++i)
                reach = std::max(reach, glm::length(mesh.positions[v[i]] - centre));
            brush.radius = reach + 1.5f * TexelLength(mesh, t);
            layer.Stamp(Mat4(1), brush, centre, 1);
        }
        EXPECT_EQ(layer.FullRecount(0.5f)[Channel::Alpha], 0u);
    }
}

// A run of texels follows one curve across many triangles: each texel whose centre lies on a
// triangle stays near that triangle's point under it (an eighth of a step of the run's first
// triangle, whose neighbours' texels are a little larger or smaller).
TEST(PaintSeams, ATexelInsideATriangleSitsWithinAFractionOfATexelOfIt) {
    for (const MeshCase& c : Meshes()) {
        SCOPED_TRACE(c.name);
        const Mesh mesh = c.make();
        const PaintLayer layer(mesh, Size(kSize));
        const std::map<int, Vec3> stored = StoredPositions(layer);
        float worst = 0;  // in texels
        for (size_t t = 0; t < mesh.triangleCount(); ++t) {
            const uint32_t* v = &mesh.indices[t * 3];
            const Vec2 a = mesh.uvs[v[0]] * float(kSize), b = mesh.uvs[v[1]] * float(kSize),
                       d = mesh.uvs[v[2]] * float(kSize);
            const float area = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
            if (std::abs(area) < 1e-6f) continue;
            const float texel = TexelLength(mesh, t);
            const Vec2 lo = glm::min(a, glm::min(b, d)), hi = glm::max(a, glm::max(b, d));
            for (int y = std::max(0, int(lo.y)); y <= std::min(kSize - 1, int(hi.y)); ++y) {
                for (int x = std::max(0, int(lo.x)); x <= std::min(kSize - 1, int(hi.x)); ++x) {
                    const Vec2 q(x + 0.5f, y + 0.5f);
                    // Barycentric weights of the centre; all positive well inside.
                    const float wb = ((q.x - a.x) * (d.y - a.y) - (q.y - a.y) * (d.x - a.x)) / area;
                    const float wd = ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x)) / area;
                    const float wa = 1 - wb - wd;
                    if (wa < 1e-3f || wb < 1e-3f || wd < 1e-3f) continue;
                    const Vec3 surface = mesh.positions[v[0]] * wa + mesh.positions[v[1]] * wb +
                                         mesh.positions[v[2]] * wd;
                    const auto it = stored.find(y * kSize + x);
                    ASSERT_NE(it, stored.end());
                    worst = std::max(worst, glm::length(it->second - surface) / texel);
                }
            }
        }
        EXPECT_LT(worst, 0.2f);
    }
}

}  // namespace
}  // namespace sudsy
