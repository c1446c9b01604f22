/*
 * Reads the game's outgoing links from a JSON settings file, with built-in ones as the starting
 * point. LoadLinks hands the defaults and Parse to the shared settings loader. Parse refuses
 * unknown keys, wrong types and addresses that CheckAddress rejects, and reports the first problem
 * by throwing a BadField that names its place in the JSON.
 */
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/io/settings_file.h"
#include "platform/web/web.h"

namespace sudsy::web {

namespace {

using nlohmann::json;

// Thrown inside the parser only; carries "json path: what is wrong".
struct BadField : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `where` is the prefix for the message, with its own dot: "promotions[0]." and key "web" give
// "promotions[0].web: unknown setting".
void OnlyKeys(const json& object, const std::string& where, const std::set<std::string>& known) {
    for (const auto& [key, value] : object.items()) {
        if (!known.contains(key)) throw BadField(where + key + ": unknown setting");
    }
}

// An optional address may be absent or empty and comes back as "" either way. A required one must
// be present and pass CheckAddress, which also refuses an empty string.
std::string ReadAddress(const json& object, const char* key, const std::string& where,
                        bool required) {
    const std::string path = where + key;
    if (!object.contains(key)) {
        if (required) throw BadField(path + ": missing");
        return "";
    }
    if (!object[key].is_string()) throw BadField(path + ": expected an address string");
    std::string address = object[key].get<std::string>();
    if (address.empty() && !required) return address;
    if (const auto why = CheckAddress(address)) throw BadField(path + ": bad address: " + *why);
    return address;
}

Links Parse(const json& root) {
    if (!root.is_object()) throw BadField("top level: expected an object");
    OnlyKeys(root, "", {"privacy_policy", "promotions"});
    // Settings the file leaves out keep their defaults. A throw further down discards `out`, so no
    // half-read result leaves this function.
    Links out = Links::Defaults();
    if (root.contains("privacy_policy"))
        out.privacyPolicy = ReadAddress(root, "privacy_policy", "", true);
    if (root.contains("promotions")) {
        const json& list = root["promotions"];
        if (!list.is_array()) throw BadField("promotions: expected an array");
        // The file's list replaces the built-in promotions instead of adding to them, so an empty
        // array means no promotions.
        out.promotions.clear();
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string where = "promotions[" + std::to_string(i) + "]";
            const json& p = list[i];
            if (!p.is_object()) throw BadField(where + ": expected an object");
            OnlyKeys(p, where + ".", {"android", "ios"});
            // Braces evaluate left to right, so a bad "android" address is reported before a bad
            // "ios" one.
            out.promotions.push_back({ReadAddress(p, "android", where + ".", true),
                                      ReadAddress(p, "ios", where + ".", false)});
        }
    }
    return out;
}

}  // namespace

Links Links::Defaults() {
    Links links;
    links.privacyPolicy = "https://sudsy.example/privacy";
    links.promotions = {
        {"https://sudsy.example/games/bubble-bath", ""},
        {"https://sudsy.example/games/window-wiper", ""},
        {"https://sudsy.example/games/car-wash", ""},
    };
    return links;
}

LinksLoad LoadLinks(const std::string& path) {
    LinksLoad load{Links::Defaults(), "", false};
    load.links = LoadSettingsFile(path, "web", "the built-in links", Links::Defaults(), Parse,
                                  load.error, load.fromFile);
    return load;
}

}  // namespace sudsy::web
