/*
 * Trades a watched rewarded video for a jump to another level. ShowRewardeVideo keeps the target
 * and starts the video, and the answer arrives later at CompleteMethod. A full watch sets the run
 * flags, stores the target and loads it directly; a video closed early leaves the level as it is.
 */
#include "flow/skip.h"

#include "flow/level_complete.h"
#include "flow/run_state.h"
#include "platform/ads/ads.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace sudsy {

const TypeInfo& SkipRewardedScript::Type() {
    using S = SkipRewardedScript;
    static const TypeInfo t = TypeBuilder<S>("SkipRewardedScript")
                                  .Field("SkipButton", &S::SkipButton)
                                  .Field("rewardUniqID", &S::rewardUniqID)
                                  .Field("scene", &S::scene)
                                  .Op("ShowRewardeVideo", &S::ShowRewardeVideo)
                                  .Op("CompleteMethod", &S::CompleteMethod)
                                  .Op("SetActiveFalse", &S::SetActiveFalse)
                                  .Build();
    return t;
}

void SkipRewardedScript::Start() {
    // The button is this component's own object, whatever the scene put in the field.
    SkipButton = &object();
    if (!rewardUniqID.empty() && Prefs::Current().GetString(rewardUniqID) == "Watched")
        object().SetActive(false);
}

void SkipRewardedScript::ShowRewardeVideo(std::string sceneName) {
    scene = std::move(sceneName);
    Ref<SkipRewardedScript> self(this);
    ads::Mediation::Current().ShowRewarded([self](bool watched) {
        // The level may have gone while the video was up.
        if (SkipRewardedScript* s = self.get())
            s->engine().Guard(*s, "CompleteMethod", [&] { s->CompleteMethod(watched); });
    });
}

void SkipRewardedScript::CompleteMethod(bool result) {
    if (!result) return;
    // A video that ends after the level handed off comes too late: the level-complete screen
    // pays and counts this level, and the skip would pay its bonus without counting it.
    const LevelCompleteScript* screen = LevelCompleteScript::i.get();
    // Without a level-complete screen nothing can have been handed off, so the skip goes ahead.
    if (screen != nullptr && screen->handedOff()) {
        Log("Skip: the level is already complete; the skip is void");
        return;
    }
    SkipButton->SetActive(false);
    // Both flags live on the GameManager, which survives the load below: the bonus stays unpaid
    // until later, and later loading passes show the promotion.
    GameManager::i->reward = true;
    GameManager::i->IsCrossAdd = true;
    // Stored as well as loaded, so the saved level name matches the level now being played.
    Prefs::Current().SetString(keys::kSceneName, scene);
    engine().LoadScene(scene);
}

void SkipRewardedScript::SetActiveFalse(std::string) {}

const TypeInfo& SkipButtonScript::Type() {
    static const TypeInfo t = TypeBuilder<SkipButtonScript>("SkipButtonScript")
                                  .Op("OnSkipButtonPressed", &SkipButtonScript::OnSkipButtonPressed)
                                  .Build();
    return t;
}

}  // namespace sudsy
