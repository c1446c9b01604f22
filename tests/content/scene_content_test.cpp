// A scene file with every content piece, loaded and run headless; the trace shows what played.
#include <nlohmann/json.hpp>

#include "content_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/deform/deform.h"
#include "platform/io/scene_file.h"
#include "platform/path/path_track.h"

namespace sudsy::test {
namespace {

// The BrokenScenes patches address this text by position: /objects/0/components/4 is the Animator
// and /assets/4 is "Ting". Adding or moving an entry shifts those paths, so append new ones or
// update the patches too.
constexpr const char* kScene = R"({
  "scene": "Content",
  "assets": [
    {"name": "Red", "kind": "material", "color": "#ff0000"},
    {"name": "Green", "kind": "material", "color": [0, 1, 0], "texture": "foam"},
    {"name": "Box", "kind": "mesh", "generator": "box", "size": [1, 2, 1]},
    {"name": "Cloth", "kind": "mesh", "generator": "plane", "size": [1, 1],
     "blend_shapes": [{"name": "bend", "offset": [0, 1, 0]}]},
    {"name": "Hum", "kind": "sound", "synth": "hum", "duration": 0.5, "loop": true},
    {"name": "Ting", "kind": "sound", "synth": "chime", "duration": 0.3}
  ],
  "objects": [
    {"name": "Machine", "position": [0, 1, 0], "components": [
      {"type": "MeshFilter", "mesh": "Box"},
      {"type": "MeshRenderer", "materials": ["Red", "Red", "Red"]},
      {"type": "AudioSource", "clip": "Ting", "playOnAwake": false, "volume": 0.5},
      {"type": "MeshDeformation", "amplitude": 0.02},
      {"type": "Animator", "states": [
        {"name": "idle", "duration": 1, "loop": true,
         "keys": [{"t": 0, "position": [0, 1, 0]}, {"t": 1, "position": [0, 2, 0]}],
         "events": [{"t": 0.5, "call": "Play"}]},
        {"name": "spin", "duration": 0.5,
         "keys": [{"t": 0, "rotation": [0, 0, 0]}, {"t": 0.5, "rotation": [0, 180, 0]}]}]}
    ]},
    {"name": "Clothh", "components": [
      {"type": "SkinnedMeshRenderer", "mesh": "Cloth", "material": "Green",
       "blendShapeWeights": [50]},
      {"type": "AudioSource", "clip": "Hum", "loop": true}
    ]},
    {"name": "Spray", "position": [0, 0, -1], "components": [
      {"type": "ParticleSystem", "rateOverTime": 20, "startSpeed": [1, 2], "startSize": 0.1,
       "startLifetime": 0.5, "shape": "cone", "angle": 10, "simulationSpace": "world",
       "bursts": [{"time": 0, "count": 5}], "collision": true, "dieOnCollision": true},
      {"type": "ParticleSystemRenderer", "material": "Green"}
    ], "children": [
      {"name": "Sparks", "components": [
        {"type": "ParticleSystem", "shape": "sphere", "radius": 0.2, "maxParticles": 4}]}
    ]},
    {"name": "Track", "components": [
      {"type": "PathTrack", "points": [[0, 0, 0], [0, 0, 4]], "endOfPathInstruction": "reverse"}
    ]}
  ]
})";

class SceneContent : public ContentTest {
protected:
    // Runs once per test suite, and BrokenScenes inherits it. When both suites run in one process
    // the registrations are made again on the same global registry, so they have to stand being
    // repeated.
    static void SetUpTestSuite() {
        TypeRegistry& types = TypeRegistry::Global();
        RegisterRenderTypes(types);
        RegisterAudioTypes(types);
        RegisterPathTypes(types);
        RegisterDeformTypes(types);
        RegisterRenderAssets();
        RegisterAudioAssets();
    }

