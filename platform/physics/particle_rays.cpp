/*
 * Gives the render world a callback that tests a particle's movement, as a segment, against the
 * physics colliders, triggers left out.
 */
#include "platform/physics/physics.h"
#include "platform/render/particles.h"
#include "platform/render/render_world.h"

namespace sudsy {

void UsePhysicsForParticles(Engine& engine) {
    engine.Service<RenderWorld>().SetParticleRaycaster(
        [](Vec3 from, Vec3 to, int mask, ParticleRayHit& hit) {
            const Vec3 d = to - from;
            const float length = glm::length(d);
            // Written as a negation so a NaN length is rejected too, and the division below never
            // sees zero.
            if (!(length > 0)) return false;
            const auto h = Physics::Raycast(from, d / length, length, static_cast<uint32_t>(mask),
                                            QueryTriggers::Ignore);
            if (!h) return false;
            hit = {h->point, h->normal, h->object};
            return true;
        });
}

}  // namespace sudsy
