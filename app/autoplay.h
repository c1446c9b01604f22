#pragma once
#include "app/options.h"

namespace sudsy {

// Each level's bot plays it through: with --levels, each named level from a fresh run state;
// without, from the loading scene on as a player would, until a level comes round again or one
// has no bot. One line per level and a summary; non-zero if a level did not hand off.
int RunAutoplay(const Options& options);

}  // namespace sudsy
