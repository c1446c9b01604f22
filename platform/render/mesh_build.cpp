/*
 * Appends flat grids, flat discs and surfaces of revolution to a mesh. Each Append function
 * reserves room, notes the index its first vertex will get, adds vertices with UVs mapped into its
 * own rectangle, and then adds triangles counted from that index. Charts therefore share no
 * vertices and can be appended one after another to the same mesh. Positions, normals and UVs grow
 * together, one entry per vertex.
 */
#include "platform/render/mesh_build.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/scene_budget.h"

namespace sudsy::mesh_internal {
namespace {

// The index the next AddVertex will fill, so a chart must read it before adding its own vertices.
uint32_t NextIndex(const Mesh& mesh) {
    return static_cast<uint32_t>(mesh.positions.size());
}

// All three arrays must grow together, because ComputeTangents looks up normals and UVs by
// position index.
void AddVertex(Mesh& mesh, Vec3 position, Vec3 normal, Vec2 uv) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    mesh.uvs.push_back(uv);
}

void AddTriangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// Every chart reserves its room first, so a mesh too large for the scene is refused before it
// takes the memory.
void Reserve(Mesh& mesh, size_t vertices, size_t triangles) {
    SceneBudget::Charge(BudgetKind::kMeshVertices, vertices);
    mesh.positions.reserve(mesh.positions.size() + vertices);
    mesh.normals.reserve(mesh.normals.size() + vertices);
    mesh.uvs.reserve(mesh.uvs.size() + vertices);
    mesh.indices.reserve(mesh.indices.size() + triangles * 3);
}

// cos and sin of the angle of each segment boundary (or of each segment's middle), the last
// boundary equal to the first so that seam vertices meet exactly.
struct AngleTable {
    std::vector<float> cosines, sines;
    // Holds segments + 1 entries: offset 0 gives the boundaries and 0.5 the middles. For middles
    // the last entry lies a full turn past the first, and AppendRevolve does not read it.
    AngleTable(int segments, float offset) {
        const double step = 2.0 * std::numbers::pi / segments;
        for (int j = 0; j <= segments; ++j) {
            // The sine of a rounded 2 pi is tiny but not 0, so the closing boundary uses angle 0
            // to match the first one bit for bit.
            const double angle = (j == segments && offset == 0) ? 0.0 : (j + offset) * step;
            cosines.push_back(static_cast<float>(std::cos(angle)));
            sines.push_back(static_cast<float>(std::sin(angle)));
        }
    }
};

}  // namespace

void AppendGrid(Mesh& mesh, Vec3 corner, Vec3 uAxis, Vec3 vAxis, Vec3 normal, int cellsU,
                int cellsV, const UvRect& rect) {
    // A grid of 2 by 3 cells needs 3 * 4 = 12 vertices and 12 triangles.
    Reserve(mesh, size_t(cellsU + 1) * (cellsV + 1), size_t(cellsU) * cellsV * 2);
    const uint32_t first = NextIndex(mesh);
    for (int k = 0; k <= cellsV; ++k) {
        const float t = float(k) / float(cellsV);
        for (int i = 0; i <= cellsU; ++i) {
            const float s = float(i) / float(cellsU);
            AddVertex(mesh, corner + uAxis * s + vAxis * t, normal, rect.Map(s, t));
        }
    }
    // Whichever way the axes turn, the triangles must face along `normal`.
    const bool axesTurnInward = glm::dot(glm::cross(uAxis, vAxis), normal) < 0;
    // Vertices lie row by row along u: with cellsU = 2, at(1, 2) is first + 2 * 3 + 1 = first + 7.
    const auto at = [&](int i, int k) { return first + uint32_t(k * (cellsU + 1) + i); };
    for (int k = 0; k < cellsV; ++k) {
        for (int i = 0; i < cellsU; ++i) {
            const uint32_t a = at(i, k), b = at(i + 1, k), c = at(i, k + 1), d = at(i + 1, k + 1);
            // Both branches split the cell along the b-c diagonal and differ only in winding. The
            // cross product of a triangle's edges points against `normal`, which is
            // counter-clockwise from outside in left-handed coordinates.
            if (axesTurnInward) {
                AddTriangle(mesh, a, b, c);
                AddTriangle(mesh, c, b, d);
            } else {
                AddTriangle(mesh, a, c, b);
                AddTriangle(mesh, c, d, b);
            }
        }
    }
}

