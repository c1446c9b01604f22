#include "platform/paint/surface_table.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/paint/paint.h"
#include "platform/paint/uv_coverage.h"

namespace sudsy::paint_internal {
namespace {

// Texels per occupied cell the grid aims at: a brush then visits few texels beyond its reach,
// while the cell offsets stay a small share of the table.
constexpr double kTexelsPerCell = 128;
constexpr int kMaxCellsPerAxis = 2048;
// How far (in texels of its first triangle) a run's curve may stray from the surface under each
// of its texels.
constexpr float kRunTolerance = 0.125f;

[[noreturn]] void Fail(const Mesh& mesh, const std::string& what) {
    const std::string name = mesh.name.empty() ? "(unnamed)" : mesh.name;
    throw std::invalid_argument("paint layer on mesh '" + name + "': " + what);
}

void Validate(const Mesh& mesh, int width, int height) {
    if (width < 1 || width > kMaxLayerSize || height < 1 || height > kMaxLayerSize) {
        Fail(mesh, "texture size " + std::to_string(width) + " x " + std::to_string(height) +
                       " is outside 1 to " + std::to_string(kMaxLayerSize));
    }
    if (mesh.uvs.size() != mesh.positions.size()) {
        Fail(mesh, "has " + std::to_string(mesh.uvs.size()) + " UVs for " +
                       std::to_string(mesh.positions.size()) + " vertices");
    }
    if (mesh.indices.size() / 3 >= kMaxTriangles - 1) {
        Fail(mesh, "has " + std::to_string(mesh.indices.size() / 3) + " triangles, more than " +
                       std::to_string(kMaxTriangles - 2));
    }
    if (mesh.indices.size() % 3 != 0) {
        Fail(mesh, "index count " + std::to_string(mesh.indices.size()) +
                       " is not a whole number of triangles");
    }
    for (size_t i = 0; i < mesh.indices.size(); ++i) {
        if (mesh.indices[i] >= mesh.positions.size()) {
            Fail(mesh, "index " + std::to_string(i) + " names vertex " +
                           std::to_string(mesh.indices[i]) + " of " +
                           std::to_string(mesh.positions.size()));
        }
    }
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        const Vec3 p = mesh.positions[v];
        const Vec2 uv = mesh.uvs[v];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) ||
            !std::isfinite(uv.x) || !std::isfinite(uv.y)) {
            Fail(mesh, "vertex " + std::to_string(v) + " has a non-finite position or UV");
        }
    }
}

float SurfaceArea(const Mesh& mesh) {
    double area = 0;
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        const Vec3 a = mesh.positions[mesh.indices[t * 3]];
        const Vec3 b = mesh.positions[mesh.indices[t * 3 + 1]];
        const Vec3 c = mesh.positions[mesh.indices[t * 3 + 2]];
        area += 0.5 * glm::length(glm::cross(b - a, c - a));
    }
    return static_cast<float>(area);
}

void SizeGrid(SurfaceTable& table, Vec3 lo, Vec3 hi, uint32_t texels, float area) {
    const Vec3 extent = hi - lo;
    table.origin = lo;
    const float longest = std::max(extent.x, std::max(extent.y, extent.z));
    double edge = texels > 0 ? std::sqrt(kTexelsPerCell * area / texels) : 0;
    if (!(edge > 0)) edge = longest > 0 ? longest : 1;
    const int64_t maxCells = std::max<int64_t>(1, texels / 8);
    for (;;) {
        int64_t cells = 1;
        for (int i = 0; i < 3; ++i) {
            const double n = extent[i] > 0 ? std::ceil(extent[i] / edge) : 1;
            table.dims[i] = static_cast<int>(std::clamp(n, 1.0, double(kMaxCellsPerAxis)));
            cells *= table.dims[i];
        }
        if (cells <= maxCells) break;
        edge *= 1.2;
    }
    table.cellSize = extent / Vec3(table.dims);
}

// Where a triangle's texels sit: object position = origin + dx * (tx - t0.x) + dy * (ty - t0.y),
// for a point (tx, ty) in texel space.
struct AffineMap {
    Vec3 origin{0}, dx{0}, dy{0};
    Vec2 t0{0};
    Vec3 At(Vec2 t) const { return origin + dx * (t.x - t0.x) + dy * (t.y - t0.y); }
};

