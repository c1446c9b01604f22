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
// How far (in texels of the run's own triangle) a run's straight line may stray from the surface
// when it runs on into a neighbouring triangle.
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

}  // namespace

size_t RunColumns::memoryBytes() const {
    return (startX.capacity() + startY.capacity() + startZ.capacity() + stepX.capacity() +
            stepY.capacity() + stepZ.capacity()) *
               sizeof(float) +
           texel.capacity() * sizeof(uint32_t) + last.capacity();
}

size_t SurfaceTable::memoryBytes() const {
    return cellStart.capacity() * sizeof(uint32_t) + runs.memoryBytes() +
           spans.capacity() * sizeof(Span);
}

SurfaceTable BuildSurfaceTable(const Mesh& mesh, int width, int height) {
    Validate(mesh, width, height);
    SurfaceTable table;
    table.width = width;
    table.height = height;
    const std::vector<uint32_t> owner = ResolveOwners(mesh, width, height);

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
        Vec3 start, step;
    };
    std::vector<Run> runs;
    std::vector<uint32_t> cellOf;
    runs.reserve(count / 4);  // curved charts' runs are about five texels long
    cellOf.reserve(count / 4);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = owner.data() + static_cast<size_t>(y) * width;
        const float centreY = static_cast<float>(y) + 0.5f;
        for (int x = 0; x < width;) {
            const uint32_t key = row[x];
            if (key == kNoOwner) {
                ++x;
                continue;
            }
            const uint32_t t = OwnerTriangle(key);
            const bool interior = (key >> 24) == 0;
            const Vec2 centre(static_cast<float>(x) + 0.5f, centreY);
            const Vec3 step = maps[t].dx;
            int length = 1;
            Vec3 start;
            if (interior) {
                start = maps[t].At(centre);
                // The run goes on into neighbouring triangles while its straight line stays within
                // kRunTolerance of where their own maps put each texel: on a flat chart that is the
                // whole row, on a curved one a few triangles.
                const float tolerance2 = kRunTolerance * kRunTolerance * glm::dot(step, step);
                while (x + length < width && length < kMaxRun) {
                    const uint32_t next = row[x + length];
                    if (next != key) {
                        if (next == kNoOwner || (next >> 24) != 0) break;
                        const Vec2 at(static_cast<float>(x + length) + 0.5f, centreY);
                        const Vec3 own = maps[OwnerTriangle(next)].At(at);
                        const Vec3 line = start + step * static_cast<float>(length);
                        const Vec3 off = own - line;
                        if (glm::dot(off, off) > tolerance2) break;
                    }
                    ++length;
                }
            } else {
                const TexelTriangle& tri = texelTris[t];
                const Vec3 w = NearestBarycentric(tri, centre);
                start = mesh.positions[tri.vertex[0]] * w.x + mesh.positions[tri.vertex[1]] * w.y +
                        mesh.positions[tri.vertex[2]] * w.z;
            }
            const Vec3 half = step * (0.5f * static_cast<float>(length - 1));
            table.runReach = glm::max(table.runReach, glm::abs(half));
            cellOf.push_back(static_cast<uint32_t>(CellOf(table, start + half)));
            runs.push_back(
                {static_cast<uint16_t>(x), static_cast<uint16_t>(y), length, start, step});
            x += length;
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
    for (auto* column : {&columns.startX, &columns.startY, &columns.startZ, &columns.stepX,
                         &columns.stepY, &columns.stepZ}) {
        column->assign(padded, 0.0f);
    }
    columns.texel.assign(padded, 0);
    columns.last.assign(padded, 0);
    for (size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        const uint32_t at = next[cellOf[r]]++;
        columns.startX[at] = run.start.x;
        columns.startY[at] = run.start.y;
        columns.startZ[at] = run.start.z;
        columns.stepX[at] = run.step.x;
        columns.stepY[at] = run.step.y;
        columns.stepZ[at] = run.step.z;
        columns.texel[at] = static_cast<uint32_t>(run.y) << 16 | run.x;
        columns.last[at] = static_cast<uint8_t>(run.length - 1);
    }
    return table;
}

}  // namespace sudsy::paint_internal
