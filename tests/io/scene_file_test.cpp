/*
 * Builds scenes from JSON text and checks the objects, fields, references and assets that result,
 * or the error when the text is wrong. Load registers the text as scene "T" and has the engine
 * load it, so BuildScene runs inside a real scene load and a SceneLoadError becomes a failed load
 * with a message. Probe and Colour supply a component and an asset for the JSON to name; they go
 * into global registries before the tests run, while each test has its own engine and log capture.
 * The last test skips Load and registers a folder of files instead.
 */
#include "platform/io/scene_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/core/type.h"

namespace sudsy {
namespace {

using nlohmann::json;

struct Colour : Asset {
    Color value;
    const char* kind() const override { return "Colour"; }
};

// Two references read under their own names and the second under an older name too.
struct ProbeGroup {
    using FieldGroup = void;
    Ref<Object> first;
    Ref<Object> second;
    template <class Visit>
    static void VisitFields(Visit&& visit) {
        // Each call hands over a name and a member pointer, and any further names are older
        // spellings that also read into that member.
        visit("first", &ProbeGroup::first);
        visit("second", &ProbeGroup::second, "secondOldName");
    }
};

// Covers the kinds of field a scene can set: plain values, references to an object or to a
// component, a list, an asset and a group. Only members declared with SUDSY_FIELD are listed in
// Type().fields.
class Probe : public ComponentOf<Probe> {
    SUDSY_COMPONENT(Probe)
public:
    SUDSY_FIELD(std::string, label);
    SUDSY_FIELD(float, speed) = 1;
    SUDSY_FIELD(int, count) = 0;
    SUDSY_FIELD(Vec3, offset){0};
    SUDSY_FIELD(Ref<Object>, target);
    SUDSY_FIELD(Ref<Probe>, peer);
    SUDSY_FIELD(std::vector<Ref<Object>>, list);
    SUDSY_FIELD(std::shared_ptr<Colour>, colour);
    SUDSY_FIELD(ProbeGroup, group);
    // A plain member, there to show that it stays out of the field list.
    float notAField = 7;

    int hidden() const { return hiddenCount; }

private:
    // Private on purpose of the test: the scene can set it by name all the same, and hidden()
    // reads it back.
    SUDSY_FIELD(int, hiddenCount) = 0;
};
const TypeInfo& Probe::Type() {
    // Built on the first call and shared from then on, so callers can keep the reference.
    static const TypeInfo t = Fields<Probe>("Probe").Build();
    return t;
}

class SceneFiles : public ::testing::Test {
protected:
    // Runs once per suite, and BrokenSceneFiles inherits it. When both suites run in one process
    // the same names are registered again, so both registrations have to bear repeating.
    static void SetUpTestSuite() {
        TypeRegistry::Global().Add(Probe::Type());
        AssetKinds::Global().Add("colour", [](const json& d) {
            auto c = std::make_shared<Colour>();
            if (d.contains("value")) {
                // The codec's Read wants a resolver even though a colour refers to nothing, so
                // this one finds nothing.
                struct R : SceneResolver {
                    Object* FindObject(const std::string&) override { return nullptr; }
                    std::shared_ptr<Asset> FindAsset(const std::string&) override {
                        return nullptr;
                    }
                } r;
                FieldCodec<Color>::Read(c->value, d["value"], r);
            }
            return c;
        });
    }
    // The setting is not part of the fixture and would outlast it, so the destructor turns it back
    // on.
    SceneFiles() { SetLogToStderr(false); }
    ~SceneFiles() override { SetLogToStderr(true); }

    // Builds `doc` as the scene "T" through a real scene load.
    bool Load(const std::string& text, std::string* error = nullptr) {
        // The builder is handed to the engine and may outlive this call, so it owns a copy of the
        // text.
        const std::string src = text;
        // A second Load in the same test registers "T" again, and the newer builder is the one
        // that runs.
        engine.RegisterScene("T", [src, this](Engine& e, std::string& err) {
            try {
                // The last two arguments of parse turn exceptions on and let comments through.
                // "t.json" is the file name that error messages start with.
                BuildScene(e, json::parse(src, nullptr, true, true), "t.json", options);
                return true;
            } catch (const SceneLoadError& x) {
                err = x.what();
                if (lastError) *lastError = err;
                return false;
            }
        });
        // Set before the load, because the builder writes its message through this pointer while
        // LoadSceneNow runs.
        lastError = error;
        return engine.LoadSceneNow("T");
    }

