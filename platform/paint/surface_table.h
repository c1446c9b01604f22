#pragma once
// Internal to the paint module: the table of a layer's surface texels.
//
// Surface texels are kept as runs: up to kMaxRun neighbouring texels of one row. Over a triangle
// the UV-to-object map is affine, so a run's texels sit at start + i * step, with `step` that of
// the triangle under its first texel; a run goes on into neighbouring triangles while that line
// stays within an eighth of a texel of their surface (the whole row of a flat chart). A border
// texel (no triangle under its centre) is a run of its own at the nearest point of its triangle.
// Runs are sorted by the cell of their middle texel, so a cell's runs are one range.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace sudsy::paint_internal {

inline constexpr int kMaxRun = 128;

struct Run {
    uint16_t x, y;    // first texel
    uint32_t packed;  // triangle << 8 | (length - 1)
    Vec3 start;       // object-space position of the first texel's centre

    int length() const { return static_cast<int>(packed & 0xFFu) + 1; }
    uint32_t triangle() const { return packed >> 8; }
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
    std::vector<Run> runs;
    std::vector<Vec3> step;   // per triangle: object-space offset from one texel to the next in x
    std::vector<Span> spans;  // the same texels in texture order, for streaming counts
    uint32_t texels = 0;

    uint32_t count() const { return texels; }
    int cellCount() const { return dims.x * dims.y * dims.z; }
    int CellIndex(int x, int y, int z) const { return (z * dims.y + y) * dims.x + x; }
    Vec3 Position(const Run& run, int i) const {
        return run.start + step[run.triangle()] * static_cast<float>(i);
    }
    size_t memoryBytes() const;
};

// Builds the table for a width x height texture over the mesh's UVs. Throws
// std::invalid_argument naming the mesh when the mesh or the size is unusable.
SurfaceTable BuildSurfaceTable(const Mesh& mesh, int width, int height);

// Calls fn(x, y, objectPosition) for every surface texel, run by run.
template <typename Fn>
void ForEachTexel(const SurfaceTable& table, Fn&& fn) {
    for (const Run& run : table.runs) {
        for (int i = 0; i < run.length(); ++i)
            fn(run.x + i, static_cast<int>(run.y), table.Position(run, i));
    }
}

}  // namespace sudsy::paint_internal
