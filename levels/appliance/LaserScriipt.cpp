/*
 * Describes the controller's type once, on first use, with LoadNew as a named operation that loads
 * kNextScene directly.
 */
#include "levels/appliance/LaserScriipt.h"

namespace sudsy {

const TypeInfo& LaserScriipt::Type() {
    static const TypeInfo t =
        FamilyFields<LaserScriipt>("LaserScriipt").Op(SUDSY_NAME(LoadNew)).Build();
    return t;
}

void LaserScriipt::LoadNew() {
    engine().LoadScene(kNextScene);
}

void RegisterLaserScriiptTypes(TypeRegistry& registry) {
    registry.Add(LaserScriipt::Type());
}

}  // namespace sudsy
