#pragma once
// Tweens: a value moves from where it is to a target over a duration, shaped by an ease, after
// an optional delay, with loops and a completion callback. Tweens advance in the frame's tween
// phase in scaled time (so a time scale of 0 stops them), write their target every frame while
// they run, and land exactly on the end value. A tween knows its target: once that object or
// component is destroyed the tween does nothing and is dropped.
//
//     tween::LocalMove(cam.transform(), {0.2f, 2.2f, 2.48f}, 0.5f);        // out-quad by default
//     tween::LocalRotate(star.transform(), {0, 0, 360}, 0.5f, RotateMode::FullTurn);
//     tween::FillAmount(fill, fill.fillAmount() + incFactor, 0.25f)
//         .OnComplete(*this, [this] { LoadAdd(); });
//
// Timing matches waits: a tween started in frame N first advances in frame N + 1, and a tween of
// d seconds lands in the first frame at which d seconds of scaled time have passed since it was
// started (plus its delay). Start values are read when the delay is over, just before the first
// step. Tweens run in the order they were made, so of two tweens on one property the newer one
// wins. They run on hidden objects too. They belong to their scene: a scene load drops them,
// except those on an object that survives the load.
//
// UI, camera and material pieces plug in through the small target interfaces below (FadeTarget,
// FillTarget, AnchoredTarget, FieldOfViewTarget), or through `To` with a getter and a setter.
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/callback.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reusable.h"
#include "platform/core/type.h"

namespace sudsy {

namespace tween_detail {
class TweenCore;
}

// ---------------------------------------------------------------------------------------------
// Eases

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,  // flickers between start and end, settling on the end
};

// The ease of every tween that does not set one.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// "Use the ease's own parameter": 1.70158 overshoot for the back eases, 3 legs for the flash.
inline constexpr float kDefaultEaseParam = std::numeric_limits<float>::quiet_NaN();

// The eased fraction at t (clamped to 0..1). `param` is the overshoot of the back eases or the
// number of legs of the flash (an even count is made odd, so the flash settles on the end).
float EaseValue(Ease ease, float t, float param = kDefaultEaseParam);

const char* EaseName(Ease ease);
// Reads a name as written by EaseName ("OutBack"; letter case ignored).
bool ParseEase(std::string_view name, Ease& out);
std::vector<Ease> AllEases();

// ---------------------------------------------------------------------------------------------
// Settings

enum class LoopType {
    Restart,      // every loop runs from the start value again
    Yoyo,         // back and forth: odd loops run from the end back to the start
    Incremental,  // every loop adds the tween's change again
};

enum class RotateMode {
    // Each Euler angle takes the smallest turn to the target (from 275, a target of 380 is
    // reached by turning +105).
    Shortest,
    // The difference of the Euler angles is turned through as written, beyond 360 if need be
    // (0 to 360 is one whole turn).
    FullTurn,
    Beyond360 = FullTurn,
};

const char* LoopTypeName(LoopType type);
bool ParseLoopType(std::string_view name, LoopType& out);
const char* RotateModeName(RotateMode mode);
bool ParseRotateMode(std::string_view name, RotateMode& out);

// What a tween acts on. It says whether the target is still there, and identifies it for
// killing or pausing the tweens of one target.
class TweenLink {
public:
    // No target: the tween lives until it ends or its scene unloads.
    TweenLink() = default;
    // A scene object or component: gone once destroyed.
    TweenLink(const RefTarget& target);  // NOLINT(google-explicit-constructor)
    // A shared resource such as a material: gone once nobody else holds it.
    template <class T>
    TweenLink(const std::shared_ptr<T>& shared)  // NOLINT(google-explicit-constructor)
        : other_(shared), key_(static_cast<const void*>(shared.get())) {}

    bool bound() const { return key_ != nullptr; }
    // Linked to a scene object or component (such a tween may outlive a scene load with it).
    bool toSceneThing() const { return sceneThing_; }
    bool alive() const;
    // The pointer this link was made from; Kill(key) and Pause(key) match it.
    const void* key() const { return key_; }

private:
    std::weak_ptr<RefTarget> ref_;
    std::weak_ptr<const void> other_;
    const void* key_ = nullptr;
    bool sceneThing_ = false;
};

