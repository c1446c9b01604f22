/*
 * Runs the windscreen level from one per-frame loop over a few phase flags. Start plays the
 * shutter intro, whose last callback hands out a foam sprayer; after that Update moves the bar,
 * tests the foam counter and reads the pointer. A high foam ratio leads through FoamCallback to
 * the water gun and arms the opposite test, and a low ratio then hands out the wiper. Tool changes
 * go through HandOut, whichever button or phase change asks for them. S1, S2 and S3 record
 * finished phases and steer both the bar and the buttons that come back.
 */
#include "levels/vehicle/WindScreenScript.h"

#include <algorithm>

#include "ads/vibration_manager.h"
#include "flow/level_complete.h"
#include "levels/frame/frame.h"
#include "levels/vehicle/WiperScript.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/prefs/prefs.h"
#include "platform/render/particles.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace sudsy {

namespace {

void Show(const Ref<Object>& o, bool on) {
    o->SetActive(on);
}

void ShowButton(const Ref<Button>& b, bool on) {
    b->object().SetActive(on);
}

constexpr Vec3 kPlayPosition{-0.299f, 6.599f, 2.859f};
constexpr Vec3 kPlayRotation{32, 180, 0};
constexpr Vec3 kFoamDonePosition{-0.37f, 5.929f, 4.56f};
constexpr Vec3 kFoamDoneRotation{21, 180, 0};
constexpr Vec3 kWiperPosition{-0.2989f, 7.05f, 1.25f};
constexpr Vec3 kWiperRotation{60, 180, 0};

}  // namespace

const TypeInfo& WindScreenScript::Type() {
    using T = WindScreenScript;
    static const TypeInfo t = Fields<T>("WindScreenScript")
                                  .Op(SUDSY_NAME(ActiveTools))
                                  .Op(SUDSY_NAME(ShutterFunction))
                                  .Op(SUDSY_NAME(fillbarFun))
                                  .Op(SUDSY_NAME(FoamCleaningVal))
                                  .Op(SUDSY_NAME(UIButtonSelector))
                                  .Op(SUDSY_NAME(ToolsActivation))
                                  .Build();
    return t;
}

void WindScreenScript::Awake() {
    Log("FS1 value " + FloatText(Prefs::Current().GetFloat("FS1")));
    ActiveTools();
}

void WindScreenScript::ActiveTools() {
    if (frame::Unlocked("FS1")) Log("Working");
    frame::UnlockGallery(mygalleryButtons);
    if (frame::Unlocked("FS1")) Log("Working in if");
    // The guns are dimmed while the foam phase runs.
    for (int k = 0; k < 5; ++k) ShowButton(dark.at(k), k >= 2);
}

void WindScreenScript::Start() {
    Show(OrignalScreen, false);
    ShutterBool = false;
    FoamPlay = false;
    BoolWaterRatioA = false;
    Show(WindBubbleScreen, false);
    // Takes whichever counter the search returns; both tests in FoamCleaningVal read this one for
    // the whole level.
    FoamCC = engine().FindObjectOfType<CoverageCounterComponent>();
    // A press plays the foam and the water sound together, so the volumes decide which is heard.
    // Both stay at 0 until the intro ends, which keeps presses on the shutter from being heard as
    // spraying.
    FoamSound->SetVolume(0);
    WaterGunSound->SetVolume(0);
    FoamChecking = 0;
    WiperSoundBool = false;
    ShutterFunction();
}

