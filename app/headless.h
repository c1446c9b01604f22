#pragma once
#include "app/options.h"

namespace sudsy {

// A deterministic run without a window; returns the process exit code.
int RunHeadless(const Options& options);

}  // namespace sudsy