// ---------------------------------------------------------------------------------------------
// The tween handle

// A handle on a running tween. It never keeps the tween alive: once the tween is killed, or has
// completed and been dropped, every call does nothing and the queries read false. Setters are
// chainable and take effect at once; set the start-related ones (relative, delay) before the
// tween's first step.
class Tween {
public:
    Tween() = default;

    Tween& SetEase(Ease ease, float param = kDefaultEaseParam);
    Tween& SetDelay(float seconds);
    // `loops` runs of the duration each; -1 loops without end (and never completes).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The end value is taken as a change from the start value.
    Tween& SetRelative(bool relative = true);
    Tween& SetId(std::string id);
    // Advances in real time, unaffected by the time scale.
    Tween& SetUnscaledTime(bool unscaled = true);
    // With autoKill off a completed tween stays (paused at its end) and can be restarted.
    Tween& SetAutoKill(bool autoKill);
    // Runs once when the tween completes. Errors inside are logged and stop only the callback.
    Tween& OnComplete(Callback callback);
    // As above, but the callback belongs to `owner`: skipped once the owner is destroyed, and a
    // missing reference inside names the owner in the log.
    Tween& OnComplete(Component& owner, Callback callback);

    void Play();
    void Pause();
    void TogglePause();
    // From the start again, delay included, playing.
    void Restart();
    // Back to the start values, paused.
    void Rewind();
    // Jumps to the end now, runs the completion callback and (with autoKill) drops the tween.
    // Does nothing on a tween that loops without end.
    void Complete();
    // Stops the tween where it is; with `complete`, lands on the end first.
    void Kill(bool complete = false);

    // Not killed (a completed tween that is kept counts as active).
    bool IsActive() const;
    // Active, not paused and not complete (true during the delay).
    bool IsPlaying() const;
    bool IsComplete() const;
    // Seconds played since the delay ended, loops included.
    float Elapsed() const;
    int CompletedLoops() const;
    float Duration() const;
    std::string Id() const;

    explicit Tween(std::weak_ptr<tween_detail::TweenCore> core) : core_(std::move(core)) {}

private:
    std::shared_ptr<tween_detail::TweenCore> Lock() const { return core_.lock(); }
    std::weak_ptr<tween_detail::TweenCore> core_;
};

// ---------------------------------------------------------------------------------------------
// Targets that other modules implement

// Something with an opacity: UI graphics, materials.
class FadeTarget {
public:
    virtual ~FadeTarget() = default;
    virtual float alpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
};

// An image in fill mode. The image clamps the amount to 0..1; tweens pass any target through, so
// "fill + incFactor + 1" ends full.
class FillTarget {
public:
    virtual ~FillTarget() = default;
    virtual float fillAmount() const = 0;
    virtual void SetFillAmount(float amount) = 0;
};

// A UI rectangle's position relative to its anchor, in reference-canvas units.
class AnchoredTarget {
public:
    virtual ~AnchoredTarget() = default;
    virtual Vec2 anchoredPosition() const = 0;
    virtual void SetAnchoredPosition(Vec2 position) = 0;
};

// A camera's vertical field of view, in degrees.
class FieldOfViewTarget {
public:
    virtual ~FieldOfViewTarget() = default;
    virtual float fieldOfView() const = 0;
    virtual void SetFieldOfView(float degrees) = 0;
};

// ---------------------------------------------------------------------------------------------
// Making tweens

namespace tween {

// A tween of any value through a getter and a setter. T is float, Vec2, Vec3, Vec4, Quat
// (spherical interpolation) or Color.
template <class T>
Tween To(TweenLink link, std::function<T()> get, std::function<void(const T&)> set, T end,
         float duration);

// Transforms. Positions in world or local space; a single local axis; rotations as Euler angles
// in degrees (world or local); local scale.
Tween Move(Transform& t, Vec3 end, float duration);
Tween LocalMove(Transform& t, Vec3 end, float duration);
Tween LocalMoveX(Transform& t, float end, float duration);
Tween LocalMoveY(Transform& t, float end, float duration);
Tween LocalMoveZ(Transform& t, float end, float duration);
Tween Rotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode = RotateMode::Shortest);
Tween LocalRotate(Transform& t, Vec3 endEuler, float duration,
                  RotateMode mode = RotateMode::Shortest);
