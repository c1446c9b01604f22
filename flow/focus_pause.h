#pragma once
// Holds the game still while its window is in the background: time, sounds and the continuous
// haptic stop, and the game resumes where it was when the window comes back.
namespace sudsy {

class Engine;

class FocusPause {
public:
    explicit FocusPause(Engine& engine) : engine_(engine) {}

    void SetFocused(bool focused);
    bool paused() const { return paused_; }

private:
    Engine& engine_;
    bool paused_ = false;
    // The level's own scale (a slowed machine keeps its pace after the pause).
    float resumeTimeScale_ = 1;
};

}  // namespace sudsy
