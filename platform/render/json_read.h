#pragma once
// Internal to the render module: reading asset definitions with the scene fields' codecs, so
// that a bad value reads the same in an asset as in a component field.
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/core/field_codec.h"

namespace sudsy::render_internal {

// Asset definitions name no objects and no other assets.
struct NoSceneResolver : SceneResolver {
    Object* FindObject(const std::string&) override { return nullptr; }
    std::shared_ptr<Asset> FindAsset(const std::string&) override { return nullptr; }
};

// Reads `def[key]` into `out` when present; a bad value throws FieldError naming the key.
template <class T>
void ReadOptional(const nlohmann::json& def, const std::string& key, T& out) {
    if (!def.contains(key)) return;
    NoSceneResolver none;
    try {
        FieldCodec<T>::Read(out, def[key], none);
    } catch (const FieldError& e) {
        throw FieldError("\"" + key + "\": " + e.what());
    }
}

// Throws FieldError for the first key of `def` that is not in `known`.
void RejectUnknownKeys(const nlohmann::json& def, const std::set<std::string>& known,
                       const std::string& what);

}  // namespace sudsy::render_internal
