#pragma once
// A component with a field of every codec kind, so fuzzed scenes reach each field reader even
// where no real component uses that kind.
#include "platform/core/type.h"

namespace sudsy::fuzz {

// Adds "FuzzProbe" and the "fuzzcolour" asset kind.
void RegisterProbe(TypeRegistry& registry);

}  // namespace sudsy::fuzz
