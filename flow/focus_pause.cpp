#include "flow/focus_pause.h"

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/haptics/haptics.h"

namespace sudsy {

void FocusPause::SetFocused(bool focused) {
    if (focused == !paused_) return;
    Mixer& mixer = engine_.Service<AudioService>().mixer();
    if (!focused) {
        paused_ = true;
        resumeTimeScale_ = engine_.time.timeScale;
        engine_.time.timeScale = 0;
        mixer.SetPaused(true);
        // A buzz in a pocket is not resumed: the next stroke starts a new one.
        auto& haptics = haptics::Haptics::Current();
        if (haptics.continuousPlaying()) haptics.StopContinuous();
        return;
    }
    paused_ = false;
    engine_.time.timeScale = resumeTimeScale_;
    mixer.SetPaused(false);
}

}  // namespace sudsy
