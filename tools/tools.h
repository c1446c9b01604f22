#pragma once
// Tools and props that the levels switch on and off or read: sponge and drag tools, position
// clamps and position-driven rotations, trigger and collision props, particle props and water
// props, tools that work only while held, and meters of how much dirt is left.
#include "platform/core/type.h"
#include "tools/clamps.h"
#include "tools/coverage_fill.h"
#include "tools/held_tool.h"
#include "tools/particle_props.h"
#include "tools/sponge.h"
#include "tools/trigger_props.h"
#include "tools/water_props.h"

namespace sudsy {

// Adds every tool and prop behaviour to the registry.
void RegisterToolTypes(TypeRegistry& registry);

}  // namespace sudsy
