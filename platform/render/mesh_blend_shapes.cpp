/*
 * Attaches blend targets to a mesh and mixes them by weight. WithBlendShape accepts a target only
 * if its vertices and triangles line up with the base, because ApplyBlendShapes pairs vertices
 * purely by index.
 */
#include <algorithm>
#include <stdexcept>

#include "platform/render/mesh.h"
#include "platform/render/mesh_generators.h"

namespace sudsy {

Mesh WithBlendShape(Mesh base, const std::string& name, Mesh target) {
    const std::string what = "blend shape '" + name + "' of mesh '" + base.name + "': ";
    if (target.vertexCount() != base.vertexCount()) {
        throw std::invalid_argument(
            what + "the target has " + std::to_string(target.vertexCount()) +
            " vertices but the base has " + std::to_string(base.vertexCount()) +
            "; make both with the same generator and counts");
    }
    // Equal vertex counts are not enough: planes of 1 by 5 and 2 by 3 cells both have 12 vertices
    // but connect them differently.
    if (target.indices != base.indices) {
        throw std::invalid_argument(what +
                                    "the target's triangles differ from the base's; make both "
                                    "with the same generator and counts");
    }
    BlendShape shape;
    shape.name = name;
    shape.positions = std::move(target.positions);
    // Otherwise the shape's normals stay empty, and ApplyBlendShapes leaves the normals alone for
    // it.
    if (target.normals.size() == base.vertexCount()) shape.normals = std::move(target.normals);
    base.blendShapes.push_back(std::move(shape));
    return base;
}

void ApplyBlendShapes(const Mesh& mesh, const std::vector<float>& weights0to100,
                      std::vector<Vec3>& outPositions, std::vector<Vec3>& outNormals) {
    outPositions = mesh.positions;
    outNormals = mesh.normals;
    const size_t count = mesh.vertexCount();
    const size_t used = std::min(weights0to100.size(), mesh.blendShapes.size());
    // Stays false when no shape touched the normals, so the base normals are returned exactly as
    // stored.
    bool normalsMoved = false;
    for (size_t s = 0; s < used; ++s) {
        const float weight = weights0to100[s];
        // Written this way round so that NaN counts as 0 too.
        if (!(weight > 0)) continue;
        const float f = std::min(weight, 100.0f) / 100.0f;
        const BlendShape& shape = mesh.blendShapes[s];
        // NOTE: only WithBlendShape checks shapes; one assembled by hand with the wrong count is
        // skipped rather than read out of range.
        if (shape.positions.size() != count) continue;
        for (size_t i = 0; i < count; ++i) {
            // The delta is taken from the base, not from the running result, so shapes add up
            // independently: base 1 with targets 3 and 2, both at 50, gives 1 + 1 + 0.5 = 2.5.
            outPositions[i] += (shape.positions[i] - mesh.positions[i]) * f;
        }
        if (shape.normals.size() == count && outNormals.size() == count) {
            for (size_t i = 0; i < count; ++i) {
                outNormals[i] += (shape.normals[i] - mesh.normals[i]) * f;
            }
            normalsMoved = true;
        }
    }
    if (!normalsMoved) return;
    for (Vec3& n : outNormals) {
        const float length = glm::length(n);
        // Opposite normals at half weight cancel to zero; such a normal is left as it is, since
        // dividing would give NaN.
        if (length > 1e-12f) n /= length;
    }
}

}  // namespace sudsy
