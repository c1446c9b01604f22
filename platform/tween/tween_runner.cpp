/*
 * Steps the engine's tweens once in each Tweens phase and controls groups of them by target key or
 * by id. All tweens sit in one list; killing one only sets its flag, and flagged tweens are swept
 * out after the step's loop or at a scene unload. Presets are listed apart and weakly. Playing,
 * pausing or restarting by id touches the matching presets before searching the list, so a tween
 * added by that touch is found too.
 */
#include <algorithm>

#include "platform/core/log.h"
#include "platform/tween/tween_core.h"

namespace sudsy {

using tween_detail::TweenCore;
using Core = std::shared_ptr<TweenCore>;

TweenRunner::TweenRunner(Engine& engine) : engine_(engine) {
    // Presets on objects shown while playing register then: their lists already have room.
    presets_.reserve(kPresetsKept);
    tweens_.reserve(kTweensKept);
    hit_.Reserve(kTweensKept);
    livePresets_.Reserve(kPresetsKept);
    phaseHandler_ =
        engine_.AddPhaseHandler(Phase::Tweens, phase_order::kTweenRunner, [this] { Update(); });
    engine_.AddSceneUnloadHandler([this] { DropSceneTweens(); });
}

TweenRunner::~TweenRunner() {
    engine_.RemovePhaseHandler(phaseHandler_);
}

Tween TweenRunner::Add(std::shared_ptr<TweenCore> tween) {
    tween->engine = &engine_;
    // A tween made in frame 10 is skipped by that frame's Update and takes its first step in frame
    // 11.
    tween->holdFrame = engine_.time.frameCount;
    tweens_.push_back(tween);
    return Tween(tween);
}

// Killed tweens can wait in the list for the sweep, so they are left out; paused ones, and
// completed ones without autoKill, still count.
int TweenRunner::active() const {
    return static_cast<int>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->killed; }));
}

void TweenRunner::Update() {
    const double scaled = engine_.time.deltaTime;
    const double unscaled = engine_.time.unscaledDeltaTime;
    const long frame = engine_.time.frameCount;
    // Tweens made by completion callbacks join the list and wait for the next frame. Raw
    // pointers stay valid: nothing leaves the list before the loop ends.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // Looked up by index on each turn, as a callback that adds a tween may make the vector
        // move its storage.
        TweenCore* t = tweens_[i].get();
        if (t->killed || t->complete || !t->playing || t->holdFrame == frame) continue;
        // Checked before Advance, which reads and writes the target.
        if (!t->link.alive()) {
            t->killed = true;
            continue;
        }
        const double dt = t->unscaled ? unscaled : scaled;
        // When scaled time stands still, scaled tweens wait here while unscaled ones go on.
        if (dt <= 0) continue;
        bool completed = false;
        // Advance runs the tween's getter and setter; a throw there ends this tween alone and the
        // others still get their step.
        try {
            completed = t->Advance(dt);
        } catch (const std::exception& e) {
            Log(std::string("A tween stopped: its target failed: ") + e.what());
            t->killed = true;
            continue;
        }
        if (completed) {
            t->RunCompletion();
            // complete is tested again because the callback may have restarted the tween.
            if (t->autoKill && t->complete) t->killed = true;
        }
    }
    tweens_.erase(
        std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->killed; }),
        tweens_.end());
}

void TweenRunner::DropSceneTweens() {
    // Tweens belong to their scene; only those on an object that survived the load go on.
    for (auto& t : tweens_)
        if (!t->link.toSceneThing() || !t->link.alive()) t->killed = true;
    tweens_.erase(
        std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->killed; }),
        tweens_.end());
}

template <class F, class Act>
int TweenRunner::ForEachMatching(F&& match, const Act& act) {
    // Acting may run callbacks that add tweens: walk the ones present now.
    auto hit = hit_.Lend();
    hit->clear();
    // The copies share ownership, so each match stays valid while act runs, even if a callback
    // makes its tween leave the list.
    for (const auto& t : tweens_)
        if (!t->killed && match(*t)) hit->push_back(t);
    for (const auto& t : *hit) act(t);
    // Counts the matches, not the changes: a completed tween that Play leaves alone is still
    // counted.
    const int n = static_cast<int>(hit->size());
    // Emptied before it goes back, or the kept buffer would hold on to dead tweens.
    hit->clear();
    return n;
}

int TweenRunner::Kill(const void* key, bool complete) {
    return ForEachMatching([key](const TweenCore& t) { return t.link.key() == key; },
                           [complete](const Core& t) { Tween(t).Kill(complete); });
}

int TweenRunner::Pause(const void* key) {
    return ForEachMatching([key](const TweenCore& t) { return t.link.key() == key; },
                           [](const Core& t) { t->playing = false; });
}

int TweenRunner::Play(const void* key) {
    return ForEachMatching([key](const TweenCore& t) { return t.link.key() == key; },
                           [](const Core& t) {
                               if (!t->complete) t->playing = true;
                           });
}

int TweenRunner::PlayById(const std::string& id) {
    TouchPresets(id);
    return ForEachMatching([&id](const TweenCore& t) { return t.id == id; },
                           [](const Core& t) {
                               if (!t->complete) t->playing = true;
                           });
}

int TweenRunner::PauseById(const std::string& id) {
    TouchPresets(id);
    return ForEachMatching([&id](const TweenCore& t) { return t.id == id; },
                           [](const Core& t) { t->playing = false; });
}

int TweenRunner::RestartById(const std::string& id) {
    TouchPresets(id);
    return ForEachMatching([&id](const TweenCore& t) { return t.id == id; },
                           [](const Core& t) { Tween(t).Restart(); });
}

// Presets are not touched here, so only tweens already in the list are killed; they stop where
// they are, without running their completion.
int TweenRunner::KillById(const std::string& id) {
    return ForEachMatching([&id](const TweenCore& t) { return t.id == id; },
                           [](const Core& t) { Tween(t).Kill(false); });
}

void TweenRunner::RegisterPreset(PresetTween& preset) {
    // Expired entries go first, which keeps the list from growing with every load.
    presets_.erase(
        std::remove_if(presets_.begin(), presets_.end(), [](const auto& w) { return w.expired(); }),
        presets_.end());
    presets_.push_back(preset.weak_from_this());
    // Presets register at load: the first play by id then grows nothing.
    livePresets_.Reserve(presets_.size());
}

void TweenRunner::TouchPresets(const std::string& id) {
    // Works on a copy with shared ownership: a Touch that registered another preset would
    // otherwise change presets_ in the middle of the walk.
    auto live = livePresets_.Lend();
    live->clear();
    for (const auto& w : presets_)
        if (auto p = w.lock(); p && p->alive()) live->push_back(p);
    for (const auto& p : *live) {
        // The downcast holds because RegisterPreset, which fills the list, accepts nothing but a
        // PresetTween.
        auto& preset = static_cast<PresetTween&>(*p);
        if (preset.id == id) preset.Touch();
    }
    live->clear();
}

}  // namespace sudsy
