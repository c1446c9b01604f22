/*
 * Registers the weighing scale controller's type, whose table takes the shared fields and
 * operations from the one-tool family builder.
 */
#include "levels/appliance/WeightmachineHandler.h"

namespace sudsy {

const TypeInfo& WeightmachineHandler::Type() {
    static const TypeInfo t = FamilyFields<WeightmachineHandler>("WeightmachineHandler").Build();
    return t;
}

void RegisterWeightmachineHandlerTypes(TypeRegistry& registry) {
    registry.Add(WeightmachineHandler::Type());
}

}  // namespace sudsy
