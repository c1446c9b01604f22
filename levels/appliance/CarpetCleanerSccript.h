#pragma once
// The carpet level: a pressure-washer pipe sprays the dirt off a hanging carpet. Unlike the laser
// levels it runs every frame and has no chime.
#include "levels/appliance/one_tool_level.h"

namespace sudsy {

class CarpetCleanerSccript : public ComponentOf<CarpetCleanerSccript, OneToolLevel> {
    SUDSY_COMPONENT(CarpetCleanerSccript)
public:
    static constexpr OneToolRow kRow{.everyFrame = true,
                                     .cleanBelow = 0.15f,
                                     .log = OneToolRow::RatioLog::WhileDirty,
                                     .beganVibration = OneToolRow::BeganVibration::BeforeEffect,
                                     .chime = false,
                                     .firstWait = 0.5f,
                                     .endView = {7.8f, 0, -1},
                                     .cameraSeconds = 1,
                                     .revealView = {7.8f, 0, -1},
                                     .revealPosition = {0, 0, 0},
                                     .finalWait = 2};

    SUDSY_FIELD(Ref<AudioSource>, SpraySound);
    SUDSY_FIELD(Ref<Object>, Pipe);
    SUDSY_FIELD(Ref<Object>, DirtyCarpet);
    SUDSY_FIELD(Ref<Object>, PressurePs);

    CarpetCleanerSccript() : ComponentOf(kRow) {}

    Parts parts() override { return {SpraySound, Pipe, DirtyCarpet, PressurePs}; }
};

// Adds the carpet level's controller type.
void RegisterCarpetCleanerSccriptTypes(TypeRegistry& registry);

}  // namespace sudsy
