/*
 * Checks haptic requests, writes them to the trace and passes them to a device if there is one.
 * Intensity and sharpness go through one check that refuses NaN and clamps the rest. A single
 * optional record stands for the running continuous haptic. Update counts its time and ends it at
 * its duration, while StopContinuous ends it early; both clear the record and stop the device.
 */
#include "platform/haptics/haptics.h"

#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/trace.h"

namespace sudsy::haptics {

namespace {

Haptics* g_current = nullptr;

// The value as its shortest text reads, so the trace shows 0.2 and not 0.2000000029.
double Num(float value) {
    return std::stod(FloatText(value));
}

// Out-of-range values are clamped, and said so; NaN is no value at all.
bool Unit(const char* request, const char* name, float& value) {
    // NaN has to be caught first: both range comparisons below are false for it, so it would pass
    // as valid.
    if (std::isnan(value)) {
        Log(std::string("haptics: ") + request + " refused: " + name + " is not a number");
        return false;
    }
    if (value < 0 || value > 1) {
        Log(std::string("haptics: ") + request + " " + name + " " + std::to_string(value) +
            " clamped to [0, 1]");
        // This writes to the caller's variable, so 1.3 is logged as it came and is then traced and
        // played as 1.
        value = std::fmin(1.0f, std::fmax(0.0f, value));
    }
    return true;
}

}  // namespace

const char* ToString(Pattern pattern) {
    switch (pattern) {
        case Pattern::Soft:
            return "soft";
        case Pattern::Light:
            return "light";
        case Pattern::Medium:
            return "medium";
        case Pattern::Heavy:
            return "heavy";
        case Pattern::Failure:
            return "failure";
        case Pattern::Selection:
            return "selection";
    }
    return "soft";
}

Haptics& Haptics::Current() {
    // The installed instance is not owned, so it must be replaced or set to null before it is
    // destroyed. With null, callers share an instance that has no device.
    if (g_current != nullptr) return *g_current;
    static Haptics traceOnly;
    return traceOnly;
}

void Haptics::SetCurrent(Haptics* haptics) {
    g_current = haptics;
}

void Haptics::Play(Pattern pattern) {
    if (trace::Wanted("haptic"))
        trace::Emit("haptic", {{"request", "pattern"}, {"pattern", ToString(pattern)}});
    if (device_ != nullptr) device_->PlayPattern(pattern);
}

void Haptics::Transient(float intensity, float sharpness) {
    if (!Unit("transient", "intensity", intensity) || !Unit("transient", "sharpness", sharpness))
        return;
    if (trace::Wanted("haptic"))
        trace::Emit("haptic", {{"request", "transient"},
                               {"intensity", Num(intensity)},
                               {"sharpness", Num(sharpness)}});
    if (device_ != nullptr) device_->PlayTransient(intensity, sharpness);
}

void Haptics::Continuous(float intensity, float sharpness, float seconds) {
    if (!Unit("continuous", "intensity", intensity) || !Unit("continuous", "sharpness", sharpness))
        return;
    // Testing for "not above zero" also refuses NaN. Infinity needs its own test, as such a haptic
    // would never reach its end.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        Log("haptics: continuous refused: duration " + std::to_string(seconds) +
            " is not a positive number of seconds");
        return;
    }
    if (trace::Wanted("haptic"))
        trace::Emit("haptic", {{"request", "continuous"},
                               {"intensity", Num(intensity)},
                               {"sharpness", Num(sharpness)},
                               {"duration", Num(seconds)},
                               {"replaced", continuous_.has_value()}});
    // Set after the trace event, which reports whether a haptic was already running. The device
    // gets no stop for the old one, so replacing it is left to its StartContinuous.
    continuous_ = Running{seconds, 0, false};
    if (device_ != nullptr) device_->StartContinuous(intensity, sharpness, seconds);
}

void Haptics::StopContinuous() {
    const bool running = continuous_.has_value();
    if (trace::Wanted("haptic")) trace::Emit("haptic", {{"request", "stop"}, {"stopped", running}});
    if (!running) return;
    continuous_.reset();
    if (device_ != nullptr) device_->StopContinuous();
}

void Haptics::Update(float unscaledDt) {
    if (!continuous_) return;
    if (!continuous_->started) {
        // The request's own frame: its time was spent before the haptic began.
        continuous_->started = true;
        return;
    }
    // With 0.5 seconds asked for and frames of 0.25, the first Update only marks the start, the
    // second counts 0.25 and the third reaches 0.5 and ends it.
    continuous_->elapsed += unscaledDt;
    if (continuous_->elapsed < continuous_->seconds) return;
    if (trace::Wanted("haptic"))
        trace::Emit("haptic", {{"request", "end"}, {"after", continuous_->elapsed}});
    continuous_.reset();
    if (device_ != nullptr) device_->StopContinuous();
}

}  // namespace sudsy::haptics
