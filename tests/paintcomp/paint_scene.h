#pragma once
// Tiny painting scenes built in code: unit squares carrying layers, and tools with brushes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "tests/paint/paint_fixtures.h"

namespace sudsy::paintcomp_test {

// The types and assets the painting scene files name.
inline void RegisterPaintSceneTypes() {
    TypeRegistry& types = TypeRegistry::Global();
    RegisterRenderTypes(types);
    RegisterPhysicsTypes(types);
    RegisterPaintTypes(types);
    RegisterRenderAssets();
}

inline constexpr int kTexels = 64;  // per side of a square's layer
inline constexpr float kFrame = 0.1f;

class PaintScene : public ::testing::Test {
protected:
    PaintScene() { SetLogToStderr(false); }
    ~PaintScene() override { SetLogToStderr(true); }

    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }

    // A 1 x 1 square in the xz plane with its corner at `at`, a thin box collider over it and a
    // 64 x 64 layer, opaque unless `setup` (run before the layer wakes) says otherwise.
    PaintableLayer& Square(const std::string& name, Vec3 at = Vec3(0),
                           const std::function<void(PaintableLayer&)>& setup = {}) {
        Object& o = engine.CreateObject(name);
        o.SetActive(false);  // the layer is built from its fields when it wakes
        o.transform().SetPosition(at);
        o.AddComponent<MeshFilter>().SetMesh(
            std::make_shared<MeshAsset>(name, paint_test::FlatSquare(1, 4)));
        o.AddComponent<MeshRenderer>();
        auto& box = o.AddComponent<BoxCollider>();
        box.center = {0.5f, 0, 0.5f};
        box.size = {1, 0.02f, 1};
        auto& layer = o.AddComponent<PaintableLayer>();
        layer.width = layer.height = kTexels;
        layer.color = {0.4f, 0.3f, 0.2f, 1};
        if (setup) setup(layer);
        o.SetActive(true);
        return layer;
    }

    // A sphere brush that wipes alpha off completely within `radius`.
    SphereBrush& Sponge(Vec3 at, float radius = 0.1f) {
        Object& o = engine.CreateObject("Sponge");
        o.transform().SetPosition(at);
        auto& brush = o.AddComponent<SphereBrush>();
        brush.radius = radius;
        brush.hardness = 1;
        return brush;
    }

    CoverageCounterComponent& Counter(PaintableLayer& layer) {
        return layer.object().AddComponent<CoverageCounterComponent>();
    }

    // The texel under the square's point (x, z), relative to its corner.
    static Rgba8 TexelAt(const PaintableLayer& layer, float x, float z) {
        const int tx = static_cast<int>(x * kTexels), ty = static_cast<int>(z * kTexels);
        return layer.layer()->texture().at(tx, ty);
    }
    static int AlphaAt(const PaintableLayer& layer, float x, float z) {
        return ChannelOf(TexelAt(layer, x, z), Channel::Alpha);
    }
    // What a counter at `threshold` must read, from a full recount of the layer.
    static float RecountedAlpha(const PaintableLayer& layer, float threshold = 0.5f) {
        return static_cast<float>(
            static_cast<double>(layer.layer()->FullRecount(threshold)[Channel::Alpha]) /
            layer.layer()->surfaceTexelCount());
    }

    ScopedInput input;  // the physics pointer reads it every frame
    Engine engine;
    LogCapture log;
};

// Names a parameterised case after its `name`, spaces as underscores.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string n = info.param.name;
    for (char& ch : n) ch = ch == ' ' ? '_' : ch;
    return n;
}

}  // namespace sudsy::paintcomp_test