void AppendDisc(Mesh& mesh, float y, float radius, bool facingUp, int segments, int rings,
                const UvRect& rect) {
    // One centre plus `segments` vertices per ring; the innermost ring has one triangle per
    // segment and the others two. With 8 segments and 3 rings that is 25 vertices and 40
    // triangles.
    Reserve(mesh, 1 + size_t(rings) * segments, size_t(segments) * (2 * rings - 1));
    const AngleTable angles(segments, 0);
    const Vec3 normal(0, facingUp ? 1.0f : -1.0f, 0);
    // Seen from below, +x is to the left, so the bottom face mirrors s to read the right way.
    const float sSign = facingUp ? 1.0f : -1.0f;
    const uint32_t centre = NextIndex(mesh);
    AddVertex(mesh, {0, y, 0}, normal, rect.Map(0.5f, 0.5f));
    for (int i = 1; i <= rings; ++i) {
        const float fraction = float(i) / float(rings);
        for (int j = 0; j < segments; ++j) {
            const float x = angles.cosines[j] * fraction, z = angles.sines[j] * fraction;
            AddVertex(mesh, {x * radius, y, z * radius}, normal,
                      rect.Map(0.5f + 0.5f * sSign * x, 0.5f + 0.5f * z));
        }
    }
    const auto at = [&](int ring, int j) {
        // A ring has no duplicate closing vertex, because the flat UV mapping has no seam, so the
        // last segment wraps back to j = 0.
        return centre + 1 + uint32_t((ring - 1) * segments + (j % segments));
    };
    const auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
        facingUp ? AddTriangle(mesh, a, b, c) : AddTriangle(mesh, a, c, b);
    };
    for (int j = 0; j < segments; ++j) {
        add(centre, at(1, j), at(1, j + 1));
        for (int i = 1; i < rings; ++i) {
            add(at(i, j), at(i + 1, j), at(i, j + 1));
            add(at(i, j + 1), at(i + 1, j), at(i + 1, j + 1));
        }
    }
}

void AppendRevolve(Mesh& mesh, const std::vector<ProfileRow>& rows, int segments,
                   const UvRect& rect) {
    float widest = 0;
    for (const ProfileRow& row : rows) widest = std::max(widest, row.radius);
    // Relative to the widest row, so the same profile at another size finds the same poles.
    const float axisTolerance = widest * 1e-6f;
    const auto onAxis = [&](const ProfileRow& row) { return row.radius <= axisTolerance; };

    // An upper bound, since pole rows and the bands beside them need less: 17 rows of 32 segments
    // reserve 561 vertices, and with two poles 559 are added. `rows` must not be empty, or the
    // subtraction wraps around.
    Reserve(mesh, rows.size() * (segments + 1), (rows.size() - 1) * segments * 2);
    const AngleTable edges(segments, 0);
    const AngleTable middles(segments, 0.5f);
    std::vector<uint32_t> rowStart;
    for (const ProfileRow& row : rows) {
        rowStart.push_back(NextIndex(mesh));
        // A row on the axis gets one vertex per segment, at the segment's middle u, so that each
        // fan triangle keeps its own UV area.
        const bool pole = onAxis(row);
        const AngleTable& table = pole ? middles : edges;
        // Other rows repeat their first position at the end, so the seam has both u = 0 and u = 1.
        const int count = pole ? segments : segments + 1;
        for (int j = 0; j < count; ++j) {
            const float c = table.cosines[j], s = table.sines[j];
            const float u = (float(j) + (pole ? 0.5f : 0.0f)) / float(segments);
            const float r = pole ? 0.0f : row.radius;
            AddVertex(mesh, {r * c, row.y, r * s},
                      glm::normalize(Vec3(row.normal.x * c, row.normal.y, row.normal.x * s)),
                      rect.Map(u, row.v));
        }
    }
    for (size_t k = 0; k + 1 < rows.size(); ++k) {
        const bool poleHere = onAxis(rows[k]), poleNext = onAxis(rows[k + 1]);
        // Between two points on the axis there is no surface to cover.
        if (poleHere && poleNext) continue;
        const auto here = [&](int j) { return rowStart[k] + uint32_t(j); };
        const auto next = [&](int j) { return rowStart[k + 1] + uint32_t(j); };
        for (int j = 0; j < segments; ++j) {
            if (!poleHere) AddTriangle(mesh, here(j), here(j + 1), next(j));
            // Beside a pole one triangle per segment remains, the other having no area. From a
            // pole row the corner is here(j), the vertex at the middle of segment j, which is why
            // poleHere is subtracted as 1.
            if (!poleNext) AddTriangle(mesh, here(j + 1 - poleHere), next(j + 1), next(j));
        }
    }
}

}  // namespace sudsy::mesh_internal
