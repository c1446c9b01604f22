#pragma once
// The game flow between levels: the run state, the loading scene, the level-complete screen with
// its counter and label, the level skip and the fading loading overlay.
#include "flow/coins_keeper.h"
#include "flow/fade_overlay.h"
#include "flow/focus_pause.h"
#include "flow/game_links.h"
#include "flow/level_complete.h"
#include "flow/loading.h"
#include "flow/payout_label.h"
#include "flow/player_settings.h"
#include "flow/rewarded_video_ads_single.h"
#include "flow/run_state.h"
#include "flow/settings_panel.h"
#include "flow/skip.h"

namespace sudsy {

class TypeRegistry;

// Adds the flow's component types for the scene files.
void RegisterFlowTypes(TypeRegistry& registry);

}  // namespace sudsy
