// Scene files built to hurt: nesting that would overflow the stack, prefabs that multiply, and
// sizes that would take the machine's memory. Each must end quickly in one load error that names
// the file, the place in it and the limit.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/engine.h"
#include "platform/io/scene_file.h"
#include "tests/paintcomp/paint_scene.h"

namespace sudsy::paintcomp_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reserves the whole length first, so that 100,000 repeats do not keep moving the text.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Each level opens an object and a list, on top of the two the scene itself opens. Depth 40
// therefore nests 2 + 2 x 40 = 82 deep, under the limit of 128. The innermost list of children is
// empty.
std::string NestedChildren(int depth) {
    return R"({"scene": "x", "objects": [)" + Repeat(R"({"name": "n", "children": [)", depth) +
           Repeat("]}", depth) + "]}";
}

// The layer is the second component of the first object, which is why its errors are placed at
// /objects/0/components/1.
std::string Layer(int width, int height) {
    return R"({"scene": "x", "assets": [{"name": "P", "kind": "mesh", "generator": "plane"}],
      "objects": [{"name": "Big", "components": [{"type": "MeshFilter", "mesh": "P"},
        {"type": "PaintableLayer", "width": )" +
           std::to_string(width) + ", \"height\": " + std::to_string(height) + "}]}]}";
}

// `burst` is pasted in as it is, so it must be a complete JSON object; it becomes entry [0] of the
// bursts.
std::string Burst(const std::string& burst) {
    return R"({"scene": "x", "objects": [{"name": "Gun", "components": [
      {"type": "ParticleSystem", "bursts": [)" +
           burst + "]}]}]}";
}

// Gives each test a temporary folder of its own, with a prefabs folder inside that BuildScene
// searches.
class HostileScene : public PaintScene {
protected:
    static void SetUpTestSuite() { RegisterPaintSceneTypes(); }

    // The process id keeps test processes running side by side out of each other's folder.
    HostileScene()
        : dir(fs::temp_directory_path() / ("sudsy-hostile-" + std::to_string(getpid()))) {
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(dir);
        fs::create_directories(dir / "prefabs");
    }
    ~HostileScene() override { fs::remove_all(dir); }

    // `name` may lead into a subfolder that exists, such as prefabs/. The unnamed stream closes at
    // the end of its statement, so the file is complete before its path is returned. Binary mode
    // keeps the byte count exact, which the size test needs.
    std::string Write(const std::string& name, const std::string& text) const {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The load error of the file, or "" when it loads.
    std::string LoadError(const std::string& path) {
        // Only SceneLoadError becomes a result; an exception of another type escapes and fails the
        // test.
        try {
            BuildScene(engine, ReadJsonFile(path), path, {(dir / "prefabs").string()});
        } catch (const SceneLoadError& e) {
            return e.what();
        }
        return "";
    }

    fs::path dir;
};

TEST_F(HostileScene, EachHostileFileEndsInOneErrorNamingTheFileThePlaceAndTheLimit) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // after "<file>: "
    };
    const std::string deepLists = Repeat("[", 100000) + Repeat("]", 100000);
    // The paint layer has 8192 x 8192 = 67,108,864 texels, four times the budget, although each
    // side alone is allowed. The box must pass the budget by itself, so its error is at asset 0.
    const Case cases[] = {
        {"100,000 nested lists", R"({"scene": "x", "objects": )" + deepLists + "}",
         "lists and objects nested more than 128 deep"},
        {"100,000 nested children", NestedChildren(100000),
         "lists and objects nested more than 128 deep"},
        {"a field nested 100,000 deep",
         R"({"scene": "x", "assets": [{"name": "s", "kind": "sound", "sound": )" + deepLists +
             "}]}",
         "lists and objects nested more than 128 deep"},
        {"one box at its largest subdivision",
         R"({"scene": "x", "assets": [{"name": "B", "kind": "mesh", "generator": "box",
             "subdivisions": 1024}]})",
         "/assets/0: over the budget of 2000000 mesh vertices per scene"},
        {"forty large planes",
         R"({"scene": "x", "assets": [)" +
             [] {
                 // A plane of 1024 x 1024 squares has 1025 x 1025 = 1,050,625 vertices. The first
                 // fits into 2,000,000 and the second does not, hence the error at /assets/1 and
                 // not at the fortieth.
                 std::string list;
                 for (int i = 0; i < 40; ++i)
                     list += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i) +
                             R"(", "kind": "mesh", "generator": "plane", "subdivisionsX": 1024,
                               "subdivisionsZ": 1024})";
                 return list;
             }() +
             "]}",
         "/assets/1: over the budget of 2000000 mesh vertices per scene"},
        {"an 8192 x 8192 paint layer", Layer(8192, 8192),
         "/objects/0/components/1: over the budget of 16777216 paint texels per scene"},
        {"a burst of 2^31-1 particles", Burst(R"({"time": 0, "count": 2147483647})"),
         "/objects/0/components/0/bursts: [0]: \"count\": a burst's count is from 0 to 100000"},
        {"a burst of 2^31-1 cycles",
         Burst(R"({"time": 0, "count": 1, "cycles": 2147483647, "interval": 0.001})"),
         "/objects/0/components/0/bursts: [0]: \"cycles\": a burst runs from 1 to 10000 times"},
    };
    // All cases share one engine and one file name, so a refused file must not get in the way of
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("hostile.json", c.text);
        const std::string error = LoadError(path);
        // rfind from position 0 can match only at the start, so this is a prefix check. A file
        // that loads gives "" and fails here.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// 4096 x 4096 is exactly the budget of 16,777,216 texels, and the burst uses exactly the largest
