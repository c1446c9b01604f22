#pragma once
// Sits on a canvas: keeps its bottom-pinned children (the level's own bottom buttons) above the
// banner while the banner is shown at the bottom of the screen, and puts them back when it goes.
#include "platform/core/engine.h"

namespace sudsy {

class BannerInset : public ComponentOf<BannerInset> {
    SUDSY_COMPONENT(BannerInset)
public:
    void Update() override;
    void OnDisable() override;

private:
    void Lift(float units);
    float applied_ = 0;  // canvas units the children stand raised by
};

}  // namespace sudsy
