#pragma once
// The knife level: the laser tool burns the grime off a knife's blade and its handle, each with a
// dirt layer and a counter of its own; the task ends only when both are clean in the same run.
#include "levels/appliance/one_tool_level.h"

namespace sudsy {

class knifeCleaningScript : public ComponentOf<knifeCleaningScript, OneToolLevel> {
    SUDSY_COMPONENT(knifeCleaningScript)
public:
    // cleanBelow is the blade's threshold; the handle has its own.
    static constexpr OneToolRow kRow{.cleanBelow = 0.08f,
                                     .log = OneToolRow::RatioLog::None,
                                     .beganVibration = OneToolRow::BeganVibration::None,
                                     .endView = {1.97f, 2.62f, 0.47f},
                                     .revealView = {3.2f, 2.62f, 0.47f},
                                     .revealPosition = {6.2f, 0, 0},
                                     .finalWait = 2};
    static constexpr double kHandleCleanBelow = 0.15;

    SUDSY_FIELD(Ref<AudioSource>, LaserSound);
    SUDSY_FIELD(Ref<Object>, LaserTool);
    SUDSY_FIELD(Ref<Object>, DirtyKnife);
    SUDSY_FIELD(Ref<Object>, LaserPs);
    SUDSY_FIELD(Ref<Object>, Handle);
    // The handle's dirt counter, taken on start.
    Ref<CoverageCounterComponent> CCHandle;

    knifeCleaningScript() : ComponentOf(kRow) {}

    Parts parts() override { return {LaserSound, LaserTool, DirtyKnife, LaserPs}; }

protected:
    void TakeCounters() override;
    bool Clean() const override;
    void HideDirt() override;
};

// Adds the knife level's controller type.
void RegisterKnifeCleaningScriptTypes(TypeRegistry& registry);

}  // namespace sudsy
