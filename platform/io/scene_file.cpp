/*
 * Turns scene and prefab JSON into live engine objects, and finds the scene files of a folder and
 * registers them by name. A build has two passes: the first reads assets, creates the objects and
 * attaches their components, setting each component's fields aside; the second fills in those
 * fields. By then the whole tree exists, so a field may refer to an object that comes later in the
 * file. Problems in a file are thrown as SceneLoadError with the file and the JSON path, and a
 * registered loader turns that into an error string. Asset kinds must be added before a scene that
 * uses them is built.
 */
#include "platform/io/scene_file.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <set>

#include "platform/core/field_codec.h"
#include "platform/core/json_file.h"
#include "platform/core/log.h"
#include "platform/core/scene_budget.h"
#include "platform/core/type.h"

namespace sudsy {

using nlohmann::json;

// Created on the first call, so it is ready however early a kind is added.
AssetKinds& AssetKinds::Global() {
    static AssetKinds k;
    return k;
}

// Adding a kind a second time replaces its factory.
void AssetKinds::Add(const std::string& kind, AssetFactory factory) {
    factories_[kind] = std::move(factory);
}

// Returns null for a kind that was never added, which ReadAssets reports as an error in the scene.
const AssetFactory* AssetKinds::Find(const std::string& kind) const {
    auto it = factories_.find(kind);
    return it == factories_.end() ? nullptr : &it->second;
}

// A file that cannot be read and one that does not parse both end as a SceneLoadError beginning
// with the path, so callers need one handler. Comments in the JSON are accepted.
json ReadJsonFile(const std::string& path) {
    const FileRead file = ReadRegularFile(path);
    if (!file.ok()) throw SceneLoadError(path + ": cannot be read: " + file.problem);
    JsonParse parsed = ParseJsonText(file.bytes, /*comments=*/true);
    if (!parsed.ok()) throw SceneLoadError(path + ": " + parsed.problem);
    return std::move(parsed.value);
}

namespace {

// Covers plain objects and prefab instances together. Keys that suit only one of them, such as
// overrides, are refused later with a message that says why. Any other key is an error, so a
// misspelt one does not go unnoticed.
const std::set<std::string> kObjectKeys = {"name",     "tag",      "layer",    "active",
                                           "position", "rotation", "scale",    "components",
                                           "children", "prefab",   "overrides"};
const std::set<std::string> kOverrideKeys = {"path",       "name",     "tag",      "layer",
                                             "active",     "position", "rotation", "scale",
                                             "components", "add",      "children"};

std::string Join(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

// The name becomes part of a file path, so it may hold no slash and may not start with a dot,
// which rules out "..". It must have 1 to 99 characters.
bool IsSafePrefabName(const std::string& n) {
    return !n.empty() && n.size() < 100 && n.front() != '.' &&
           std::all_of(n.begin(), n.end(), [](char ch) {
               // isalnum is undefined for negative values, which a plain char can have for bytes
               // above 127.
               return std::isalnum(static_cast<unsigned char>(ch)) || ch == ' ' || ch == '_' ||
                      ch == '-' || ch == '.';
           });
}

// Builds one scene and is then thrown away, as its lists are not cleared. It is also the resolver
// handed to the field readers, which ask it for the objects and assets that a field names.
class Builder : public SceneResolver {
public:
    Builder(Engine& engine, std::string label, const SceneFileOptions& options)
        : engine_(engine), label_(std::move(label)), options_(options) {}

    void Build(const json& doc) {
        SceneBudget budget;
        Expect(doc.is_object(), "", "a scene file is a JSON object");
        for (auto& [k, v] : doc.items())
            Expect(k == "scene" || k == "assets" || k == "objects", "/" + k,
                   "unknown key (a scene file has \"scene\", \"assets\" and \"objects\")");
        // The scene's assets must come before the objects: prefabs bring in theirs while objects
        // are made, and a name already taken keeps its first asset.
        if (doc.contains("assets")) ReadAssets(doc["assets"], "/assets");
        if (doc.contains("objects")) {
            Expect(doc["objects"].is_array(), "/objects", "expected an array of objects");
            for (size_t i = 0; i < doc["objects"].size(); ++i) {
                Object& o = MakeObject(doc["objects"][i], "/objects/" + std::to_string(i), nullptr,
                                       nullptr);
                roots_.push_back(&o);
            }
        }
        // Has to be last, since fields may name any object of the scene.
        ApplyFields();
    }

    // SceneResolver
    Object* FindObject(const std::string& path) override {
        // Inside a prefab a path starts at the prefab's root, and "." or an empty path is the root
        // itself. A path that is not found there is not tried against the scene.
        if (context_ != nullptr) {
            if (path == "." || path.empty()) return context_;
            Transform* t = context_->transform().Find(path);
            return t != nullptr ? &t->object() : nullptr;
        }
        // In scene context the first part picks a top-level object and the rest is searched below
        // it: "Room/Door/Handle" looks for "Door/Handle" under "Room". If several roots share the
        // name, the search goes on to the next one when the rest is not found.
        const auto slash = path.find('/');
        const std::string head = path.substr(0, slash);
        for (Object* r : roots_) {
            if (r->name != head) continue;
            if (slash == std::string::npos) return r;
            if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->object();
        }
        return nullptr;
    }
    // Scene and prefab assets share one set of names, whatever the context. An unknown name gives
    // null.
    std::shared_ptr<Asset> FindAsset(const std::string& name) override {
        auto it = assets_.find(name);
        return it == assets_.end() ? nullptr : it->second;
    }

private:
    // The fields of one component, waiting for the second pass. The JSON is pointed to, not
    // copied, so the document has to stay in place until ApplyFields is done. A null context means
    // that paths start at the scene's roots.
    struct Pending {
        Component* component;
        const json* fields;
        std::string path;
        Object* context;
    };

    // Gives messages such as "level.json: /objects/2/name: expected a string"; an empty path is
    // shown as "/".
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw SceneLoadError(label_ + ": " + (path.empty() ? "/" : path) + ": " + what);
    }
    // The arguments are built even when ok is true, so the text must not read anything that exists
    // only if the check fails. Such places use an if with Fail instead.
    void Expect(bool ok, const std::string& path, const std::string& what) const {
        if (!ok) Fail(path, what);
    }
    // Gives a budget error the place in the file at which the limit was passed.
    void Charge(BudgetKind kind, std::size_t amount, const std::string& path) const {
        try {
            SceneBudget::Charge(kind, amount);
        } catch (const BudgetExceeded& e) {
            Fail(path, e.what());
        }
    }
    // Counts the object itself, so a root has depth 1 and its child depth 2.
    static int Depth(const Transform& t) {
        int depth = 1;
        for (const Transform* p = t.parent(); p != nullptr; p = p->parent()) ++depth;
        return depth;
    }

    // The list is read in order, and the first asset of a name stays. A repeat is an error in a
    // scene but is passed over in a prefab, before its kind is even looked up. When two prefabs
    // define the same name, the one loaded first supplies it.
    void ReadAssets(const json& list, const std::string& path, bool fromPrefab = false) {
        Expect(list.is_array(), path, "expected an array of assets");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& a = list[i];
            const std::string p = path + "/" + std::to_string(i);
            Expect(a.is_object(), p, "an asset is an object with \"name\" and \"kind\"");
            Expect(a.contains("name") && a["name"].is_string(), p + "/name", "expected a string");
            Expect(a.contains("kind") && a["kind"].is_string(), p + "/kind", "expected a string");
            const std::string name = a["name"], kind = a["kind"];
            if (assets_.count(name)) {
                if (fromPrefab) continue;  // the scene's own definition wins over a prefab's
                Fail(p + "/name", "a second asset named '" + name + "'");
            }
            const AssetFactory* make = AssetKinds::Global().Find(kind);
            if (make == nullptr) Fail(p + "/kind", "unknown asset kind '" + kind + "'");
            try {
                // The factory gets the whole entry, including name and kind, and the name is set
                // afterwards.
                auto asset = (*make)(a);
                asset->name = name;
                assets_[name] = std::move(asset);
            } catch (const FieldError& e) {
                Fail(p, e.what());
            }
        }
    }

