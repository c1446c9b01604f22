/*
 * Gathers the registration of the tool behaviours into one call, handing the same registry to each
 * group in turn.
 */
#include "tools/tools.h"

namespace sudsy {

void RegisterToolTypes(TypeRegistry& registry) {
    RegisterClampTypes(registry);
    RegisterSpongeTypes(registry);
    RegisterHeldToolTypes(registry);
    RegisterTriggerPropTypes(registry);
    RegisterParticlePropTypes(registry);
    RegisterWaterPropTypes(registry);
    RegisterCoverageFillTypes(registry);
}

}  // namespace sudsy
