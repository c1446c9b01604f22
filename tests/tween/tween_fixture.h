#pragma once
// A small engine for tween tests: frames of 1/60 s, a UI-like gauge that every target interface
// reaches, and a counter of completions.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/tween/tween.h"

namespace sudsy::test {

inline constexpr float kFrame = 1.0f / 60.0f;

// Stands in for a UI image with a rectangle and for a camera: opacity, fill, anchored position
// and field of view. The fill clamps as an image does.
class Gauge : public ComponentOf<Gauge>,
              public FadeTarget,
              public FillTarget,
              public AnchoredTarget,
              public FieldOfViewTarget {
    SUDSY_COMPONENT(Gauge)
public:
    float a = 0;
    float fill = 0.2f;
    Vec2 anchored{100, -50};
    float fov = 60;

    float alpha() const override { return a; }
    void SetAlpha(float v) override { a = v; }
    float fillAmount() const override { return fill; }
    void SetFillAmount(float v) override { fill = std::clamp(v, 0.0f, 1.0f); }
    Vec2 anchoredPosition() const override { return anchored; }
    void SetAnchoredPosition(Vec2 p) override { anchored = p; }
    float fieldOfView() const override { return fov; }
    void SetFieldOfView(float d) override { fov = d; }
};

inline const TypeInfo& Gauge::Type() {
    static const TypeInfo t = TypeBuilder<Gauge>("Gauge").Build();
    return t;
}

class TweenTest : public ::testing::Test {
protected:
    TweenTest() { SetLogToStderr(false); }
    ~TweenTest() override { SetLogToStderr(true); }

    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    // Runs frames until `predicate` holds (at most `limit`); returns how many ran.
    template <class P>
    int FramesUntil(P&& predicate, int limit = 10000) {
        int n = 0;
        while (!predicate() && n < limit) {
            engine.Frame(kFrame);
            ++n;
        }
        return n;
    }
    TweenRunner& runner() { return engine.Service<TweenRunner>(); }

    Engine engine;
    LogCapture log;
};

}  // namespace sudsy::test
