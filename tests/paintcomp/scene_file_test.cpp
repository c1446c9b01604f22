// The painting components as scene files write them: every field read, a short run, and bad
// values reported with their place in the file.
#include <nlohmann/json.hpp>

#include "platform/io/scene_file.h"
#include "platform/paint/components/wet_layer.h"
#include "tests/paintcomp/paint_scene.h"

namespace sudsy::paintcomp_test {
namespace {

using nlohmann::json;

// A pane of glass with a dirt layer (wiped by the sponge) and a foam layer over it, switched off
// at start, that the nozzle and the gun foam up once it is on. Only the glass has a collider.
constexpr const char* kScene = R"({
  "scene": "Paint",
  "assets": [{"name": "Pane", "kind": "mesh", "generator": "plane", "size": [2, 2]}],
  "objects": [
    {"name": "Glass", "components": [
      {"type": "MeshFilter", "mesh": "Pane"},
      {"type": "MeshRenderer"},
      {"type": "BoxCollider", "size": [2, 0.02, 2]},
      {"type": "PaintableLayer", "width": 128, "height": 96, "pattern": "grime",
       "color": [0.3, 0.2, 0.1, 1], "coverage": 0.9, "scale": 4, "seed": 3,
       "mask": {"shape": "uvEllipse", "halfSize": [0.45, 0.45], "seed": 2},
       "outside": "#00000000", "look": "dirt", "opacity": 0.9, "detailScale": 3},
      {"type": "CoverageCounter", "threshold": 0.4}
    ]},
    {"name": "Foam", "components": [
      {"type": "MeshFilter", "mesh": "Pane"},
      {"type": "PaintableLayer", "width": 64, "height": 64, "color": [1, 1, 1, 0],
       "paintEnabled": false},
      {"type": "CoverageCounter", "layer": "Foam"}
    ]},
    {"name": "Sponge", "position": [0.5, 0, 0], "components": [
      {"type": "SphereBrush", "radius": 0.3, "hardness": 0.8, "strength": 1, "channels": "a",
       "layers": ["Glass"]}
    ]},
    {"name": "Nozzle", "position": [-0.5, 1, 0], "components": [
      {"type": "RayBrush", "target": "Nozzle/Tip", "mode": "layOn", "unit": "perSecond",
       "strength": 5, "radius": 0.2, "channels": "A", "layers": ["Foam"]}
    ], "children": [{"name": "Tip", "position": [0, -1, 0]}]},
    {"name": "Gun", "position": [0, 1, 0.5], "rotation": [90, 0, 0], "components": [
      {"type": "ParticleSystem", "shape": "point", "startSpeed": 20, "rateOverTime": 30,
       "collision": true, "dieOnCollision": true},
      {"type": "ParticleHitBrush", "radius": 0.1, "mode": 1, "layers": ["Foam"]}
    ]}
  ]
})";

// Loads scenes from JSON in memory through the engine's own scene loading, so a failed load also
// shows what the engine is left holding.
class PaintSceneFile : public PaintScene {
protected:
    // The wet layer type is registered apart from the painting types, and both must be known
    // before a scene names them.
    static void SetUpTestSuite() {
        RegisterPaintSceneTypes();
        RegisterWetLayerTypes(TypeRegistry::Global());
    }

    // Loads `doc` as the scene "T"; on failure returns the loader's message.
    std::string Load(const json& doc) {
        std::string message;
        // The builder holds `doc` and `message` by reference, so "T" may be loaded only from
        // inside this call. LoadSceneNow runs it before Load returns, and a later Load registers
        // "T" anew.
        engine.RegisterScene("T", [&](Engine& e, std::string& error) {
            try {
                // The empty list means no prefab folders: these scenes cannot use prefabs.
                BuildScene(e, doc, "paint.json", {});
                return true;
            } catch (const SceneLoadError& x) {
                // The text goes two ways: to the engine as its error, and to the test as the
                // return value.
                error = message = x.what();
                return false;
            }
        });
        engine.LoadSceneNow("T");
        return message;
    }

