#pragma once
// Keeps the banner off a screen while the screen's object is active.
#include "platform/core/engine.h"

namespace sudsy {

class RemoveBannerOnAwake : public ComponentOf<RemoveBannerOnAwake> {
    SUDSY_COMPONENT(RemoveBannerOnAwake)
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sudsy
