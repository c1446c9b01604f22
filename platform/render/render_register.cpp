/*
 * Fills the two tables scene content is built from: parsers for material and mesh assets, keyed by
 * kind name, and the type tables of the render components. Each kind's lambda hands its parser's
 * result back as a plain Asset pointer.
 */
#include "platform/render/render.h"

namespace sudsy {

void RegisterRenderAssets(AssetKinds& kinds) {
    kinds.Add("material",
              [](const nlohmann::json& d) -> std::shared_ptr<Asset> { return ParseMaterial(d); });
    kinds.Add("mesh",
              [](const nlohmann::json& d) -> std::shared_ptr<Asset> { return ParseMeshAsset(d); });
}

void RegisterRenderTypes(TypeRegistry& registry) {
    registry.Add(MeshFilter::Type());
    registry.Add(MeshRenderer::Type());
    registry.Add(SkinnedMeshRenderer::Type());
    registry.Add(Animator::Type());
    registry.Add(ParticleSystem::Type());
    registry.Add(ParticleSystemRenderer::Type());
}

}  // namespace sudsy