    // Loads `doc` as the scene "T"; on failure returns the loader's message.
    std::string Load(const nlohmann::json& doc) {
        std::string message;
        // The builder turns a SceneLoadError into the engine's own form of failure, a false result
        // with an error text, and keeps the text for the caller. LoadSceneNow runs it before
        // returning, so `message` is ready by then.
        engine.RegisterScene("T", [&](Engine& e, std::string& error) {
            try {
                BuildScene(e, doc, "content.json", {});
                return true;
            } catch (const SceneLoadError& x) {
                error = message = x.what();
                return false;
            }
        });
        engine.LoadSceneNow("T");
        return message;
    }

    // Makes one short label per event: its name, or else its object, then the action and the
    // state. A missing field adds nothing, so an animation event reads "Machine idle" and an audio
    // event "Machine play".
    static std::vector<std::string> Actions(const std::vector<nlohmann::json>& events) {
        std::vector<std::string> out;
        for (const auto& e : events)
            out.push_back(e.value("name", e.value("object", "")) + " " + e.value("action", "") +
                          e.value("state", ""));
        return out;
    }
};

TEST_F(SceneContent, LoadsAndRunsHeadlessWithItsEffectsInTheTrace) {
    // The recorder comes before Load because the first four expected events happen while the scene
    // wakes.
    trace::Recorder rec;
    ASSERT_EQ(Load(nlohmann::json::parse(kScene)), "");
    Object* machine = engine.Find("Machine");
    Object* cloth = engine.Find("Clothh");
    Object* spray = engine.Find("Spray");
    // Asserted, not expected, as the pointers are followed from here on.
    ASSERT_TRUE(machine && cloth && spray);

    // Renderers and their assets.
    auto* r = machine->GetComponent<MeshRenderer>();
    ASSERT_EQ(r->materialCount(), 3);
    EXPECT_EQ(r->sharedMaterials()[2]->name, "Red");
    EXPECT_EQ(r->sharedMaterials()[0], r->sharedMaterials()[1]) << "one asset, shared by name";
    EXPECT_NEAR(r->bounds().size().y, 2, 1e-5);
    auto* skin = cloth->GetComponent<SkinnedMeshRenderer>();
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(0), 50);
    // The "bend" shape raises the flat cloth by 1, so a weight of 50 puts its centre at 0.5.
    EXPECT_NEAR(skin->localBounds().center().y, 0.5f, 1e-5) << "half way up";
    EXPECT_EQ(skin->sharedMaterial()->texture, MaterialKind::Foam);

    // The wall the spray hits.
    Object* wall = &engine.CreateObject("DirtyCarpet");
    // The spray sits at z = -1 and fires along +z towards this wall, half a unit away. Speeds of 1
    // to 2 over a 0.5 s life carry particles 0.5 to 1 unit, so most but not surely all arrive; the
    // test asks for more than zero hits and not for a number.
    InstallWalls();
    walls.push_back({wall, {0, 0, -0.5f}, {0, 0, -1}});
    int hits = 0;
    spray->GetComponent<ParticleSystem>()->AddCollisionHandler(
        [&](const ParticleCollisionEvent& e) { hits += e.other == wall; });

    // 0.7 s into the one-second idle loop, which rises from 1 to 2, the height is 1.7. Three more
    // frames complete the loop and bring it back to 1.
    Frames(7);
    EXPECT_NEAR(machine->transform().position().y, 1.7f, 1e-4);
    Frames(3);
    EXPECT_GT(hits, 0);
    EXPECT_NEAR(machine->transform().position().y, 1, 1e-4) << "a loop back at its start";
    auto* track = engine.Find("Track")->GetComponent<PathTrack>();
    // The track is 4 long and reverses at its end, so distance 5 is one unit back from there, at
    // 3.
    EXPECT_NEAR(track->GetPointAtDistance(5).z, 3, 1e-5);
    // The deformation changes the positions that are drawn and leaves the rest positions as they
    // were.
    EXPECT_NE(r->drawPositions()[0], r->restPositions()[0]) << "the machine breathes";

    // Scripted play through calls by name, as buttons and delayed calls make them.
    engine.Call(*spray->GetComponent<ParticleSystem>(), "Stop");
    engine.Call(*machine->GetComponent<Animator>(), "Play", std::string("spin"));
    engine.Call(*cloth->GetComponent<AudioSource>(), "Stop");
    // Half a second is the full length of "spin", which does not loop and holds its last key at
    // 180 degrees. It also outlasts the last particle born before the stop.
    Frames(5);
    EXPECT_NEAR(machine->transform().localEulerAngles().y, 180, 1e-3);
    EXPECT_EQ(spray->GetComponent<ParticleSystem>()->particleCount(), 0) << "they lived 0.5 s";

    // "Sparks" is traced once although it could start by itself and through its parent. "Machine
    // play" also comes once: the idle event fires at 0.5 s, and the switch to "spin" at 1.0 s
    // comes before the loop reaches it again.
    std::vector<std::string> want = {
        "Machine idle", "Clothh play", "Spray play",   "Sparks play",  // as the scene woke
        "Machine play",                                                // the idle state's event
        "Spray stop",   "Sparks stop", "Machine spin", "Clothh stop"};
    std::vector<nlohmann::json> events;
    // The recorder holds other kinds of events too; filtering keeps the order, which the
    // comparison depends on.
    for (const auto& e : rec.events())
        if (e["event"] == "audio" || e["event"] == "particles" || e["event"] == "anim")
            events.push_back(e);
    EXPECT_EQ(Actions(events), want);
}

