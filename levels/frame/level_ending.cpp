// Whether the level has begun to end. The completion shapes share no first step, so each of
// the frame's end steps marks it: a full bar, the confetti loop, the reveal, the hand-off.
#include "levels/frame/frame.h"

namespace sudsy::frame {

namespace {

class LevelEndingMark {
public:
    explicit LevelEndingMark(Engine& engine) {
        engine.AddSceneUnloadHandler([this] { ending_ = false; });
    }
    bool ending_ = false;
};

}  // namespace

void KeepLevelEndingMark(Engine& engine) {
    engine.Service<LevelEndingMark>();
}

void MarkLevelEnding() {
    Engine::Current().Service<LevelEndingMark>().ending_ = true;
}

bool LevelEnding() {
    const LevelEndingMark* mark = Engine::Current().FindService<LevelEndingMark>();
    if (mark != nullptr && mark->ending_) return true;
    const LevelCompleteScript* screen = LevelCompleteScript::i.get();
    return screen != nullptr && screen->handedOff();
}

}  // namespace sudsy::frame