    template <class T>
    T& Get(const std::string& object) {
        // Find sees active objects only, so a hidden object has to be looked up through
        // engine.objects() instead.
        Object* o = engine.Find(object);
        EXPECT_NE(o, nullptr) << object;
        T* c = o ? o->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << object;
        return *c;
    }
};

TEST_F(PaintSceneFile, ReadsEveryComponentAndPaintsWithThem) {
    // Done before loading because the gun paints only where its particles collide, and the glass
    // has the one collider.
    UsePhysicsForParticles(engine);
    ASSERT_EQ(Load(json::parse(kScene)), "");
    auto& glass = Get<PaintableLayer>("Glass");
    auto& foam = Get<PaintableLayer>("Foam");
    auto& dirtCounter = Get<CoverageCounterComponent>("Glass");
    auto& foamCounter = Get<CoverageCounterComponent>("Foam");
    auto& sponge = Get<SphereBrush>("Sponge");
    auto& nozzle = Get<RayBrush>("Nozzle");
    auto& gun = Get<ParticleHitBrush>("Gun");

    ASSERT_NE(glass.layer(), nullptr);
    EXPECT_EQ(glass.layer()->texture().width(), 128);
    EXPECT_EQ(glass.layer()->texture().height(), 96);
    EXPECT_EQ(glass.pattern, PatternKind::Grime);
    EXPECT_EQ(glass.seed, 3);
    EXPECT_EQ(glass.mask.shape, MaskShape::UvEllipse);
    EXPECT_EQ(glass.mask.halfSize, Vec2(0.45f));
    EXPECT_EQ(glass.mask.seed, 2u);
    EXPECT_EQ(glass.outside, (Color{0, 0, 0, 0}));
    EXPECT_EQ(glass.resolvedLook(), PaintLook::Dirt);
    EXPECT_FLOAT_EQ(glass.detailScale, 3);
    EXPECT_TRUE(glass.paintable());
    EXPECT_FALSE(foam.paintable()) << "switched off in the file";
    // The file gives the foam no look, so this is what an unset one resolves to.
    EXPECT_EQ(foam.resolvedLook(), PaintLook::Plain);
    EXPECT_FLOAT_EQ(dirtCounter.threshold, 0.4f);
    // The dirt counter names no layer and takes the one on its own object; the foam counter below
    // names its layer by object.
    EXPECT_EQ(dirtCounter.target(), &glass);
    EXPECT_EQ(foamCounter.target(), &foam);
    EXPECT_EQ(sponge.channels, kAlphaChannel);
    EXPECT_FLOAT_EQ(sponge.hardness, 0.8f);
    ASSERT_EQ(sponge.layers.size(), 1u);
    // The file lists object names, and loading turns each into the layer component on that object.
    EXPECT_EQ(sponge.layers[0].get(), &glass);
    EXPECT_EQ(nozzle.target.get(), engine.Find("Nozzle/Tip"));
    EXPECT_EQ(nozzle.mode, BrushMode::LayOn);
    EXPECT_EQ(nozzle.unit, StrengthUnit::PerSecond);
    // The gun's file gives the mode as the number 1 and the nozzle's as "layOn"; both must end as
    // the same value.
    EXPECT_EQ(gun.mode, BrushMode::LayOn);

    // Recounted at 0.4, the dirt counter's own threshold, and before any frame, so the two numbers
    // can be compared directly.
    const uint32_t dirtAtStart = glass.layer()->FullRecount(0.4f)[Channel::Alpha];
    // With no dirt at the start, the check that some was wiped could not hold.
    ASSERT_GT(dirtAtStart, 0u);
    Frames(3);
    EXPECT_TRUE(dirtCounter.hasCounted());
    EXPECT_LT(dirtCounter.alphaCount(), dirtAtStart) << "the sponge wiped some dirt";
    // The nozzle and the gun have aimed at the foam for three frames by now, so zero shows that
    // the switch held them off.
    EXPECT_EQ(foamCounter.alphaCount(), 0u) << "the foam layer is off";
    ASSERT_TRUE(nozzle.lastHit().has_value()) << "the ray meets the glass's collider";
    // The tip is a child one unit below the nozzle, at (-0.5, 0, 0) in the world, so the ray runs
    // straight down and keeps x at -0.5. The foam has no collider; the hit is on the glass even
    // while the foam is off.
    EXPECT_NEAR(nozzle.lastHit()->x, -0.5f, 1e-4f);

    // Goes through the engine by method name instead of calling the layer, so it also covers the
    // lookup of the method and its argument.
    ASSERT_TRUE(engine.Call(foam, "SetPaintEnabled", true));
    // Leaves the gun as the only brush at work on the foam, so the count below is its doing alone.
    nozzle.SetEnabled(false);
    Frames(3);
    EXPECT_GT(sponge.lastStroke().touched, 0u) << "a brush held still goes on painting";
    EXPECT_GT(gun.lastHitCount(), 0);
    const uint32_t foamByGun = foamCounter.alphaCount();
    EXPECT_GT(foamByGun, 0u) << "the gun's particles lay foam on";
    nozzle.SetEnabled(true);
    Frames(1);
    EXPECT_GT(nozzle.lastStroke().changed, 0u);
    // The nozzle hits at (-0.5, 0) in x and z and the gun fires down at (0, 0.5), about 0.7 apart.
    // Their radii of 0.2 and 0.1 do not meet, so the nozzle's foam lands on fresh texels and must
    // raise the count.
    EXPECT_GT(foamCounter.alphaCount(), foamByGun) << "and so does the nozzle";
}

