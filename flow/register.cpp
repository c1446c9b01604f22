/*
 * Hands the type descriptions of the flow's components to one registry, where they can be looked
 * up; a new flow component needs its own line here.
 */
#include "flow/flow.h"

namespace sudsy {

void RegisterFlowTypes(TypeRegistry& registry) {
    registry.Add(GameManager::Type());
    registry.Add(LoadingHandler::Type());
    registry.Add(privacy::Type());
    registry.Add(LevelCompleteScript::Type());
    registry.Add(CoinsKeeper::Type());
    registry.Add(LevelScript::Type());
    registry.Add(SkipRewardedScript::Type());
    registry.Add(SkipButtonScript::Type());
    registry.Add(FadeScreenLodingScreen::Type());
    registry.Add(PayoutLabel::Type());
    registry.Add(RewardedVideoAdsSingle::Type());
    registry.Add(SettingsPanel::Type());
}

}  // namespace sudsy
