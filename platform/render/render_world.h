#pragma once
// The render module's part of an engine (Engine::Service<RenderWorld>()): it lists the live
// renderers for drawing and, in the frame's animation phase, advances animators, then particle
// systems, then blends the skinned meshes whose weights changed.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace sudsy {

class Animator;
class ParticleSystem;
class Renderer;
class SkinnedMeshRenderer;

// Where a particle's ray first meets a collider.
struct ParticleRayHit {
    Vec3 point{0};
    Vec3 normal{0, 1, 0};
    Object* object = nullptr;
};

// Casts the segment from -> to against the colliders in `layerMask` (triggers left out) and
// fills the first hit. The app installs one over the physics module's raycasts; without one,
// particles pass through everything.
using ParticleRaycaster =
    std::function<bool(Vec3 from, Vec3 to, int layerMask, ParticleRayHit& hit)>;

class RenderWorld {
public:
    explicit RenderWorld(Engine& engine);
    ~RenderWorld();
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    // Live renderers in the order they woke; those switched off or on inactive objects included
    // (the caller checks isActiveAndEnabled()).
    std::vector<Renderer*> renderers();
    std::vector<ParticleSystem*> particleSystems();

    void SetParticleRaycaster(ParticleRaycaster raycaster) { raycaster_ = std::move(raycaster); }
    const ParticleRaycaster& particleRaycaster() const { return raycaster_; }

    // Called by the components as they wake.
    void Add(Renderer& renderer);
    void Add(Animator& animator);
    void Add(ParticleSystem& system);
    void QueueBlend(SkinnedMeshRenderer& renderer);

private:
    static constexpr size_t kRegistryRoom = 256;
    template <class T>
    struct Registry {
        struct Entry {
            std::weak_ptr<RefTarget> life;
            T* item;
        };
        std::vector<Entry> entries;
        void Add(T& item);
        void Prune();
        // Drops the dead, then calls f for each live one; ones added meanwhile wait a pass.
        template <class F>
        void ForEach(F&& f);
    };

    void AdvanceAnimators();
    void SimulateParticles();
    void BlendShapes();

    Engine& engine_;
    std::vector<int> handlerIds_;
    Registry<Renderer> renderers_;
    Registry<Animator> animators_;
    Registry<ParticleSystem> particles_;
    Registry<SkinnedMeshRenderer> blendQueue_;
    ParticleRaycaster raycaster_;
};

}  // namespace sudsy
