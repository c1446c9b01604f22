// Coverage counters on scene objects: when they first read, what they keep while inactive.
#include <cmath>
#include <vector>

#include "platform/core/trace.h"
#include "tests/paintcomp/paint_scene.h"

namespace sudsy::paintcomp_test {
namespace {

// Records what a level's Update would read.
class RatioProbe : public ComponentOf<RatioProbe> {
    SUDSY_COMPONENT(RatioProbe)
public:
    // Must be set before the first frame, since Update reads through it.
    Ref<CoverageCounterComponent> counter;
    std::vector<float> seen;
    // One entry per Update, so seen[k] is what the counter read in frame k, counting from 0.
    void Update() override { seen.push_back(counter->alphaRatio()); }
};
const TypeInfo& RatioProbe::Type() {
    static const TypeInfo t = TypeBuilder<RatioProbe>("RatioProbe").Build();
    return t;
}

using CounterTest = PaintScene;

TEST_F(CounterTest, ReadsZeroUntilTheEndOfTheFirstFrameInWhichItIsActive) {
    PaintableLayer& floor = Square("Floor");
    CoverageCounterComponent& counter = Counter(floor);
    // The disc of radius 0.25 around the middle lies wholly inside the 1 x 1 square, so no wiped
    // area is lost over an edge and the expected ratio below follows from the disc alone.
    Sponge({0.5f, 0, 0.5f}, 0.25f);
    RatioProbe& probe = engine.CreateObject("Level").AddComponent<RatioProbe>();
    probe.counter = &counter;

    EXPECT_FALSE(counter.hasCounted());
    EXPECT_EQ(counter.alphaRatio(), 0);
    EXPECT_EQ(counter.alphaCount(), 0u);
    // One frame to take the first count and a second whose Update can read it.
    Frames(2);

    ASSERT_TRUE(counter.hasCounted());
    // The first frame's Update reads 0 (what the paint-enabling delay guards against); the
    // second reads the count taken at the end of the first, after the sponge's stamp.
    ASSERT_EQ(probe.seen.size(), 2u);
    EXPECT_EQ(probe.seen[0], 0);
    // The sponge stands still at full hardness, so its second stamp finds its texels already
    // wiped. That is why the count from the end of frame 0 still equals the ratio after frame 1.
    EXPECT_EQ(probe.seen[1], counter.alphaRatio());
    EXPECT_EQ(counter.alphaRatio(), RecountedAlpha(floor));
    // 1 - pi x 0.0625 is about 0.804. The tolerance of 0.01 is about 41 of the 4096 texels, room
    // for the ragged edge of the disc on the texel grid.
    EXPECT_NEAR(counter.alphaRatio(), 1 - 3.14159265f * 0.25f * 0.25f, 0.01f);
    EXPECT_EQ(counter.redRatio(), 0) << "red 0.4 is under the threshold";
    EXPECT_EQ(counter.greenRatio(), 0);
    EXPECT_EQ(counter.alphaCount(), floor.layer()->FullRecount(0.5f)[Channel::Alpha]);
}

TEST_F(CounterTest, OnAHiddenLayerReadsZeroAndCountsFromTheFrameTheLayerIsShown) {
    PaintableLayer& floor = Square("Floor");
    CoverageCounterComponent& counter = Counter(floor);
    // The counter sits on the same object, so this switches off both the layer and its counter.
    floor.object().SetActive(false);
    Sponge({0.5f, 0, 0.5f}, 0.25f);
    Frames(3);
    EXPECT_FALSE(counter.hasCounted());
    EXPECT_EQ(counter.alphaRatio(), 0);
    EXPECT_EQ(RecountedAlpha(floor), 1) << "a hidden layer is not painted";

    floor.object().SetActive(true);
    // One frame is enough because the brush stamps before the count is taken at the frame's end.
    Frames(1);
    EXPECT_TRUE(counter.hasCounted());
    EXPECT_EQ(counter.alphaRatio(), RecountedAlpha(floor));
    EXPECT_LT(counter.alphaRatio(), 1);
}

// One way to stop a counter: `set` with false stops it, and with true it must undo exactly that.
struct InactiveCase {
    const char* name;
    std::function<void(CoverageCounterComponent&, bool on)> set;
};
void PrintTo(const InactiveCase& c, std::ostream* os) {
    *os << c.name;
}

class InactiveCounter : public PaintScene, public ::testing::WithParamInterface<InactiveCase> {};

TEST_P(InactiveCounter, KeepsItsLastValuesAndCountsAgainWhenActive) {
    PaintableLayer& floor = Square("Floor");
    // On an object of its own, so that hiding it leaves the layer shown.
    Object& meter = engine.CreateObject("Meter");
    // Added by hand because Counter() would put it on the layer's own object.
    auto& counter = meter.AddComponent<CoverageCounterComponent>();
    // The meter object carries no layer, so the counter has to be told which one to read.
    counter.layer = &floor;
    // Covers x from 0.05 to 0.45. The wipe further down covers 0.55 to 0.95, so the two never
    // overlap and the wipe is sure to remove alpha the sponge left.
    Sponge({0.25f, 0, 0.5f}, 0.2f);
    Frames(1);
    const float first = counter.alphaRatio();
    EXPECT_EQ(first, RecountedAlpha(floor));

    GetParam().set(counter, false);
    // Straight on the texture, which works whether the layer is shown or not.
    Brush wipe;
    wipe.radius = 0.2f;
    floor.layer()->Stamp(floor.transform().localToWorld(), wipe, {0.75f, 0, 0.5f}, 1);
    Frames(2);
    // Exact equality: the value is kept, not counted again.
    EXPECT_EQ(counter.alphaRatio(), first);
    // Proves that the texture did change meanwhile; without it the check above would also pass on
    // an untouched layer.
    EXPECT_LT(RecountedAlpha(floor), first);

    GetParam().set(counter, true);
    Frames(1);
    EXPECT_EQ(counter.alphaRatio(), RecountedAlpha(floor));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, InactiveCounter,
    ::testing::Values(InactiveCase{"component disabled",
                                   [](CoverageCounterComponent& c, bool on) { c.SetEnabled(on); }},
                      InactiveCase{"object hidden", [](CoverageCounterComponent& c,
                                                       bool on) { c.object().SetActive(on); }},
                      InactiveCase{"its layer hidden",
                                   [](CoverageCounterComponent& c, bool on) {
                                       // The meter and its counter stay active here; only the
                                       // layer they read goes away.
                                       c.target()->object().SetActive(on);
                                   }}),
    CaseName<InactiveCase>);

TEST_F(CounterTest, ReadsEachChannelAtItsThreshold) {
    // The colour is set through the setup function because the layer is built from its fields when
    // it wakes.
    PaintableLayer& floor = Square("Floor", Vec3(0), [](PaintableLayer& l) {
        l.color = {0.9f, 0.6f, 0.1f, 0.8f};
    });
    struct Case {
        float threshold;
        std::array<float, 4> ratios;  // r, g, b, a
    };
    // Every texel has the same colour, so a ratio is either 0 or 1. At 0.7, red 0.9 and alpha 0.8
    // pass while green 0.6 and blue 0.1 fail, giving {1, 0, 0, 1}; at 0.85 alpha fails too.
    const Case cases[] = {{0.5f, {1, 1, 0, 1}}, {0.7f, {1, 0, 0, 1}}, {0.85f, {1, 0, 0, 0}}};
    std::vector<CoverageCounterComponent*> counters;
    for (const Case& c : cases) {
        // All three counters share one object and one layer, and must not disturb each other's
        // threshold.
        counters.push_back(&Counter(floor));
        counters.back()->threshold = c.threshold;
    }
    Frames(1);
    for (size_t i = 0; i < counters.size(); ++i) {
        for (int ch = 0; ch < 4; ++ch) {
            // Relies on Channel numbering red, green, blue and alpha from 0 to 3, the order of
            // `ratios`.
            EXPECT_EQ(counters[i]->ratio(static_cast<Channel>(ch)), cases[i].ratios[ch])
                << "threshold " << cases[i].threshold << ", channel " << ch;
        }
    }
    EXPECT_EQ(counters[0]->alphaCount(), static_cast<uint32_t>(kTexels * kTexels));
}

TEST_F(CounterTest, ACopiedLayerStartsFromItsContentAndItsCounterFromZero) {
    PaintableLayer& floor = Square("Floor");
    CoverageCounterComponent& counter = Counter(floor);
    SphereBrush& sponge = Sponge({0.5f, 0, 0.5f}, 0.3f);
    Frames(1);
    ASSERT_LT(counter.alphaRatio(), 1);
    // Stops the painting, so the next frame counts the copy without any brush at work.
    sponge.object().SetActive(false);

    Object& copy = engine.Instantiate(floor.object());
    copy.transform().SetPosition({5, 0, 0});
    auto* copyLayer = copy.GetComponent<PaintableLayer>();
    auto* copyCounter = copy.GetComponent<CoverageCounterComponent>();
    // The copy's layer must exist straight after Instantiate, before a frame has run.
    ASSERT_TRUE(copyLayer && copyCounter && copyLayer->layer());
    EXPECT_NE(copyLayer->layer(), floor.layer());
    // The copied counter must follow its own object's layer, not keep pointing at the original.
    EXPECT_EQ(copyCounter->target(), copyLayer);
    EXPECT_FALSE(copyCounter->hasCounted());
    EXPECT_EQ(copyCounter->alphaRatio(), 0);
    Frames(1);
    EXPECT_EQ(copyCounter->alphaRatio(), 1) << "fresh content, not the painted texels";
    EXPECT_LT(counter.alphaRatio(), 1);
}

// A sponge drawn across the floor: the trace shows the first reading of every channel, then
// one reading each time alpha passes a multiple of 0.05, and nothing while it stands still.
TEST_F(CounterTest, TracesItsFirstCountAndEachCrossingOfAFiveHundredthStep) {
    // Made before the first frame, or the first readings would be missed.
    trace::Recorder recorder;
    PaintableLayer& floor = Square("Floor");
    CoverageCounterComponent& counter = Counter(floor);
    SphereBrush& sponge = Sponge({0.05f, 0, 0.5f}, 0.1f);
    for (int k = 0; k < 10; ++k) {
        Frames(1);
        // Moves after the frame, so the ten stamps fall at x = 0.05, 0.15 and so on up to 0.95.
        // The last move, to 1.05, is never painted because the sponge is hidden next.
        sponge.transform().SetPosition({0.05f + 0.1f * static_cast<float>(k + 1), 0, 0.5f});
    }
    sponge.object().SetActive(false);
    Frames(5);

    const auto events = recorder.Of("coverage");
    std::vector<float> alpha;
    int firsts = 0;
    for (const auto& e : events) {
        EXPECT_EQ(e["object"], "Floor");
        EXPECT_EQ(e["counter"], 0);
        if (e["channel"] == "a")
            alpha.push_back(e["value"].get<float>());
        else
            ++firsts;
    }
    EXPECT_EQ(firsts, 3) << "red, green and blue do not move: only their first reading";
    // The small addend lifts quotients that rounding left just under a whole number: 0.7f is
    // stored slightly below 0.7 and gives 13.9999998, which would floor to 13 instead of 14.
    const auto step = [](float ratio) { return static_cast<int>(std::floor(ratio / 0.05 + 1e-6)); };
    // The stamps wipe about 0.19 of the square, taking alpha from about 0.97 after the first frame
    // to about 0.81: steps 19, 18, 17 and 16.
    ASSERT_GE(alpha.size(), 4u);
    EXPECT_EQ(step(alpha.back()), step(counter.alphaRatio())) << "the last step is traced";
    // Alpha only falls here, so each reading must lie in a strictly lower step; an equal step
    // would mean a reading without a crossing.
    for (size_t k = 1; k < alpha.size(); ++k)
        EXPECT_LT(step(alpha[k]), step(alpha[k - 1])) << "reading " << k << " is in a new step";
}

}  // namespace
}  // namespace sudsy::paintcomp_test
