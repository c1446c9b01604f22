#pragma once
// The haptics package: impact, failure and selection patterns, transient haptics, and one
// continuous haptic at a time that ends at its duration or at a stop. Every request goes to
// the trace as a `haptic` event; a device back end plays what it can. The package never
// falls back to a plain vibration and never rumbles a game controller.
#include <optional>

namespace sudsy::haptics {

enum class Pattern { Soft, Light, Medium, Heavy, Failure, Selection };

const char* ToString(Pattern pattern);

// What the device plays. Intensity and sharpness are in [0, 1] when they get here.
class Device {
public:
    virtual ~Device() = default;
    virtual void PlayPattern(Pattern pattern) = 0;
    virtual void PlayTransient(float intensity, float sharpness) = 0;
    virtual void StartContinuous(float intensity, float sharpness, float seconds) = 0;
    virtual void StopContinuous() = 0;
};

class Haptics {
public:
    Haptics() = default;
    // Plays on this device too (not owned; null: the trace only, as on the desktop).
    explicit Haptics(Device* device) : device_(device) {}
    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;

    void Play(Pattern pattern);
    void Transient(float intensity, float sharpness);
    // Replaces a continuous haptic already running.
    void Continuous(float intensity, float sharpness, float seconds);
    // Without a continuous haptic running it is recorded and does nothing else.
    void StopContinuous();

    // Once per frame, after the per-frame handlers, with the frame's unscaled time: ends the
    // continuous haptic at its duration (counted from the frame after its request).
    void Update(float unscaledDt);

    bool continuousPlaying() const { return continuous_.has_value(); }

    // The package the game uses; set up by the app (tests may install their own).
    static Haptics& Current();
    static void SetCurrent(Haptics* haptics);

private:
    struct Running {
        double seconds = 0;
        double elapsed = 0;
        bool started = false;
    };

    Device* device_ = nullptr;
    std::optional<Running> continuous_;
};

}  // namespace sudsy::haptics