// count and cycles, so these limits are inclusive.
TEST_F(HostileScene, TheLargestRealSizesStillLoad) {
    // Just inside every limit: a real level is far smaller.
    EXPECT_EQ(LoadError(Write("layer.json", Layer(4096, 4096))), "");
    EXPECT_EQ(LoadError(Write("deep.json", NestedChildren(40))), "");
    EXPECT_EQ(LoadError(Write("burst.json", Burst(R"({"time": 0, "count": 100000,
                                                      "cycles": 10000, "interval": 0.5})"))),
              "");
}

TEST_F(HostileScene, PrefabsThatEachHoldFourOfTheNextStopAtTheObjectBudget) {
    // Level k holds four instances of level k + 1: 4^14 objects if nothing stopped it.
    for (int k = 0; k < 14; ++k) {
        // The explicit json::array() leaves the last level with an empty list of children.
        json root = {{"name", "L" + std::to_string(k)}, {"children", json::array()}};
        if (k < 13)
            for (int i = 0; i < 4; ++i)
                root["children"].push_back(
                    {{"prefab", "P" + std::to_string(k + 1)}, {"name", "c" + std::to_string(i)}});
        // A pair that starts with a string becomes a JSON object in nlohmann, so this writes
        // {"root": ...} and not a list.
        Write("prefabs/P" + std::to_string(k) + ".json", json{{"root", root}}.dump());
    }
    const std::string path =
        Write("boom.json", R"({"scene": "x", "objects": [{"prefab": "P0", "name": "Boom"}]})");
    // Named where it ran over: inside the deepest prefab file.
    const std::string error = LoadError(path);
    // The file named is the prefab, not boom.json, and the place counts from that prefab's root.
    // Fourteen levels stay far below the nesting limit, so only the object budget can stop this
    // scene.
    EXPECT_NE(error.find("P13.json: /root: over the budget of 50000 objects per scene"),
              std::string::npos)
        << error;
}

TEST_F(HostileScene, PrefabsNestedInsidePrefabsStopAtTheNestingLimit) {
    // Each file is shallow; the chain of instances is what is deep.
    const int chain = 200;
    // Q0 holds Q1, Q1 holds Q2, and so on; Q199 ends the chain with no children. One object per
    // file keeps the total at about 200, far from the object budget.
    for (int k = 0; k < chain; ++k) {
        json root = {{"name", "L" + std::to_string(k)}};
        if (k + 1 < chain)
            root["children"] = json::array({{{"prefab", "Q" + std::to_string(k + 1)}}});
        Write("prefabs/Q" + std::to_string(k) + ".json", json{{"root", root}}.dump());
    }
    const std::string error =
        LoadError(Write("chain.json", R"({"scene": "x", "objects": [{"prefab": "Q0"}]})"));
    EXPECT_NE(error.find("objects nested more than 128 deep (counting the objects inside prefabs)"),
              std::string::npos)
        << error;
}

TEST_F(HostileScene, FilesThatAreNotRegularOrTooLargeAreRefusedUnread) {
    const std::string fifo = (dir / "pipe.json").string();
    // Nobody writes to this pipe, and opening one for reading normally waits for a writer. A
    // reader that opened before checking the file type would hang the test here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Over the cap by one byte: a comment keeps it valid JSON, so only the size refuses it.
    const std::string big = Write("big.json", "{} //" + std::string((16u << 20) - 4, 'x'));
    // 16 MB is 16,777,216 bytes. The five characters "{} //" and 16,777,212 letters make
    // 16,777,217.
    struct Case {
        std::string path;
        const char* error;
    } cases[] = {
        {fifo, ": cannot be read: not a regular file (a folder, device or pipe)"},
        {dir.string(), ": cannot be read: not a regular file (a folder, device or pipe)"},
        {"/dev/zero", ": cannot be read: not a regular file (a folder, device or pipe)"},
        {big, ": cannot be read: larger than 16 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            // Called directly because the refusal must come from reading, before any scene is
            // built. /dev/zero has no end, so trying to read it whole would never finish.
            ReadJsonFile(c.path);
            // Records the failure without leaving the loop, so the other cases still run.
            ADD_FAILURE() << "read";
        } catch (const SceneLoadError& e) {
            // Compares the whole message, so nothing may stand before the path or after the
            // reason.
            EXPECT_EQ(std::string(e.what()), c.path + c.error);
        }
    }
}

}  // namespace
}  // namespace sudsy::paintcomp_test