    // The codec's signature asks for a resolver, but a vector refers to nothing, so one that finds
    // nothing will do.
    static Vec3 ReadVec3(const json& j) {
        Vec3 v;
        NullResolver r;
        FieldCodec<Vec3>::Read(v, j, r);
        return v;
    }
    struct NullResolver : SceneResolver {
        Object* FindObject(const std::string&) override { return nullptr; }
        std::shared_ptr<Asset> FindAsset(const std::string&) override { return nullptr; }
    };

    // Name, tag, layer, active and the transform, as an object or an override gives them.
    void ApplyCommon(Object& o, const json& j, const std::string& path) {
        // Only keys that are present change anything. That lets the same code set up a new object,
        // place a prefab instance and apply an override without resetting the rest.
        try {
            if (j.contains("name")) {
                Expect(j["name"].is_string(), path + "/name", "expected a string");
                o.name = j["name"];
            }
            if (j.contains("tag")) {
                Expect(j["tag"].is_string(), path + "/tag", "expected a string");
                o.tag = j["tag"];
            }
            if (j.contains("layer")) {
                // The test for an integer comes first, so 3.5 is refused instead of being cut to
                // 3.
                Expect(j["layer"].is_number_integer() && j["layer"] >= 0 && j["layer"] < 32,
                       path + "/layer", "expected a layer number from 0 to 31");
                o.layer = j["layer"];
            }
            if (j.contains("position")) o.transform().SetLocalPosition(ReadVec3(j["position"]));
            if (j.contains("rotation")) o.transform().SetLocalEulerAngles(ReadVec3(j["rotation"]));
            if (j.contains("scale")) o.transform().SetLocalScale(ReadVec3(j["scale"]));
            // Comes last, so the object already has its name, layer and transform when it is
            // switched on or off.
            if (j.contains("active")) {
                Expect(j["active"].is_boolean(), path + "/active", "expected true or false");
                o.SetActive(j["active"].get<bool>());
            }
        } catch (const FieldError& e) {
            Fail(path, e.what());
        }
    }