// One wrong value put into an otherwise good scene, and a piece of text the error must contain.
struct BadCase {
    const char* name;
    int component;  // of the object "Glass"
    const char* field;
    json value;
    const char* says;
};
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadPaintField : public PaintSceneFile, public ::testing::WithParamInterface<BadCase> {};

// The scene below loads as written, so the one value put into it is the only possible cause of an
// error.
TEST_P(BadPaintField, IsALoadErrorNamingTheFieldAndLoadsNothing) {
    const BadCase& c = GetParam();
    json doc = json::parse(R"({
      "scene": "Bad",
      "assets": [{"name": "Pane", "kind": "mesh", "generator": "plane"}],
      "objects": [{"name": "Glass", "components": [
        {"type": "MeshFilter", "mesh": "Pane"},
        {"type": "PaintableLayer"},
        {"type": "CoverageCounter"},
        {"type": "SphereBrush"}
      ]}]
    })");
    // Adds the field, since none of these components has it yet. Component 1 is the layer, 2 the
    // counter and 3 the brush; 0, the mesh, stays as it is.
    doc["objects"][0]["components"][c.component][c.field] = c.value;
    const std::string message = Load(doc);
    EXPECT_NE(message.find("paint.json"), std::string::npos) << message;
    // The slash makes this match the place in the file and not just the field's name somewhere in
    // the text.
    EXPECT_NE(message.find(std::string("/") + c.field), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    // The object and its earlier components were fine, yet nothing of a failed scene may stay
    // behind.
    EXPECT_EQ(engine.Find("Glass"), nullptr);
}