// The two moves take 2 + 0.1 + 0.5 = 2.6 seconds and the camera another 0.5, so the sprayer is in
// hand after about 3.1. ShutterBool turns true only after the second move; from then on the guard
// makes further calls do nothing.
void WindScreenScript::ShutterFunction() {
    if (ShutterBool) return;
    ShutterPlaySound->Play();
    auto* rect = Shutter->GetComponent<RectTransform>();
    if (rect == nullptr) throw MissingReference("Shutter");
    tween::AnchorPosY(*rect, 2000, 2).SetEase(Ease::OutBack).OnComplete(*this, [this, rect] {
        tween::AnchorPosY(*rect, 2500, 0.5f)
            .SetDelay(0.1f)
            .SetEase(Ease::InBack)
            .OnComplete(*this, [this] {
                ShutterEnd->Play();
                // The raw rect pointer captured above is used for the last time when the second
                // move is set up, so the shutter can be given up here, one second later.
                engine().Destroy(&*Shutter, 1);
                ShutterBool = true;
                frame::CameraStep(*this,
                                  {.localPosition = kPlayPosition,
                                   .localEulerAngles = kPlayRotation,
                                   .duration = 0.5f,
                                   .camera = &*MyCamera},
                                  [this] {
                                      Show(HidePlan, false);
                                      // The pick comes before the button is hidden. HandOut also
                                      // shows the water gun and wiper buttons here, since S2 and
                                      // S3 are still false.
                                      FoamSprayerPick();
                                      ShowButton(FoamSprayBtn, false);
                                      FoamSound->SetVolume(1);
                                  });
            });
    });
}

void WindScreenScript::FoamSprayerPick() {
    HandOut(frame::Unlocked("FS1") ? FoamSprayer_2 : FoamSprayer);
}

// Tools are told apart by object identity. Example: handing out WaterSprayer in the foam phase
// hides both sprayers, the other guns and the wiper, and brings back the foam and wiper buttons.
// The button of the tool handed out is left as it is; callers that want it gone hide it
// afterwards.
void WindScreenScript::HandOut(const Ref<Object>& tool) {
    const Ref<Object>* sprayers[] = {&FoamSprayer, &FoamSprayer_2};
    const Ref<Object>* guns[] = {&WaterSprayer, &BlueWaterSprayer, &CyanWaterSprayer};
    bool foam = false;
    bool gun = false;
    for (const Ref<Object>* t : sprayers) foam |= t->get() == tool.get();
    for (const Ref<Object>* t : guns) gun |= t->get() == tool.get();
    const bool wiper = tool.get() == Wiper.get();
    for (const Ref<Object>* t : sprayers) Show(*t, t->get() == tool.get());
    for (const Ref<Object>* t : guns) Show(*t, t->get() == tool.get());
    Show(Wiper, wiper);
    // Two tools in hand would paint against each other under the one pointer.
    if (!foam && FoamChecking == 0) ShowButton(FoamSprayBtn, true);
    if (!gun && !S2) ShowButton(WaterGunBtn, true);
    if (!wiper && !S3) ShowButton(WiperBtn, true);
    // Only cleared here. Callers that hand out the wiper set it to true themselves after this
    // call.
    if (!wiper) WiperSoundBool = false;
}

// The bar moves before the ratios are tested, so a phase finished in this frame shows in the bar
// from the next one. The paintable layer is looked up again each frame because FoamCleaningVal may
// switch painting on for it right after.
void WindScreenScript::Update() {
    if (GalleryOpen()) return;
    fillbarFun();
    WiperScreenPaintable = engine().FindObjectOfType<PaintableLayer>();
    FoamCleaningVal();
    PointerHandling();
}

// Adds 0.01 a frame towards the mark of the phases finished: 0.3, then 0.7, then full, so the
// first stretch from empty takes about 30 frames. The flags stay set, and a branch gives way to
// the next one when its limit is reached; a late S2 therefore still fills up to 0.3 first.
void WindScreenScript::fillbarFun() {
    float fill = fillImage->fillAmount();
    if (S1 && fill < 0.3f) {
        fill += 0.01f;
    } else if (S2 && fill < 0.7f) {
        fill += 0.01f;
    } else if (S3 && !(fill > 1.0f)) {
        fill += 0.01f;
    }
    // With S3 set, a bar at 1 is raised to 1.01 every frame and brought back to 1 here.
    fillImage->SetFillAmount(std::clamp(fill, 0.0f, 1.0f));
}

