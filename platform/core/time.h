#pragma once
// Frame time. Scene values and time counters are 32-bit floats, as the game's numbers assume;
// the clocks that stamp the trace are doubles.
namespace sudsy {

struct Time {
    float deltaTime = 0;          // this frame's scaled time
    float unscaledDeltaTime = 0;  // this frame's real (or fixed headless) time
    float timeScale = 1;          // 0 stops every scaled wait, tween, delayed call and physics step
    float fixedDeltaTime = 0.02f;  // one physics step of scaled time
    float maximumDeltaTime = 1.0f / 3.0f;
    double time = 0;  // scaled seconds since the run began
    double unscaledTime = 0;
    double sceneTime = 0;  // scaled seconds since the current scene loaded
    double fixedTime = 0;  // scaled time of the last physics step
    long frameCount = 0;
    bool inFixedStep = false;
};

}  // namespace sudsy
