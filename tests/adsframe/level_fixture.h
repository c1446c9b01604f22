#pragma once
// A level scene in miniature (MiniLevelTest): a main camera, the task bar, a level-complete screen
// with the child layout it needs, the before/after canvas, and a small controller that follows the
// frame the way the level controllers do.
#include <string>
#include <vector>

#include "flow/level_complete.h"
#include "flow/run_state.h"
#include "levels/frame/frame.h"
#include "platform/audio/audio_source.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "tests/adsframe/fixture.h"

namespace sudsy::test {

// Three below-threshold tasks on one counter (`ratio`, which the test sets), in order, each with
// its once flag; the last starts the completion of the chosen shape.
class FakeLevel : public ComponentOf<FakeLevel> {
    SUDSY_COMPONENT(FakeLevel)
public:
    Ref<Image> fill;
    frame::RevealFields reveal;
    int noOfTask = 3;
    float incFactor = 0;
    float thresholds[3] = {0.9f, 0.5f, 0.1f};
    float ratio = 0;  // the coverage counter: 0 until its first count
    bool confetti = false;
    Vec3 endView{0, 2, -5};

    // What happened, for the tests.
    int taskSteps = 0;
    int completions = 0;
    double startTime = -1;
    double firstTaskTime = -1;
    double revealTime = -1;
    long revealFrame = -1;

    void Start() override {
        startTime = engine().time.sceneTime;
        paintController = false;
        for (bool& t : task) t = false;
        is_SceneComplete = false;
        frame::SchedulePaintEnabler(*this, "PaintEnabler");
        incFactor = frame::IncFactor(noOfTask);
    }
    void PaintEnabler() { paintController = true; }
    void Update() override {
        if (GalleryOpen()) return;
        for (int k = 0; k < 3; ++k) {
            if (k > 0 && !task[k - 1]) break;
            if (!frame::PassBelow(ratio, thresholds[k], paintController, task[k])) continue;
            if (taskSteps++ == 0) firstTaskTime = engine().time.sceneTime;
            frame::TaskStep(*fill, incFactor);
            if (k == 2 && frame::Once(is_SceneComplete)) {
                ++completions;
                engine().StartSequence(*this, confetti ? reloadScene() : SceneComplete());
            }
        }
    }
    Sequence SceneComplete() {
        co_await Wait(0.5f);
        frame::CameraStep(*this, {.localPosition = endView, .duration = 0.25f, .delay = 0.2f},
                          [this] { BeforeAfterFun(); });
        co_await Wait(2);
        frame::HandOff();
    }
    Sequence reloadScene() {
        return frame::ConfettiLoop({.firstWait = 1, .reveal = [this] { BeforeAfterFun(); }});
    }
    void BeforeAfterFun() {
        revealTime = engine().time.sceneTime;
        revealFrame = engine().time.frameCount;
        frame::BeforeAfter(*this,
                           {.scene = reveal, .revealPosition = {0.5f, 0, 0}, .endView = endView});
    }

private:
    bool paintController = false;
    bool task[3] = {false, false, false};
    bool is_SceneComplete = false;
};

inline const TypeInfo& FakeLevel::Type() {
    static const TypeInfo t = TypeBuilder<FakeLevel>("FakeLevel")
                                  .Op("PaintEnabler", &FakeLevel::PaintEnabler)
                                  .Op("SceneComplete", &FakeLevel::SceneComplete)
                                  .Op("reloadScene", &FakeLevel::reloadScene)
                                  .Build();
    return t;
}

// Owns sequences in tests that start one directly.
class SequenceOwner : public ComponentOf<SequenceOwner> {
    SUDSY_COMPONENT(SequenceOwner)
};

inline const TypeInfo& SequenceOwner::Type() {
    static const TypeInfo t = TypeBuilder<SequenceOwner>("SequenceOwner").Build();
    return t;
}

class MiniLevelTest : public GameTest {
protected:
    MiniLevelTest() {
        Object& cam = engine.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        camera = &cam.AddComponent<Camera>();
        canvas = &engine.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        fill = &UiElement("fill", canvas).AddComponent<Image>();
        fill->SetFillAmount(0);
        BuildScreen();
    }

    Object& UiElement(const std::string& name, Object* parent) {
        Object& o = engine.CreateObject(name, &parent->transform());
        o.AddComponent<RectTransform>();
        return o;
    }
    // A source with a short clip that waits to be played.
    AudioSource& Sound(const std::string& name) {
        Object& o = engine.CreateObject(name);
        o.SetActive(false);
        auto& source = o.AddComponent<AudioSource>();
        AudioClip clip{name, kClipSampleRate, std::vector<float>(kClipSampleRate / 10, 0.1f)};
        source.SetClip(std::make_shared<AudioClipAsset>(std::move(clip)));
        source.SetPlayOnAwake(false);
        o.SetActive(true);
        return source;
    }
    // How many times the named source has started playing.
    int Plays(const std::string& name) const {
        int n = 0;
        for (const auto& e : Of("audio"))
            if (e["name"] == name && e["action"] == "play") ++n;
        return n;
    }

    // The level-complete screen: LevelPanel > backdrop > content (the next button at child 5),
    // the award pictures, the payout picture and the skip button it hides.
    void BuildScreen() {
        UiElement("Skip", canvas);
        Object& panel = UiElement("LevelPanel", canvas);
        Object& backdrop = UiElement("Backdrop", &panel);
        backdrop.AddComponent<Image>().SetAlpha(0);
        Object& content = UiElement("Content", &backdrop);
        for (int k = 0; k < 6; ++k) UiElement("Item" + std::to_string(k), &content);
        UiElement("Gallery", &panel);
        Object& holder = engine.CreateObject("LevelComplete");
        holder.SetActive(false);
        screen = &holder.AddComponent<LevelCompleteScript>();
        screen->LevelPanel = &panel;
        screen->getCoin = &UiElement("getCoin", &content).AddComponent<Image>();
        for (int k = 0; k < 3; ++k) {
            screen->myAwardImage.push_back(
                &UiElement("Award" + std::to_string(k), &content).AddComponent<Image>());
            screen->AwardImgParent.push_back(
                &UiElement("Frame" + std::to_string(k), &content).AddComponent<Image>());
            screen->stars.push_back(&UiElement("Star" + std::to_string(k), &content));
        }
        screen->PanelBlow = &Sound("PanelBlow");
        screen->StarSound = &Sound("StarSound");
        holder.SetActive(true);
    }

    // The level's controller with the before/after canvas.
    FakeLevel& PlaceLevel(bool confetti = false) {
        Object& ba = UiElement("BeforeAfterCanvas", canvas);
        Object& before = UiElement("BeforeText", &ba);
        Object& after = UiElement("AfterText", &ba);
        ba.SetActive(false);
        Object& half = engine.CreateObject("HalfDirtyMesh");
        half.transform().SetLocalPosition({30, 0, 0});
        Object& o = engine.CreateObject("Controller");
        o.SetActive(false);
        FakeLevel& level = o.AddComponent<FakeLevel>();
        level.fill = fill;
        level.reveal.BeforeAfterCanvas = &ba;
        level.reveal.HalfDirtyMesh = &half;
        level.reveal.BeforeText = &before;
        level.reveal.AfterText = &after;
        level.reveal.Woosh = &Sound("Woosh");
        level.reveal.InterfaceSFx = &Sound("InterfaceSFx");
        level.confetti = confetti;
        o.SetActive(true);
        return level;
    }

    Camera* camera = nullptr;
    Object* canvas = nullptr;
    Image* fill = nullptr;
    LevelCompleteScript* screen = nullptr;
};

}  // namespace sudsy::test