Tween Scale(Transform& t, Vec3 end, float duration);
Tween Scale(Transform& t, float end, float duration);
// Moves to `end` in `jumps` hops of height `power` (a parabola each) over `duration` in all.
Tween Jump(Transform& t, Vec3 end, float power, int jumps, float duration);
Tween LocalJump(Transform& t, Vec3 end, float power, int jumps, float duration);

// Targets of other modules. A target that is a scene component is linked to it; a shared
// resource (a material) is passed as its shared pointer.
Tween Fade(FadeTarget& target, float endAlpha, float duration);
template <class T>
Tween Fade(const std::shared_ptr<T>& target, float endAlpha, float duration) {
    FadeTarget& f = *target;
    return To<float>(
        TweenLink(target), [&f] { return f.alpha(); }, [&f](const float& a) { f.SetAlpha(a); },
        endAlpha, duration);
}
// A material's colour, or only its alpha (the colour stays), for any shared resource with a
// `color` member; the tween lives while someone else holds the material.
template <class M>
Tween MaterialColor(const std::shared_ptr<M>& material, Color end, float duration) {
    M* m = material.get();
    return To<Color>(
        TweenLink(material), [m] { return m->color; }, [m](const Color& c) { m->color = c; }, end,
        duration);
}
template <class M>
Tween MaterialFade(const std::shared_ptr<M>& material, float endAlpha, float duration) {
    M* m = material.get();
    return To<float>(
        TweenLink(material), [m] { return m->color.a; }, [m](const float& a) { m->color.a = a; },
        endAlpha, duration);
}
Tween FillAmount(FillTarget& target, float end, float duration);
Tween AnchorPos(AnchoredTarget& target, Vec2 end, float duration);
Tween AnchorPosX(AnchoredTarget& target, float end, float duration);
Tween AnchorPosY(AnchoredTarget& target, float end, float duration);
Tween FieldOfView(FieldOfViewTarget& target, float endDegrees, float duration);

// Tweens of one target (the object of a transform tween, the component or resource otherwise).
// Each returns how many tweens it touched.
int Kill(const RefTarget& target, bool complete = false);
int Pause(const RefTarget& target);
int Play(const RefTarget& target);
// The same for a shared resource, by the pointer its tweens were made with.
int Kill(const void* targetKey, bool complete = false);
int Pause(const void* targetKey);
int Play(const void* targetKey);
// Tweens and preset tweens with this id, anywhere in the engine.
int PlayById(const std::string& id);
int PauseById(const std::string& id);
int RestartById(const std::string& id);
int KillById(const std::string& id);
// Preset tweens with this id on one object only.
int PlayById(Object& on, const std::string& id);
int PauseById(Object& on, const std::string& id);
int RestartById(Object& on, const std::string& id);

}  // namespace tween

// ---------------------------------------------------------------------------------------------
// The runner

class PresetTween;

// One per engine (Engine::Service<TweenRunner>()); advances every tween in the tween phase.
class TweenRunner {
public:
    explicit TweenRunner(Engine& engine);
    ~TweenRunner();
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    Tween Add(std::shared_ptr<tween_detail::TweenCore> tween);
    // Tweens not yet killed.
    int active() const;

    int Kill(const void* key, bool complete);
    int Pause(const void* key);
    int Play(const void* key);
    int PlayById(const std::string& id);
    int PauseById(const std::string& id);
    int RestartById(const std::string& id);
    int KillById(const std::string& id);

    // Preset tweens make their tween on first use, so by-id calls reach the ones not yet started.
    void RegisterPreset(PresetTween& preset);