    // Makes an object and, through MakeChildren, everything below it; parent is null for a root.
    // The context is not used here but passed down to the staged components, to say where their
    // paths start.
    Object& MakeObject(const json& j, const std::string& path, Transform* parent, Object* context) {
        Expect(j.is_object(), path, "an object is a JSON object");
        for (auto& [k, v] : j.items())
            Expect(kObjectKeys.count(k) > 0, path + "/" + k, "unknown key of an object");
        // Prefabs inside prefabs nest across files, beyond what one file's limit sees.
        Expect(parent == nullptr || Depth(*parent) < kMaxJsonNesting, path,
               "objects nested more than " + std::to_string(kMaxJsonNesting) +
                   " deep (counting the objects inside prefabs)");
        // Branches off before the name check, because an instance may leave its name to the
        // prefab.
        if (j.contains("prefab")) return MakePrefabInstance(j, path, parent, context);
        Expect(j.contains("name") && j["name"].is_string(), path + "/name",
               "every object needs a \"name\" string");
        // Charged before the object is created, so going over the limit stops the build first. An
        // instance is not charged itself: its root and children each pass through here.
        Charge(BudgetKind::kObjects, 1, path);
        Object& o = engine_.CreateObject(j["name"], parent);
        ApplyCommon(o, j, path);
        if (j.contains("components"))
            AddComponents(o, j["components"], path + "/components", context);
        if (j.contains("children")) MakeChildren(o, j["children"], path + "/children", context);
        Expect(!j.contains("overrides"), path + "/overrides",
               "only prefab instances take overrides");
        return o;
    }

    void MakeChildren(Object& o, const json& list, const std::string& path, Object* context) {
        Expect(list.is_array(), path, "expected an array of objects");
        for (size_t i = 0; i < list.size(); ++i)
            MakeObject(list[i], path + "/" + std::to_string(i), &o.transform(), context);
    }

    // Creates and attaches the components at once but only stages their fields. Overrides can
    // therefore find a component before any field has been read.
    void AddComponents(Object& o, const json& list, const std::string& path, Object* context) {
        Expect(list.is_array(), path, "expected an array of components");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& c = list[i];
            const std::string p = path + "/" + std::to_string(i);
            Expect(c.is_object() && c.contains("type") && c["type"].is_string(), p,
                   "a component is an object with a \"type\" string");
            const TypeInfo* type = TypeRegistry::Global().Find(c["type"]);
            if (type == nullptr)
                Fail(p + "/type", "unknown component type '" + c["type"].get<std::string>() + "'");
            auto made = type->Make();
            // Taken before made is moved away, because the staged entry needs the component after
            // the object owns it.
            Component& ref = *made;
            o.Attach(std::move(made));
            pending_.push_back({&ref, &c, p, context});
        }
    }