void WindScreenScript::FoamCleaningVal() {
    // No once flag: the foam-end steps repeat every frame the ratio stays above the mark.
    if (static_cast<double>(FoamCC->alphaRatio()) > 0.55) {
        for (int k = 0; k < 5; ++k) ShowButton(dark.at(k), k < 2);
        // From here HandOut no longer brings the foam button back, and ToolsActivation accepts
        // guns in place of sprayers.
        FoamChecking = 1;
        FoamSound->SetVolume(0);
        Show(DirtyScreen, false);
        Show(FoamSprayer, false);
        Show(FoamSprayer_2, false);
        // Started again on each frame above the mark, so FoamCallback can run many times; its
        // FoamPlay test keeps the one-time steps to the first run.
        frame::CameraStep(*this,
                          {.localPosition = kFoamDonePosition,
                           .localEulerAngles = kFoamDoneRotation,
                           .duration = 0.5f,
                           .camera = &*MyCamera},
                          [this] { FoamCallback(); });
    }
    // The armed flag is needed because a counter that has not counted yet reads 0, which is also
    // below 0.005 and would end the water phase before any foam was there. It is cleared below, so
    // these steps run once.
    if (BoolWaterRatioA && FoamCC->alphaRatio() < 0.005f) {
        // Has to be true before HandOut(Wiper) runs in the callback, or the water gun button would
        // come back.
        S2 = true;
        Ting->Play();
        WaterGunSound->SetVolume(0);
        PlayWithWater->object().SetActive(false);
        Show(WaterSprayer, false);
        Show(BlueWaterSprayer, false);
        Show(CyanWaterSprayer, false);
        WiperScreenPaintable->SetPaintEnabled(true);
        BoolWaterRatioA = false;
        for (const auto& b : mygalleryButtons) b->interactable = false;
        frame::CameraStep(*this,
                          {.localPosition = kWiperPosition,
                           .localEulerAngles = kWiperRotation,
                           .duration = 0.8f,
                           .camera = &*MyCamera},
                          [this] {
                              // Muted a second time, as a tool button tapped during the 0.8 second
                              // camera move can turn the volume up again.
                              WaterGunSound->SetVolume(0);
                              HandOut(Wiper);
                              WiperSoundBool = true;
                              ShowButton(WiperBtn, false);
                          });
    }
}

// Marking S1 and showing the screen may repeat without effect; everything after the FoamPlay test
// happens once, including the arming of the water test.
void WindScreenScript::FoamCallback() {
    S1 = true;
    Show(OrignalScreen, true);
    if (FoamPlay) return;
    Show(FoamSplash, true);
    Splash->Play();
    FoamPlay = true;
    BoolWaterRatioA = true;
    Show(WindBubbleScreen, true);
    PlayWithWater->object().SetActive(true);
    WaterGunPick();
    // A finger kept on the glass through the foam's end sprays on with the gun, as a new press
    // would (its sound has played since the press).
    if (Input::Current().GetMouseButton(0) && !EventSystem::Current().holdBeganOverUi()) {
        StartSprays();
    }
}

// The highest unlock wins: with FS2 and FS3 both unlocked the cyan gun is chosen, with neither the
// plain WaterSprayer.
void WindScreenScript::WaterGunPick() {
    FoamSound->SetVolume(0);
    WaterGunSound->SetVolume(1);
    const bool cyan = frame::Unlocked("FS3");
    const bool blue = !cyan && frame::Unlocked("FS2");
    HandOut(cyan ? CyanWaterSprayer : blue ? BlueWaterSprayer : WaterSprayer);
    ShowButton(WaterGunBtn, false);
}

