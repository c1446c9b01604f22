/*
 * Reads ad settings from JSON over a set of built-in values. LoadAdsSettings hands Parse to the
 * settings-file loader; Parse starts from AdsSettings::Defaults and replaces what the JSON names.
 * The readers of single values share one convention: an absent key gives the caller's fallback,
 * while a present but wrong value throws BadField with its JSON path. Unknown keys are refused
 * too, so a misspelt setting is reported rather than ignored.
 */
#include <cmath>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/ads/ads.h"
#include "platform/core/log.h"
#include "platform/io/settings_file.h"

namespace sudsy::ads {

namespace {

using nlohmann::json;

// Thrown inside the parser only; carries "json path: what is wrong".
struct BadField : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `where` is the path prefix including its trailing dot, or empty at the top level: "networks[1]."
// and a key "nme" give "networks[1].nme: unknown setting".
void OnlyKeys(const json& object, const std::string& where, std::set<std::string> known) {
    for (const auto& [key, value] : object.items()) {
        if (!known.contains(key)) throw BadField(where + key + ": unknown setting");
    }
}

bool ReadBool(const json& object, const char* key, const std::string& where, bool fallback) {
    // This test must come first: operator[] on a const json object is undefined for a missing key.
    if (!object.contains(key)) return fallback;
    if (!object[key].is_boolean()) throw BadField(where + key + ": expected true or false");
    return object[key].get<bool>();
}

Outcome ReadOutcome(const json& object, const char* key, Outcome fallback) {
    if (!object.contains(key)) return fallback;
    const json& v = object[key];
    // A value that is not a string equals none of these, so 5 or null falls through to the error,
    // which quotes it as JSON.
    if (v == "watched") return Outcome::Watched;
    if (v == "closed") return Outcome::Closed;
    if (v == "none") return Outcome::None;
    throw BadField(std::string(key) + ": expected \"watched\", \"closed\" or \"none\", got " +
                   v.dump());
}

HeadlessConsent ReadConsent(const json& object, const char* key, HeadlessConsent fallback) {
    if (!object.contains(key)) return fallback;
    const json& v = object[key];
    if (v == "prompt") return HeadlessConsent::Prompt;
    if (v == "granted") return HeadlessConsent::Granted;
    if (v == "declined") return HeadlessConsent::Declined;
    throw BadField(std::string(key) + ": expected \"prompt\", \"granted\" or \"declined\", got " +
                   v.dump());
}

NetworkSettings ReadNetwork(const json& n, const std::string& where) {
    if (!n.is_object()) throw BadField(where + ": expected an object");
    OnlyKeys(n, where + ".", {"name", "interstitial_ready", "rewarded_ready", "video_seconds"});
    NetworkSettings out;
    // The name has no fallback. The type is tested before get, which would otherwise throw the
    // JSON library's own exception instead of a BadField.
    if (!n.contains("name") || !n["name"].is_string() || n["name"].get<std::string>().empty())
        throw BadField(where + ".name: expected a non-empty string");
    out.name = n["name"].get<std::string>();
    out.interstitialReady = ReadBool(n, "interstitial_ready", where + ".", true);
    out.rewardedReady = ReadBool(n, "rewarded_ready", where + ".", true);
    if (n.contains("video_seconds")) {
        const json& s = n["video_seconds"];
        if (!s.is_number() || !std::isfinite(s.get<double>()) || s.get<double>() < 0)
            throw BadField(where + ".video_seconds: expected a number of seconds >= 0");
        out.videoSeconds = s.get<float>();
    }
    return out;
}

AdsSettings Parse(const json& root) {
    if (!root.is_object()) throw BadField("top level: expected an object");
    OnlyKeys(root, "",
             {"networks", "headless_interstitial", "headless_rewarded", "headless_consent"});
    // Absent headless keys keep these values, because each read below passes the current one as
    // its fallback.
    AdsSettings out = AdsSettings::Defaults();
    if (root.contains("networks")) {
        const json& list = root["networks"];
        if (!list.is_array()) throw BadField("networks: expected an array");
        // A list in the file replaces the built-in networks rather than adding to them; an empty
        // array leaves none.
        out.networks.clear();
        std::set<std::string> names;
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string where = "networks[" + std::to_string(i) + "]";
            NetworkSettings n = ReadNetwork(list[i], where);
            // insert reports false for a name already seen. The match is exact, so "Harbor" and
            // "harbor" count as two networks.
            if (!names.insert(n.name).second)
                throw BadField(where + ".name: \"" + n.name + "\" is listed twice");
            out.networks.push_back(std::move(n));
        }
    }
    out.headlessInterstitial = ReadOutcome(root, "headless_interstitial", out.headlessInterstitial);
    out.headlessRewarded = ReadOutcome(root, "headless_rewarded", out.headlessRewarded);
    out.headlessConsent = ReadConsent(root, "headless_consent", out.headlessConsent);
    return out;
}

}  // namespace

// Parse begins from these values too, so a change here also changes what a file without "networks"
// yields.
AdsSettings AdsSettings::Defaults() {
    AdsSettings s;
    s.networks = {{"Harbor", true, true, 5}, {"Meadow", true, true, 5}, {"Quill", true, true, 5}};
    return s;
}

AdsSettingsLoad LoadAdsSettings(const std::string& path) {
    AdsSettingsLoad load{AdsSettings::Defaults(), "", false};
    load.settings = LoadSettingsFile(path, "ads", "the built-in ad networks",
                                     AdsSettings::Defaults(), Parse, load.error, load.fromFile);
    return load;
}

}  // namespace sudsy::ads
