#pragma once
// The render test scene: a dirty plate on a tiled counter with a glass, a spoon and a towel,
// a sponge that squashes as it scrubs, bubbles and sparkles, the level's bar, buttons and
// counters, and the scrub and chime sounds. Drag over the plate to clean it; NEXT starts over.
// Tests, benchmarks and a person trying the back end by eye all use it.
#include <memory>

#include "platform/backend/backend.h"

namespace sudsy {

class RenderTestScene final : public ComponentOf<RenderTestScene>, public DrawSource {
    SUDSY_COMPONENT(RenderTestScene)
public:
    RenderTestScene();
    // A copy starts clean: the plate, layers and sounds are its own.
    RenderTestScene(const RenderTestScene& other);
    ~RenderTestScene() override;

    void Awake() override;
    void Update() override;
    void AddDraws(gfx::DrawList& list, Vec2 screenSize) override;

    // Scrubs the plate along a world-space segment, as a drag does.
    void Scrub(Vec3 fromWorld, Vec3 toWorld, float seconds);
    // The share of the dirt cleaned off, 0 to 1 (0 until the first frame has counted).
    float progress() const;
    bool complete() const;
    // Dirt back on, foam and particles off.
    void Reset();

    // Where the scene is seen from.
    static gfx::CameraView View();
    // The height of the plate's well, where drags meet it.
    static constexpr float kPlateTop = 0.06f;

    struct State;

private:
    std::unique_ptr<State> s_;
};

// "Render Test", built in code: a small scene to see, hear and touch the back end by.
inline constexpr const char* kRenderTestScene = "Render Test";
void RegisterRenderTestScene(Engine& engine);

}  // namespace sudsy
