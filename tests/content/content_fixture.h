#pragma once
// A small engine for the scene-content tests: fixed frames, quiet logs, and walls that particle
// rays can hit without the physics module.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/render/render.h"

namespace sudsy::test {

inline constexpr float kFrame = 0.1f;

class ContentTest : public ::testing::Test {
protected:
    ContentTest() { SetLogToStderr(false); }
    ~ContentTest() override { SetLogToStderr(true); }

    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }

    // An infinite wall through `point` facing `normal`, standing for `object`'s collider.
    struct Wall {
        Object* object;
        Vec3 point;
        Vec3 normal;
    };
    void InstallWalls() {
        engine.Service<RenderWorld>().SetParticleRaycaster(
            [this](Vec3 from, Vec3 to, int, ParticleRayHit& hit) {
                std::optional<float> best;
                for (const Wall& w : walls) {
                    const float a = glm::dot(from - w.point, w.normal);
                    const float b = glm::dot(to - w.point, w.normal);
                    if (a < 0 || b >= 0) continue;  // only from the front, through the surface
                    const float t = a / (a - b);
                    if (best && t >= *best) continue;
                    best = t;
                    hit = {from + (to - from) * t, w.normal, w.object};
                }
                return best.has_value();
            });
    }

    Engine engine;
    LogCapture log;
    std::vector<Wall> walls;
};

}  // namespace sudsy::test