// For a wrong name, `says` holds one of the accepted names, so the error has to list what is
// allowed: "mud" must be answered with "grime" among the choices. An enum may also be a number,
// but 7 is out of its range.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPaintField,
    ::testing::Values(BadCase{"size zero", 1, "width", 0, "from 1 to 8192"},
                      BadCase{"size too large", 1, "height", 10000, "from 1 to 8192"},
                      BadCase{"unknown pattern", 1, "pattern", "mud", "\"grime\""},
                      BadCase{"unknown mask shape", 1, "mask", {{"shape", "star"}}, "shape"},
                      BadCase{"unknown mask key", 1, "mask", {{"radius", 1}}, "unknown key"},
                      BadCase{"unknown look", 1, "look", "shiny", "\"foam\""},
                      BadCase{"counter layer missing", 2, "layer", "Nowhere", "Nowhere"},
                      BadCase{"channel letter", 3, "channels", "rx", "rgba"},
                      BadCase{"no channel", 3, "channels", "", "at least one channel"},
                      BadCase{"unknown unit", 3, "unit", "perMinute", "\"perSecond\""},
                      BadCase{"mode out of range", 3, "mode", 7, "\"layOn\""}),
    CaseName<BadCase>);

TEST_F(PaintSceneFile, ALayerWithoutAMeshSaysSoOnceAndWaitsForOne) {
    Object& o = engine.CreateObject("Bare");
    auto& layer = o.AddComponent<PaintableLayer>();
    layer.width = layer.height = 16;
    // Several frames, so that a message repeated every frame would show up in the count below.
    Frames(3);
    EXPECT_EQ(layer.layer(), nullptr);
    EXPECT_EQ(log.Count("PaintableLayer on 'Bare': no mesh"), 1);
    o.AddComponent<MeshFilter>().SetMesh(
        std::make_shared<MeshAsset>("Late", paint_test::FlatSquare(1, 2)));
    // The object is not hidden and shown again: a waiting layer finds its mesh by itself within
    // one frame.
    Frames(1);
    ASSERT_NE(layer.layer(), nullptr);
    // The size set before the mesh arrived still counts, since nothing was built until now.
    EXPECT_EQ(layer.layer()->texture().width(), 16);
}

// A layer on an object the level shows later is built with its scene, so that the frame that
// shows it builds nothing; hidden, it is neither painted nor counted.
TEST_F(PaintSceneFile, ALayerHiddenAtLoadIsBuiltWithItsSceneAndCountsOnceShown) {
    ASSERT_EQ(Load(json::parse(R"({
      "scene": "Hidden",
      "assets": [{"name": "Pane", "kind": "mesh", "generator": "plane", "size": [1, 1]}],
      "objects": [
        {"name": "Later", "active": false, "components": [
          {"type": "MeshFilter", "mesh": "Pane"},
          {"type": "PaintableLayer", "width": 32, "height": 32, "color": [1, 1, 1, 1]},
          {"type": "CoverageCounter"}
        ]},
        {"name": "Sponge", "components": [{"type": "SphereBrush", "radius": 0.2}]}
      ]
    })")),
              "");
    // Get cannot be used here, because it goes through Find.
    Object* later = nullptr;  // Find sees active objects only
    for (const auto& o : engine.objects())
        if (o->name == "Later") later = o.get();
    ASSERT_NE(later, nullptr);
    auto& layer = *later->GetComponent<PaintableLayer>();
    auto& counter = *later->GetComponent<CoverageCounterComponent>();
    // The address is kept so that a layer built again on showing could be told apart from this
    // one.
    const PaintLayer* built = layer.layer();
    ASSERT_NE(built, nullptr) << "built at load though hidden";
    // Built and paintable are separate: the texture exists, but its object is inactive.
    EXPECT_FALSE(layer.paintable());
    Frames(2);
    EXPECT_FALSE(counter.hasCounted());
    EXPECT_EQ(RecountedAlpha(layer), 1) << "a hidden layer is not painted";

    layer.object().SetActive(true);
    // Within this single frame the sponge paints the layer and the counter then counts it, so the
    // first reading already includes the wiped texels.
    Frames(1);
    EXPECT_EQ(layer.layer(), built) << "showing it builds nothing new";
    EXPECT_TRUE(counter.hasCounted());
    EXPECT_LT(counter.alphaRatio(), 1) << "the sponge wipes it once shown";
    EXPECT_EQ(counter.alphaRatio(), RecountedAlpha(layer));
}

