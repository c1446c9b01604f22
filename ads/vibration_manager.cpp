/*
 * Passes haptic requests on to the haptics package while isVibrate is true and drops them
 * otherwise. The operations that play or stop a haptic all test that one flag on the shared
 * instance. SetVibrate changes it, and its own stop call goes to the package without that test.
 */
#include "ads/vibration_manager.h"

#include "platform/haptics/haptics.h"

namespace sudsy {

namespace {

using haptics::Haptics;
using haptics::Pattern;

}  // namespace

std::unique_ptr<VibrationManager> VibrationManager::instance;

VibrationManager& VibrationManager::Instance() {
    // The private constructor is out of reach of std::make_unique, hence the plain new.
    if (!instance) instance.reset(new VibrationManager());
    return *instance;
}

void VibrationManager::SetVibrate(bool on) {
    isVibrate = on;
    if (!on && Haptics::Current().continuousPlaying()) Haptics::Current().StopContinuous();
}

void VibrationManager::SoftVibration() {
    if (isVibrate) Haptics::Current().Play(Pattern::Soft);
}

void VibrationManager::MediumVibration() {
    if (isVibrate) Haptics::Current().Play(Pattern::Medium);
}

void VibrationManager::LightVibration() {
    if (isVibrate) Haptics::Current().Play(Pattern::Light);
}

void VibrationManager::HeavyVibration() {
    if (isVibrate) Haptics::Current().Play(Pattern::Heavy);
}

void VibrationManager::FailureVibration() {
    if (isVibrate) Haptics::Current().Play(Pattern::Failure);
}

void VibrationManager::SelectionVibration() {
    if (isVibrate) Haptics::Current().Play(Pattern::Selection);
}

void VibrationManager::TransientHaptic() {
    if (isVibrate) Haptics::Current().Transient(0.5f, 0.5f);
}

// The three values go to the package as given; no range is enforced here.
void VibrationManager::ContinueVibaration(float intensity, float sharpnes, float duration) {
    if (isVibrate) Haptics::Current().Continuous(intensity, sharpnes, duration);
}

// Makes the same call as StopContinueVibration.
void VibrationManager::StopVibration() {
    if (isVibrate) Haptics::Current().StopContinuous();
}

void VibrationManager::StopContinueVibration() {
    if (isVibrate) Haptics::Current().StopContinuous();
}

void VibrationManager::PlayAHAP(int) {}

}  // namespace sudsy
