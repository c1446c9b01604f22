#pragma once
// The laser tray level: a laser tool burns the dirt off a tray's top.
#include "levels/appliance/one_tool_level.h"

namespace sudsy {

class LaserScriipt : public ComponentOf<LaserScriipt, OneToolLevel> {
    SUDSY_COMPONENT(LaserScriipt)
public:
    static constexpr OneToolRow kRow{.cleanBelow = 0.09f,
                                     .endView = {1.45f, 9.8f, -7.5f},
                                     .revealView = {1.45f, 9.8f, -7.5f},
                                     .revealPosition = {0, 0, 0}};
    // Where LoadNew goes, past the level flow.
    static constexpr const char* kNextScene = "WeightScaeCleaning";

    SUDSY_FIELD(Ref<AudioSource>, LaserSound);
    SUDSY_FIELD(Ref<Object>, LaserTool);
    SUDSY_FIELD(Ref<Object>, DirtyTray);
    SUDSY_FIELD(Ref<Object>, LaserPs);

    LaserScriipt() : ComponentOf(kRow) {}

    // Loads the weighing scale level straight away: no flags, no reward, no save. Nothing in the
    // scene is bound to it.
    void LoadNew();

    Parts parts() override { return {LaserSound, LaserTool, DirtyTray, LaserPs}; }
};

// Adds the laser tray level's controller type.
void RegisterLaserScriiptTypes(TypeRegistry& registry);

}  // namespace sudsy