// A floor with dirt and a wet layer over it, and a hose whose second brush wets it.
json WetFloor() {
    // The order of components matters to the tests. The dirt layer comes before the wet one, and
    // the WetLayer is number 4, which the bad-value test writes to. Brush index 1 counts from 0
    // and means the hose's second brush, the one with radius 0.3 and no layers of its own.
    return json::parse(R"({
      "scene": "Wet",
      "assets": [{"name": "Floor", "kind": "mesh", "generator": "plane", "size": [1, 1]}],
      "objects": [
        {"name": "Floor", "components": [
          {"type": "MeshFilter", "mesh": "Floor"},
          {"type": "PaintableLayer", "width": 32, "height": 32, "color": [0.4, 0.3, 0.2, 1]},
          {"type": "CoverageCounter"},
          {"type": "PaintableLayer", "width": 32, "height": 32, "color": [0.5, 0.5, 0.5, 0],
           "look": "liquid"},
          {"type": "WetLayer", "dryTime": 3, "brushes": [{"object": "Hose", "index": 1}]}
        ]},
        {"name": "Hose", "components": [
          {"type": "SphereBrush", "radius": 0.1, "layers": ["Floor"]},
          {"type": "SphereBrush", "radius": 0.3}
        ]}
      ]
    })");
}

TEST_F(PaintSceneFile, AWetLayerFromAFileTakesOverItsBrushAndLeavesTheDirtToTheOther) {
    ASSERT_EQ(Load(WetFloor()), "");
    Frames(2);
    // In the order of the file: [0] is the dirt and [1] the wet layer.
    const auto layers = engine.Find("Floor")->GetComponents<PaintableLayer>();
    ASSERT_EQ(layers.size(), 2u);
    // The hose stands at the floor's middle: its wetting brush reaches past its dirt brush.
    const auto alphaAt = [&](const PaintableLayer& l, int x, int y) {
        return ChannelOf(l.layer()->texture().at(x, y), Channel::Alpha);
    };
    EXPECT_EQ(alphaAt(*layers[1], 16, 16), 255) << "wet where it was";
    // Seven texels of 32 across a floor one unit wide are about 0.22, between the dirt brush's
    // radius of 0.1 and the wetting brush's 0.3. Only the wetting brush reaches this texel.
    EXPECT_EQ(alphaAt(*layers[1], 16 + 7, 16), 255);
    EXPECT_EQ(alphaAt(*layers[0], 16 + 7, 16), 255) << "the dirt past the dirt brush stays";
    // The first brush names just "Floor", which has two layers, and it must wipe the dirt and not
    // the wet one.
    EXPECT_EQ(alphaAt(*layers[0], 16, 16), 0);
    // Two frames are 0.2 s, far short of the dryTime of 3 s.
    EXPECT_FALSE(Get<WetLayer>("Floor").dry());
}

TEST_F(PaintSceneFile, ABadWetLayerIsALoadErrorNamingTheField) {
    struct Case {
        const char* field;
        json value;
        const char* says;
    };
    // Zero is tried beside -1 because the limit itself is excluded. "long" has the wrong type, and
    // the last case names an object that does not exist.
    for (const Case& c : {Case{"dryTime", -1, "above 0"}, Case{"dryTime", 0, "above 0"},
                          Case{"dryTime", "long", "number"},
                          Case{"brushes", json::array({"Nowhere"}), "Nowhere"}}) {
        // Built anew for each case, so that an earlier bad value cannot cause the next error.
        json doc = WetFloor();
        doc["objects"][0]["components"][4][c.field] = c.value;
        const std::string message = Load(doc);
        EXPECT_NE(message.find(std::string("/") + c.field), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        // Checked after each load, because all cases share one engine and a leftover floor would
        // carry over.
        EXPECT_EQ(engine.Find("Floor"), nullptr) << message;
    }
}

}  // namespace
}  // namespace sudsy::paintcomp_test
