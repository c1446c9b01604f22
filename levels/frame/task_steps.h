#pragma once
// Internal to the level frame: how many task steps the scene has made, so the leftover-dirt
// hint can tell that the phase the player was working on is done.
#include <cstdint>

namespace sudsy {
class Engine;
}

namespace sudsy::frame {

struct TaskSteps {
    explicit TaskSteps(Engine&) {}
    uint32_t made = 0;
};

}  // namespace sudsy::frame
