/*
 * Builds a small engine with a camera and two source objects, runs whole frames, and checks where
 * a position constraint leaves the camera. Most checks set source positions, weights or switches
 * first, since the constraint moves its object only inside a frame, after the late updates. The
 * position it starts from is its rest position, taken when the component is added, and source and
 * constraint weights blend away from it. The last check runs no frame: it reads sources from JSON
 * through the type's field reader and compares the error texts.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>

#include "platform/constraint/constraint.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace sudsy::test {
namespace {

// Compares axis by axis with non-fatal checks, so a wrong vector reports each axis that is off.
void ExpectVec(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Moves its object by a fixed step in LateUpdate: the constraint, applied after, must see it.
class LateMover : public ComponentOf<LateMover> {
    SUDSY_COMPONENT(LateMover)
public:
    // Added to the position once per frame; a test sets it after adding the component and before
    // running the frame.
    Vec3 step{0};
    void LateUpdate() override { transform().SetPosition(transform().position() + step); }
};
// The local static is built on the first call, and later calls return the same object, so the
// reference stays valid.
const TypeInfo& LateMover::Type() {
    static const TypeInfo t = TypeBuilder<LateMover>("LateMover").Build();
    return t;
}

class ConstraintTest : public ::testing::Test {
protected:
    // The initialisers create the objects through the engine, so the engine member must stay
    // declared above the three references.
    ConstraintTest()
        : camera(engine.CreateObject("camera")),
          a(engine.CreateObject("a")),
          b(engine.CreateObject("b")) {
        SetLogToStderr(false);
        // Source a lies only on x and b only on z, while the rest position has y and z. In a blend
        // without offset, x / 4 is therefore the share of a and y / 10 the share of rest.
        camera.transform().SetPosition({0, 10, -10});
        a.transform().SetPosition({4, 0, 0});
        b.transform().SetPosition({0, 0, 8});
    }
    ~ConstraintTest() override { SetLogToStderr(true); }
    // Adding the component wakes it, which takes the camera's current position, (0, 10, -10), as
    // its rest position. Move the camera before this call if a test needs another rest.
    PositionConstraint& Constrain() { return camera.AddComponent<PositionConstraint>(); }
    Vec3 cam() const { return camera.transform().position(); }

    Engine engine;
    LogCapture log;
    Object& camera;
    Object& a;
    Object& b;
};

// The offset is added to the source's position: (4, 0, 0) + (0, 5, -5) gives (4, 5, -5). After the
// source moves to (-2, 1, 3) the same offset gives (-2, 6, -2), so the camera follows without
// drifting.
TEST_F(ConstraintTest, AFullWeightSourceCarriesTheObjectWithItsOffset) {
    auto& c = Constrain();
    c.translationOffset = {0, 5, -5};
    c.AddSource(ConstraintSource::Of(a.transform()));
    engine.Frame(1 / 60.f);
    ExpectVec(cam(), {4, 5, -5});
    a.transform().SetPosition({-2, 1, 3});
    engine.Frame(1 / 60.f);
    ExpectVec(cam(), {-2, 6, -2});
}

struct BlendCase {
    const char* name;
    float weightA, weightB;  // a source of weight <= 0 is left out
    // Scales the pull of the sources as a whole, on top of their own weights.
    float constraintWeight;
    Vec3 expected;  // rest (0, 10, -10), a (4, 0, 0), b (0, 0, 8)
};
// Found by argument-dependent lookup, so it must stay in the namespace of BlendCase; a failing
// case then prints its name instead of raw bytes.
void PrintTo(const BlendCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture is already a test class, so the parameter comes from WithParamInterface rather than
// from a second test base.
class Blend : public ConstraintTest, public ::testing::WithParamInterface<BlendCase> {};

// Source weights adding up to more than one are divided by their sum, and a sum below one leaves
// the remainder to rest. With 3 and 1, a counts 3/4 and b 1/4, giving (3, 0, 2); with a alone at
// 0.5, half of rest stays, giving (2, 5, -5).
TEST_P(Blend, ThePositionIsTheWeightedBlendOfSourcesAndRest) {
    const BlendCase& p = GetParam();
    auto& c = Constrain();
    c.weight = p.constraintWeight;
    if (p.weightA > 0) c.AddSource(ConstraintSource::Of(a.transform(), p.weightA));
    if (p.weightB > 0) c.AddSource(ConstraintSource::Of(b.transform(), p.weightB));
    engine.Frame(1 / 60.f);
    ExpectVec(cam(), p.expected);
}

// Both kinds of weight multiply: 0.5 times 0.43 is a pull of 0.215, so x is 4 * 0.215 = 0.86 and y
// is 10 * 0.785 = 7.85.
INSTANTIATE_TEST_SUITE_P(
    Cases, Blend,
    ::testing::Values(
        BlendCase{"two equal sources meet halfway", 1, 1, 1, {2, 0, 4}},
        BlendCase{"weights above one are shared out", 3, 1, 1, {3, 0, 2}},
        BlendCase{"a half source leaves half at rest", 0.5f, 0, 1, {2, 5, -5}},
        BlendCase{"the constraint weight pulls from rest", 1, 0, 0.25f, {1, 7.5f, -7.5f}},
        BlendCase{"the room camera's weights", 0.5f, 0, 0.43f, {0.86f, 7.85f, -7.85f}},
        BlendCase{"weight zero rests", 1, 0, 0, {0, 10, -10}},
        BlendCase{"no source leaves the object alone", 0, 0, 1, {0, 10, -10}}),
    [](const ::testing::TestParamInfo<BlendCase>& p) {
        // Test names may hold only letters, digits and underscores, so "weight zero rests" becomes
        // weight_zero_rests. Case names must still differ after this replacement.
        std::string n = p.param.name;
        // The cast matters because isalnum is undefined for negative char values.
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

// With y left out, the camera keeps its 10 while x and z go fully to the source.
TEST_F(ConstraintTest, AxesLeftOutKeepTheirValue) {
    auto& c = Constrain();
    c.affectY = false;
    c.AddSource(ConstraintSource::Of(a.transform()));
    engine.Frame(1 / 60.f);
    ExpectVec(cam(), {4, 10, 0});
}

// The source steps from x = 4 to 5 in its late update and the constraint already sees 5. The
// camera's own step to y = 110 is overwritten, since the constraint writes last.
TEST_F(ConstraintTest, ItAppliesAfterEveryLateUpdate) {
    auto& c = Constrain();
    c.AddSource(ConstraintSource::Of(a.transform()));
    a.AddComponent<LateMover>().step = {1, 0, 0};
    camera.AddComponent<LateMover>().step = {0, 100, 0};  // overridden in the same frame
    engine.Frame(1 / 60.f);
    ExpectVec(cam(), {5, 0, 0});
}

// Either switch alone must stop the pull, so each is turned off while the other is on. Switching
// both on again moves the camera to the source, which shows the source list survived.
TEST_F(ConstraintTest, InactiveDisabledOrDestroyedConstraintsLetTheObjectMove) {
    auto& c = Constrain();
    c.AddSource(ConstraintSource::Of(a.transform()));
    c.constraintActive = false;
    engine.Frame(1 / 60.f);
    ExpectVec(cam(), {0, 10, -10});
    c.constraintActive = true;
    c.SetEnabled(false);
    engine.Frame(1 / 60.f);
    ExpectVec(cam(), {0, 10, -10});
    c.SetEnabled(true);
    engine.Frame(1 / 60.f);
    ExpectVec(cam(), {4, 0, 0});
    engine.Destroy(&c);
    engine.Frame(1 / 60.f);  // destroyed at the end of this frame, after applying once more
    // The new position differs from both rest and source, so a constraint still at work would
    // show.
    camera.transform().SetPosition({7, 7, 7});
    engine.Frame(1 / 60.f);
    ExpectVec(cam(), {7, 7, 7});
}

TEST_F(ConstraintTest, SourcesCanBeAddedRemovedAndOutliveTheirObjects) {
    auto& c = Constrain();
    EXPECT_EQ(c.AddSource(ConstraintSource::Of(a.transform())), 0);
    EXPECT_EQ(c.AddSource(ConstraintSource::Of(b.transform())), 1);
    // Removal closes the gap: b moves from index 0 + 1 down to 0, so indexes handed out earlier by
    // AddSource no longer hold.
    c.RemoveSource(0);
    ASSERT_EQ(c.sourceCount(), 1);
    EXPECT_EQ(c.GetSource(0).sourceTransform(), &b.transform());
    engine.Frame(1 / 60.f);
    ExpectVec(cam(), {0, 0, 8});
    // An index out of range is logged and leaves the list as it was.
    c.RemoveSource(3);
    EXPECT_TRUE(
        log.Contains("PositionConstraint.RemoveSource on 'camera': no source 3 (it has 1)"));
    EXPECT_EQ(c.sourceCount(), 1);
    // Destroying an object does not remove its entry. The entry stays in the list without pulling,
    // and can still be removed by index, as the call by name below does.
    engine.Destroy(&b);
    engine.Frame(1 / 60.f);
    camera.transform().SetPosition({1, 1, 1});
    engine.Frame(1 / 60.f);  // the only source is gone: no pull
    ExpectVec(cam(), {1, 1, 1});
    EXPECT_TRUE(engine.Call(c, "RemoveSource", 0));
    EXPECT_EQ(c.sourceCount(), 0);
}

// A rest position set before the component is attached is kept; otherwise waking fills it in. The
// order matters for the second half: the value must be set before Attach.
TEST_F(ConstraintTest, TheRestPositionIsTakenOnWakingUnlessGiven) {
    auto& c = Constrain();
    ExpectVec(c.translationAtRest, {0, 10, -10});
    Object& other = engine.CreateObject("other");
    auto pc = std::make_shared<PositionConstraint>();
    pc->translationAtRest = {1, 2, 3};
    other.Attach(pc);
    ExpectVec(pc->translationAtRest, {1, 2, 3});
}

// Scene fields: sources by path, with or without a weight.
class Resolver : public SceneResolver {
public:
    std::map<std::string, Object*> objects;
    // An unknown path gives null, which the field reader turns into the "no object at path" error.
    Object* FindObject(const std::string& path) override {
        auto it = objects.find(path);
        return it == objects.end() ? nullptr : it->second;
    }
    std::shared_ptr<Asset> FindAsset(const std::string&) override { return nullptr; }
};

// A bare path means weight 1, and the object form sets its own weight. The entries keep the order
// of the JSON array.
TEST_F(ConstraintTest, SceneFilesNameSourcesByPathAndWeight) {
    Resolver r;
    r.objects = {{"Tools/a", &a}, {"b", &b}};
    auto made = PositionConstraint::Type().Make();
    auto& c = static_cast<PositionConstraint&>(*made);
    PositionConstraint::Type().Field("sources")->read(
        c, nlohmann::json::parse(R"(["Tools/a", {"source": "b", "weight": 0.5}])"), r);
    ASSERT_EQ(c.sourceCount(), 2);
    EXPECT_EQ(c.sources[0].source.get(), &a);
    EXPECT_EQ(c.sources[0].weight, 1);
    EXPECT_EQ(c.sources[1].source.get(), &b);
    EXPECT_EQ(c.sources[1].weight, 0.5f);

    // Returns the error text so that it can be compared whole. Only FieldError is caught, so
    // malformed JSON would escape and fail the test.
    auto bad = [&](const char* text) {
        try {
            PositionConstraint::Type().Field("sources")->read(c, nlohmann::json::parse(text), r);
        } catch (const FieldError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // The prefix [0] is the index of the faulty entry within the array.
    EXPECT_EQ(bad(R"([{"source": "nowhere"}])"), "[0]: no object at path 'nowhere'");
    EXPECT_EQ(bad(R"([{"source": "b", "wieght": 1}])"),
              "[0]: unknown key \"wieght\" in a constraint source");
    EXPECT_EQ(bad(R"([{"source": "b", "weight": "full"}])"),
              "[0]: expected a number, found a string");
    EXPECT_EQ(
        bad(R"([3])"),
        "[0]: expected an object path or {\"source\": path, \"weight\": w}, found a whole number");
}

}  // namespace
}  // namespace sudsy::test
