/*
 * Carries the claim button from press to earned bonus. A press asks the ads package for a video,
 * and the answer comes back later through a callback into CompleteMethod. A full watch sets the
 * reward flag on the GameManager, which outlives this scene, and then updates the picture and the
 * button.
 */
#include "flow/rewarded_video_ads_single.h"

#include "flow/level_complete.h"
#include "flow/run_state.h"
#include "platform/ads/ads.h"
#include "platform/prefs/prefs.h"

namespace sudsy {

namespace {
constexpr const char* kWatchedMark = "Watched";
}

const TypeInfo& RewardedVideoAdsSingle::Type() {
    using R = RewardedVideoAdsSingle;
    static const TypeInfo t =
        TypeBuilder<R>("RewardedVideoAdsSingle")
            .Field("h", &R::h)
            .Field("rewardUniqID", &R::rewardUniqID)
            .Field("IsNavigateToNextscene", &R::IsNavigateToNextscene)
            .Field("sceneName", &R::sceneName)
            .Field("claimButton", &R::claimButton)
            .Op("ShowRewardeVideo", &R::ShowRewardeVideo)
            .Op("CompleteMethod", &R::CompleteMethod)
            .Op("SetActiveFalse", std::function<void(R&, const OpArg&)>([](R&, const OpArg&) {}))
            .Build();
    return t;
}

// An empty id skips the lookup, so a button without one is not hidden here.
void RewardedVideoAdsSingle::Start() {
    if (!rewardUniqID.empty() && Prefs::Current().GetString(rewardUniqID) == kWatchedMark)
        object().SetActive(false);
}

void RewardedVideoAdsSingle::ShowRewardeVideo() {
    Ref<RewardedVideoAdsSingle> self(this);
    ads::Mediation::Current().ShowRewarded([self](bool watched) {
        // The screen may have gone with its scene while the video was up.
        if (RewardedVideoAdsSingle* r = self.get())
            r->engine().Guard(*r, "CompleteMethod", [&] { r->CompleteMethod(watched); });
    });
}

// A video closed early changes nothing: the button stays and can be pressed again.
void RewardedVideoAdsSingle::CompleteMethod(bool result) {
    if (!result) return;
    GameManager::i->reward = true;
    h->ChangeSprite();
    claimButton->SetActive(false);
}

void RewardedVideoAdsSingle::SetActiveFalse(Ref<Object>) {}

}  // namespace sudsy
