#pragma once
// Synthesized clips kept across scene loads, by their definition: every level brings the same
// shared screens' sounds, and rendering them again is most of a load. The least recently used
// clips go once the kept samples pass a budget, so a long run does not hold every level's sounds.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/audio.h"

namespace sudsy {

inline constexpr size_t kClipCacheBytes = 4u << 20;

// The clip for `key` (a canonical form of its definition), rendered by `render` on a miss.
std::shared_ptr<const AudioClip> CachedClip(const std::string& key,
                                            const std::function<AudioClip()>& render);

// Renders, at boot, the sounds some load would otherwise render for the scenes after it: all
// that the shared prefabs in `prefabs` define, and those that two or more scene files in
// `scenes` define alike. So the first level's load pays only for its own sounds. A file that
// does not read is left for its scene load to report.
void PrerenderSounds(const std::string& prefabs, const std::string& scenes);

// What the cache holds now (for tests and benchmarks).
size_t CachedClipBytes();
void ClearClipCache();

}  // namespace sudsy
