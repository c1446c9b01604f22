#pragma once
// The loading scene "Loading": picks the level to load, shows the promotion panel from the
// second pass of a run, fills its bar in two stages (an interstitial between them) and loads.
#include <string>

#include "platform/core/type.h"

namespace sudsy {

class Image;

class LoadingHandler : public ComponentOf<LoadingHandler> {
    SUDSY_COMPONENT(LoadingHandler)
public:
    // The scene this pass loads.
    static std::string sName;

    Ref<Image> fillbar;
    Ref<Object> CookingRange;  // decoration shown while the bar fills
    Ref<Object> GameTitle;
    Ref<Object> AdsPanel;  // the cross-promotion panel
    Ref<Object> policy;    // the privacy-policy button

    void Awake() override;
    void Start() override;
    void OnEnable() override;

    // Shows the title and decoration and fills the bar: to 0.7 in 2 s, then to 1 in 0.5 s.
    void Loading();
    void CrossAds();
    // The promotion panel's next button.
    void NextButtonCLicked();
    // The mid-bar step: an interstitial on every pass but the first of a run.
    void LoadAdd();
    void SceneLoad();
};

// The privacy buttons of the loading scene: the policy page from the game's links, and the ads'
// consent prompt again.
class privacy : public ComponentOf<privacy> {
    SUDSY_COMPONENT(privacy)
public:
    void clickPrivacy();
    // The ads' consent prompt again, for the player to change the answer.
    void clickAdChoices();
};

}  // namespace sudsy
