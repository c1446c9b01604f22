/*
 * Builds materials from JSON definitions and converts material kinds to and from their names.
 * ParseMaterial refuses unknown keys first, then reads the values present over the defaults of a
 * new Material, and checks ranges last, so a caller gets a complete material or a FieldError.
 */
#include "platform/render/material.h"

#include <array>
#include <nlohmann/json.hpp>

#include "platform/render/json_read.h"

namespace sudsy {

namespace {

// Serves both directions of the conversion and the list in the error message. A new kind needs an
// entry here and a larger count, or its name comes out as "plain".
constexpr std::array<std::pair<MaterialKind, const char*>, 7> kKindNames{{
    {MaterialKind::Plain, "plain"},
    {MaterialKind::Dirt, "dirt"},
    {MaterialKind::Foam, "foam"},
    {MaterialKind::Glass, "glass"},
    {MaterialKind::Metal, "metal"},
    {MaterialKind::Plastic, "plastic"},
    {MaterialKind::Cloth, "cloth"},
}};

void RequireUnit(const char* key, float value) {
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(value >= 0 && value <= 1))
        throw FieldError(std::string("\"") + key + "\": expected a number from 0 to 1, found " +
                         FloatText(value));
}

}  // namespace

void render_internal::RejectUnknownKeys(const nlohmann::json& def,
                                        const std::set<std::string>& known,
                                        const std::string& what) {
    for (const auto& [key, value] : def.items()) {
        if (known.count(key) > 0) continue;
        std::string list;
        // Both keys are accepted when known but left out of the suggestions, since they identify
        // the asset and do not set its look.
        for (const auto& k : known)
            if (k != "name" && k != "kind") list += (list.empty() ? "" : ", ") + k;
        throw FieldError("\"" + key + "\": " + what +
                         " has no value of that name (values: " + list + ")");
    }
}

const char* MaterialKindName(MaterialKind kind) {
    for (const auto& [k, name] : kKindNames)
        if (k == kind) return name;
    return "plain";
}

// Names must match exactly, including case; on failure out keeps its value.
bool ParseMaterialKind(const std::string& text, MaterialKind& out) {
    for (const auto& [k, name] : kKindNames) {
        if (text == name) {
            out = k;
            return true;
        }
    }
    return false;
}

std::shared_ptr<Material> Material::Instance() const {
    // Copies all the fields, so later changes to the copy leave the shared material alone. An
    // instance of "Red (Instance)" gets the suffix a second time.
    auto copy = std::make_shared<Material>(*this);
    copy->name = name + " (Instance)";
    return copy;
}

std::shared_ptr<Material> ParseMaterial(const nlohmann::json& def) {
    using namespace render_internal;
    if (!def.is_object()) throw FieldError("a material is a JSON object");
    RejectUnknownKeys(def,
                      {"name", "kind", "color", "texture", "textureColor", "textureScale", "seed",
                       "smoothness", "metallic", "emission"},
                      "a material");
    auto m = std::make_shared<Material>();
    ReadOptional(def, "color", m->color);
    if (def.contains("texture")) {
        const auto& t = def["texture"];
        std::string names;
        for (const auto& [k, name] : kKindNames)
            names += (names.empty() ? "" : ", ") + std::string(name);
        // The type is tested first because get on a value that is not a string throws the JSON
        // library's own error, not a FieldError naming the key.
        if (!t.is_string() || !ParseMaterialKind(t.get<std::string>(), m->texture))
            throw FieldError("\"texture\": expected one of " + names + ", found " + t.dump());
    }
    ReadOptional(def, "textureColor", m->textureColor);
    ReadOptional(def, "textureScale", m->textureScale);
    ReadOptional(def, "seed", m->seed);
    ReadOptional(def, "smoothness", m->smoothness);
    ReadOptional(def, "metallic", m->metallic);
    ReadOptional(def, "emission", m->emission);
    // Zero is refused here, while the two values below accept both 0 and 1.
    if (!(m->textureScale > 0))
        throw FieldError("\"textureScale\": expected a positive number, found " +
                         FloatText(m->textureScale));
    RequireUnit("smoothness", m->smoothness);
    RequireUnit("metallic", m->metallic);
    return m;
}

}  // namespace sudsy
