/*
 * Checks generated meshes for valid indices, outward normals, tangents, UV layout and closedness,
 * and measures their area and volume. The checks return an assertion result whose message names
 * the first offending element, and the measures return plain sums over the triangles. IndicesValid
 * has to pass before the others are called, because they index the attribute arrays without range
 * checks. The winding helper underlies the normal, area and UV checks, and the UV layout check
 * also groups triangles into charts before it draws them into a texel grid.
 */
#include "tests/mesh/mesh_test_support.h"

#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <sstream>

namespace sudsy::mesh_test {
namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

std::string Text(Vec3 v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

Vec3 Corner(const Mesh& mesh, size_t triangle, int corner) {
    return mesh.positions[mesh.indices[triangle * 3 + corner]];
}

// cross(b - a, c - a) of a triangle; against its normals under the generators' winding.
Vec3 WindingCross(const Mesh& mesh, size_t t) {
    const Vec3 a = Corner(mesh, t, 0);
    return glm::cross(Corner(mesh, t, 1) - a, Corner(mesh, t, 2) - a);
}

// Half the absolute 2D cross product, so mirrored triangles count as positive too. The products
// are taken in double to keep tiny areas from being lost in the subtraction.
double UvTriangleArea(const Mesh& mesh, size_t t) {
    const Vec2 a = mesh.uvs[mesh.indices[t * 3]];
    const Vec2 b = mesh.uvs[mesh.indices[t * 3 + 1]];
    const Vec2 c = mesh.uvs[mesh.indices[t * 3 + 2]];
    return 0.5 * std::abs(double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y));
}

// Disjoint sets over 0..n-1, where a root is an element that is its own parent.
struct UnionFind {
    std::vector<size_t> parent;
    explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    // Each step points i at its grandparent and moves there, which shortens the path for later
    // calls. With the chain 3 -> 2 -> 1 -> 0, Find(3) first sets parent[3] to 1, then reaches 0.
    size_t Find(size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    // Hangs the root of a under the root of b; if they are already joined, the root is simply
    // assigned to itself.
    void Join(size_t a, size_t b) { parent[Find(a)] = Find(b); }
};

// Charts: triangles linked through vertices, where vertices at the same place with the same UV
// (a crease splits normals, not the chart) count as one.
std::vector<size_t> ChartOfTriangle(const Mesh& mesh) {
    UnionFind sets(mesh.vertexCount());
    std::map<std::array<float, 5>, size_t> firstAt;
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vec3 p = mesh.positions[i];
        const Vec2 uv = mesh.uvs[i];
        // Emplace keeps the first vertex stored for a key, and later ones are joined to it. The
        // floats are compared exactly, so copies that differ by rounding stay apart.
        const auto [it, fresh] = firstAt.emplace(std::array{p.x, p.y, p.z, uv.x, uv.y}, i);
        if (!fresh) sets.Join(i, it->second);
    }
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        sets.Join(mesh.indices[t * 3], mesh.indices[t * 3 + 1]);
        sets.Join(mesh.indices[t * 3], mesh.indices[t * 3 + 2]);
    }
    std::vector<size_t> charts(mesh.triangleCount());
    // Roots are read only after every join, since a later join can change them. The result is a
    // vertex index that serves as an id: equal means same chart, and the value has no other
    // meaning.
    for (size_t t = 0; t < charts.size(); ++t) charts[t] = sets.Find(mesh.indices[t * 3]);
    return charts;
}

}  // namespace

AssertionResult IndicesValid(const Mesh& mesh) {
    const size_t n = mesh.vertexCount();
    // An empty mesh is refused here because the loops of the other checks would pass it without
    // testing anything.
    if (n == 0 || mesh.indices.empty()) return AssertionFailure() << "the mesh is empty";
    if (mesh.normals.size() != n || mesh.tangents.size() != n || mesh.uvs.size() != n) {
        return AssertionFailure() << "attribute counts differ from the " << n << " positions";
    }
    if (mesh.indices.size() % 3 != 0) return AssertionFailure() << "indices are not triangles";
    for (size_t i = 0; i < mesh.indices.size(); ++i) {
        if (mesh.indices[i] >= n) {
            return AssertionFailure() << "index " << i << " is " << mesh.indices[i] << " of " << n;
        }
    }
    return AssertionSuccess();
}

AssertionResult NormalsAgreeWithWinding(const Mesh& mesh) {
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        if (std::abs(glm::length(mesh.normals[i]) - 1.0f) > 1e-4f) {
            return AssertionFailure() << "normal " << i << " is " << Text(mesh.normals[i]);
        }
    }
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        const Vec3 cross = WindingCross(mesh, t);
        // A collapsed triangle, such as one at a pole with two corners in one place, has no
        // direction to compare.
        if (glm::length(cross) < 1e-12f) continue;
        for (int c = 0; c < 3; ++c) {
            const Vec3 n = mesh.normals[mesh.indices[t * 3 + c]];
            // The cross product must oppose the normal at all three corners. For (0, 0, 0), (1, 0,
            // 0), (0, 1, 0) it is +z, so each normal needs a negative z; a perpendicular one fails
            // as well.
            if (glm::dot(cross, n) >= 0) {
                return AssertionFailure() << "triangle " << t << " at " << Text(Corner(mesh, t, c))
                                          << " winds clockwise seen along its normal " << Text(n);
            }
        }
    }
    return AssertionSuccess();
}

