#pragma once
// Materials and meshes as scene assets, shared by name within a scene file:
//
//   {"name": "Red", "kind": "material", "color": [1, 0, 0], "texture": "dirt",
//    "textureColor": [0.3, 0.2, 0.1], "textureScale": 6, "seed": 3, "smoothness": 0.2}
//   {"name": "Ball", "kind": "mesh", "generator": "sphere", "radius": 0.5,
//    "blend_shapes": [{"name": "squash", "scale": [1.2, 0.5, 1.2]}]}
//
// A mesh definition takes the generator's own values by their names in mesh_generators.h
// ("size", "segments", "profile", ...). Each blend shape is the same generator with some values
// changed, optionally followed by a "scale" and an "offset" of the target's positions.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/core/asset.h"
#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace sudsy {

// How the renderer draws a surface's look.
enum class MaterialKind { Plain, Dirt, Foam, Glass, Metal, Plastic, Cloth };

const char* MaterialKindName(MaterialKind kind);
bool ParseMaterialKind(const std::string& text, MaterialKind& out);

class Material : public Asset {
public:
    Color color;
    MaterialKind texture = MaterialKind::Plain;
    // Procedural looks (dirt, foam, cloth): the second colour, features across the surface and
    // the noise seed.
    Color textureColor{0.5f, 0.5f, 0.5f, 1};
    float textureScale = 6;
    int seed = 1;
    float smoothness = 0.5f;  // 0 matte to 1 mirror-like
    float metallic = 0;       // 0 to 1
    Color emission{0, 0, 0, 1};

    const char* kind() const override { return "Material"; }
    // An independent copy, named "<name> (Instance)".
    std::shared_ptr<Material> Instance() const;
    // Glass and any colour with alpha below 1 are drawn blended.
    bool transparent() const { return texture == MaterialKind::Glass || color.a < 1; }
};

// A generated mesh, shared by the renderers and filters that name it.
class MeshAsset : public Asset {
public:
    MeshAsset() = default;
    MeshAsset(std::string assetName, Mesh mesh);

    const char* kind() const override { return "Mesh"; }
    const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
    // The mesh's own bounds, worked out once.
    const Bounds& localBounds() const { return bounds_; }

private:
    std::shared_ptr<const Mesh> mesh_ = std::make_shared<const Mesh>();
    Bounds bounds_;
};

// The asset factories behind the "material" and "mesh" kinds; both throw FieldError on a bad
// value, naming the key.
std::shared_ptr<Material> ParseMaterial(const nlohmann::json& definition);
std::shared_ptr<MeshAsset> ParseMeshAsset(const nlohmann::json& definition);

}  // namespace sudsy