    Engine engine;
    LogCapture log;
    // Prefab names such as "Panel" are looked up in this folder of the source tree.
    SceneFileOptions options{SUDSY_SOURCE_DIR "/tests/io/prefabs"};
    std::string* lastError = nullptr;
};

// A comes first and refers to B and B/C, which stand later in the text, so references can only be
// resolved once the objects exist.
TEST_F(SceneFiles, WiresFieldsReferencesAndAssetsByName) {
    ASSERT_TRUE(Load(R"({
      "scene": "T",
      "assets": [{"name": "Red", "kind": "colour", "value": "#ff0000"}],
      "objects": [
        // comments are allowed
        {"name": "A", "position": [1, 2, 3], "rotation": [0, 90, 0], "tag": "Player",
         "components": [{"type": "Probe", "label": "a", "speed": 2.5, "count": 3,
                         "offset": [0, 1, 0], "target": "B/C", "peer": "B",
                         "list": ["B", null, "B/C"], "colour": "Red"}]},
        {"name": "B", "active": false, "components": [{"type": "Probe", "enabled": false}],
         "children": [{"name": "C"}]}
      ]})"));
    Object* a = engine.Find("A");
    ASSERT_NE(a, nullptr);
    auto* p = a->GetComponent<Probe>();
    EXPECT_EQ(p->label, "a");
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->count, 3);
    EXPECT_EQ(a->tag, "Player");
    EXPECT_EQ(a->transform().position(), Vec3(1, 2, 3));
    EXPECT_NEAR(a->transform().localEulerAngles().y, 90, 1e-4);
    ASSERT_TRUE(p->target);
    EXPECT_EQ(p->target->name, "C");
    // The scene gives an object path, "B", and a Ref to a component type picks that component on
    // the object. It resolves although B is inactive and its Probe disabled.
    ASSERT_TRUE(p->peer);
    EXPECT_FALSE(p->peer->enabled());
    EXPECT_FALSE(p->peer->object().activeSelf());
    ASSERT_EQ(p->list.size(), 3u);
    // A null keeps its place as an empty reference, so the list still has 3 entries and the later
    // index does not shift.
    EXPECT_FALSE(p->list[1]);
    ASSERT_TRUE(p->colour);
    EXPECT_FLOAT_EQ(p->colour->value.r, 1.0f);
    // Find passes over inactive objects, which is why B's state is checked through the peer
    // reference above.
    EXPECT_EQ(engine.Find("B"), nullptr);  // inactive
}

TEST_F(SceneFiles, DeclaredFieldsReadInOrderWithGroupsUnderTheirMembersNames) {
    std::vector<std::string> names;
    for (const auto& f : Probe::Type().fields) names.push_back(f.name);
    // The group adds its members' names in its own place, without the name "group", and an older
    // name counts as an entry of its own: 8 fields, then 3 names from the group, then the private
    // one, 12 in all. A new field in Probe has to be added here in declaration order.
    EXPECT_EQ(names, (std::vector<std::string>{"label", "speed", "count", "offset", "target",
                                               "peer", "list", "colour", "first", "second",
                                               "secondOldName", "hiddenCount"}));
    ASSERT_TRUE(Load(R"({"scene": "T", "objects": [
        {"name": "A", "components": [{"type": "Probe", "first": "B", "secondOldName": "B/C",
                                      "hiddenCount": 4}]},
        {"name": "B", "children": [{"name": "C"}]}]})"));
    auto* p = engine.Find("A")->GetComponent<Probe>();
    ASSERT_TRUE(p->group.first);
    EXPECT_EQ(p->group.first->name, "B");
    ASSERT_TRUE(p->group.second);
    EXPECT_EQ(p->group.second->name, "C");
    EXPECT_EQ(p->hidden(), 4);
    EXPECT_FLOAT_EQ(p->speed, 1);  // a default stays where the scene says nothing
    // A reference read under an older name is still named by its field for the missing-reference
    // log, and a copy's references are remapped once, into the copy.
    EXPECT_EQ(p->group.second.fieldName(), "second");
    // B is not a child of A, so copying A leaves the reference pointing at the same C instead of a
    // copied one.
    Object& copy = engine.Instantiate(*engine.Find("A"));
    auto* q = copy.GetComponent<Probe>();
    EXPECT_EQ(q->group.second.get(), p->group.second.get());  // outside the copied object
}

