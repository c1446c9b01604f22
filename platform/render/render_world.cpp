/*
 * Keeps renderers, animators and particle systems in lists of weak links and runs the animation
 * phase over them through three engine handlers. Nothing takes a component off a list by name: its
 * entry goes after it has died, when a walk or a full list prunes. The blend queue is the same
 * kind of list, but is emptied after each pass.
 */
#include "platform/render/render_world.h"

#include "platform/render/animator.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"

namespace sudsy {

template <class T>
void RenderWorld::Registry<T>::Add(T& item) {
    // A registry nobody walks (renderers while nothing draws) would otherwise keep every dead
    // entry, and each entry's weak link keeps its component's memory allocated.
    if (entries.size() == entries.capacity()) Prune();
    entries.push_back({item.weak_from_this(), &item});
}

template <class T>
void RenderWorld::Registry<T>::Prune() {
    std::erase_if(entries, [](const Entry& e) {
        const auto life = e.life.lock();
        // A component can be dead while something still holds its memory, so a link that locks is
        // not enough and alive() is asked too.
        return !life || !life->alive();
    });
}

template <class T>
template <class F>
void RenderWorld::Registry<T>::ForEach(F&& f) {
    Prune();
    const size_t n = entries.size();
    for (size_t i = 0; i < n; ++i) {
        // Checked again although Prune has just run, because an earlier call of f can kill a later
        // component. The lock also holds this one's memory until f returns.
        const auto life = entries[i].life.lock();
        if (life && life->alive()) f(*entries[i].item);
    }
}

RenderWorld::RenderWorld(Engine& engine) : engine_(engine) {
    // Room for a scene's worth, so that systems waking late (objects shown while playing)
    // grow no list.
    renderers_.entries.reserve(kRegistryRoom);
    animators_.entries.reserve(kRegistryRoom);
    particles_.entries.reserve(kRegistryRoom);
    blendQueue_.entries.reserve(kRegistryRoom);
    handlerIds_.push_back(engine.AddPhaseHandler(Phase::Animation, phase_order::kAnimator,
                                                 [this] { AdvanceAnimators(); }));
    handlerIds_.push_back(engine.AddPhaseHandler(Phase::Animation, phase_order::kParticles,
                                                 [this] { SimulateParticles(); }));
    handlerIds_.push_back(engine.AddPhaseHandler(Phase::Animation, phase_order::kBlendShapes,
                                                 [this] { BlendShapes(); }));
}

RenderWorld::~RenderWorld() {
    // The handlers capture this, so they have to go before the object does, and the engine must
    // outlive it.
    for (int id : handlerIds_) engine_.RemovePhaseHandler(id);
}

std::vector<Renderer*> RenderWorld::renderers() {
    std::vector<Renderer*> out;
    renderers_.ForEach([&](Renderer& r) { out.push_back(&r); });
    return out;
}

std::vector<ParticleSystem*> RenderWorld::particleSystems() {
    std::vector<ParticleSystem*> out;
    particles_.ForEach([&](ParticleSystem& p) { out.push_back(&p); });
    return out;
}

void RenderWorld::Add(Renderer& renderer) {
    renderers_.Add(renderer);
}
void RenderWorld::Add(Animator& animator) {
    animators_.Add(animator);
}
void RenderWorld::Add(ParticleSystem& system) {
    particles_.Add(system);
}
void RenderWorld::QueueBlend(SkinnedMeshRenderer& renderer) {
    blendQueue_.Add(renderer);
}

void RenderWorld::AdvanceAnimators() {
    const float dt = engine_.time.deltaTime;
    animators_.ForEach([&](Animator& a) {
        // A switched-off animator is skipped but stays listed, so it advances again once switched
        // on without being added anew.
        if (a.isActiveAndEnabled()) engine_.Guard(a, "Animator", [&] { a.Advance(dt); });
    });
}

void RenderWorld::SimulateParticles() {
    const float dt = engine_.time.deltaTime;
    particles_.ForEach([&](ParticleSystem& p) {
        if (p.isActiveAndEnabled()) engine_.Guard(p, "ParticleSystem", [&] { p.Simulate(dt); });
    });
}

void RenderWorld::BlendShapes() {
    // Unlike the two passes above, this one does not ask isActiveAndEnabled(): a switched-off
    // renderer in the queue is blended too.
    blendQueue_.ForEach([](SkinnedMeshRenderer& r) {
        r.queued_ = false;
        r.UpdateBlend();
    });
    // Clearing leaves the vector's capacity, so the room reserved by the constructor is still
    // there next frame.
    blendQueue_.entries.clear();
}

}  // namespace sudsy
