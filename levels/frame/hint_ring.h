#pragma once
// Internal to the level frame: the leftover-dirt hint's ring, a canvas of its own behind the
// level's UI, so every button stays in front of it and none of it takes the pointer.
#include <memory>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace sudsy::frame {

class HintRing {
public:
    // Shows the ring centred on a screen point, `radius` pixels out, `seconds` into its pulse.
    void Show(Engine& engine, Vec2 center, float radius, float seconds);
    void Hide();
    bool shown() const;
    // Screen pixels per canvas unit, the unit of the ring's sizes.
    float PixelsPerUnit(Engine& engine);

private:
    void Build(Engine& engine);

    Ref<Object> root_;
    Ref<Canvas> canvas_;
    Ref<RectTransform> ring_;
    Ref<RectTransform> glow_;
    Ref<Image> ringImage_;
    Ref<Image> glowImage_;
};

}  // namespace sudsy::frame
