#pragma once
// The player's own settings: sound and haptics on or off, saved in the preferences and applied to
// the mixer and the vibration switch.
namespace sudsy {

class Engine;

namespace keys {
inline constexpr const char* kSoundOff = "SoundOff";      // int: 1 while the player has sound off
inline constexpr const char* kHapticsOff = "HapticsOff";  // int: 1 while haptics are off
}  // namespace keys

bool SoundOn();
bool HapticsOn();

// Saves the choice and applies it at once.
void SetSoundOn(Engine& engine, bool on);
void SetHapticsOn(bool on);

// Applies the saved choices (each scene with a settings panel does so as it wakes).
void ApplyPlayerSettings(Engine& engine);

}  // namespace sudsy
