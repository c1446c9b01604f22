// The key light's shadow and the looks of wet, foamy and grimy layers, drawn offscreen.
#include "backend_fixtures.h"
#include "platform/backend/shadow_map.h"

namespace sudsy::backend_test {
namespace {

using Look = OffscreenTest;

float Brightness(Rgb p) {
    return static_cast<float>(p.r + p.g + p.b) / 3.0f;
}

// A grey ground with a box standing on it, lit from above and to the right, seen from the
// front and above.
struct BoxOnGround {
    BoxOnGround() {
        PlaneDef plane;
        plane.size = {12, 12};
        ground = std::make_shared<const Mesh>(MakePlane(plane));
        BoxDef def;
        def.size = {1, 1, 1};
        box = std::make_shared<const Mesh>(MakeBox(def));
        list.background = {{0.1f, 0.1f, 0.1f, 1}, {0.1f, 0.1f, 0.1f, 1}};
        list.camera.position = {0, 3.5f, -5};
        list.camera.rotation = EulerToQuat({35, 0, 0});
        // The light travels down and toward +x: the shadow lies on the box's +x side.
        list.lighting.keyDirection = {0.6f, -0.8f, 0};
        MeshDraw g;
        g.mesh = ground;
        g.material.color = {0.7f, 0.7f, 0.7f, 1};
        g.material.smoothness = 0;
        list.meshes.push_back(g);
        MeshDraw b;
        b.mesh = box;
        b.world = glm::translate(Mat4(1), Vec3(0, 0.5f, 0));
        b.material.color = {0.2f, 0.3f, 0.9f, 1};
        list.meshes.push_back(b);
    }
    // A ground point's pixel.
    Vec2 At(Vec3 world, int width, int height) const {
        const auto p = WorldToScreenPoint(list.camera, Vec2(width, height), world);
        return p ? Vec2(*p) : Vec2(-1);
    }
    std::shared_ptr<const Mesh> ground, box;
    DrawList list;
};

TEST_F(Look, TheBoxCastsASoftShadowOnTheGroundAwayFromTheLight) {
    BoxOnGround scene;
    const Image frame = Draw(scene.list);
    KeepPicture(frame, "shadow-box-on-ground");
    scene.list.meshes.pop_back();
    const Image bare = Draw(scene.list);
    // How much darker the ground is with the box than without, at x along the line z = 0.
    const auto darkening = [&](float x) {
        const Vec2 p = scene.At({x, 0, 0}, width, height);
        const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
        return Brightness(PixelAt(bare, px, py)) - Brightness(PixelAt(frame, px, py));
    };
    const Vec2 p = scene.At({0.85f, 0, 0}, width, height);
    const float open = Brightness(PixelAt(bare, static_cast<int>(p.x), static_cast<int>(p.y)));
    // The box's top edge at height 1, with the light falling 0.8 for every 0.6 across, throws
    // the shadow 0.75 past its +x face at 0.5.
    EXPECT_GT(darkening(0.85f), open * 0.2f) << "the ground behind the box is in shadow";
    EXPECT_LT(std::abs(darkening(1.9f)), 3) << "past the shadow's reach the ground is lit";
    EXPECT_LT(std::abs(darkening(-1.6f)), 3) << "the lit side is untouched";
    // Soft: between the shadow and the light there are tones of both, not a step.
    int between = 0;
    const float full = darkening(0.85f);
    for (float x = 1.0f; x <= 1.5f; x += 0.01f) {
        const float d = darkening(x);
        if (d > full * 0.15f && d < full * 0.85f) ++between;
    }
    EXPECT_GE(between, 3) << "the shadow's edge is a ramp";
}

TEST(ShadowCasting, LargeFlatMeshesAndSeeThroughOnesOnlyReceive) {
    PlaneDef wide, tile;
    wide.size = {20, 20};
    tile.size = {1, 1};
    BoxDef cube;
    struct Case {
        const char* what;
        Mesh mesh;
        float alpha;
        SurfaceLook look;
        bool casts;
    };
    const Case cases[] = {
        {"a ground plane", MakePlane(wide), 1, SurfaceLook::Plastic, false},
        {"a small flat tile", MakePlane(tile), 1, SurfaceLook::Plastic, true},
        {"a box", MakeBox(cube), 1, SurfaceLook::Plastic, true},
        {"a glass box", MakeBox(cube), 1, SurfaceLook::Glass, false},
        {"a see-through box", MakeBox(cube), 0.5f, SurfaceLook::Plastic, false},
    };
    for (const Case& c : cases) {
        MeshDraw d;
        d.mesh = std::make_shared<const Mesh>(c.mesh);
        d.material.color.a = c.alpha;
        d.material.look = c.look;
        EXPECT_EQ(backend::CastsShadow(d), c.casts) << c.what;
    }
}

TEST(ShadowCasting, TheLightsViewHoldsTheCasterInViewAndNothingWhenItIsBehindTheCamera) {
    BoxOnGround scene;
    const MeshDraw& ground = scene.list.meshes[0];
    const MeshDraw& box = scene.list.meshes[1];
    const auto fit = backend::FitShadowView(
        {&box}, {&ground, &box}, scene.list.lighting.keyDirection, scene.list.camera, 0.5625f);
    ASSERT_TRUE(fit.has_value());
    for (const Vec3 corner : {Vec3(-0.5f, 0, -0.5f), Vec3(0.5f, 1, 0.5f), Vec3(0.5f, 0, -0.5f)}) {
        const Vec3 m = Vec3(fit->worldToMap * Vec4(corner, 1));
        EXPECT_TRUE(m.x > 0 && m.x < 1 && m.y > 0 && m.y < 1 && m.z > 0 && m.z < 1)
            << corner.x << " " << corner.y << " " << corner.z;
    }
    MeshDraw behind = box;
    behind.world = glm::translate(Mat4(1), Vec3(0, 0.5f, -12));
    EXPECT_FALSE(backend::FitShadowView({&behind}, {&ground, &behind},
                                        scene.list.lighting.keyDirection, scene.list.camera,
                                        0.5625f)
                     .has_value());
}

// A layer of one colour and alpha all over, on a red square facing a lit camera.
struct LayeredSquare {
    LayeredSquare(LayerLook look, uint32_t rgba) : texels(64 * 64, rgba) {
        list = FacingSquare(square);
        list.meshes[0].material.look = SurfaceLook::Plastic;
        list.meshes[0].material.color = {0.85f, 0.1f, 0.1f, 1};
        list.meshes[0].world = glm::scale(Mat4(1), Vec3(2)) * list.meshes[0].world;
        LayerTexture t;
        t.id = 7;
        t.texels = texels.data();
        t.width = t.height = 64;
        t.look = look;
        t.detailScale = 2;
        list.meshes[0].layers = {t};
    }
    std::shared_ptr<const Mesh> square;
    std::vector<uint32_t> texels;
    DrawList list;
};

// Shares of the square's middle that show the red beneath and that are near white.
struct Coverage {
    float red = 0, white = 0;
};
Coverage Measure(const Image& frame, int width, int height) {
    Coverage c;
    int n = 0;
    for (int y = height / 2 - 40; y < height / 2 + 40; ++y)
        for (int x = width / 2 - 40; x < width / 2 + 40; ++x, ++n) {
            const Rgb p = PixelAt(frame, x, y);
            if (p.r > p.g + 60) c.red += 1;
            if (p.r > 170 && p.g > 170 && p.b > 170) c.white += 1;
        }
    c.red /= static_cast<float>(n);
    c.white /= static_cast<float>(n);
    return c;
}

TEST_F(Look, ThickFoamCoversAndThinFoamBreaksIntoBubbles) {
    LayeredSquare thick(LayerLook::Foam, 0xFFFFFFFFu), thin(LayerLook::Foam, 0x66FFFFFFu);
    const Image thickFrame = Draw(thick.list);
    const Image thinFrame = Draw(thin.list);
    KeepPicture(thickFrame, "foam-thick");
    KeepPicture(thinFrame, "foam-thin");
    const Coverage a = Measure(thickFrame, width, height), b = Measure(thinFrame, width, height);
    EXPECT_LT(a.red, 0.05f) << "thick foam hides the surface";
    // Thin foam is whole bubbles with the surface between them, not a pink wash.
    EXPECT_GT(b.red, 0.25f);
    EXPECT_GT(b.white, 0.1f);
}

TEST_F(Look, WaterDarkensWhatItWetsAndShinesWhereTheLightMirrors) {
    LayeredSquare dry(LayerLook::Plain, 0u), wet(LayerLook::Liquid, 0x80FFFFFFu);
    struct Range {
        float low = 1e9f, high = 0, mean = 0;
    };
    const auto range = [&](const Image& frame) {
        Range r;
        int n = 0;
        for (int y = height / 2 - 60; y < height / 2 + 60; ++y)
            for (int x = width / 2 - 60; x < width / 2 + 60; ++x, ++n) {
                const float b = Brightness(PixelAt(frame, x, y));
                r.low = std::min(r.low, b);
                r.high = std::max(r.high, b);
                r.mean += b;
            }
        r.mean /= static_cast<float>(n);
        return r;
    };
    // Lit from above and behind the camera, nothing mirrors into it: the film only darkens.
    const Range dryLit = range(Draw(dry.list)), wetLit = range(Draw(wet.list));
    EXPECT_LT(wetLit.mean, dryLit.mean - 8) << "wet reads darker, not whiter";
    // From below, where the key light's mirror image falls on the square's middle.
    for (LayeredSquare* s : {&dry, &wet}) {
        s->list.lighting.keyDirection = {0, -0.3f, 1};
        s->list.camera.position = {0, -0.9f, -3};
        s->list.camera.rotation = EulerToQuat({-16.7f, 0, 0});
    }
    const Image wetFrame = Draw(wet.list);
    KeepPicture(wetFrame, "water-film");
    EXPECT_GT(range(wetFrame).high, range(Draw(dry.list)).high + 20)
        << "a sheen brighter than the dry surface's highlight";
}

TEST_F(Look, AWetLayerShinesWhileItsStampsAreFreshAndShowsNothingOnceTheyAreOld) {
    // Wetted at tick 0x010203, the stamp in red, green and blue.
    LayeredSquare wet(LayerLook::Wet, 0xFF030201u), dry(LayerLook::Plain, 0u);
    LayerTexture& layer = wet.list.meshes[0].layers[0];
    layer.dryTicks = 64;
    const auto mean = [&](const Image& frame) {
        float sum = 0;
        int n = 0;
        for (int y = height / 2 - 50; y < height / 2 + 50; ++y)
            for (int x = width / 2 - 50; x < width / 2 + 50; ++x, ++n)
                sum += Brightness(PixelAt(frame, x, y));
        return sum / static_cast<float>(n);
    };
    const float bare = mean(Draw(dry.list));
    layer.wetNow = 0x010203;
    const Image fresh = Draw(wet.list);
    KeepPicture(fresh, "wet-fresh");
    EXPECT_LT(mean(fresh), bare - 8) << "just wetted: darker";
    layer.wetNow = 0x010203 + 65;
    EXPECT_NEAR(mean(Draw(wet.list)), bare, 0.5f) << "past its drying time: dry";
    layer.wetNow = 0x010203 - 10;
    EXPECT_NEAR(mean(Draw(wet.list)), bare, 0.5f) << "a stamp from the future is no water";
}

TEST_F(Look, GrimeVariesInToneAcrossTheSurface) {
    LayeredSquare grime(LayerLook::Dirt, 0xF0305070u);
    const Image frame = Draw(grime.list);
    KeepPicture(frame, "grime-tones");
    float lo = 1e9f, hi = 0;
    for (int y = height / 2 - 50; y < height / 2 + 50; ++y)
        for (int x = width / 2 - 50; x < width / 2 + 50; ++x) {
            lo = std::min(lo, Brightness(PixelAt(frame, x, y)));
            hi = std::max(hi, Brightness(PixelAt(frame, x, y)));
        }
    EXPECT_GT(hi - lo, 25) << "patches darker and lighter than the coat's own colour";
}

}  // namespace
}  // namespace sudsy::backend_test
