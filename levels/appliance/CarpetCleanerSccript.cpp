/*
 * Describes the carpet controller by its family's shared fields alone; what sets the level apart
 * is in kRow.
 */
#include "levels/appliance/CarpetCleanerSccript.h"

namespace sudsy {

const TypeInfo& CarpetCleanerSccript::Type() {
    static const TypeInfo t = FamilyFields<CarpetCleanerSccript>("CarpetCleanerSccript").Build();
    return t;
}

void RegisterCarpetCleanerSccriptTypes(TypeRegistry& registry) {
    registry.Add(CarpetCleanerSccript::Type());
}

}  // namespace sudsy