// Drives both lists together, whatever tool is in hand, and skips null entries.
void WindScreenScript::EachSpray(bool play) {
    for (const auto* list : {&AllWater, &AllFoam})
        for (const auto& ps : *list)
            if (ps) play ? ps->Play() : ps->Stop();
}

void WindScreenScript::StartSprays() {
    PlayWithWater->Play();
    EachSpray(true);
    carbelowPs->Play();
}

void WindScreenScript::PointerHandling() {
    if (EventSystem::Current().IsPointerOverGameObject()) return;
    const Input& input = Input::Current();
    if (input.GetMouseButtonDown(0)) {
        FoamSound->Play();
        WaterGunSound->Play();
        StartSprays();
    }
    if (input.GetMouseButtonUp(0)) {
        EachSpray(false);
        carbelowPs->Stop();
        PlayWithWater->Stop();
        FoamSound->Stop();
        WaterGunSound->Stop();
        WiperSqueaks->SetEnabled(false);
    }
    if (input.GetMouseButton(0)) {
        ++count;
        // count is not reset on release, so the steps fall on held frames 20, 40, 60 and so on,
        // added up over all presses.
        if (count % 20 == 0 && WiperSoundBool) {
            const float x = input.GetAxis("Mouse X");
            const float y = input.GetAxis("Mouse Y");
            const bool left = x < 0;
            const bool right = x > 0;
            const bool down = y < 0;
            const bool up = y > 0;
            // One squeak for each way the pointer moved this frame: at most one per axis.
            for (const bool moved : {left, right, down, up}) {
                if (!moved) continue;
                VibrationManager::Instance().SoftVibration();
                // The release branch disables this source, so it has to be enabled again before
                // Play.
                WiperSqueaks->SetEnabled(true);
                WiperSqueaks->Play();
            }
        }
    }
}

void WindScreenScript::UIButtonSelector() {
    UISOund->Play();
    const std::string name = frame::ChosenTool();
    if (name == "FoamSprayBtn") {
        FoamSprayerPick();
        ShowButton(FoamSprayBtn, false);
        FoamSound->SetVolume(1);
        WaterGunSound->SetVolume(0);
    } else if (name == "WaterGunBtn") {
        WaterGunPick();
    } else if (name == "WiperBtn") {
        WaterGunSound->SetVolume(0);
        FoamSound->SetVolume(0);
        HandOut(Wiper);
        WiperSoundBool = true;
        ShowButton(WiperBtn, false);
    }
}

// Sprayers can be chosen only while FoamChecking is 0 and guns only once it is 1. Any other
// choice, such as a gun during the foam phase, changes no tool and makes no click, but the gallery
// still closes.
void WindScreenScript::ToolsActivation() {
    const std::string name = frame::ChosenTool();
    const bool foam = name == "FoamSprayBtn1" || name == "FoamSprayBtn2";
    const bool gun =
        name == "WaterGunRedBtn" || name == "WaterGunBlueBtn" || name == "WaterGunCyanBtn";
    if (foam && FoamChecking == 0) {
        FoamSound->SetVolume(1);
        WaterGunSound->SetVolume(0);
        UISOund->Play();
        HandOut(name == "FoamSprayBtn1" ? FoamSprayer : FoamSprayer_2);
        ShowButton(FoamSprayBtn, false);
    } else if (gun && FoamChecking == 1) {
        WaterGunSound->SetVolume(1);
        FoamSound->SetVolume(0);
        UISOund->Play();
        HandOut(name == "WaterGunRedBtn"    ? WaterSprayer
                : name == "WaterGunBlueBtn" ? BlueWaterSprayer
                                            : CyanWaterSprayer);
        if (name != "WaterGunCyanBtn") ShowButton(WaterGunBtn, false);
    }
    frame::CloseGallery();
}

void RegisterWindScreenScriptTypes(TypeRegistry& registry) {
    registry.Add(WindScreenScript::Type());
    RegisterWiperScriptTypes(registry);
}

}  // namespace sudsy
