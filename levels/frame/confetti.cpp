#include "ads/vibration_manager.h"
#include "levels/frame/frame.h"

namespace sudsy::frame {

Sequence ConfettiLoop(ConfettiParams params) {
    MarkLevelEnding();
    if (params.firstWait > 0) co_await Wait(params.firstWait);
    if (params.atStart) params.atStart();
    for (int i = 0; i < params.passes; ++i) {
        // Shorter than a frame: each pass lasts at least one frame, whatever the frame rate.
        co_await Wait(0.01f);
        if (i < kConfettiVibrationPasses) VibrationManager::Instance().MediumVibration();
        if (i == params.passes - 1) {
            if (params.gap > 0) co_await Wait(params.gap);
            if (params.reveal) params.reveal();
            co_await Wait(params.finalWait);
            HandOff();
        }
    }
}

}  // namespace sudsy::frame
