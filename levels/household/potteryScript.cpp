/*
 * Drives the pottery wheel from the camera's entry to the sponge wipe, largely as a chain of
 * tweens whose completions start the next step. Press and Release mark whether the player holds;
 * Update turns that holding into 60 counts a second, and EventTriggerFun spends the counts on
 * scraping and later on squeezing the sponge. The flags keep these stages in order and let each
 * one end once. From the water on, the chain runs by itself until the sponge can be dragged.
 */
#include "levels/household/potteryScript.h"

#include "ads/vibration_manager.h"
#include "levels/household/SpongeDrag.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tools/clamps.h"

namespace sudsy {

namespace {

constexpr float kIntroDelay = 0.25f;
// From 0, steps of 1.2 pass 85 on the 71st count (85.2) and stop after the 72nd (86.4), so the
// last weight shown is 85.2.
constexpr float kScrapeStep = 1.2f;
constexpr float kScrapeUntil = 86;
constexpr float kScrapedAbove = 85;
// Steps of 3 pass 50 on the 17th count (51), which starts the water and freezes the value, so the
// limit of 100 is not reached.
constexpr int kSqueezeStep = 3;
constexpr int kSqueezeUntil = 100;
constexpr int kSqueezedAbove = 50;
constexpr float kScraperAwayX = 2;
constexpr float kWaterSeconds = 2.5f;
constexpr Vec3 kSpongeWipeStart{0, 1.83f, -0.271f};
constexpr Vec3 kWipeView{0, 5.6f, -3};
constexpr Vec3 kWipeRotation{50, 0, 0};
constexpr float kWipeSpongeScale = 0.7f;

void SetBlend(const Ref<Object>& object, const char* field, float weight) {
    frame::Require<SkinnedMeshRenderer>(object, field).SetBlendShapeWeight(0, weight);
}

}  // namespace

const TypeInfo& potteryScript::Type() {
    using T = potteryScript;
    // ScraperLeaves invokes BoolReturnTrue by name, so it has to stay listed under that name.
    static const TypeInfo t = Fields<T>("potteryScript")
                                  .Op(SUDSY_NAME(Press))
                                  .Op(SUDSY_NAME(Release))
                                  .Op(SUDSY_NAME(BoolReturnTrue))
                                  .Build();
    return t;
}

void potteryScript::Start() {
    isPressed = false;
    IntroCameraMove();
    BlendVal = 0;
    SpongeBlendVal = 0;
    isBlendStop = false;
    isSpongeWaterStopped = false;
    isFirstBlendComplete = false;
    ResetSpongeBlendVal = false;
    CanvasObj->SetActive(false);
    noOfTask = 3;
    incFactor = 0.33333334f;
}

void potteryScript::IntroCameraMove() {
    Transform& view = PotterySideView->transform();
    Transform& cam = Cam->transform();
    // The view's world placement serves as a local target, so the two agree only while the camera
    // has no parent that is moved, turned or scaled.
    tween::LocalMove(cam, view.position(), 1).SetDelay(kIntroDelay).SetEase(Ease::Linear);
    // Same delay and length as the move, so this one completion, 1.25 s after Start, stands for
    // both.
    tween::LocalRotate(cam, view.eulerAngles(), 1)
        .SetDelay(kIntroDelay)
        .SetEase(Ease::Linear)
        .OnComplete(*this, [this] {
            RollingSound->Play();
            Hand1->SetActive(true);
            CanvasObj->SetActive(true);
        });
}

void potteryScript::Update() {
    if (isPressed) {
        // A frame can bring several counts or none: 1/30 s gives 2, while at 144 Hz some frames
        // give 0.
        const int frames = held_.Advance(engine().time.deltaTime);
        for (int k = 0; k < frames; ++k) EventTriggerFun();
    }
    const Input& input = Input::Current();
    if (input.GetMouseButtonDown(0)) {
        Hand3->SetActive(false);
        VibrationManager::Instance().ContinueVibaration(0.2f, 0.2f, 0.2f);
    }
    if (input.GetMouseButtonUp(0)) VibrationManager::Instance().StopContinueVibration();
}

void potteryScript::EventTriggerFun() {
    if (BlendVal < kScrapeUntil) {
        SetBlend(Scrapper, "Scrapper", BlendVal);
        SetBlend(Clay, "Clay", BlendVal);
        BlendVal += kScrapeStep;
    }
    // The references first, so that a missing one cannot leave the flag set and the task undone.
    if (BlendVal > kScrapedAbove && !isBlendStop) {
        Image& bar = *fill;
        Transform& rib = Scrapper->transform();
        isBlendStop = true;
        frame::TaskStep(bar, incFactor);
        tween::LocalMoveX(rib, kScraperAwayX, 1).SetEase(Ease::Linear).OnComplete(*this, [this] {
            ScraperLeaves();
        });
    }
    if (SpongeBlendVal < kSqueezeUntil) {
        // Closed until the scraper has gone, and again once the water has started.
        if (isFirstBlendComplete && !ResetSpongeBlendVal) {
            SetBlend(Sponge, "Sponge", static_cast<float>(SpongeBlendVal));
            SpongeBlendVal += kSqueezeStep;
        }
        // Keeps the water from starting while the squeeze is short; during the scraping the value
        // is still 0, so counts end here too.
        if (SpongeBlendVal <= kSqueezedAbove) return;
    }
    if (!isSpongeWaterStopped && !ResetSpongeBlendVal) {
        WaterDropSound->Play();
        waterPs->Play();
        isSpongeWaterStopped = true;
        ResetSpongeBlendVal = true;
        // The plane's growth is also the clock of the water stage: its completion comes after 2.5
        // s whether or not the player still holds.
        tween::Scale(CleaningPlane->transform(), Vec3(1), kWaterSeconds)
            .SetEase(Ease::Linear)
            .OnComplete(*this, [this] { WaterCompletion(); });
    }
}

void potteryScript::ScraperLeaves() {
    Woosh->Play();
    tween::Scale(Sponge->transform(), Vec3(1), 0.25f)
        .SetEase(Ease::Flash)
        .OnComplete(*this, [this] { Hand2->SetActive(true); });
    frame::Require<Renderer>(Scrapper, "Scrapper").SetEnabled(false);
    // With the 1 s slide before it, the squeeze opens 2 s after the scraping ends; holding in
    // between leaves the sponge's shape as it is.
    engine().Invoke(*this, "BoolReturnTrue", 1);
}

void potteryScript::Press() {
    isPressed = true;
    Clay2->SetActive(false);
    Clay->SetActive(true);
    Hand1->SetActive(false);
    Hand2->SetActive(false);
}

void potteryScript::Release() {
    VibrationManager::Instance().ContinueVibaration(0.2f, 0.2f, 0.2f);
    isPressed = false;
    waterPs->Stop();
}

void potteryScript::BoolReturnTrue() {
    isFirstBlendComplete = true;
    VibrationManager::Instance().StopContinueVibration();
}

void potteryScript::WaterCompletion() {
    frame::TaskStep(*fill, incFactor);
    WaterDropSound->Stop();
    waterPs->Stop();
    // The camera rides along with the sponge to the wipe start; SpongeArrived lets it go.
    Cam->transform().SetParent(&Sponge->transform());
    tween::LocalMove(Sponge->transform(), kSpongeWipeStart, 1)
        .SetDelay(1)
        .SetEase(Ease::Linear)
        .OnComplete(*this, [this] { SpongeArrived(); });
}

void potteryScript::SpongeArrived() {
    // Detached first: the camera moves below aim at world placements, and the sponge's change of
    // scale would otherwise carry the camera with it.
    Cam->transform().SetParent(nullptr);
    // ResetSpongeBlendVal stays set, so a later hold does not squeeze the sponge again from 0.
    SpongeBlendVal = 0;
    SetBlend(Sponge, "Sponge", 0);
    Transform& cam = Cam->transform();
    tween::Move(cam, kWipeView, 1).SetDelay(1).SetEase(Ease::Linear);
    tween::Rotate(cam, kWipeRotation, 1).SetDelay(1).SetEase(Ease::Linear);
    tween::Scale(Sponge->transform(), Vec3(kWipeSpongeScale), 0.2f)
        .SetEase(Ease::Linear)
        .OnComplete(*this, [this] {
            // The clamps and the drag go on after the sponge's last tween here has ended, so they
            // do not work against its move.
            frame::Require<LocalPosClamp>(Sponge, "Sponge").SetEnabled(true);
            frame::Require<ClampYPos>(Sponge, "Sponge").SetEnabled(true);
            frame::Require<SpongeDrag>(Sponge, "Sponge").SetEnabled(true);
            CanvasObj->SetActive(false);
            Hand3->SetActive(true);
        });
}

void RegisterPotteryTypes(TypeRegistry& registry) {
    registry.Add(potteryScript::Type());
    registry.Add(SpongeDrag::Type());
}

}  // namespace sudsy
