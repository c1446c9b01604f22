#pragma once
// The scene content of the render module: materials and meshes as assets, mesh filters and
// renderers, animators and particle systems, and the RenderWorld that runs them each frame.
// Cameras are in camera.h, mesh data and generators in mesh.h and mesh_generators.h.
#include "platform/io/scene_file.h"
#include "platform/render/animator.h"
#include "platform/render/material.h"
#include "platform/render/particles.h"
#include "platform/render/render_world.h"
#include "platform/render/renderer.h"

namespace sudsy {

// Adds the "material" and "mesh" asset kinds.
void RegisterRenderAssets(AssetKinds& kinds = AssetKinds::Global());
// Adds MeshFilter, MeshRenderer, SkinnedMeshRenderer, Animator, ParticleSystem and
// ParticleSystemRenderer.
void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace sudsy
