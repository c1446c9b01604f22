// Tweens through accessors: the generic `To`, the targets other modules implement, and the
// engine-wide commands by target and by id.
#include <algorithm>

#include "platform/core/log.h"
#include "platform/tween/tween_core.h"

namespace sudsy {

namespace {

// Looked up through the current engine on each call and not kept, so every command below acts on
// the runner of whichever engine is current at that moment.
TweenRunner& Runner() {
    return Engine::Current().Service<TweenRunner>();
}

// A target interface must belong to a scene component, so the tween knows when it is gone.
template <class I>
bool LinkTo(I& target, const char* kind, TweenLink& link) {
    // The target interfaces don't derive from RefTarget, so this is a sideways cast that succeeds
    // only when the concrete object inherits from both. The link is assigned only on success.
    if (const auto* ref = dynamic_cast<const RefTarget*>(&target)) {
        link = TweenLink(*ref);
        return true;
    }
    Log(std::string("A ") + kind +
        " tween needs a scene component as its target (pass a shared resource by its shared "
        "pointer); nothing was tweened");
    return false;
}

}  // namespace

namespace tween {

// The body lives here and not in the header, so only the value types instantiated below can be
// linked. A new type needs its own line there.
template <class T>
Tween To(TweenLink link, std::function<T()> get, std::function<void(const T&)> set, T end,
         float duration) {
    auto core =
        tween_detail::MakeTween<tween_detail::ValueTween<T>>(std::move(get), std::move(set), end);
    // Link and duration go in before Add, because the move leaves this pointer empty. A negative
    // or NaN duration becomes 0: max(0, -2) is 0.
    core->link = std::move(link);
    core->duration = std::max(0.0f, duration);
    return Runner().Add(std::move(core));
}

template Tween To<float>(TweenLink, std::function<float()>, std::function<void(const float&)>,
                         float, float);
template Tween To<Vec2>(TweenLink, std::function<Vec2()>, std::function<void(const Vec2&)>, Vec2,
                        float);
template Tween To<Vec3>(TweenLink, std::function<Vec3()>, std::function<void(const Vec3&)>, Vec3,
                        float);
template Tween To<Vec4>(TweenLink, std::function<Vec4()>, std::function<void(const Vec4&)>, Vec4,
                        float);
template Tween To<Quat>(TweenLink, std::function<Quat()>, std::function<void(const Quat&)>, Quat,
                        float);
template Tween To<Color>(TweenLink, std::function<Color()>, std::function<void(const Color&)>,
                         Color, float);

// On a target that is no scene component this returns an empty handle, so chained setters do
// nothing and an OnComplete callback never runs.
Tween Fade(FadeTarget& target, float endAlpha, float duration) {
    TweenLink link;
    if (!LinkTo(target, "fade", link)) return {};
    // The accessors outlive this call and hold a bare pointer, which doesn't keep the target
    // alive. They rely on the link to stop the tween once the component is gone.
    FadeTarget* p = &target;
    return To<float>(
        link, [p] { return p->alpha(); }, [p](const float& a) { p->SetAlpha(a); }, endAlpha,
        duration);
}

Tween FillAmount(FillTarget& target, float end, float duration) {
    TweenLink link;
    if (!LinkTo(target, "fill amount", link)) return {};
    FillTarget* p = &target;
    return To<float>(
        link, [p] { return p->fillAmount(); }, [p](const float& v) { p->SetFillAmount(v); }, end,
        duration);
}

Tween AnchorPos(AnchoredTarget& target, Vec2 end, float duration) {
    TweenLink link;
    if (!LinkTo(target, "anchored position", link)) return {};
    AnchoredTarget* p = &target;
    // Both coordinates are written at each step, so this overrides a single-axis tween made
    // earlier on the same target.
    return To<Vec2>(
        link, [p] { return p->anchoredPosition(); },
        [p](const Vec2& v) { p->SetAnchoredPosition(v); }, end, duration);
}

namespace {
// The axis is 0 for x or 1 for y and isn't checked here.
Tween AnchorAxis(AnchoredTarget& target, int axis, float end, float duration) {
    TweenLink link;
    if (!LinkTo(target, "anchored position", link)) return {};
    AnchoredTarget* p = &target;
    return To<float>(
        link, [p, axis] { return p->anchoredPosition()[axis]; },
        [p, axis](const float& v) {
            // Reads the position afresh and replaces one coordinate, so an x tween and a y tween
            // can run together. At (10, 5), an x step to 12 writes (12, 5).
            Vec2 a = p->anchoredPosition();
            a[axis] = v;
            p->SetAnchoredPosition(a);
        },
        end, duration);
}
}  // namespace

Tween AnchorPosX(AnchoredTarget& target, float end, float duration) {
    return AnchorAxis(target, 0, end, duration);
}

Tween AnchorPosY(AnchoredTarget& target, float end, float duration) {
    return AnchorAxis(target, 1, end, duration);
}

Tween FieldOfView(FieldOfViewTarget& target, float endDegrees, float duration) {
    TweenLink link;
    if (!LinkTo(target, "field-of-view", link)) return {};
    FieldOfViewTarget* p = &target;
    return To<float>(
        link, [p] { return p->fieldOfView(); }, [p](const float& v) { p->SetFieldOfView(v); },
        endDegrees, duration);
}

int Kill(const RefTarget& target, bool complete) {
    // The key is the address of the RefTarget part. With several base classes, the address of an
    // interface part such as FadeTarget can differ and would then match no tween.
    return Kill(&target, complete);
}
int Pause(const RefTarget& target) {
    return Pause(static_cast<const void*>(&target));
}
int Play(const RefTarget& target) {
    return Play(static_cast<const void*>(&target));
}
int Kill(const void* targetKey, bool complete) {
    return Runner().Kill(targetKey, complete);
}
int Pause(const void* targetKey) {
    return Runner().Pause(targetKey);
}
int Play(const void* targetKey) {
    return Runner().Play(targetKey);
}
int PlayById(const std::string& id) {
    return Runner().PlayById(id);
}
int PauseById(const std::string& id) {
    return Runner().PauseById(id);
}
int RestartById(const std::string& id) {
    return Runner().RestartById(id);
}
int KillById(const std::string& id) {
    return Runner().KillById(id);
}

}  // namespace tween
}  // namespace sudsy
