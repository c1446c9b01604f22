/*
 * Keeps rendered clips in memory under a text key, within a byte budget, and fills that store
 * ahead of use. CachedClip returns a stored clip or renders one, dropping the least recently used
 * entries to make room. PrerenderSounds scans JSON files and runs their sounds through
 * ParseSoundAsset purely to fill the cache. The single cache has no lock, so calls must not
 * overlap across threads.
 */
#include "platform/audio/clip_cache.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/io/scene_file.h"

namespace sudsy {

namespace {

struct Entry {
    std::string key;
    std::shared_ptr<const AudioClip> clip;
    size_t bytes;
    uint64_t lastUse;
};

// `bytes` is the sum over `entries`, and `clock` counts CachedClip calls rather than time.
struct Cache {
    std::vector<Entry> entries;
    size_t bytes = 0;
    uint64_t clock = 0;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

size_t BytesOf(const AudioClip& clip) {
    return clip.samples.size() * sizeof(float) + clip.name.size();
}

}  // namespace

std::shared_ptr<const AudioClip> CachedClip(const std::string& key,
                                            const std::function<AudioClip()>& render) {
    Cache& c = TheCache();
    ++c.clock;
    for (Entry& e : c.entries)
        if (e.key == key) {
            e.lastUse = c.clock;
            return e.clip;
        }
    // Rendering comes before eviction, so if it throws, the stored entries are untouched.
    auto clip = std::make_shared<const AudioClip>(render());
    const size_t bytes = BytesOf(*clip);
    if (bytes > kClipCacheBytes) return clip;  // larger than the whole budget: not kept
    // With a budget of 100, 90 held and 30 needed, dropping an oldest entry of 25 leaves 65, and
    // 95 fits. A dropped clip lives on while something still holds it.
    while (c.bytes + bytes > kClipCacheBytes && !c.entries.empty()) {
        const auto oldest =
            std::min_element(c.entries.begin(), c.entries.end(),
                             [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        // Must precede erase, which invalidates the iterator.
        c.bytes -= oldest->bytes;
        c.entries.erase(oldest);
    }
    c.entries.push_back({key, clip, bytes, c.clock});
    c.bytes += bytes;
    return clip;
}

namespace {

template <class F>
void ForEachSound(const std::string& folder, const F& f) {
    // With the error code, a folder that cannot be opened yields no files instead of throwing.
    std::error_code ec;
    for (const auto& file : std::filesystem::directory_iterator(folder, ec)) {
        if (file.path().extension() != ".json") continue;
        try {
            const nlohmann::json doc = ReadJsonFile(file.path().string());
            if (!doc.is_object() || !doc.contains("assets") || !doc["assets"].is_array()) continue;
            for (const auto& asset : doc["assets"])
                if (asset.is_object() && asset.value("kind", "") == "sound") f(asset);
        } catch (const std::exception&) {
            // The scene that uses the file says what is wrong with it.
        }
    }
}

}  // namespace

void PrerenderSounds(const std::string& prefabs, const std::string& scenes) {
    ForEachSound(prefabs, [](const nlohmann::json& sound) { ParseSoundAsset(sound); });
    std::map<std::string, std::pair<int, nlohmann::json>> defined;
    ForEachSound(scenes, [&](const nlohmann::json& sound) {
        // A new key starts with a count of 0. Each occurrence counts, including a repeat within
        // one file.
        auto& [files, definition] = defined[sound.dump()];
        if (++files == 1) definition = sound;
    });
    for (const auto& [key, seen] : defined) {
        // A scene sound seen once is left to be rendered when it is loaded.
        if (seen.first < 2) continue;
        try {
            ParseSoundAsset(seen.second);
        } catch (const std::exception&) {
            // As above: its scenes report it.
        }
    }
}

size_t CachedClipBytes() {
    return TheCache().bytes;
}

void ClearClipCache() {
    // Replacing the whole struct resets entries and byte total together; clips in use survive
    // through their other owners.
    TheCache() = Cache{};
}

}  // namespace sudsy
