#pragma once
// Inside a tween: its settings, its clock, and the value it writes. The runner advances the
// clock; subclasses read their start values once and apply an eased amount.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/block_pool.h"
#include "platform/tween/tween.h"

namespace sudsy::tween_detail {

// Elapsed time counts as having reached a duration within this much (float frame times summed).
inline constexpr double kTimeEpsilon = 1e-6;

class TweenCore {
public:
    virtual ~TweenCore() = default;

    // --- settings
    Engine* engine = nullptr;  // set by the runner
    TweenLink link;
    float duration = 0;
    float delay = 0;
    Ease ease = kDefaultEase;
    float easeParam = kDefaultEaseParam;
    int loops = 1;  // -1: without end
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    bool unscaled = false;
    bool autoKill = true;
    std::string id;
    Callback onComplete;
    std::weak_ptr<RefTarget> callbackOwner;  // set with a Component owner
    Component* callbackComponent = nullptr;

    // --- state
    bool playing = true;
    bool started = false;  // start values read
    bool complete = false;
    bool killed = false;
    long holdFrame = -1;  // no step in this frame (the one the tween was made or restarted in)
    double delayElapsed = 0;
    double elapsed = 0;

    bool endless() const { return loops < 0; }
    int CompletedLoops() const;

    // One step of `dt` seconds; returns true if the tween completed in it.
    bool Advance(double dt);
    // Lands on the end and marks complete (reads the start values first if need be).
    void Finish();
    // Back to the start values (when they have been read), with the clock at 0.
    void ResetClock();
    void RunCompletion();

protected:
    // Reads the start values and works out the change.
    virtual void Begin() = 0;
    // Writes start + change * amount; `linear` is the un-eased fraction of the current loop.
    virtual void Apply(double amount, float linear) = 0;
    // Writes the exact end value.
    virtual void ApplyEnd() = 0;

private:
    void Land();
    void ApplyAt(int loop, float linear);
};

// Arithmetic the value tweens need, per value type.
template <class T>
struct ValueOps {
    static T Add(const T& a, const T& b) { return a + b; }
    static T Sub(const T& a, const T& b) { return a - b; }
    static T At(const T& start, const T& change, const T&, double amount) {
        return start + change * static_cast<float>(amount);
    }
};
template <>
struct ValueOps<Color> {
    static Color Add(const Color& a, const Color& b) {
        return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
    }
    static Color Sub(const Color& a, const Color& b) {
        return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
    }
    static Color At(const Color& s, const Color& c, const Color&, double amount) {
        const float k = static_cast<float>(amount);
        return {s.r + c.r * k, s.g + c.g * k, s.b + c.b * k, s.a + c.a * k};
    }
};
// Rotations: a relative end turns by the end from the start; incremental loops repeat the turn.
template <>
struct ValueOps<Quat> {
    static Quat Add(const Quat& a, const Quat& b) { return b * a; }
    static Quat Sub(const Quat& a, const Quat& b) { return a * glm::inverse(b); }
    static Quat At(const Quat& start, const Quat& change, const Quat& end, double amount);
};

template <class T>
class ValueTween final : public TweenCore {
public:
    ValueTween(std::function<T()> get, std::function<void(const T&)> set, T end)
        : get_(std::move(get)), set_(std::move(set)), end_(end) {}

protected:
    void Begin() override {
        start_ = get_();
        if (relative) end_ = ValueOps<T>::Add(start_, end_);
        change_ = ValueOps<T>::Sub(end_, start_);
    }
    void Apply(double amount, float) override {
        set_(ValueOps<T>::At(start_, change_, end_, amount));
    }
    void ApplyEnd() override { set_(end_); }

private:
    std::function<T()> get_;
    std::function<void(const T&)> set_;
    T end_;
    T start_{};
    T change_{};
};

// Tweens are made while playing: they come from kept storage.
template <class T, class... Args>
std::shared_ptr<T> MakeTween(Args&&... args) {
    return std::allocate_shared<T>(block_pool::Allocator<T>(), std::forward<Args>(args)...);
}

}  // namespace sudsy::tween_detail
