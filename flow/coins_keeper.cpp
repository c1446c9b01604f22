/*
 * Draws the diamond balance and the level number as text on every update. The balance itself lives
 * in LevelCompleteScript::DiamondsCount: it is loaded there from the preferences on waking, and
 * the level-complete screen replaces it after a payout, so the label follows without being told.
 * The level number is read once on waking and stays the same for the life of the scene.
 */
#include "flow/coins_keeper.h"

#include <cmath>
#include <cstdio>

#include "flow/level_complete.h"
#include "flow/run_state.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"

namespace sudsy {

const TypeInfo& CoinsKeeper::Type() {
    static const TypeInfo t = TypeBuilder<CoinsKeeper>("CoinsKeeper")
                                  .Field("coinsText", &CoinsKeeper::coinsText)
                                  .Field("LS", &CoinsKeeper::LS)
                                  .Build();
    return t;
}

// Needs a LevelCompleteScript in the scene, since LS is used without a test here and in Update.
void CoinsKeeper::Awake() {
    LS = engine().FindObjectOfType<LevelCompleteScript>();
    LS->DiamondsCount = Prefs::Current().GetInt(keys::kDiamonds);
}

void CoinsKeeper::Start() {
    coinsText = object().GetComponent<Text>();
}

void CoinsKeeper::Update() {
    coinsText->text = ScoreShow(static_cast<float>(LS->DiamondsCount));
}

std::string CoinsKeeper::ScoreShow(float Score) {
    static const char* const kSuffixes[] = {"", "K", "M", "B", "T"};
    float a = Score;
    int n = 0;
    // Single precision throughout, as the game's numbers assume.
    while (a >= 900.0f && n < 4) {
        // Dividing by 100, flooring, then dividing by 10 keeps one decimal and cuts the rest.
        // 950000 becomes 950, which is still at least 900, so a second pass gives 0.9 and the
        // result is 0.9M. The n < 4 limit keeps the index inside kSuffixes, so larger values stay
        // in T.
        a = std::floor(a / 100.0f) / 10.0f;
        ++n;
    }
    char text[64];
    // Whole values drop the decimal: 2000 reads 2K, not 2.0K.
    if (a != std::floor(a))
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(a));
    else
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(a));
    return std::string(text) + kSuffixes[n];
}

const TypeInfo& LevelScript::Type() {
    static const TypeInfo t = TypeBuilder<LevelScript>("LevelScript")
                                  .Field("LevelText", &LevelScript::LevelText)
                                  .Field("LevelCount", &LevelScript::LevelCount)
                                  .Build();
    return t;
}

void LevelScript::Awake() {
    Prefs& prefs = Prefs::Current();
    if (prefs.GetInt(keys::kLevelCounter) == 0) prefs.SetInt(keys::kLevelCounter, 1);
    // Read again, so the first level of a fresh install shows the 1 just stored.
    if (const int counter = prefs.GetInt(keys::kLevelCounter); counter > 0) LevelCount = counter;
}

void LevelScript::Update() {
    LevelText->text = "Level : " + std::to_string(LevelCount);
}

}  // namespace sudsy