struct BrokenScene {
    const char* patch;    // a JSON patch for the good scene
    const char* message;  // a part of the error
};

class BrokenScenes : public SceneContent, public ::testing::WithParamInterface<BrokenScene> {};

TEST_P(BrokenScenes, AreRefusedNamingTheFileAndThePlaceAndLoadNothing) {
    // patch() returns a changed copy, so each case breaks the good scene in exactly one place.
    nlohmann::json doc =
        nlohmann::json::parse(kScene).patch(nlohmann::json::parse(GetParam().patch));
    const std::string error = Load(doc);
    EXPECT_NE(error.find("content.json: "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    // This must hold even when the error lies in a later object, such as the path track: a failed
    // load leaves none of the objects before it behind.
    EXPECT_EQ(engine.Find("Machine"), nullptr);
}

// Each message gives the JSON path of the broken value, from assets down to list entries inside a
// component. A missing asset and an asset of the wrong type are told apart. The "add" patch
// overwrites an existing value, as JSON Patch defines for members already present, and moves the
// first key to 3 s, past both the next key and the state's 0.5 s.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenScenes,
    ::testing::Values(
        BrokenScene{R"([{"op": "replace", "path": "/assets/2/generator", "value": "cube"}])",
                    "/assets/2: \"generator\": unknown generator 'cube'"},
        BrokenScene{R"([{"op": "replace", "path": "/assets/4/synth", "value": "trumpet"}])",
                    "/assets/4: sound field \"synth\""},
        BrokenScene{
            R"([{"op": "replace", "path": "/objects/2/components/0/shape", "value": "cube"}])",
            "/objects/2/components/0/shape: expected one of point, cone, sphere, box"},
        BrokenScene{
            R"([{"op": "replace", "path": "/objects/0/components/1/materials/1", "value": "Blue"}])",
            "/objects/0/components/1/materials: [1]: no asset named 'Blue'"},
        BrokenScene{
            R"([{"op": "replace", "path": "/objects/0/components/0/mesh", "value": "Red"}])",
            "asset 'Red' is a Material"},
        BrokenScene{
            R"([{"op": "add", "path": "/objects/0/components/4/states/1/keys/0/t", "value": 3}])",
            "/objects/0/components/4/states: [1]: \"keys\"[0]: \"t\""},
        BrokenScene{
            R"([{"op": "replace", "path": "/objects/3/components/0/endOfPathInstruction", "value": "bounce"}])",
            "endOfPathInstruction: expected \"loop\", \"reverse\" or \"stop\""}));

}  // namespace
}  // namespace sudsy::test