    // Reads each prefab file once per build, and its assets with it; further instances get the
    // stored document. The name is checked before it is used in a path.
    const json& LoadPrefab(const std::string& name, const std::string& path) {
        auto it = prefabs_.find(name);
        if (it != prefabs_.end()) return *it->second;
        if (!IsSafePrefabName(name)) Fail(path, "'" + name + "' is not a valid prefab name");
        const std::string file = options_.prefabDir + "/" + name + ".json";
        // An empty folder means there are no prefabs. Without that test the path would begin with
        // "/" and point at the root of the file system.
        if (options_.prefabDir.empty() || !std::filesystem::exists(file))
            Fail(path, "no prefab named '" + name + "'");
        json doc;
        try {
            doc = ReadJsonFile(file);
        } catch (const SceneLoadError& e) {
            Fail(path, std::string("in prefab: ") + e.what());
        }
        // A deque leaves its elements in place when it grows. Staged entries, and an outer prefab
        // still being read, point into these documents, so a vector would break them.
        keep_.push_back(std::move(doc));
        const json& d = keep_.back();
        if (!d.is_object() || !d.contains("root") || !d["root"].is_object())
            throw SceneLoadError(file + ": a prefab file is an object with a \"root\" object");
        if (d.contains("assets")) {
            const std::string saved = label_;
            // Errors in the prefab's assets should name its own file, so the label is switched for
            // the call.
            label_ = file;
            ReadAssets(d["assets"], "/assets", true);
            label_ = saved;
        }
        prefabs_[name] = &d;
        return d;
    }

    // Layers an instance from the inside out: the prefab's own tree, then the instance's name and
    // transform, then its overrides, then extra children. Each later layer wins over the earlier
    // ones, so the order matters.
    Object& MakePrefabInstance(const json& j, const std::string& path, Transform* parent,
                               Object* context) {
        Expect(j["prefab"].is_string(), path + "/prefab", "expected a prefab name");
        const std::string name = j["prefab"];
        // open_ lists the prefabs being built right now. If A holds B and B holds A, the second A
        // is found in the list and refused, where it would otherwise recurse until the depth
        // limit. Two instances side by side are fine, as the first is gone from the list by then.
        Expect(std::find(open_.begin(), open_.end(), name) == open_.end(), path + "/prefab",
               "prefab '" + name + "' contains itself");
        const json& doc = LoadPrefab(name, path + "/prefab");
        open_.push_back(name);
        const std::string saved = label_;
        label_ = options_.prefabDir + "/" + name + ".json";
        // The prefab's own references are relative to its root: resolve them in its context.
        Object* root = &MakeObjectInPrefab(doc["root"], "/root", parent, pending_.size());
        label_ = saved;
        // Closed before the overrides and extra children are made, since these belong to the file
        // that uses the prefab. A child added to an instance may therefore be another instance of
        // the same prefab.
        open_.pop_back();
        ApplyCommon(*root, j, path);
        if (j.contains("overrides"))
            ApplyOverrides(*root, j["overrides"], path + "/overrides", context);
        if (j.contains("children")) MakeChildren(*root, j["children"], path + "/children", context);
        Expect(!j.contains("components"), path + "/components",
               "add components to a prefab instance with an override's \"add\"");
        return *root;
    }

    Object& MakeObjectInPrefab(const json& j, const std::string& path, Transform* parent,
                               size_t firstPending) {
        // The root does not exist yet when its components are staged, so they go in without a
        // context and get it just below. Say 5 entries were staged before, the prefab adds two and
        // a nested prefab a third: the nested call has already given the third its own root, so
        // only the first two get this one.
        Object& r = MakeObject(j, path, parent, nullptr);
        // Everything this prefab staged resolves inside it (nested prefabs keep their own roots).
        for (size_t i = firstPending; i < pending_.size(); ++i)
            if (pending_[i].context == nullptr) pending_[i].context = &r;
        return r;
    }

