#pragma once
// Internal to the paint module: the table of a layer's surface texels.
//
// Surface texels are kept as runs: up to kMaxRun neighbouring texels of one row. A run's texels
// sit at start + i * step + i^2 * bend: over a flat chart a straight line (bend 0, the whole row),
// over a curved one a parabola fitted through the run's ends and middle, kept as long as every
// texel stays within an eighth of a texel of the surface under it. A border texel (no triangle
// under its centre) is a run of its own at the nearest point of its triangle. Runs are sorted by
// the cell of their middle texel, so a cell's runs are one range.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace sudsy::paint_internal {

inline constexpr int kMaxRun = 128;

// The runs stored field by field, so a stroke loads eight runs' fields at once. Every column has
// kRunPad entries past the last run, so such loads never leave it.
inline constexpr int kRunPad = 8;
struct RunColumns {
    std::vector<float> startX, startY, startZ;  // object-space position of the first texel's centre
    std::vector<float> stepX, stepY, stepZ;     // object-space offset from one texel to the next
    std::vector<float> bendX, bendY, bendZ;     // the curve's second-order term, 0 on a flat run
    std::vector<uint32_t> texel;                // first texel: y << 16 | x
    std::vector<uint8_t> last;                  // length - 1

    size_t size() const { return texel.size() - kRunPad; }
    int x(size_t r) const { return static_cast<int>(texel[r] & 0xFFFFu); }
    int y(size_t r) const { return static_cast<int>(texel[r] >> 16); }
    int length(size_t r) const { return last[r] + 1; }
    Vec3 Position(size_t r, int i) const {
        const float f = static_cast<float>(i), f2 = f * f;
        return Vec3(startX[r] + stepX[r] * f + bendX[r] * f2,
                    startY[r] + stepY[r] * f + bendY[r] * f2,
                    startZ[r] + stepZ[r] * f + bendZ[r] * f2);
    }
    size_t memoryBytes() const;
};

// The runs of a row of cells within a stroke's reach: [begin, end) into SurfaceTable::runs.
struct RunRange {
    uint32_t begin, end;
};

// A run of surface texels along one texture row, in texture order.
struct Span {
    uint32_t start;  // texture index of the first texel
    uint32_t length;
};

struct SurfaceTable {
    int width = 0;
    int height = 0;
    Vec3 origin{0};                   // object-space corner of cell (0, 0, 0)
    Vec3 cellSize{0};                 // per axis; 0 on an axis the surface does not extend along
    glm::ivec3 dims{1};               // cells per axis
    Vec3 runReach{0};                 // the farthest a run reaches from its middle, per axis
    std::vector<uint32_t> cellStart;  // cellCount() + 1 offsets into runs
    RunColumns runs;
    std::vector<Span> spans;  // the same texels in texture order, for streaming counts
    uint32_t texels = 0;

    uint32_t count() const { return texels; }
    int cellCount() const { return dims.x * dims.y * dims.z; }
    int CellIndex(int x, int y, int z) const { return (z * dims.y + y) * dims.x + x; }
    size_t memoryBytes() const;
};

// Builds the table for a width x height texture over the mesh's UVs, with `owners` as the owner
// map's buffer (it is left holding the map). Throws std::invalid_argument naming the mesh when
// the mesh or the size is unusable.
SurfaceTable BuildSurfaceTable(const Mesh& mesh, int width, int height,
                               std::vector<uint32_t>& owners);

// Calls fn(x, y, objectPosition) for every surface texel, run by run.
template <typename Fn>
void ForEachTexel(const SurfaceTable& table, Fn&& fn) {
    const RunColumns& runs = table.runs;
    for (size_t r = 0; r < runs.size(); ++r) {
        for (int i = 0; i < runs.length(r); ++i) fn(runs.x(r) + i, runs.y(r), runs.Position(r, i));
    }
}

}  // namespace sudsy::paint_internal
