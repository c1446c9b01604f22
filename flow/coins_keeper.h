#pragma once
// The diamond counter and the level label of a level scene.
#include <string>

#include "platform/core/type.h"

namespace sudsy {

class LevelCompleteScript;
class Text;

class CoinsKeeper : public ComponentOf<CoinsKeeper> {
    SUDSY_COMPONENT(CoinsKeeper)
public:
    Ref<Text> coinsText;
    Ref<LevelCompleteScript> LS;

    void Awake() override;
    void Start() override;
    void Update() override;

    // The balance abbreviated with K, M, B, T: divided by a thousand (truncating to one decimal)
    // while it is 900 or more, so 900 reads 0.9K and 1299 reads 1.2K.
    static std::string ScoreShow(float Score);
};

// Shows "Level : " and the saved level number.
class LevelScript : public ComponentOf<LevelScript> {
    SUDSY_COMPONENT(LevelScript)
public:
    Ref<Text> LevelText;
    int LevelCount = 0;

    void Awake() override;
    void Update() override;
};

}  // namespace sudsy