// Uses the same prefab twice to show that the instances share nothing. A path in an override's
// "path" starts at the instance's root, with "." for the root itself, while references given in an
// override can name objects of the scene.
TEST_F(SceneFiles, PrefabInstancesResolveInsideThemselvesAndTakeOverrides) {
    ASSERT_TRUE(Load(R"({
      "scene": "T",
      "objects": [
        {"name": "Other"},
        {"prefab": "Panel", "name": "Left", "position": [5, 0, 0], "overrides": [
          {"path": "Button", "active": false},
          {"path": ".", "components": [{"type": "Probe", "speed": 9, "peer": "Right"}]},
          {"path": "Button/Label", "add": [{"type": "Probe", "label": "extra", "target": "Other"}]}
        ]},
        {"prefab": "Panel", "name": "Right"}
      ]})"));
    Object* left = engine.Find("Left");
    Object* right = engine.Find("Right");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    auto* lp = left->GetComponent<Probe>();
    EXPECT_FLOAT_EQ(lp->speed, 9);
    // The override names only speed and peer, so the label still comes from the prefab.
    EXPECT_EQ(lp->label, "panel");
    ASSERT_TRUE(lp->target);
    EXPECT_TRUE(lp->target->transform().IsChildOf(left->transform()));
    // "Right" stands after "Left" in the scene, so references in overrides also wait until the
    // other objects exist.
    EXPECT_EQ(lp->peer.get(), right->GetComponent<Probe>());
    EXPECT_FALSE(left->transform().Find("Button")->object().activeSelf());
    EXPECT_TRUE(right->transform().Find("Button")->object().activeSelf());
    auto labels = left->transform().Find("Button/Label")->object().GetComponents<Probe>();
    // "add" attaches another component where "components" changes the existing one: the prefab's
    // own Probe comes first and the added one second.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1]->target->name, "Other");
    // The right panel's reference points into the right panel, not the left.
    EXPECT_TRUE(right->GetComponent<Probe>()->target->transform().IsChildOf(right->transform()));
}

// One broken scene text and the error it has to give; `what` labels failures and also becomes the
// test's name.
struct BadCase {
    const char* what;
    const char* text;
    const char* message;  // expected in the error, after "t.json: "
};

// Combines the fixture with the table's parameter, so each case gets a fresh engine and the same
// Load.
class BrokenSceneFiles : public SceneFiles, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BrokenSceneFiles, NameTheJsonPathAndLoadNothing) {
    // A good scene has to be running first, or there would be nothing to show that a failed load
    // leaves it alone.
    ASSERT_TRUE(Load(R"({"scene": "T", "objects": [{"name": "Before"}]})"));
    std::string error;
    const BadCase c = GetParam();
    EXPECT_FALSE(Load(c.text, &error)) << c.what;
    // Searches for the text anywhere in the error, so a message may say more before or after it.
    EXPECT_NE(error.find(std::string("t.json: ") + c.message), std::string::npos)
        << c.what << "\n  got: " << error;
    EXPECT_NE(engine.Find("Before"), nullptr) << "the running scene must survive: " << c.what;
    // Several cases fail only on a component of X, so this catches an object left behind by a
    // half-built scene.
    EXPECT_EQ(engine.Find("X"), nullptr) << c.what;
}