    // Changes the finished tree of an instance, in list order. The context is that of the file
    // holding the overrides, so references in them are not looked up inside the prefab they
    // change.
    void ApplyOverrides(Object& root, const json& list, const std::string& path, Object* context) {
        Expect(list.is_array(), path, "expected an array of overrides");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& ov = list[i];
            const std::string p = path + "/" + std::to_string(i);
            Expect(ov.is_object(), p, "an override is an object with a \"path\"");
            for (auto& [k, v] : ov.items())
                Expect(kOverrideKeys.count(k) > 0, p + "/" + k, "unknown key of an override");
            Expect(ov.contains("path") && ov["path"].is_string(), p + "/path",
                   "expected the path of an object inside the prefab (\".\" for its root)");
            const std::string target = ov["path"];
            Object* o = &root;
            // Both "." and an empty path mean the instance's root.
            if (target != "." && !target.empty()) {
                Transform* t = root.transform().Find(target);
                if (t == nullptr) Fail(p + "/path", "the prefab has no object at '" + target + "'");
                o = &t->object();
            }
            ApplyCommon(*o, ov, p);
            if (ov.contains("components")) {
                const json& cs = ov["components"];
                Expect(cs.is_array(), p + "/components",
                       "expected an array of component overrides");
                for (size_t k = 0; k < cs.size(); ++k) {
                    const json& c = cs[k];
                    const std::string cp = p + "/components/" + std::to_string(k);
                    Expect(c.is_object() && c.contains("type") && c["type"].is_string(), cp,
                           "a component override names its \"type\"");
                    // Without an index the first component of the type is meant.
                    int index = 0;
                    if (c.contains("index")) {
                        Expect(c["index"].is_number_integer() && c["index"] >= 0, cp + "/index",
                               "expected a whole number from 0");
                        index = c["index"];
                    }
                    Component* comp = o->GetComponentByType(c["type"], index);
                    if (comp == nullptr)
                        Fail(cp + "/type", "'" + o->name + "' has no " +
                                               c["type"].get<std::string>() + " at index " +
                                               std::to_string(index));
                    // Staged after the prefab's own entry for this component, and entries are
                    // applied in order. If the prefab sets a field to 2 and the override to 5, it
                    // is read twice and ends as 5.
                    pending_.push_back({comp, &c, cp, context});
                }
            }
            // Comes after the component overrides, so those cannot reach a component added by the
            // same entry, only one added by an earlier entry.
            if (ov.contains("add")) AddComponents(*o, ov["add"], p + "/add", context);
            if (ov.contains("children")) MakeChildren(*o, ov["children"], p + "/children", context);
        }
    }

    // The second pass. It works through the entries in the order they were staged, which is what
    // lets an override replace a prefab's value.
    void ApplyFields() {
        for (const Pending& pd : pending_) {
            // FindObject reads this while a field is being parsed, so it has to be set before the
            // first read of each entry.
            context_ = pd.context;
            const TypeInfo& type = pd.component->type();
            for (auto& [key, value] : pd.fields->items()) {
                // These keys chose the component and are not fields, so a field with either name
                // cannot be set from a file.
                if (key == "type" || key == "index") continue;
                if (key == "enabled") {
                    Expect(value.is_boolean(), pd.path + "/enabled", "expected true or false");
                    pd.component->SetEnabled(value.get<bool>());
                    continue;
                }
                const FieldInfo* f = type.Field(key);
                if (f == nullptr) {
                    // Gathered only on failure, to list the valid names in the message.
                    std::vector<std::string> known;
                    for (const auto& fi : type.fields) known.push_back(fi.name);
                    Fail(pd.path + "/" + key,
                         type.name + " has no field '" + key + "'" +
                             (known.empty() ? "" : " (fields: " + Join(known) + ")"));
                }
                try {
                    f->read(*pd.component, value, *this);
                } catch (const FieldError& e) {
                    Fail(pd.path + "/" + key, e.what());
                } catch (const json::exception& e) {
                    // A reader may also meet a value of the wrong JSON type; the library's own
                    // exception is then reported with the same path.
                    Fail(pd.path + "/" + key, e.what());
                }
            }
            // Runs once for each staged entry, not for each component. A component with an
            // override gets the call after the prefab's fields and again after the override's, so
            // the hook must cope with being repeated.
            if (type.loaded) {
                try {
                    type.loaded(*pd.component);
                } catch (const FieldError& e) {
                    Fail(pd.path, e.what());
                }
            }
        }
        context_ = nullptr;
    }

    Engine& engine_;
    std::string label_;
    // A reference, so the caller's options must outlive the builder.
    const SceneFileOptions& options_;
    std::map<std::string, std::shared_ptr<Asset>> assets_;
    std::vector<Object*> roots_;
    std::vector<Pending> pending_;
    // Points into keep_, which owns the documents.
    std::map<std::string, const json*> prefabs_;
    std::deque<json> keep_;
    std::vector<std::string> open_;
    Object* context_ = nullptr;
};

}  // namespace

