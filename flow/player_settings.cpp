/*
 * Stores both switches inverted, as 1 for off, so a key that was never written reads 0 and means
 * on. Each setter writes the preference first and then pushes the same choice to the mixer or the
 * vibration switch.
 */
#include "flow/player_settings.h"

#include "ads/vibration_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"

namespace sudsy {

bool SoundOn() {
    return Prefs::Current().GetInt(keys::kSoundOff) != 1;
}

bool HapticsOn() {
    return Prefs::Current().GetInt(keys::kHapticsOff) != 1;
}

void SetSoundOn(Engine& engine, bool on) {
    Prefs::Current().SetInt(keys::kSoundOff, on ? 0 : 1);
    engine.Service<AudioService>().mixer().SetSoundOff(!on);
}

void SetHapticsOn(bool on) {
    Prefs::Current().SetInt(keys::kHapticsOff, on ? 0 : 1);
    VibrationManager::Instance().SetVibrate(on);
}

void ApplyPlayerSettings(Engine& engine) {
    engine.Service<AudioService>().mixer().SetSoundOff(!SoundOn());
    VibrationManager::Instance().SetVibrate(HapticsOn());
}

}  // namespace sudsy
