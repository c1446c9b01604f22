#pragma once
// Mesh deformation: a component that makes its object's mesh breathe (a slow swell and settle
// along the normals, with a ripple across the surface) while it is switched on. Switched off, the
// renderer draws its mesh at rest again. It changes only what is drawn: bounds, colliders and
// painting keep the mesh at rest.
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/type.h"

namespace sudsy {

class MeshDeformation : public ComponentOf<MeshDeformation> {
    SUDSY_COMPONENT(MeshDeformation)
public:
    float amplitude = 0.015f;  // largest swell, as a share of the mesh's largest extent
    float frequency = 0.4f;    // breaths per second of scaled time
    float ripples = 1.5f;      // waves across the mesh's largest extent

    void Awake() override;
    void PrepareWhileHidden() override;
    void OnDisable() override;

    // Writes this frame's vertices to the renderer on the object (the animation phase calls it,
    // after blend shapes).
    void Deform(double time);
};

// Runs the deformers each frame (Engine::Service<DeformWorld>()).
class DeformWorld {
public:
    explicit DeformWorld(Engine& engine);
    ~DeformWorld();
    DeformWorld(const DeformWorld&) = delete;
    DeformWorld& operator=(const DeformWorld&) = delete;

    void Add(MeshDeformation& deformer);

private:
    struct Entry {
        std::weak_ptr<RefTarget> life;
        MeshDeformation* deformer;
    };
    Engine& engine_;
    int handlerId_;
    std::vector<Entry> entries_;
};

// Adds MeshDeformation.
void RegisterDeformTypes(TypeRegistry& registry);

}  // namespace sudsy
