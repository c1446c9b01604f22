// Water on a tool wets a layer of its own, which dries by its stamps' age.
#include <vector>

#include "platform/paint/components/wet_layer.h"
#include "tests/paintcomp/paint_scene.h"

namespace sudsy::paintcomp_test {
namespace {

uint32_t TickOf(Rgba8 texel) {
    return (ChannelOf(texel, Channel::Red) << 16) | (ChannelOf(texel, Channel::Green) << 8) |
           ChannelOf(texel, Channel::Blue);
}

// A dirty square with a wet layer over it, and a hose whose brush wets it.
class WetLayerTest : public PaintScene {
protected:
    WetLayerTest() {
        TypeRegistry::Global().Add(WetLayer::Type());
        dirt = &Square("Floor");
        counter = &Counter(*dirt);
        dirt->object().SetActive(false);  // the wet layer is built from its fields when it wakes
        wetLayer = &dirt->object().AddComponent<PaintableLayer>();
        wetLayer->width = wetLayer->height = kTexels;
        wetLayer->color = {0.5f, 0.5f, 0.5f, 0};
        wetLayer->look = PaintLook::Liquid;
        dirt->object().SetActive(true);
        hose = &Sponge({0.5f, 0, 0.5f}, 0.15f);
        // As authored for an erase; the wet layer makes it write stamps.
        hose->mode = BrushMode::Erase;
        hose->hardness = 0.3f;
        dirt->object().SetActive(false);  // as a scene file sets its fields before it wakes
        wet = &dirt->object().AddComponent<WetLayer>();
        wet->brushes = {Ref<PaintBrush>(hose)};
        wet->dryTime = 2;
        dirt->object().SetActive(true);
    }
    PaintableLayer* dirt = nullptr;
    PaintableLayer* wetLayer = nullptr;
    CoverageCounterComponent* counter = nullptr;
    SphereBrush* hose = nullptr;
    WetLayer* wet = nullptr;
};

TEST_F(WetLayerTest, TheHoseStampsTheTimeOnTheWetLayerAndLeavesTheDirtAsItWas) {
    const std::vector<Rgba8> dirtBefore = dirt->layer()->texture().texels();
    EXPECT_TRUE(wet->dry()) << "nothing has been wetted yet";
    Frames(3);
    EXPECT_EQ(dirt->layer()->texture().texels(), dirtBefore);
    EXPECT_FLOAT_EQ(counter->alphaRatio(), 1);
    const Rgba8 under = TexelAt(*wetLayer, 0.5f, 0.5f);
    EXPECT_EQ(ChannelOf(under, Channel::Alpha), 255);
    // The third frame of 0.1 s stamped its time, 0.3 s: tick 9, one past it.
    const uint32_t expected = 10;
    EXPECT_EQ(TickOf(under), expected);
    EXPECT_EQ(TickOf(TexelAt(*wetLayer, 0.55f, 0.5f)), expected) << "the whole reach, hard-edged";
    EXPECT_EQ(ChannelOf(TexelAt(*wetLayer, 0.9f, 0.9f), Channel::Alpha), 0) << "out of reach";
    EXPECT_FALSE(wet->dry());
}

TEST_F(WetLayerTest, ItDriesWithinItsTimeOnceTheWaterStops) {
    Frames(2);  // the last stroke at 0.2 s, seen at 0.3 s
    hose->object().SetActive(false);
    Frames(18);
    EXPECT_FALSE(wet->dry()) << "at 2 s, still within its drying time";
    Frames(5);
    EXPECT_TRUE(wet->dry()) << "a frame past its time, counted from when the stroke was seen";
    // Wetting again starts a new drying time from the new stamps.
    const uint32_t old = TickOf(TexelAt(*wetLayer, 0.5f, 0.5f));
    hose->object().SetActive(true);
    Frames(2);
    EXPECT_FALSE(wet->dry());
    EXPECT_GT(TickOf(TexelAt(*wetLayer, 0.5f, 0.5f)), old);
}

TEST_F(WetLayerTest, AWettingBrushFollowsTheSwitchOfTheBrushItIsToldTo) {
    SphereBrush& scrub = hose->object().AddComponent<SphereBrush>();
    scrub.layers = {Ref<PaintableLayer>(dirt)};
    scrub.radius = 0.15f;
    wet->follow = {Ref<PaintBrush>(&scrub)};
    scrub.SetEnabled(false);
    Frames(2);
    EXPECT_FALSE(hose->enabled());
    EXPECT_EQ(ChannelOf(TexelAt(*wetLayer, 0.5f, 0.5f), Channel::Alpha), 0);
    scrub.SetEnabled(true);
    Frames(2);
    EXPECT_TRUE(hose->enabled());
    EXPECT_EQ(ChannelOf(TexelAt(*wetLayer, 0.5f, 0.5f), Channel::Alpha), 255);
    EXPECT_EQ(AlphaAt(*dirt, 0.5f, 0.5f), 0) << "the scrub cleans as it did";
}

TEST(WetStamp, CountsTicksFromOneAndStopsAtItsLastTick) {
    struct Case {
        double seconds;
        uint32_t tick;
    };
    for (const Case c : {Case{0, 1}, Case{1.0 / 32, 2}, Case{-3, 1}, Case{1e9, kWetMaxTick}}) {
        const Rgba8 stamp = PackRgba8(WetStampColor(c.seconds));
        EXPECT_EQ(TickOf(stamp), c.tick) << c.seconds;
        EXPECT_EQ(ChannelOf(stamp, Channel::Alpha), 255);
    }
    // Every byte survives its trip through a colour.
    EXPECT_EQ(TickOf(PackRgba8(WetStampColor(0x123456 / 32.0))), 0x123457u);
}

}  // namespace
}  // namespace sudsy::paintcomp_test
