#pragma once
// The game's one entry to haptic feedback: each operation asks the haptics package for one
// fixed pattern. A plain object made on first use that lives for the run.
#include <memory>

namespace sudsy {

class VibrationManager {
public:
    // The single instance, made (with isVibrate true) on the first call.
    static VibrationManager& Instance();

    // Haptics switch; while false no operation reaches the package.
    bool isVibrate = true;
    // The player's haptics setting: switching off also ends a continuous haptic already running,
    // which the stop operations would no longer reach.
    void SetVibrate(bool on);

    void SoftVibration();
    void MediumVibration();
    void LightVibration();
    void HeavyVibration();
    void FailureVibration();
    void SelectionVibration();
    // One transient haptic at intensity 0.5 and sharpness 0.5.
    void TransientHaptic();
    // A continuous haptic of `duration` seconds; replaces one already running.
    void ContinueVibaration(float intensity, float sharpnes, float duration);
    void StopVibration();
    void StopContinueVibration();
    // Kept for scenes that bind it; plays nothing.
    void PlayAHAP(int index);

private:
    VibrationManager() = default;
    static std::unique_ptr<VibrationManager> instance;
};

}  // namespace sudsy