AffineMap MapOf(const Mesh& mesh, const TexelTriangle& tri) {
    const Vec2 e1 = tri.corner[1] - tri.corner[0], e2 = tri.corner[2] - tri.corner[0];
    const Vec3 p0 = mesh.positions[tri.vertex[0]];
    const Vec3 f1 = mesh.positions[tri.vertex[1]] - p0, f2 = mesh.positions[tri.vertex[2]] - p0;
    const float inverse = 1 / (e1.x * e2.y - e1.y * e2.x);
    AffineMap map;
    map.origin = p0;
    map.t0 = tri.corner[0];
    map.dx = (f1 * e2.y - f2 * e1.y) * inverse;
    map.dy = (f2 * e1.x - f1 * e2.x) * inverse;
    return map;
}

int CellOf(const SurfaceTable& table, Vec3 p) {
    int c[3];
    for (int i = 0; i < 3; ++i) {
        const float f = table.cellSize[i] > 0 ? (p[i] - table.origin[i]) / table.cellSize[i] : 0.0f;
        // Truncating is flooring from 0 up, and below 0 both end at cell 0.
        const float top = static_cast<float>(table.dims[i] - 1);
        c[i] = std::max(0, static_cast<int>(std::min(f, top)));
    }
    return table.CellIndex(c[0], c[1], c[2]);
}

// A run's curve: texel i sits at start + step * i + bend * i^2, rounded as RunColumns::Position.
struct Curve {
    Vec3 start{0}, step{0}, bend{0};
    Vec3 At(float f) const { return start + step * f + bend * (f * f); }
    // The farthest the texels [0, last] reach from At(last / 2), per axis: half the chord between
    // the ends plus the parabola's bulge off it.
    Vec3 Reach(float last) const {
        return glm::abs((step + bend * last) * (0.5f * last)) +
               glm::abs(bend) * (0.25f * last * last);
    }
};

// How many texels from the first the curve keeps within tolerance (`length` when all).
// The curve is walked by its differences, p(i + 1) - p(i) = step + bend (2i + 1): close enough
// for a tolerance of an eighth of a texel, and cheaper than placing each texel.
int FittingTexels(const Curve& c, const Vec3* own, int length, float tolerance2) {
    Vec3 p = c.start, d = c.step + c.bend;
    const Vec3 dd = c.bend + c.bend;
    for (int i = 1; i < length; ++i) {
        p += d;
        d += dd;
        const Vec3 off = own[i] - p;
        if (off.x * off.x + off.y * off.y + off.z * off.z > tolerance2) return i;
    }
    return length;
}

// A straight line through the first and last texel where that holds (every flat stretch), else a
// parabola through them and the middle one. Parabolas are kept shorter: the stroke's reach along
// a run is worked out on its chord, widened by the bulge, and a long bulge wastes lanes.
constexpr int kMaxBentRun = 64;
// Returns how many texels the better curve kept within tolerance: `length` when it fits. The
// first `flat` texels lie on one triangle: a straight line through them fits without a walk.
int FitCurve(const Vec3* own, int length, int flat, float tolerance2, Curve& out) {
    const int last = length - 1;
    const float l = static_cast<float>(last);
    out = {own[0], (own[last] - own[0]) / l, Vec3(0)};
    if (length <= flat) return length;
    const int straight = FittingTexels(out, own, length, tolerance2);
    if (straight == length || length < 3 || length > kMaxBentRun) return straight;
    const int mid = last / 2;
    const float m = static_cast<float>(mid);
    // (own[k] - own[0]) / k = step + bend * k at k = mid and k = last.
    const Vec3 slopeMid = (own[mid] - own[0]) / m, slopeLast = (own[last] - own[0]) / l;
    out.bend = (slopeLast - slopeMid) / (l - m);
    out.step = slopeMid - out.bend * m;
    return std::max(straight, FittingTexels(out, own, length, tolerance2));
}

struct FittedRun {
    Curve curve;
    int length;
};