// The callback gives, for a surface point, the reference point inside the shape that its normal
// should lead away from. A vertex lying on its own reference point yields 0 and fails.
AssertionResult NormalsPointAway(const Mesh& mesh, const std::function<Vec3(Vec3)>& coreNear) {
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vec3 p = mesh.positions[i];
        if (glm::dot(mesh.normals[i], p - coreNear(p)) <= 0) {
            return AssertionFailure()
                   << "normal " << Text(mesh.normals[i]) << " at " << Text(p) << " points inwards";
        }
    }
    return AssertionSuccess();
}

AssertionResult TangentsFollowUnmirroredUVs(const Mesh& mesh) {
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vec4 t = mesh.tangents[i];
        const Vec3 xyz(t);
        // The tangent must be unit length and perpendicular to the normal within tolerance, but w
        // is compared exactly because it is a sign.
        if (std::abs(glm::length(xyz) - 1.0f) > 1e-4f ||
            std::abs(glm::dot(xyz, mesh.normals[i])) > 1e-3f || t.w != -1.0f) {
            return AssertionFailure() << "tangent " << i << " is " << Text(xyz) << " w " << t.w
                                      << " for normal " << Text(mesh.normals[i]);
        }
    }
    for (size_t tri = 0; tri < mesh.triangleCount(); ++tri) {
        const uint32_t* v = &mesh.indices[tri * 3];
        const Vec3 e1 = mesh.positions[v[1]] - mesh.positions[v[0]];
        const Vec3 e2 = mesh.positions[v[2]] - mesh.positions[v[0]];
        const Vec2 d1 = mesh.uvs[v[1]] - mesh.uvs[v[0]];
        const Vec2 d2 = mesh.uvs[v[2]] - mesh.uvs[v[0]];
        const float det = d1.x * d2.y - d2.x * d1.y;
        if (std::abs(det) < 1e-14f) continue;
        // Solves e1 = d1.x * T + d1.y * B and e2 = d2.x * T + d2.y * B for T, the direction in
        // which u grows. With e1 = (1, 0, 0), d1 = (-1, 0) and d2 = (0, 1), det is -1 and T is
        // (-1, 0, 0). Dividing by det is what keeps the sign right for mirrored UVs.
        const Vec3 alongU = (e1 * d2.y - e2 * d1.y) / det;
        for (int c = 0; c < 3; ++c) {
            // Tangents may be averaged over neighbouring triangles, so anything within 90 degrees
            // of this triangle's u direction is accepted.
            if (glm::dot(Vec3(mesh.tangents[v[c]]), alongU) <= 0) {
                return AssertionFailure() << "tangent at " << Text(mesh.positions[v[c]])
                                          << " runs against u in triangle " << tri;
            }
        }
    }
    return AssertionSuccess();
}

