#pragma once
// The settings panel behind the gear button of the loading scene and of every level: sound and
// haptics on or off, and the ads' consent prompt again. The game holds still while it is open.
#include "platform/core/type.h"

namespace sudsy {

class Text;

class SettingsPanel : public ComponentOf<SettingsPanel> {
    SUDSY_COMPONENT(SettingsPanel)
public:
    Ref<Object> panel;  // shown while open
    Ref<Text> soundLabel;
    Ref<Text> hapticsLabel;

    void Awake() override;
    void OnDestroy() override;

    void OpenSettings();
    // Gives back the time scale the game had when the panel opened.
    void CloseSettings();
    void ToggleSound();
    void ToggleHaptics();
    void AdChoices();

    bool isOpen() const { return open_; }

private:
    void ShowChoices();

    bool open_ = false;
    float resumeTimeScale_ = 1;
};

}  // namespace sudsy
