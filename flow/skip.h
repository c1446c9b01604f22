#pragma once
// The level skip: a rewarded video, then straight to another level with the bonus earned.
#include <string>

#include "platform/core/type.h"

namespace sudsy {

class SkipRewardedScript : public ComponentOf<SkipRewardedScript> {
    SUDSY_COMPONENT(SkipRewardedScript)
public:
    Ref<Object> SkipButton;
    // Saved-preference key of this button's watched mark; "Watched" there hides the button.
    std::string rewardUniqID;
    std::string scene;  // the skip's target, from the last ShowRewardeVideo

    void Start() override;
    void ShowRewardeVideo(std::string sceneName);
    // The video closed: watched to the end performs the skip.
    void CompleteMethod(bool result);
    void SetActiveFalse(std::string obj);
};

// The skip button's companion; its press does nothing.
class SkipButtonScript : public ComponentOf<SkipButtonScript> {
    SUDSY_COMPONENT(SkipButtonScript)
public:
    void OnSkipButtonPressed() {}
};

}  // namespace sudsy