// The document is needed only during the call, because nothing staged outlives the builder; a
// temporary is fine.
void BuildScene(Engine& engine, const json& doc, const std::string& label,
                const SceneFileOptions& options) {
    Builder b(engine, label, options);
    b.Build(doc);
}

// Maps each scene's name to its file. A file that cannot be used is logged and skipped, so one
// broken scene does not hide the others. Subfolders are not searched, which keeps the prefabs
// folder out of the list.
std::map<std::string, std::string> ListSceneFiles(const std::string& sceneDir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(sceneDir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // With an error code the iterator does not throw on a folder it cannot open but yields
    // nothing, so the failure has to be checked here.
    if (ec) {
        Log("Scene folder '" + sceneDir + "' cannot be read: " + ec.message());
        return {};
    }
    // A folder is listed in no fixed order. Sorting makes sure that, of two files with the same
    // scene name, the same one wins on every run.
    std::sort(files.begin(), files.end());
    std::map<std::string, std::string> found;
    for (const auto& f : files) {
        // Each level's bot script lives beside its scene as <scene file>.bot.json.
        if (f.filename().string().ends_with(".bot.json")) continue;
        std::string name;
        try {
            const json doc = ReadJsonFile(f.string());
            if (!doc.is_object() || !doc.contains("scene") || !doc["scene"].is_string() ||
                doc["scene"].get<std::string>().empty()) {
                Log(f.string() + ": /scene: every scene file needs a \"scene\" name (skipped)");
                continue;
            }
            name = doc["scene"];
        } catch (const SceneLoadError& e) {
            Log(std::string(e.what()) + " (skipped)");
            continue;
        }
        if (found.count(name)) {
            Log(f.string() + ": the scene name '" + name + "' is already taken (skipped)");
            continue;
        }
        found[name] = f.string();
    }
    return found;
}

// Returns only the files it registered; those whose scene name the engine already has are left
// out.
std::map<std::string, std::string> RegisterSceneFiles(Engine& engine, const std::string& sceneDir) {
    namespace fs = std::filesystem;
    auto files = ListSceneFiles(sceneDir);
    for (auto it = files.begin(); it != files.end();) {
        if (engine.HasScene(it->first)) {
            Log(it->second + ": the scene name '" + it->first + "' is already taken (skipped)");
            // erase returns the next entry, so the loop must not advance again here.
            it = files.erase(it);
            continue;
        }
        SceneFileOptions options{(fs::path(sceneDir) / "prefabs").string()};
        const std::string path = it->second;
        // Path and options are captured by value, as the loader runs long after this function has
        // returned. The file is read anew on each load, so an edited scene shows up the next time
        // it is loaded.
        engine.RegisterScene(it->first, [path, options](Engine& e, std::string& error) {
            try {
                BuildScene(e, ReadJsonFile(path), path, options);
                return true;
            } catch (const SceneLoadError& err) {
                error = err.what();
                return false;
            }
        });
        ++it;
    }
    return files;
}

// Replaces the extension, so "levels/one.json" gives "levels/one.bot.json"; a name without it just
// gets the ending added. The ending must match the one ListSceneFiles skips. The length is tested
// first because the subtraction would wrap around for a name shorter than the extension.
std::string BotScriptPath(const std::string& sceneFile) {
    const std::string ext = ".json";
    if (sceneFile.size() >= ext.size() &&
        sceneFile.compare(sceneFile.size() - ext.size(), ext.size(), ext) == 0)
        return sceneFile.substr(0, sceneFile.size() - ext.size()) + ".bot.json";
    return sceneFile + ".bot.json";
}

}  // namespace sudsy
