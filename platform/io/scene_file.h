#pragma once
// Scene files: JSON with comments. A file holds assets, objects (name, tag, layer, active,
// transform, components with their fields, children) and prefab instances with overrides.
// A load error names the file, the JSON path and what is wrong, and loads nothing.
//
//   {
//     "scene": "wind screen",
//     "assets": [ {"name": "Glass", "kind": "material", ...} ],
//     "objects": [
//       {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -10],
//        "rotation": [10, 0, 0], "components": [{"type": "Camera", "fieldOfView": 60}],
//        "children": [ ... ]},
//       {"prefab": "TaskBar", "name": "Bar", "overrides": [
//          {"path": "fill", "active": false, "components": [{"type": "Image", "fillAmount": 0}]}]}
//     ]
//   }
//
// References in fields are object paths from the scene root ("Canvas/Bar/fill"); inside a prefab
// file they are paths from the prefab's root object ("." is the root itself).
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "platform/core/asset.h"
#include "platform/core/engine.h"

namespace sudsy {

class SceneLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes an asset of one kind from its JSON definition; throws FieldError on bad values.
using AssetFactory = std::function<std::shared_ptr<Asset>(const nlohmann::json& definition)>;

// The asset kinds scene files may define ("material", "mesh", "sound", "sprite", ...); each
// module adds its own.
class AssetKinds {
public:
    static AssetKinds& Global();
    void Add(const std::string& kind, AssetFactory factory);
    const AssetFactory* Find(const std::string& kind) const;

private:
    std::map<std::string, AssetFactory> factories_;
};

struct SceneFileOptions {
    std::string prefabDir;  // where "prefab": "Name" instances are looked up (Name.json)
};

// Reads and parses a file of JSON with comments; throws SceneLoadError naming the file.
nlohmann::json ReadJsonFile(const std::string& path);

// Builds the scene described by `doc` into the engine (staged while a scene load is building).
// `label` names the source in error messages. Throws SceneLoadError.
void BuildScene(Engine& engine, const nlohmann::json& doc, const std::string& label,
                const SceneFileOptions& options);

// The scene files of a folder by their "scene" name (bot scripts, <name>.bot.json, are not
// scenes). Broken files and names already taken are reported and passed over.
std::map<std::string, std::string> ListSceneFiles(const std::string& sceneDir);

// Registers every scene file of the folder under its "scene" name. Returns them by name.
std::map<std::string, std::string> RegisterSceneFiles(Engine& engine, const std::string& sceneDir);

// The bot script beside a scene file: "scenes/wind_screen.json" -> "scenes/wind_screen.bot.json".
std::string BotScriptPath(const std::string& sceneFile);

}  // namespace sudsy
