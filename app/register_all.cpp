#include "app/game.h"
#include "platform/core/type.h"

namespace sudsy {

void RegisterAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    [[maybe_unused]] TypeRegistry& r = TypeRegistry::Global();
}

}  // namespace sudsy
