#pragma once
// Seedable random numbers with the game's inclusive ranges ("a whole number from 0 to 10"
// includes both ends; so does "a value from 0.9 to 1.2"). Our own mapping, so a seed gives the
// same numbers on every machine.
#include <cstdint>

namespace sudsy {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    // A whole number from lo to hi, both included (the ends may come in either order).
    int Range(int lo, int hi);
    // A value from lo to hi, both included.
    float Range(float lo, float hi);
    // A value from 0 to 1, both included.
    float Value();
    uint64_t Next();

private:
    uint64_t state_[4];
};

}  // namespace sudsy
