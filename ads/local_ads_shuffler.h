#pragma once
// The cross-promotion picture: each showing moves on to the next picture of the list, and the
// position is saved ("AdsNumber") so the rotation continues across restarts.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace sudsy {

class Sprite;

class LocalAdsShuffler : public ComponentOf<LocalAdsShuffler> {
    SUDSY_COMPONENT(LocalAdsShuffler)
public:
    // The promotion pictures, in rotation order.
    std::vector<std::shared_ptr<Sprite>> AdsImages;
    // One store page per picture, in the same order.
    std::vector<std::string> linksAndroid;
    // The other phone platform's store pages; not consulted.
    std::vector<std::string> linkIOS;

    void Start() override;

    // Advances the rotation and shows the picture on this object's image.
    void LoadAD();
    // Opens the store page of the picture shown.
    void ClickADs();

    int shownIndex() const { return numberAD; }

private:
    int numberAD = 0;
};

// An empty companion of the promotion panel.
class AdsShufflingScript : public ComponentOf<AdsShufflingScript> {
    SUDSY_COMPONENT(AdsShufflingScript)
};

}  // namespace sudsy