    Engine& engine() const { return engine_; }

private:
    void Update();
    void DropSceneTweens();
    template <class F, class Act>
    int ForEachMatching(F&& match, const Act& act);
    void TouchPresets(const std::string& id);

    Engine& engine_;
    int phaseHandler_ = 0;
    std::vector<std::shared_ptr<tween_detail::TweenCore>> tweens_;
    static constexpr size_t kPresetsKept = 64;
    // Tweens alive at once: a level that starts a camera move every frame for a while runs
    // dozens.
    static constexpr size_t kTweensKept = 256;
    std::vector<std::weak_ptr<RefTarget>> presets_;
    // The by-key and by-id calls' lists, kept: levels make them while they play.
    Reusable<std::vector<std::shared_ptr<tween_detail::TweenCore>>> hit_;
    Reusable<std::vector<std::shared_ptr<RefTarget>>> livePresets_;
};

// ---------------------------------------------------------------------------------------------
// Preset tweens: a tween described in the scene and played or paused by command or by id.

enum class PresetKind {
    Move,
    LocalMove,
    Rotate,
    LocalRotate,
    Scale,
    LocalJump,
    Fade,         // the first component of the target object that can fade
    FillAmount,   // ... that fills
    AnchorPos,    // ... that has an anchored position
    FieldOfView,  // ... that has a field of view
};
const char* PresetKindName(PresetKind kind);
bool ParsePresetKind(std::string_view name, PresetKind& out);

class PresetTween : public ComponentOf<PresetTween> {
    SUDSY_COMPONENT(PresetTween)
public:
    PresetKind kind = PresetKind::LocalMove;
    Ref<Object> target;       // the object tweened; this object when not set
    Vec3 endValue{0};         // positions, Euler angles, scales, anchored positions (x, y)
    float endValueFloat = 0;  // alpha, fill amount, field of view
    float duration = 1;
    Ease ease = kDefaultEase;
    float delay = 0;
    int loops = 1;  // -1: without end
    LoopType loopType = LoopType::Restart;
    RotateMode rotateMode = RotateMode::Shortest;
    float jumpPower = 1;
    int jumps = 1;
    std::string id;
    bool autoPlay = true;
    // Off by default, so that a finished preset can be restarted.
    bool autoKill = false;
    bool relative = false;
    bool unscaledTime = false;

    // Resumes the tween (making it on first use). A completed tween stays at its end; use Restart.
    void Play();
    void Pause();
    void TogglePause();
    void Restart();
    void Rewind();
    void Complete();
    void Kill();
    // Every tween and preset with the id, engine-wide (the usual button binding).
    void PlayById(std::string tweenId);
    void PauseById(std::string tweenId);
    void RestartById(std::string tweenId);

    // The tween, made on first use (paused); an empty handle if the preset cannot be made.
    Tween tween();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    friend class TweenRunner;
    // A by-id command reached this preset: make its tween, and let the command decide.
    void Touch();
    Tween Make();

    // Not copied: a copy of the object gets a tween of its own.
    struct Runtime {
        Tween tween;
        bool made = false;
        bool commanded = false;  // a command before Start overrides autoPlay
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) { return *this; }
    };
    Runtime run_;
};

void RegisterTweenTypes(TypeRegistry& registry);

// Scene files name eases, loop types, rotation modes and preset kinds by name ("OutBack");
// whole numbers are accepted too.
template <>
struct FieldCodec<Ease> : FieldCodecBase<Ease> {
    static void Read(Ease& v, const nlohmann::json& j, SceneResolver& r);
};
template <>
struct FieldCodec<LoopType> : FieldCodecBase<LoopType> {
    static void Read(LoopType& v, const nlohmann::json& j, SceneResolver& r);
};
template <>
struct FieldCodec<RotateMode> : FieldCodecBase<RotateMode> {
    static void Read(RotateMode& v, const nlohmann::json& j, SceneResolver& r);
};
template <>
struct FieldCodec<PresetKind> : FieldCodecBase<PresetKind> {
    static void Read(PresetKind& v, const nlohmann::json& j, SceneResolver& r);
};

}  // namespace sudsy