// The longest run from own[0], at most `longest` texels, that one curve keeps within tolerance,
// to within an eighth of its length: up from a guess (the previous run's length: a surface's bend
// changes slowly), then by doubling while the curve fits; after a miss, next as long as the
// missed curve held, else bisected. `step` is a single texel's; the first `flat` texels are on one
// triangle.
FittedRun FitRun(const Vec3* own, int longest, int flat, float tolerance2, int guess, Vec3 step) {
    FittedRun best{{own[0], step, Vec3(0)}, 1};
    int fits = 1, fails = longest + 1;
    int probe = std::clamp(guess, 1, longest);
    Curve curve;
    while (fails - fits > std::max(1, fits / 8)) {
        const int held = FitCurve(own, probe, flat, tolerance2, curve);
        if (held == probe) {
            // Just past the guess first: most runs end about where the one before did.
            const int further = best.length == 1 ? probe + std::max(1, probe / 8) : 2 * probe;
            best = {curve, probe};
            fits = probe;
            probe = fails > longest ? std::min(further, longest) : (fits + fails) / 2;
        } else {
            fails = probe;
            probe = held > fits ? held : (fits + fails) / 2;
        }
    }
    return best;
}
}  // namespace

size_t RunColumns::memoryBytes() const {
    return (startX.capacity() + startY.capacity() + startZ.capacity() + stepX.capacity() +
            stepY.capacity() + stepZ.capacity() + bendX.capacity() + bendY.capacity() +
            bendZ.capacity()) *
               sizeof(float) +
           texel.capacity() * sizeof(uint32_t) + last.capacity();
}

size_t SurfaceTable::memoryBytes() const {
    return cellStart.capacity() * sizeof(uint32_t) + runs.memoryBytes() +
           spans.capacity() * sizeof(Span);
}

