/*
 * Stops the game's clock while the panel is up and lets the player flip sound and haptics. The
 * open_ flag pairs each opening with one restore of the saved time scale, by closing or by
 * destruction. The labels are read back from the preferences after a change, so they show what was
 * saved.
 */
#include "flow/settings_panel.h"

#include "flow/player_settings.h"
#include "platform/ads/ads.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace sudsy {

const TypeInfo& SettingsPanel::Type() {
    using S = SettingsPanel;
    static const TypeInfo t = TypeBuilder<S>("SettingsPanel")
                                  .Field("panel", &S::panel)
                                  .Field("soundLabel", &S::soundLabel)
                                  .Field("hapticsLabel", &S::hapticsLabel)
                                  .Op("OpenSettings", &S::OpenSettings)
                                  .Op("CloseSettings", &S::CloseSettings)
                                  .Op("ToggleSound", &S::ToggleSound)
                                  .Op("ToggleHaptics", &S::ToggleHaptics)
                                  .Op("AdChoices", &S::AdChoices)
                                  .Build();
    return t;
}

void SettingsPanel::Awake() {
    ApplyPlayerSettings(engine());
    panel->SetActive(false);
    ShowChoices();
}

void SettingsPanel::OnDestroy() {
    // Time is the engine's, not the scene's: a panel gone while open must not leave it stopped.
    if (open_) engine().time.timeScale = resumeTimeScale_;
}

void SettingsPanel::OpenSettings() {
    // A second opening would save the 0 set by the first, and closing would then leave the game
    // stopped.
    if (open_) return;
    open_ = true;
    resumeTimeScale_ = engine().time.timeScale;
    engine().time.timeScale = 0;
    ShowChoices();
    panel->SetActive(true);
}

void SettingsPanel::CloseSettings() {
    // A close without an opening must not write back a scale saved earlier, or the initial 1.
    if (!open_) return;
    open_ = false;
    engine().time.timeScale = resumeTimeScale_;
    panel->SetActive(false);
}

void SettingsPanel::ToggleSound() {
    // With "SoundOff" at 0, SoundOn() is true, so false is passed on and 1 is stored.
    SetSoundOn(engine(), !SoundOn());
    ShowChoices();
}

void SettingsPanel::ToggleHaptics() {
    SetHapticsOn(!HapticsOn());
    ShowChoices();
}

void SettingsPanel::AdChoices() {
    ads::Mediation::Current().AskConsentAgain();
}

void SettingsPanel::ShowChoices() {
    soundLabel->text = SoundOn() ? "Sound: On" : "Sound: Off";
    hapticsLabel->text = HapticsOn() ? "Haptics: On" : "Haptics: Off";
}

}  // namespace sudsy
