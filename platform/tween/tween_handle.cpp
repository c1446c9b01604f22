/*
 * Setters and controls reach the tween's core through Lock(); when that gives nothing, a setter
 * changes nothing and still returns itself, so a chain can go on. Most controls only set flags
 * that the runner reads at its next step. Complete and Kill(true) do not wait for it: they land
 * the tween at once, run its completion and then mark it killed, leaving the runner to drop it
 * from its list.
 */
#include <algorithm>

#include "platform/tween/tween_core.h"

namespace sudsy {

TweenLink::TweenLink(const RefTarget& target)
    : ref_(std::const_pointer_cast<RefTarget>(target.weak_from_this().lock())),
      key_(static_cast<const void*>(&target)),
      sceneThing_(true) {}

bool TweenLink::alive() const {
    if (key_ == nullptr) return true;
    // A target can still be held in memory after it was destroyed, so a successful lock is not
    // enough and the object is asked as well.
    if (auto r = ref_.lock()) return r->alive();
    return !other_.expired();
}

namespace {
long FrameNow(const tween_detail::TweenCore& c) {
    return c.engine != nullptr ? c.engine->time.frameCount : 0;
}
}  // namespace

Tween& Tween::SetEase(Ease ease, float param) {
    if (auto c = Lock()) {
        c->ease = ease;
        c->easeParam = param;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto c = Lock()) c->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto c = Lock()) {
        // Every negative count is stored as -1, the endless mark, and 0 becomes 1: a tween plays
        // at least once.
        c->loops = loops < 0 ? -1 : std::max(1, loops);
        c->loopType = type;
    }
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    if (auto c = Lock()) c->relative = relative;
    return *this;
}

Tween& Tween::SetId(std::string id) {
    if (auto c = Lock()) c->id = std::move(id);
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (auto c = Lock()) c->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (auto c = Lock()) c->autoKill = autoKill;
    return *this;
}

Tween& Tween::OnComplete(Callback callback) {
    if (auto c = Lock()) {
        c->onComplete = std::move(callback);
        // Clears an owner left by the other overload; otherwise RunCompletion would drop this
        // callback once that owner died.
        c->callbackComponent = nullptr;
        c->callbackOwner.reset();
    }
    return *this;
}

Tween& Tween::OnComplete(Component& owner, Callback callback) {
    if (auto c = Lock()) {
        c->onComplete = std::move(callback);
        c->callbackComponent = &owner;
        c->callbackOwner = owner.weak_from_this();
    }
    return *this;
}

void Tween::Play() {
    if (auto c = Lock(); c && !c->killed && !c->complete) c->playing = true;
}

void Tween::Pause() {
    if (auto c = Lock(); c && !c->killed) c->playing = false;
}

void Tween::TogglePause() {
    if (auto c = Lock(); c && !c->killed && !c->complete) c->playing = !c->playing;
}

void Tween::Restart() {
    auto c = Lock();
    // ResetClock writes the start value through the setter, so a dead target must be turned away
    // first.
    if (!c || c->killed || !c->link.alive()) return;
    c->ResetClock();
    c->playing = true;
    // Update skips this frame, so the start value stands until the next one.
    c->holdFrame = FrameNow(*c);
}

void Tween::Rewind() {
    auto c = Lock();
    if (!c || c->killed || !c->link.alive()) return;
    c->ResetClock();
    c->playing = false;
}

void Tween::Complete() {
    auto c = Lock();
    if (!c || c->killed || c->complete || c->endless()) return;
    if (!c->link.alive()) {
        c->killed = true;
        return;
    }
    c->Finish();
    c->RunCompletion();
    // The callback may have restarted the tween, which clears complete; it then lives on.
    if (c->autoKill && c->complete) c->killed = true;
}

void Tween::Kill(bool complete) {
    auto c = Lock();
    if (!c || c->killed) return;
    // An endless tween has no end to land on and is just killed.
    if (complete && !c->complete && !c->endless() && c->link.alive()) {
        c->Finish();
        c->RunCompletion();
    }
    c->killed = true;
}

bool Tween::IsActive() const {
    auto c = Lock();
    return c && !c->killed;
}

bool Tween::IsPlaying() const {
    auto c = Lock();
    return c && !c->killed && !c->complete && c->playing;
}

bool Tween::IsComplete() const {
    auto c = Lock();
    return c && c->complete;
}

float Tween::Elapsed() const {
    auto c = Lock();
    // Leaves out the delay but counts all loops: a 2 second tween with 3 loops ends at 6.
    return c ? static_cast<float>(c->elapsed) : 0.0f;
}

int Tween::CompletedLoops() const {
    auto c = Lock();
    return c ? c->CompletedLoops() : 0;
}

float Tween::Duration() const {
    auto c = Lock();
    return c ? c->duration : 0.0f;
}

std::string Tween::Id() const {
    auto c = Lock();
    return c ? c->id : std::string();
}

}  // namespace sudsy