SurfaceTable BuildSurfaceTable(const Mesh& mesh, int width, int height,
                               std::vector<uint32_t>& owners) {
    Validate(mesh, width, height);
    SurfaceTable table;
    table.width = width;
    table.height = height;
    ResolveOwners(mesh, width, height, owners);
    const std::vector<uint32_t>& owner = owners;

    // Each triangle's map from texel space to object space.
    const size_t triangles = mesh.triangleCount();
    std::vector<AffineMap> maps(triangles);
    std::vector<TexelTriangle> texelTris(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        if (!MakeTexelTriangle(mesh, t, width, height, texelTris[t])) continue;
        maps[t] = MapOf(mesh, texelTris[t]);
    }

    // Surface texels in texture order, for counting.
    uint32_t count = 0;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = owner.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width;) {
            if (row[x] == kNoOwner) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && row[x] != kNoOwner) ++x;
            table.spans.push_back(
                {static_cast<uint32_t>(y) * width + start, static_cast<uint32_t>(x - start)});
            count += static_cast<uint32_t>(x - start);
        }
    }
    table.spans.shrink_to_fit();
    table.texels = count;

    // Every texel sits on (or, in a run across triangles, within a fraction of a texel of) a
    // triangle, so the triangles' corners bound the grid.
    Vec3 lo(0), hi(0);
    if (!mesh.indices.empty()) lo = hi = mesh.positions[mesh.indices[0]];
    for (uint32_t i : mesh.indices) {
        lo = glm::min(lo, mesh.positions[i]);
        hi = glm::max(hi, mesh.positions[i]);
    }
    SizeGrid(table, lo, hi, count, SurfaceArea(mesh));

    // Runs along each row; a border texel is a run of its own at the nearest point of its
    // triangle, so nothing strays from the surface past a thin triangle's edge. A run is filed
    // under the cell of its middle, so a stroke finds it by looking half a run beyond its own
    // reach; runs are not cut at cells, because a long run is what keeps the stroke's lanes full.
    struct Run {
        uint16_t x, y;
        int length;
        Curve curve;
    };
    std::vector<Run> runs;
    std::vector<uint32_t> cellOf;
    runs.reserve(count / 16);
    cellOf.reserve(count / 16);
    std::vector<Vec3> own(static_cast<size_t>(width));  // interior texels' own positions, a row
    int guess = kMaxRun;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = owner.data() + static_cast<size_t>(y) * width;
        const float centreY = static_cast<float>(y) + 0.5f;
        for (int x = 0; x < width; ++x) {
            if (row[x] != kNoOwner && (row[x] >> 24) == 0) {
                own[x] =
                    maps[OwnerTriangle(row[x])].At(Vec2(static_cast<float>(x) + 0.5f, centreY));
            }
        }
        // Where the stretch of interior texels the current run starts in ends: found once per
        // stretch, not once per run, since a curved stretch is cut into many runs.
        int stretchEnd = 0;
        for (int x = 0; x < width;) {
            const uint32_t key = row[x];
            if (key == kNoOwner) {
                ++x;
                continue;
            }
            const uint32_t t = OwnerTriangle(key);
            FittedRun fitted{{Vec3(0), maps[t].dx, Vec3(0)}, 1};
            if ((key >> 24) == 0) {
                if (stretchEnd <= x) {
                    stretchEnd = x + 1;
                    while (stretchEnd < width && row[stretchEnd] != kNoOwner &&
                           (row[stretchEnd] >> 24) == 0) {
                        ++stretchEnd;
                    }
                }
                const int interior = std::min(stretchEnd - x, kMaxRun);
                const float tolerance2 =
                    kRunTolerance * kRunTolerance * glm::dot(maps[t].dx, maps[t].dx);
                // Texels of one triangle sit on one line (its map is affine).
                int flat = 1;
                while (flat < interior && row[x + flat] == key) ++flat;
                fitted = FitRun(own.data() + x, interior, flat, tolerance2, guess, maps[t].dx);
                guess = std::max(2, fitted.length);
            } else {
                const TexelTriangle& tri = texelTris[t];
                const Vec3 w = NearestBarycentric(tri, Vec2(static_cast<float>(x) + 0.5f, centreY));
                fitted.curve.start = mesh.positions[tri.vertex[0]] * w.x +
                                     mesh.positions[tri.vertex[1]] * w.y +
                                     mesh.positions[tri.vertex[2]] * w.z;
            }
            const Curve& c = fitted.curve;
            const float last = static_cast<float>(fitted.length - 1);
            table.runReach = glm::max(table.runReach, c.Reach(last));
            cellOf.push_back(static_cast<uint32_t>(CellOf(table, c.At(0.5f * last))));
            runs.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(y), fitted.length, c});
            x += fitted.length;
        }
    }

    // Counting sort by cell; texture order is kept inside each cell.
    table.cellStart.assign(static_cast<size_t>(table.cellCount()) + 1, 0);
    for (uint32_t c : cellOf) ++table.cellStart[c + 1];
    for (size_t c = 1; c < table.cellStart.size(); ++c) {
        table.cellStart[c] += table.cellStart[c - 1];
    }
    std::vector<uint32_t> next(table.cellStart.begin(), table.cellStart.end() - 1);
    RunColumns& columns = table.runs;
    const size_t padded = runs.size() + kRunPad;
    for (auto* column :
         {&columns.startX, &columns.startY, &columns.startZ, &columns.stepX, &columns.stepY,
          &columns.stepZ, &columns.bendX, &columns.bendY, &columns.bendZ}) {
        column->assign(padded, 0.0f);
    }
    columns.texel.assign(padded, 0);
    columns.last.assign(padded, 0);
    for (size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        const uint32_t at = next[cellOf[r]]++;
        const Curve& c = run.curve;
        columns.startX[at] = c.start.x;
        columns.startY[at] = c.start.y;
        columns.startZ[at] = c.start.z;
        columns.stepX[at] = c.step.x;
        columns.stepY[at] = c.step.y;
        columns.stepZ[at] = c.step.z;
        columns.bendX[at] = c.bend.x;
        columns.bendY[at] = c.bend.y;
        columns.bendZ[at] = c.bend.z;
        columns.texel[at] = static_cast<uint32_t>(run.y) << 16 | run.x;
        columns.last[at] = static_cast<uint8_t>(run.length - 1);
    }
    return table;
}

}  // namespace sudsy::paint_internal