// Draws each triangle into a resolution x resolution grid and fails if a texel would stand for two
// places on the surface. A second pass then checks the spacing between charts.
AssertionResult UvLayoutIsOneToOne(const Mesh& mesh, float gutter, int resolution) {
    const float slack = 1e-5f;
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vec2 uv = mesh.uvs[i];
        if (uv.x < gutter - slack || uv.y < gutter - slack || uv.x > 1 - gutter + slack ||
            uv.y > 1 - gutter + slack) {
            return AssertionFailure() << "uv " << i << " (" << uv.x << ", " << uv.y
                                      << ") leaves the square inside the border";
        }
    }
    const std::vector<size_t> charts = ChartOfTriangle(mesh);
    // A thousandth of the box diagonal, so the test scales with the mesh.
    const float tolerance = 1e-3f * glm::length(mesh.bounds().size());
    // Chart ids are vertex indices, so this value cannot be one. An entry of where has meaning
    // only once owner is set for that texel.
    const size_t none = SIZE_MAX;
    std::vector<size_t> owner(size_t(resolution) * resolution, none);
    std::vector<Vec3> where(owner.size());
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        const uint32_t* v = &mesh.indices[t * 3];
        // A triangle with surface but no UV area would have no texels of its own. One that is
        // collapsed in space may be collapsed in UV too, and is skipped below.
        if (glm::length(WindingCross(mesh, t)) > 1e-12f && UvTriangleArea(mesh, t) <= 1e-14) {
            return AssertionFailure() << "triangle " << t << " has no UV area";
        }
        const Vec2 a = mesh.uvs[v[0]] * float(resolution);
        const Vec2 b = mesh.uvs[v[1]] * float(resolution);
        const Vec2 c = mesh.uvs[v[2]] * float(resolution);
        const float det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::abs(det) < 1e-12f) continue;
        const Vec2 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
        // The clamps matter at the far border: a UV of 1 scales to resolution, one past the last
        // texel.
        for (int y = std::max(0, int(lo.y)); y <= std::min(resolution - 1, int(hi.y)); ++y) {
            for (int x = std::max(0, int(lo.x)); x <= std::min(resolution - 1, int(hi.x)); ++x) {
                const Vec2 p(x + 0.5f, y + 0.5f);
                // Barycentric weights of the texel centre. For a = (0, 0), b = (4, 0), c = (0, 4)
                // and p = (1.5, 0.5), det is 16, giving wb = 0.375, wc = 0.125 and wa = 0.5. The
                // sign of det cancels, so either UV winding works.
                const float wb = ((p.x - a.x) * (c.y - a.y) - (c.x - a.x) * (p.y - a.y)) / det;
                const float wc = ((b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y)) / det;
                const float wa = 1 - wb - wc;
                // The small margin lets a centre on a shared edge belong to both triangles.
                if (wa < -1e-5f || wb < -1e-5f || wc < -1e-5f) continue;
                const Vec3 point = mesh.positions[v[0]] * wa + mesh.positions[v[1]] * wb +
                                   mesh.positions[v[2]] * wc;
                const size_t texel = size_t(y) * resolution + x;
                // The first triangle to cover a texel claims it. A later one of the same chart may
                // cover it again only at nearly the same surface point, as happens on a shared
                // edge; a chart folded over itself gives two distant points.
                if (owner[texel] == none) {
                    owner[texel] = charts[t];
                    where[texel] = point;
                } else if (owner[texel] != charts[t]) {
                    return AssertionFailure()
                           << "two charts share texel (" << x << ", " << y << ")";
                } else if (glm::distance(where[texel], point) > tolerance) {
                    return AssertionFailure()
                           << "texel (" << x << ", " << y << ") holds both " << Text(where[texel])
                           << " and " << Text(point) << " (triangle " << t << ")";
                }
            }
        }
    }
    // Needs the finished grid, since a neighbour may be drawn by a later triangle. Charts must
    // have an empty texel between them, diagonals included: columns 4 and 5 of one row touch, 4
    // and 6 do not.
    for (int y = 0; y < resolution; ++y) {
        for (int x = 0; x < resolution; ++x) {
            const size_t here = owner[size_t(y) * resolution + x];
            if (here == none) continue;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= resolution || ny >= resolution) continue;
                    const size_t there = owner[size_t(ny) * resolution + nx];
                    if (there != none && there != here) {
                        return AssertionFailure()
                               << "two charts touch at texel (" << x << ", " << y << ")";
                    }
                }
            }
        }
    }
    return AssertionSuccess();
}

AssertionResult IsClosedSurface(const Mesh& mesh) {
    using Key = std::array<long long, 3>;
    // Rounds to steps of 1e-5 so that vertices split for normals or UVs weld into one; 0.123456
    // becomes 12346.
    const auto key = [](Vec3 p) {
        return Key{std::llround(p.x * 1e5), std::llround(p.y * 1e5), std::llround(p.z * 1e5)};
    };
    std::map<std::pair<Key, Key>, int> directed;
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        for (int c = 0; c < 3; ++c) {
            const Key from = key(Corner(mesh, t, c)), to = key(Corner(mesh, t, (c + 1) % 3));
            // Edges whose ends weld together, as in collapsed triangles, bound nothing and are
            // left out.
            if (from != to) ++directed[{from, to}];
        }
    }
    for (const auto& [edge, count] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        // On a closed, evenly wound surface each edge is walked once in each direction by its two
        // triangles. A hole leaves the reverse missing, and a flipped neighbour makes one
        // direction count 2.
        if (count != 1 || back == directed.end() || back->second != 1) {
            const auto& [x, y, z] = edge.first;
            return AssertionFailure()
                   << "an edge from (" << x * 1e-5 << ", " << y * 1e-5 << ", " << z * 1e-5
                   << ") is used " << count << " times one way and "
                   << (back == directed.end() ? 0 : back->second) << " times the other";
        }
    }
    return AssertionSuccess();
}

double SurfaceArea(const Mesh& mesh) {
    double area = 0;
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        area += 0.5 * glm::length(WindingCross(mesh, t));
    }
    return area;
}

// Sums signed tetrahedra from the origin to each triangle, six times too large until the final
// division. It subtracts because triangles wind against their outward normals: (1, 0, 0), (0, 0,
// 1), (0, 1, 0) has a triple product of -1 and adds 1/6. The sum is a volume only for a closed
// surface, wherever the origin lies.
double EnclosedVolume(const Mesh& mesh) {
    double volume = 0;
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        volume -= glm::dot(Corner(mesh, t, 0), glm::cross(Corner(mesh, t, 1), Corner(mesh, t, 2)));
    }
    return volume / 6;
}

// Overlapping triangles are counted each time, so this equals the covered area only when the
// layout is one to one.
double UvArea(const Mesh& mesh) {
    double area = 0;
    for (size_t t = 0; t < mesh.triangleCount(); ++t) area += UvTriangleArea(mesh, t);
    return area;
}

}  // namespace sudsy::mesh_test
