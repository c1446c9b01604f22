// Tweens of transforms: positions, one local axis, rotations by Euler angles, scale, jumps.
#include <algorithm>
#include <cmath>

#include "platform/tween/tween_core.h"

namespace sudsy {

using tween_detail::TweenCore;
using tween_detail::ValueTween;

namespace {

// Links to the object and not to the transform, so killing or pausing by target needs the object.
// The runner comes from the object's own engine, not from the current one.
Tween Launch(Transform& t, std::shared_ptr<TweenCore> core, float duration) {
    core->link = TweenLink(t.object());
    core->duration = std::max(0.0f, duration);
    return t.object().engine().Service<TweenRunner>().Add(std::move(core));
}

// T can't be deduced from the lambdas passed in, so callers name it explicitly.
template <class T>
Tween LaunchValue(Transform& t, std::function<T()> get, std::function<void(const T&)> set, T end,
                  float duration) {
    return Launch(t, tween_detail::MakeTween<ValueTween<T>>(std::move(get), std::move(set), end),
                  duration);
}

Tween LocalAxis(Transform& t, int axis, float end, float duration) {
    Transform* p = &t;
    return LaunchValue<float>(
        t, [p, axis] { return p->localPosition()[axis]; },
        [p, axis](const float& v) {
            // The other two axes are read back at each step, so tweens on different local axes
            // combine. At (1, 2, 3), a y step to 5 writes (1, 5, 3).
            Vec3 l = p->localPosition();
            l[axis] = v;
            p->SetLocalPosition(l);
        },
        end, duration);
}

// Rotations run on Euler angles, so that a turn of 360 or more can be written.
class EulerTween final : public TweenCore {
public:
    EulerTween(Transform& t, Vec3 end, RotateMode mode, bool world)
        : t_(&t), end_(end), mode_(mode), world_(world) {}

protected:
    void Begin() override {
        start_ = world_ ? t_->eulerAngles() : t_->localEulerAngles();
        // Until here a relative end_ holds an offset; from here on it is an absolute angle, which
        // ApplyEnd relies on.
        if (relative) end_ = start_ + end_;
        change_ = end_ - start_;
        // Relative turns are left out because folding would cancel whole turns: a relative 360
        // would become 0.
        if (mode_ == RotateMode::Shortest && !relative)
            for (int i = 0; i < 3; ++i) {
                // The target wrapped, then the smaller way round (an exact half turn stays as
                // written).
                float d = std::fmod(change_[i], 360.0f);
                // The remainder keeps its sign, so both sides need a correction. From 350 to 10
                // the change is -340, which becomes +20; from 10 to 350 it is 340, which becomes
                // -20.
                if (d > 180.0f) d -= 360.0f;
                if (d < -180.0f) d += 360.0f;
                change_[i] = d;
            }
    }
    // The amount isn't clamped, so an ease that overshoots turns past the target. Start 350 with
    // change 20 at amount 0.75 gives 365, written as 5.
    void Apply(double amount, float) override {
        Vec3 e;
        for (int i = 0; i < 3; ++i) {
            // In double and wrapped: endless incremental turns must not lose precision.
            double a = std::fmod(static_cast<double>(start_[i]) + change_[i] * amount, 360.0);
            // A negative sum leaves a negative remainder: start 10 with change -20 at amount 1
            // gives -10, written as 350.
            if (a < 0) a += 360.0;
            e[i] = static_cast<float>(a);
        }
        Set(e);
    }
    // Writes the stored end without wrapping, so a full turn from 0 to 360 finishes by setting
    // 360, and no rounding from the eased sum remains.
    void ApplyEnd() override { Set(end_); }

private:
    void Set(Vec3 e) {
        if (world_)
            t_->SetEulerAngles(e);
        else
            t_->SetLocalEulerAngles(e);
    }
    Transform* t_;
    Vec3 end_;
    RotateMode mode_;
    bool world_;
    Vec3 start_{0};
    Vec3 change_{0};
};

// Moves straight to the end on the eased fraction, with `jumps` parabolic hops on the way.
class JumpTween final : public TweenCore {
public:
    // At least one hop is forced. With 0 the lift would stay zero throughout and the jump would be
    // a plain slide.
    JumpTween(Transform& t, Vec3 end, float power, int jumps, bool world)
        : t_(&t), end_(end), power_(power), jumps_(std::max(1, jumps)), world_(world) {}

protected:
    void Begin() override {
        start_ = world_ ? t_->position() : t_->localPosition();
        if (relative) end_ = start_ + end_;
        change_ = end_ - start_;
    }
    void Apply(double amount, float linear) override {
        Vec3 p = start_ + change_ * static_cast<float>(amount);
        // Hops are timed by the linear fraction while travel follows the eased one, so each hop
        // takes equal time whatever the ease. Three jumps in 1.5 seconds take 0.5 seconds each.
        const float u = linear * static_cast<float>(jumps_);
        // The fractional part is the progress within the current hop. At or beyond the last hop
        // the lift is zero, so no extra hop begins.
        const float hop = u >= static_cast<float>(jumps_) ? 0.0f : u - std::floor(u);
        // The factor 4 makes the peak equal power: hop 0.5 gives 4 * 0.5 * 0.5 = 1, and hop 0.25
        // gives 0.75. The lift is added to y of the chosen space, on top of the straight path.
        p.y += power_ * 4.0f * hop * (1.0f - hop);
        Set(p);
    }
    void ApplyEnd() override { Set(end_); }

private:
    void Set(Vec3 p) {
        if (world_)
            t_->SetPosition(p);
        else
            t_->SetLocalPosition(p);
    }
    Transform* t_;
    Vec3 end_;
    float power_;
    int jumps_;
    bool world_;
    Vec3 start_{0};
    Vec3 change_{0};
};

}  // namespace

namespace tween {

// Start and end are both world positions, so a parent that moves during the tween doesn't shift
// the path; with LocalMove the path travels with the parent.
Tween Move(Transform& t, Vec3 end, float duration) {
    Transform* p = &t;
    return LaunchValue<Vec3>(
        t, [p] { return p->position(); }, [p](const Vec3& v) { p->SetPosition(v); }, end, duration);
}

Tween LocalMove(Transform& t, Vec3 end, float duration) {
    Transform* p = &t;
    return LaunchValue<Vec3>(
        t, [p] { return p->localPosition(); }, [p](const Vec3& v) { p->SetLocalPosition(v); }, end,
        duration);
}

Tween LocalMoveX(Transform& t, float end, float duration) {
    return LocalAxis(t, 0, end, duration);
}
Tween LocalMoveY(Transform& t, float end, float duration) {
    return LocalAxis(t, 1, end, duration);
}
Tween LocalMoveZ(Transform& t, float end, float duration) {
    return LocalAxis(t, 2, end, duration);
}

Tween Rotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
    // The last argument picks the space in which angles are both read and written: true for world,
    // false for local.
    return Launch(t, tween_detail::MakeTween<EulerTween>(t, endEuler, mode, true), duration);
}

Tween LocalRotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
    return Launch(t, tween_detail::MakeTween<EulerTween>(t, endEuler, mode, false), duration);
}

Tween Scale(Transform& t, Vec3 end, float duration) {
    Transform* p = &t;
    return LaunchValue<Vec3>(
        t, [p] { return p->localScale(); }, [p](const Vec3& v) { p->SetLocalScale(v); }, end,
        duration);
}

Tween Scale(Transform& t, float end, float duration) {
    // The single number fills all three axes, so an uneven scale ends even: (1, 2, 1) tweened to 3
    // ends at (3, 3, 3).
    return Scale(t, Vec3(end), duration);
}

Tween Jump(Transform& t, Vec3 end, float power, int jumps, float duration) {
    return Launch(t, tween_detail::MakeTween<JumpTween>(t, end, power, jumps, true), duration);
}

Tween LocalJump(Transform& t, Vec3 end, float power, int jumps, float duration) {
    return Launch(t, tween_detail::MakeTween<JumpTween>(t, end, power, jumps, false), duration);
}

}  // namespace tween
}  // namespace sudsy
