#pragma once
// Turns seconds of holding into the pottery wheel's frame counts. Its numbers (71 held frames to
// scrape, 17 to squeeze, 41 to wipe) were tuned at 60 frames a second; counting 60 a second of
// holding keeps a 144 Hz phone as slow as a 60 Hz one and a 30 Hz one as fast.
#include <cmath>

namespace sudsy {

class HeldFrames {
public:
    static constexpr double kPerSecond = 60;

    // The frame counts that `seconds` more of holding brings (0, 1 or several).
    int Advance(float seconds) {
        if (seconds <= 0) return 0;
        const long before = Whole(held_);
        held_ += seconds;
        return static_cast<int>(Whole(held_) - before);
    }
    double heldSeconds() const { return held_; }

private:
    // A frame time of exactly 1/60 s is one count per frame, whatever the rounding of the sum.
    static long Whole(double seconds) {
        return static_cast<long>(std::floor(seconds * kPerSecond + 1e-4));
    }

    double held_ = 0;
};

}  // namespace sudsy
