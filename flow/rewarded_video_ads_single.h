#pragma once
// The claim button's rewarded video: watched to the end, it marks the bonus as earned, swaps the
// payout picture to the 900 one and hides the claim button. The diamonds are paid by the next
// button of the level-complete screen.
#include <string>

#include "platform/core/engine.h"

namespace sudsy {

class LevelCompleteScript;

class RewardedVideoAdsSingle : public ComponentOf<RewardedVideoAdsSingle> {
    SUDSY_COMPONENT(RewardedVideoAdsSingle)
public:
    Ref<LevelCompleteScript> h;
    // Saved-preference key of this component's watched mark; may be empty.
    std::string rewardUniqID;
    // Not read: kept so scenes that set them still load.
    bool IsNavigateToNextscene = false;
    std::string sceneName;
    Ref<Object> claimButton;

    void Start() override;

    void ShowRewardeVideo();
    // The package's answer: true when the video was watched to the end.
    void CompleteMethod(bool result);
    // Kept for scenes that bind it; does nothing.
    void SetActiveFalse(Ref<Object> obj);
};

}  // namespace sudsy
