// Delayed calls by name and timed sequences: what runs in the frame's sixth step.
#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/engine_schedule.h"
#include "platform/core/log.h"

namespace sudsy {

namespace {
// The sequence being resumed, so that its awaitables can tell the scheduler what they wait for.
thread_local void* g_resuming = nullptr;
// Slack for rounding in summed frame times: a wait of 0.1 whose frames add up to 0.0999999 counts
// as over, since 0.0999999 + 0.000001 passes 0.1, and does not cost one more frame.
constexpr double kWaitEpsilon = 1e-6;

bool WaitsOutsideTheScheduler() {
    if (g_resuming != nullptr) return false;
    Log("A sequence waited outside the engine's scheduler; it will not resume");
    return true;
}
}  // namespace

void Engine::RunDueCalls() {
    // The count is fixed before the loop, so a call added by another call is first looked at in
    // the next pass. Records sit behind pointers, so r stays valid when invokes_ grows.
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        InvokeRecord& r = *invokes_[i];
        if (r.done) continue;
        if (r.target.expired() || !r.target.lock()->alive()) {
            r.done = true;
            continue;
        }
        r.elapsed += time.deltaTime;
        if (r.elapsed + kWaitEpsilon < r.delay) continue;
        Component* c = r.component;
        // The record stays put until the sweep below, whatever the call adds or cancels.
        const std::string& op = *r.op;
        if (r.repeat > 0) {
            // The overshoot is carried over so that repeats do not drift: a delay of 1 reached at
            // 1.25 leaves 0.25 towards the next. A long frame still makes one call, and the rest
            // catches up one per frame.
            r.elapsed -= r.delay;
            r.delay = r.repeat;
        } else {
            // Set before the call, so that IsInvoking is already false inside the operation and an
            // Invoke made there stands as a new record.
            r.done = true;
        }
        Call(*c, op);
    }
    invokes_.erase(
        std::remove_if(invokes_.begin(), invokes_.end(), [](const auto& r) { return r->done; }),
        invokes_.end());
    RunSequences();
}

void Engine::DropCallsOfDestroyed() {
    // Marks without erasing, because a scene load made from a delayed call lands here while
    // RunDueCalls is still walking the list.
    for (auto& r : invokes_)
        if (r->target.expired() || !r->target.lock()->alive()) r->done = true;
}

void Engine::RunSequences() {
    const size_t n = sequences_.size();
    for (size_t i = 0; i < n; ++i) {
        SequenceRecord& r = *sequences_[i];
        if (r.done) continue;
        auto owner = r.owner.lock();
        // A sequence ends with its owner, and stops when the owner's object goes inactive.
        if (!owner || !owner->alive() || !r.component->object().activeInHierarchy()) {
            r.done = true;
            continue;
        }
        if (r.startFrame >= time.frameCount)
            continue;  // at most once per frame, never the frame it waited
        // A wait for the next frame has no more to meet than the frame test above and goes
        // straight to Resume.
        if (r.wait == SequenceRecord::Wait::Seconds) {
            r.elapsed += time.deltaTime;
            if (r.elapsed + kWaitEpsilon < r.seconds) continue;
        }
        Resume(r);
    }
    // Frames are destroyed only after the loop. A sequence may stop itself or another while it
    // runs, and destroying a frame that is still executing is undefined.
    for (auto& r : sequences_)
        if (r->done && r->top) {
            r->top.destroy();
            r->top = {};
        }
    sequences_.erase(
        std::remove_if(sequences_.begin(), sequences_.end(), [](const auto& r) { return r->done; }),
        sequences_.end());
}

// Runs a sequence up to its next wait. The wait is reset first and an awaitable sets it again
// through g_resuming; if it is still None afterwards, the sequence has ended or suspended on
// something the scheduler cannot wake, and the record is done.
void Engine::Resume(SequenceRecord& r) {
    r.wait = SequenceRecord::Wait::None;
    // Resumes can nest: when sequence A starts sequence B, g_resuming goes from A to B and must
    // return to A, or A's next wait would be noted on B's record.
    void* previous = g_resuming;
    g_resuming = &r;
    // This is the innermost suspended frame, not always the top one. When a nested sequence ends,
    // its final awaiter carries on into the one awaiting it within the same resume.
    auto h = r.resumeAt;
    Guard(*r.component, "sequence", [&] {
        h.resume();
        // An exception in a coroutine body is stored in its promise, so resume() returns normally.
        // Throwing it again here lets Guard handle it like one from any other call.
        if (r.top.done() && r.top.promise().error) std::rethrow_exception(r.top.promise().error);
    });
    g_resuming = previous;
    if (r.top.done() || r.wait == SequenceRecord::Wait::None) r.done = true;
}

