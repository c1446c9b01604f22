#include "flow/level_complete.h"
#include "levels/frame/frame.h"
#include "platform/core/log.h"

namespace sudsy::frame {

namespace {
// The screen the last hand-off went to; a screen lives with its level scene.
Ref<LevelCompleteScript> g_handedOff;
}  // namespace

void HandOff() {
    LevelCompleteScript* found = LevelCompleteScript::i.get();
    if (found == nullptr) throw MissingReference("LevelCompleteScript.i");
    LevelCompleteScript& screen = *found;
    MarkLevelEnding();
    if (g_handedOff.get() == &screen) {
        // NOTE: a controller whose completion ran twice would reveal the screen twice.
        Log("Hand-off to the level-complete screen already made; a second one is ignored");
        return;
    }
    g_handedOff = &screen;
    screen.LevelCompleteFun();
}

}  // namespace sudsy::frame
