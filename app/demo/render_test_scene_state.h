#pragma once
// The render test scene's state, shared by its logic and its drawing.
#include <memory>
#include <vector>

#include "app/demo/render_test_scene.h"
#include "platform/core/random.h"
#include "platform/paint/paint.h"

namespace sudsy {

namespace test_scene {
// A bubble, sparkle or scrap of confetti.
struct Bit {
    Vec3 position{0};
    Vec3 velocity{0};
    float size = 0.1f;
    float age = 0;
    float life = 1;
    float spin = 0;
    Color color;
};
}  // namespace test_scene

struct RenderTestScene::State {
    std::shared_ptr<const Mesh> worktop, plate, glass, spoon, towel, sponge, pad;
    std::unique_ptr<PaintLayer> dirt, foam;
    std::unique_ptr<CoverageCounter> coverage;
    uint64_t dirtId = 0, foamId = 0, spongeId = 0;
    float initialDirt = 0;

    struct Sponge {
        Vec3 position{0};
        Vec3 target{0};
        Vec3 lastHit{0};
        float squash = 0;  // blend weight, 0 to 100
        bool scrubbing = false;
    } spongeState;
    float scrubSpeed = 0;
    bool scrubbed = false;  // the hint hand goes once the player has scrubbed
    bool complete = false;
    bool nextPressed = false;
    float time = 0;

    std::vector<test_scene::Bit> bubbles, sparkles, confetti;
    float bubbleDebt = 0;
    Random random{7};

    std::shared_ptr<AudioVoice> scrubVoice, chimeVoice, clickVoice;
};

namespace test_scene {
// The NEXT button, in canvas units.
bool NextButtonContains(Vec2 canvasSize, Vec2 canvasPoint);
void StepParticles(RenderTestScene::State& s, float dt);
void Celebrate(RenderTestScene::State& s);
void AddParticles(const RenderTestScene::State& s, gfx::DrawList& list);
void AddUi(const RenderTestScene::State& s, gfx::DrawList& list, Vec2 screenSize, float progress);
}  // namespace test_scene

}  // namespace sudsy
