#pragma once
// Small meshes and helpers shared by the paint tests.
#include <vector>

#include "platform/paint/paint.h"

namespace sudsy::paint_test {

// A square in the xz plane from (0, 0, 0) to (size, 0, size), split into cells x cells quads,
// with u along x and v along z mapped onto [uv0, uv1] in both directions.
inline Mesh FlatSquare(float size = 1, int cells = 4, float uv0 = 0, float uv1 = 1) {
    Mesh mesh;
    mesh.name = "square";
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            const float s = static_cast<float>(i) / cells, t = static_cast<float>(j) / cells;
            mesh.positions.push_back({s * size, 0, t * size});
            mesh.normals.push_back({0, 1, 0});
            mesh.uvs.push_back({uv0 + s * (uv1 - uv0), uv0 + t * (uv1 - uv0)});
        }
    }
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            const uint32_t a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
            mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
        }
    }
    return mesh;
}

// Object-space position of the centre of texel (x, y) on FlatSquare(size, _, 0, 1).
inline Vec3 SquareTexelPosition(int x, int y, int width, int height, float size = 1) {
    return {(x + 0.5f) / width * size, 0, (y + 0.5f) / height * size};
}

inline Vec3 TransformPoint(const Mat4& m, Vec3 p) {
    return Vec3(m * Vec4(p, 1));
}

inline LayerSettings Opaque(int size, Color color = {0.5f, 0.4f, 0.3f, 1}) {
    LayerSettings s;
    s.width = s.height = size;
    s.init.color = color;
    return s;
}

// Surface texels whose channel differs between two snapshots of the same layer.
inline std::vector<int> ChangedTexels(const std::vector<Rgba8>& before,
                                      const std::vector<Rgba8>& after) {
    std::vector<int> changed;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) changed.push_back(static_cast<int>(i));
    }
    return changed;
}

}  // namespace sudsy::paint_test
