#pragma once
#include "app/options.h"

namespace sudsy {

// Plays in a window (or, with --offscreen, drawn offscreen): measured and capped frame time,
// mouse, touch and keys, sound, Esc to quit and F12 for a picture. Returns the exit code.
int RunWindow(const Options& options);

}  // namespace sudsy