// Each message starts with the place of the fault, with array positions counted from 0:
// "/objects/0/components/0/sped" is the key sped in the first component of the first object. A bad
// list item adds its index after the field, so the 4 in ["X", 4] is "[1]", and a short vector is
// reported at its object and not at the key. None of these texts has a "scene" name; BuildScene
// gets to the listed error without one.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenSceneFiles,
    ::testing::Values(
        BadCase{"unknown type", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
                "/objects/0/components/0/type: unknown component type 'Nope'"},
        BadCase{"unknown field",
                R"({"objects": [{"name": "X", "components": [{"type": "Probe", "sped": 1}]}]})",
                "/objects/0/components/0/sped: Probe has no field 'sped'"},
        BadCase{
            "wrong value type",
            R"({"objects": [{"name": "X", "components": [{"type": "Probe", "speed": "fast"}]}]})",
            "/objects/0/components/0/speed: expected a number, found a string"},
        BadCase{
            "dangling reference",
            R"({"objects": [{"name": "X", "components": [{"type": "Probe", "target": "Y/Z"}]}]})",
            "/objects/0/components/0/target: no object at path 'Y/Z'"},
        BadCase{
            "bad array item",
            R"({"objects": [{"name": "X", "components": [{"type": "Probe", "list": ["X", 4]}]}]})",
            "/objects/0/components/0/list: [1]: expected an object path"},
        BadCase{
            "unknown asset",
            R"({"objects": [{"name": "X", "components": [{"type": "Probe", "colour": "Blue"}]}]})",
            "/objects/0/components/0/colour: no asset named 'Blue'"},
        BadCase{"unknown asset kind",
                R"({"assets": [{"name": "a", "kind": "hat"}], "objects": []})",
                "/assets/0/kind: unknown asset kind 'hat'"},
        BadCase{"unknown object key", R"({"objects": [{"name": "X", "positon": [0, 0, 0]}]})",
                "/objects/0/positon: unknown key of an object"},
        BadCase{"nameless object", R"({"objects": [{"components": []}]})",
                "/objects/0/name: every object needs a \"name\" string"},
        BadCase{"short vector", R"({"objects": [{"name": "X", "position": [0, 0]}]})",
                "/objects/0: expected an array of 3 numbers"},
        BadCase{"unknown prefab", R"({"objects": [{"prefab": "Ghost"}]})",
                "/objects/0/prefab: no prefab named 'Ghost'"},
        BadCase{"prefab name escaping the folder", R"({"objects": [{"prefab": "../io/x"}]})",
                "/objects/0/prefab: '../io/x' is not a valid prefab name"},
        BadCase{"override path outside the prefab",
                R"({"objects": [{"prefab": "Panel", "overrides": [{"path": "Nope"}]}]})",
                "/objects/0/overrides/0/path: the prefab has no object at 'Nope'"}),
    [](const ::testing::TestParamInfo<BadCase>& param) {
        // GoogleTest allows only letters, digits and underscores here, so "unknown type" becomes
        // "unknown_type". Names must be unique, so two labels may not differ in punctuation alone.
        std::string n = param.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(SceneFiles, RegistersEveryFileOfAFolderAndReportsBrokenOnes) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(SUDSY_BINARY_DIR) / "scene_files_test";
    // Files left from an earlier run would be registered too and upset the count.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the folder is read.
    auto write = [&](const char* name, const char* text) { std::ofstream(dir / name) << text; };
    write("a.json", R"({"scene": "Alpha", "objects": [{"name": "InAlpha"}]})");
    write("b.json", R"({"scene": "Alpha", "objects": []})");
    write("c.json", R"({"scene": "Gamma", "objects": [ {"name": )");
    write("d.json", R"({"objects": []})");
    // One of four files gets through: b.json repeats a name, c.json breaks off in the middle and
    // d.json has no scene name. Each of those is logged and does not stop the others.
    EXPECT_EQ(RegisterSceneFiles(engine, dir.string()).size(), 1u);
    EXPECT_TRUE(log.Contains("the scene name 'Alpha' is already taken"));
    EXPECT_TRUE(log.Contains("c.json: not valid JSON"));
    EXPECT_TRUE(log.Contains("d.json: /scene: every scene file needs a \"scene\" name"));
    ASSERT_TRUE(engine.LoadSceneNow("Alpha"));
    // Only a.json holds InAlpha, so finding it shows that a.json took the name before b.json; the
    // test depends on that order.
    EXPECT_NE(engine.Find("InAlpha"), nullptr);
}

}  // namespace
}  // namespace sudsy
