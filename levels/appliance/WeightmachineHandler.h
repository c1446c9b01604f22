#pragma once
// The weighing scale level: the laser tool burns the dust off a bathroom scale's glass. It ends
// far earlier than the others, with under 0.7 of the dust left.
#include "levels/appliance/one_tool_level.h"

namespace sudsy {

class WeightmachineHandler : public ComponentOf<WeightmachineHandler, OneToolLevel> {
    SUDSY_COMPONENT(WeightmachineHandler)
public:
    static constexpr OneToolRow kRow{.cleanBelow = 0.7f,
                                     .beganVibration = OneToolRow::BeganVibration::BeforeEffect,
                                     .endView = {-4.09f, 92, -28.78f},
                                     .waitAfterCamera = 2,
                                     .revealView = {-4.09f, 92, -28.78f},
                                     .revealPosition = {0.12f, 0, 0},
                                     .finalWait = 4};

    SUDSY_FIELD(Ref<AudioSource>, LaserSound);
    SUDSY_FIELD(Ref<Object>, LaserTool);
    SUDSY_FIELD(Ref<Object>, DirtyTray);
    SUDSY_FIELD(Ref<Object>, LaserPs);

    WeightmachineHandler() : ComponentOf(kRow) {}

    Parts parts() override { return {LaserSound, LaserTool, DirtyTray, LaserPs}; }
};

// Adds the weighing scale level's controller type.
void RegisterWeightmachineHandlerTypes(TypeRegistry& registry);

}  // namespace sudsy
