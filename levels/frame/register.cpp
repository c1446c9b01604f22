#include "levels/frame/frame.h"
#include "levels/frame/test_level.h"
#include "platform/core/type.h"

namespace sudsy {

void RegisterFrameTypes(TypeRegistry& registry) {
    // The frame's helpers are functions; its only component is the small test level's controller.
    RegisterTestLevelTypes(registry);
}

}  // namespace sudsy