void WaitSeconds::await_suspend(std::coroutine_handle<> h) const {
    if (WaitsOutsideTheScheduler()) return;
    auto& r = *static_cast<Engine::SequenceRecord*>(g_resuming);
    // h belongs to the sequence that wrote the co_await, which may be nested below the top, so the
    // next resume goes on from there.
    r.WaitFrom(h, Engine::SequenceRecord::Wait::Seconds);
    r.seconds = seconds;
}

void WaitNextFrame::await_suspend(std::coroutine_handle<> h) const {
    if (WaitsOutsideTheScheduler()) return;
    static_cast<Engine::SequenceRecord*>(g_resuming)
        ->WaitFrom(h, Engine::SequenceRecord::Wait::Frame);
}

SequenceId Engine::StartSequence(Component& owner, Sequence sequence) {
    if (!sequence.valid()) return {};
    auto rec = std::make_unique<SequenceRecord>();
    rec->engine = this;
    rec->id = SequenceId{nextSequenceId_++};
    rec->owner = owner.weak_from_this();
    rec->component = &owner;
    rec->top = sequence.Release();
    rec->resumeAt = rec->top;
    rec->startFrame = time.frameCount;
    SequenceRecord& r = *rec;
    sequences_.push_back(std::move(rec));
    // A sequence runs at once up to its first wait.
    Resume(r);
    // Read before the erase below, which frees the record. A sequence that ended without waiting
    // still returns its id, and stopping that id later matches nothing.
    const SequenceId id = r.id;
    if (r.done) {
        r.top.destroy();
        r.top = {};
        sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                        [&](const auto& s) { return s.get() == &r; }),
                         sequences_.end());
    }
    return id;
}

void Engine::StopSequence(SequenceId id) {
    // Only marked, since the caller may be the very sequence being stopped: it runs on to its next
    // wait, and RunSequences or StartSequence then destroys it.
    for (auto& r : sequences_)
        if (r->id.value == id.value) r->done = true;
}

void Engine::StopSequences(Component& owner) {
    for (auto& r : sequences_)
        if (r->component == &owner) r->done = true;
}

int Engine::RunningSequences(const Component& owner) const {
    int n = 0;
    for (const auto& r : sequences_)
        if (r->component == &owner && !r->done) ++n;
    return n;
}

bool Engine::Call(Component& target, const std::string& op, const OpArg& arg) {
    const Operation* o = target.type().Op(op);
    if (o == nullptr) {
        Log("Call failed: " + target.type().name + " on '" + target.name() +
            "' has no operation '" + op + "'");
        return false;
    }
    // False can therefore mean an unknown operation or whatever Guard reports as a failure.
    return Guard(target, op.c_str(), [&] { o->call(target, arg); });
}

void Engine::Invoke(Component& target, const std::string& op, float delay, float repeat) {
    const auto found = target.type().operations.find(op);
    if (found == target.type().operations.end()) {
        Log("Invoke failed: " + target.type().name + " on '" + target.name() +
            "' has no operation '" + op + "'");
        return;
    }
    auto r = std::make_unique<InvokeRecord>();
    r->target = target.weak_from_this();
    r->component = &target;
    // Points at the key in the type's own table and copies no name, so that entry must stay in
    // place while the call is pending.
    r->op = &found->first;
    r->delay = delay;
    r->repeat = repeat;
    invokes_.push_back(std::move(r));
}

void Engine::CancelInvoke(Component& target, const std::string& op) {
    for (auto& r : invokes_)
        if (r->component == &target && (op.empty() || *r->op == op)) r->done = true;
}

bool Engine::IsInvoking(const Component& target, const std::string& op) const {
    for (const auto& r : invokes_)
        if (!r->done && r->component == &target && (op.empty() || *r->op == op)) return true;
    return false;
}

}  // namespace sudsy
