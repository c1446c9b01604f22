#pragma once
// The shape shared by the one-tool levels (laser tray, weighing scale, carpet, knife): the player
// drags one tool over one dirty object; a touch switches the tool's effect and sound on and its
// release switches them off; once the dirt layer's alpha ratio falls below the level's threshold
// the bar fills, the dirt and the tool go, and a short sequence moves the camera out, plays the
// end effect, runs the before/after reveal and hands off. Each level is a class of its own that
// names its scene fields and fills in its row of a small table of differences.
#include "levels/frame/frame.h"
#include "platform/audio/audio_source.h"
#include "platform/core/sequence.h"
#include "platform/core/type.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/particles.h"
#include "platform/ui/ui.h"

namespace sudsy {

// What the levels of the family do differently.
struct OneToolRow {
    // The test and the touch handling run every frame rather than every physics step.
    bool everyFrame = false;
    // The task ends once the dirt's alpha ratio is below this.
    float cleanBelow = 0.09f;
    enum class RatioLog { EveryRun, WhileDirty, None };
    RatioLog log = RatioLog::EveryRun;
    enum class BeganVibration { AfterEffect, BeforeEffect, None };
    BeganVibration beganVibration = BeganVibration::AfterEffect;
    bool chime = true;
    float firstWait = 1;
    Vec3 endView{0};
    float cameraSeconds = 0.5f;
    float waitAfterCamera = 1;
    Vec3 revealView{0};
    Vec3 revealPosition{0};
    float finalWait = 3;
};

class OneToolLevel : public Component {
public:
    static constexpr float kPaintDelay = 3;
    // Soft vibrations come on every this many runs with a moving touch.
    static constexpr int kVibrationEvery = 5;

    // The level's own names for its tool's parts.
    struct Parts {
        Ref<AudioSource>& sound;  // enabled while touched, silenced at the end
        Ref<Object>& tool;        // hidden at the end
        Ref<Object>& dirty;       // its renderer goes off at the end
        Ref<Object>& effect;      // shown while touched; a child of the tool
    };

    // Scene wiring common to the family.
    Ref<ParticleSystem> EndPs;
    Ref<AudioSource> EndSound;
    Ref<AudioSource> Ting;
    Ref<Object> Cam;
    Ref<Image> fill;
    frame::RevealFields reveal;

    // The dirt layer's counter, taken on start.
    Ref<CoverageCounterComponent> CC;
    bool Cleanerbool = false;
    bool Waitbool = false;
    int noOfTask = 1;
    float incFactor = 1;
    // Runs counted while the touch moves; never reset.
    int counter = 0;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    // The paint enabler, called by name 3 s after start.
    void BoolFun();
    void cleanValChecking();
    Sequence SceneComplete();
    void BeforeAfterFun();

    const OneToolRow& row() const { return row_; }
    virtual Parts parts() = 0;
    // A touch that began on the scene (not on a button) is down.
    bool touching() const { return touching_; }

protected:
    explicit OneToolLevel(const OneToolRow& row) : row_(row) {}
    // The counters the level reads, on start.
    virtual void TakeCounters();
    // Whether the dirt is gone far enough, with the counters taken.
    virtual bool Clean() const;
    // Switches the dirty renderers off at the end of the task.
    virtual void HideDirt();

    // The type table of a member of the family: its declared fields, the common ones and the
    // common operations.
    template <class T>
    static TypeBuilder<T> FamilyFields(const char* typeName);

    static bool HasCounted(const Ref<CoverageCounterComponent>& counter);
    static float AlphaRatio(const Ref<CoverageCounterComponent>& counter);

private:
    void Run();
    void TouchInput();
    void TouchBegan();
    void TouchEnded();

    OneToolRow row_;
    bool touching_ = false;
};

template <class T>
TypeBuilder<T> OneToolLevel::FamilyFields(const char* typeName) {
    TypeBuilder<T> b = Fields<T>(typeName);
    b.template Field<Ref<ParticleSystem>>("EndPs", &T::EndPs)
        .template Field<Ref<AudioSource>>("EndSound", &T::EndSound)
        .template Field<Ref<Object>>("Cam", &T::Cam)
        .template Field<Ref<Image>>("fill", &T::fill)
        .template Field<frame::RevealFields>("reveal", &T::reveal)
        .template Op<void>("BoolFun", &T::BoolFun)
        .template Op<void>("cleanValChecking", &T::cleanValChecking)
        .template Op<Sequence>("SceneComplete", &T::SceneComplete)
        .template Op<void>("BeforeAfterFun", &T::BeforeAfterFun);
    if (T::kRow.chime) b.template Field<Ref<AudioSource>>("Ting", &T::Ting);
    return b;
}

}  // namespace sudsy
