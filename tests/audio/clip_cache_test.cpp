// Sound assets share their rendered clip across loads: only an identical definition may share.
#include "platform/audio/clip_cache.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_source.h"

namespace sudsy {
namespace {

// A small valid definition, built afresh on each call, so a shared clip is found by content and
// not by the identity of the JSON object.
nlohmann::json Chime() {
    return {{"name", "Ding"}, {"kind", "sound"}, {"synth", "chime"}, {"duration", 0.2}};
}

TEST(ClipCache, SharesTheClipOfTheSameDefinitionOnly) {
    // The cache outlives a single test, so clips left by others are cleared first.
    ClearClipCache();
    const auto first = ParseSoundAsset(Chime())->clip();
    EXPECT_EQ(ParseSoundAsset(Chime())->clip(), first) << "a second load renders nothing again";
    nlohmann::json lower = Chime();
    lower["frequency"] = 220;
    nlohmann::json renamed = Chime();
    renamed["name"] = "Dong";
    // One differs in sound, the other in name alone. The name is stored in the clip, so sharing
    // with the renamed asset would hand back a clip called "Ding".
    for (const auto& other : {lower, renamed}) {
        SCOPED_TRACE(other.dump());
        const auto clip = ParseSoundAsset(other)->clip();
        EXPECT_NE(clip, first);
        EXPECT_EQ(clip->name, other["name"]);
    }
    EXPECT_EQ(ParseSoundAsset(Chime())->clip()->samples, first->samples);
}

TEST(ClipCache, LetsTheLeastRecentlyUsedGoPastItsBudget) {
    ClearClipCache();
    // A third of the budget each: a, b and c fit together, and d is the one that goes over.
    const size_t clipBytes = kClipCacheBytes / 3;
    const auto render = [clipBytes] {
        AudioClip c;
        c.samples.assign(clipBytes / sizeof(float), 0.5f);
        return c;
    };
    const auto a = CachedClip("a", render);
    const auto b = CachedClip("b", render);
    EXPECT_EQ(CachedClip("a", render), a);  // a is now the more recent
    CachedClip("c", render);
    CachedClip("d", render);  // over budget: b goes, a stays
    EXPECT_LE(CachedClipBytes(), kClipCacheBytes);
    EXPECT_EQ(CachedClip("a", render), a);
    EXPECT_NE(CachedClip("b", render), b) << "b was let go and rendered again";
    // The test's own shared pointer keeps the samples alive after the cache has dropped its entry.
    EXPECT_EQ(b->samples.size(), clipBytes / sizeof(float)) << "a clip in use stays whole";
    ClearClipCache();
}

}  // namespace
}  // namespace sudsy
