#include "app/game.h"
#include "platform/core/type.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace sudsy {

void RegisterAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    TypeRegistry& r = TypeRegistry::Global();
    RegisterTweenTypes(r);
    RegisterUiTypes(r);
}

}  // namespace sudsy
