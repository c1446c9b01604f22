// Preset tweens: a tween described by scene fields, made on first use and driven by commands
// (operations by name) or by id.
#include "platform/core/log.h"
#include "platform/tween/tween_core.h"

namespace sudsy {

namespace {

// Finds the first live component, in the object's order, that implements interface I, whatever its
// concrete class. The object keeps ownership of the result; null means there is none.
template <class I>
I* FindTargetComponent(Object& o) {
    for (const auto& c : o.components())
        if (c->alive())
            if (auto* t = dynamic_cast<I*>(c.get())) return t;
    return nullptr;
}

}  // namespace

const TypeInfo& PresetTween::Type() {
    static const TypeInfo t = TypeBuilder<PresetTween>("PresetTween")
                                  .Field("kind", &PresetTween::kind)
                                  .Field("target", &PresetTween::target)
                                  .Field("endValue", &PresetTween::endValue)
                                  .Field("endValueFloat", &PresetTween::endValueFloat)
                                  .Field("duration", &PresetTween::duration)
                                  .Field("ease", &PresetTween::ease)
                                  .Field("delay", &PresetTween::delay)
                                  .Field("loops", &PresetTween::loops)
                                  .Field("loopType", &PresetTween::loopType)
                                  .Field("rotateMode", &PresetTween::rotateMode)
                                  .Field("jumpPower", &PresetTween::jumpPower)
                                  .Field("jumps", &PresetTween::jumps)
                                  .Field("id", &PresetTween::id)
                                  .Field("autoPlay", &PresetTween::autoPlay)
                                  .Field("autoKill", &PresetTween::autoKill)
                                  .Field("relative", &PresetTween::relative)
                                  .Field("unscaledTime", &PresetTween::unscaledTime)
                                  .Op("Play", &PresetTween::Play)
                                  .Op("Pause", &PresetTween::Pause)
                                  .Op("TogglePause", &PresetTween::TogglePause)
                                  .Op("Restart", &PresetTween::Restart)
                                  .Op("Rewind", &PresetTween::Rewind)
                                  .Op("Complete", &PresetTween::Complete)
                                  .Op("Kill", &PresetTween::Kill)
                                  .Op("PlayById", &PresetTween::PlayById)
                                  .Op("PauseById", &PresetTween::PauseById)
                                  .Op("RestartById", &PresetTween::RestartById)
                                  .Build();
    return t;
}

void PresetTween::Awake() {
    // Registering does not create the tween; that waits for the first call to tween().
    engine().Service<TweenRunner>().RegisterPreset(*this);
}

void PresetTween::Start() {
    // A command given before Start takes precedence: a Pause sent early is not undone by autoPlay.
    if (run_.commanded) return;
    // The tween is made here even without autoPlay, so from then on it exists, paused.
    Tween t = tween();
    if (autoPlay) t.Play();
}

void PresetTween::OnDestroy() {
    // Goes to the stored handle directly, because tween() would create a tween just to kill it.
    run_.tween.Kill();
}

// Returns the preset's tween, making it on first use. It is paused at once, so nothing moves until
// a command or autoPlay starts it.
Tween PresetTween::tween() {
    if (!run_.made) {
        // Set before Make, and kept when Make comes back empty, so a missing component is logged
        // once rather than at every command.
        run_.made = true;
        run_.tween = Make();
        run_.tween.Pause();
    }
    return run_.tween;
}

// Counts as a command, which keeps Start from autoplaying, and makes the tween without playing it.
void PresetTween::Touch() {
    run_.commanded = true;
    tween();
}

// Builds a tween from the current field values. Once it is made, changing a field such as duration
// or ease has no effect on it until Restart has to build a new one.
Tween PresetTween::Make() {
    Object& on = target ? *target.get() : object();
    Transform& t = on.transform();
    // Logs the missing component and yields an empty Tween, which is returned straight away and so
    // skips the shared settings at the end.
    auto missing = [&](const char* what) {
        Log("PresetTween on '" + object().name + "': a " + PresetKindName(kind) +
            " preset needs a component that " + what + " on '" + on.name + "'; nothing will play");
        return Tween();
    };
    Tween made;
    switch (kind) {
        case PresetKind::Move:
            made = tween::Move(t, endValue, duration);
            break;
        case PresetKind::LocalMove:
            made = tween::LocalMove(t, endValue, duration);
            break;
        case PresetKind::Rotate:
            made = tween::Rotate(t, endValue, duration, rotateMode);
            break;
        case PresetKind::LocalRotate:
            made = tween::LocalRotate(t, endValue, duration, rotateMode);
            break;
        case PresetKind::Scale:
            made = tween::Scale(t, endValue, duration);
            break;
        case PresetKind::LocalJump:
            made = tween::LocalJump(t, endValue, jumpPower, jumps, duration);
            break;
        case PresetKind::Fade:
            // The kinds driven by a single number read endValueFloat; the position, rotation and
            // scale kinds read endValue.
            if (auto* f = FindTargetComponent<FadeTarget>(on)) {
                made = tween::Fade(*f, endValueFloat, duration);
                break;
            }
            return missing("can fade");
        case PresetKind::FillAmount:
            if (auto* f = FindTargetComponent<FillTarget>(on)) {
                made = tween::FillAmount(*f, endValueFloat, duration);
                break;
            }
            return missing("fills");
        case PresetKind::AnchorPos:
            if (auto* a = FindTargetComponent<AnchoredTarget>(on)) {
                // Uses x and y of endValue and drops z.
                made = tween::AnchorPos(*a, Vec2(endValue), duration);
                break;
            }
            return missing("has an anchored position");
        case PresetKind::FieldOfView:
            if (auto* c = FindTargetComponent<FieldOfViewTarget>(on)) {
                made = tween::FieldOfView(*c, endValueFloat, duration);
                break;
            }
            return missing("has a field of view");
    }
    // Applied in one place so that every kind honours the same settings; a new kind only has to
    // assign made and break.
    made.SetEase(ease)
        .SetDelay(delay)
        .SetLoops(loops, loopType)
        .SetRelative(relative)
        .SetId(id)
        .SetAutoKill(autoKill)
        .SetUnscaledTime(unscaledTime);
    return made;
}

// Like the other commands, marks the preset as commanded before anything else, so a Start that
// comes later leaves the tween alone.
void PresetTween::Play() {
    run_.commanded = true;
    tween().Play();
}

void PresetTween::Pause() {
    run_.commanded = true;
    tween().Pause();
}

void PresetTween::TogglePause() {
    run_.commanded = true;
    Tween t = tween();
    // Never played counts as paused.
    t.TogglePause();
}

void PresetTween::Restart() {
    run_.commanded = true;
    // Clearing made sends the next tween() call through Make again, with the field values of that
    // moment. A tween that is still active is kept and simply restarted.
    if (!tween().IsActive()) {
        // Finished with autoKill on, or killed: make it afresh.
        run_.made = false;
    }
    tween().Restart();
}

void PresetTween::Rewind() {
    run_.commanded = true;
    tween().Rewind();
}

void PresetTween::Complete() {
    run_.commanded = true;
    // On a preset that was never played this first makes the tween, then completes it.
    tween().Complete();
}

void PresetTween::Kill() {
    run_.commanded = true;
    // made stays true after a kill, so a later Play reaches the killed tween; Restart is the
    // command that builds a new one.
    tween().Kill();
}

void PresetTween::PlayById(std::string tweenId) {
    // Here tween:: means the namespace, not the method of that name, because lookup before ::
    // ignores functions. This form takes no object, so it is not tied to the one this preset sits
    // on.
    tween::PlayById(tweenId);
}
void PresetTween::PauseById(std::string tweenId) {
    tween::PauseById(tweenId);
}
void PresetTween::RestartById(std::string tweenId) {
    tween::RestartById(tweenId);
}

namespace tween {

namespace {
// Runs act on each live preset of the object with this id and returns how many there were; 0 means
// nothing matched.
template <class F>
int ForPresetsOn(Object& on, const std::string& id, F&& act) {
    // Levels play and pause their rolls every frame: no list of the presets is made.
    int n = 0;
    const auto& components = on.components();
    // Walks by index and asks for the size each turn, so the loop holds up if act leads to a
    // component being added.
    for (size_t k = 0; k < components.size(); ++k) {
        auto* p = dynamic_cast<PresetTween*>(components[k].get());
        // Ids are compared exactly, case included, unlike the enum names. An empty id matches
        // presets whose id is empty.
        if (p != nullptr && p->alive() && p->id == id) {
            act(*p);
            ++n;
        }
    }
    return n;
}
}  // namespace

// Reaches only presets on the given object, and goes through their own Play, so they count as
// commanded and are made if need be.
int PlayById(Object& on, const std::string& id) {
    return ForPresetsOn(on, id, [](PresetTween& p) { p.Play(); });
}
int PauseById(Object& on, const std::string& id) {
    return ForPresetsOn(on, id, [](PresetTween& p) { p.Pause(); });
}
// Since it uses the preset's Restart, this also brings back presets whose tween has finished and
// been killed.
int RestartById(Object& on, const std::string& id) {
    return ForPresetsOn(on, id, [](PresetTween& p) { p.Restart(); });
}

}  // namespace tween

void RegisterTweenTypes(TypeRegistry& registry) {
    registry.Add(PresetTween::Type());
}

}  // namespace sudsy
