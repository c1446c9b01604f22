// The dust meter: an image's fill that follows how much of a layer's alpha is left.
#include <memory>

#include "platform/paint/components/paint_components.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/paint/paint_fixtures.h"
#include "tests/tools/tool_fixture.h"
#include "tools/tools.h"

namespace sudsy::test {
namespace {

// Wires a paintable square, its coverage counter and an image together through CoverageFill. Tests
// change the layer's mask, run frames and read the fill amount of the meter.
class CoverageFillTest : public ToolTest {
protected:
    // A square whose layer holds alpha over `share` of it, with its counter and a meter.
    void Build(float share, bool counterOn = true) {
        Object& square = engine.CreateObject("Square");
        // The square stays inactive until its layer, mask and counter are set up, so waking it
        // sees the final values.
        square.SetActive(false);
        square.AddComponent<MeshFilter>().SetMesh(
            std::make_shared<MeshAsset>("square", paint_test::FlatSquare(1, 4)));
        square.AddComponent<MeshRenderer>();
        layer = &square.AddComponent<PaintableLayer>();
        layer->width = layer->height = 32;
        layer->color = {0.5f, 0.4f, 0.3f, 1};
        if (share < 1) {
            layer->mask.shape = MaskShape::UvRect;
            layer->mask.center = {0.5f, 0.5f};
            // The side of the masked rectangle is the square root of the share. For a share of
            // 0.25 the half size is 0.25, a 0.5 by 0.5 patch.
            layer->mask.halfSize = Vec2(std::sqrt(share) * 0.5f);
        }
        counter = &square.AddComponent<CoverageCounterComponent>();
        counter->SetEnabled(counterOn);
        square.SetActive(true);
        meter = &engine.CreateObject("Meter").AddComponent<Image>();
        // A fill of 0.3 matches no expected result, so a meter that was never written fails the
        // tests.
        meter->SetFillAmount(0.3f);
        auto& fill = engine.CreateObject("Binding").AddComponent<CoverageFill>();
        fill.counter = counter;
        fill.image = meter;
    }
    // Leaves alpha on the left half of the square only.
    void WipeRightHalf() {
        layer->mask.shape = MaskShape::UvRect;
        // Centre 0.25 with half size 0.25 spans u from 0 to 0.5, over the full height.
        layer->mask.center = {0.25f, 0.5f};
        layer->mask.halfSize = {0.25f, 0.5f};
        layer->Refill();
    }

    PaintableLayer* layer = nullptr;
    CoverageCounterComponent* counter = nullptr;
    Image* meter = nullptr;
};

TEST_F(CoverageFillTest, ReadsFullUntilTheCounterHasCounted) {
    Build(1, /*counterOn=*/false);
    Frames(3);
    EXPECT_FLOAT_EQ(meter->fillAmount(), 1);
}

// The first count becomes the reference, so a layer that starts at 0.1 reads 0.1 / 0.1 = 1. Each
// Build call repoints layer, counter and meter at the newest objects.
TEST_F(CoverageFillTest, StartsFullWhateverShareTheLayerStartsWith) {
    for (float share : {1.0f, 0.5f, 0.1f}) {
        SCOPED_TRACE(share);
        Build(share);
        Frames(2);
        EXPECT_FLOAT_EQ(meter->fillAmount(), 1);
    }
}

TEST_F(CoverageFillTest, DrainsWithTheShareOfTheFirstCountLeft) {
    Build(1);
    Frames(2);
    WipeRightHalf();
    Frames(2);
    EXPECT_NEAR(meter->fillAmount(), 0.5f, 0.02f);
}

TEST_F(CoverageFillTest, ALayerCleanAtItsFirstCountReadsEmpty) {
    Build(0.0001f);
    // Build has already chosen the rectangle shape because the share is below 1. Shrinking it to
    // nothing before any frame runs makes the very first count zero, where a plain ratio would be
    // 0 / 0.
    layer->mask.halfSize = Vec2(0);
    layer->Refill();
    Frames(2);
    EXPECT_EQ(counter->alphaRatio(), 0);
    EXPECT_FLOAT_EQ(meter->fillAmount(), 0);
}

}  // namespace
}  // namespace sudsy::test
