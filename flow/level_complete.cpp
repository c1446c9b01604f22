/*
 * Runs the end of a level: the reveal, the payout, the award picture's progress and the way back
 * to the loading scene, plus the gallery that stops time during play. LevelCompleteFun chains
 * backdrop, content and stars by tween completions. NextLevelFun then starts two sequences side by
 * side, one flying the coins, paying and leaving, the other filling the award picture. Balance,
 * award fills, level counter and next scene's name pass between scenes through Prefs, while the
 * reward and ad flags pass through GameManager, which must exist before either button is used.
 */
#include "flow/level_complete.h"

#include <climits>

#include "ads/vibration_manager.h"
#include "flow/coins_keeper.h"
#include "flow/flow_platform.h"
#include "flow/rewarded_video_ads_single.h"
#include "flow/run_state.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/prefs/prefs.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace sudsy {

namespace {
using L = LevelCompleteScript;
// Same order as AwardFill, so one index picks the field, its saved key and its picture.
const char* const kAwardKeys[3] = {keys::kFS1, keys::kFS2, keys::kFS3};
constexpr int kPayout = 300;
constexpr int kBonusPayout = 900;
}  // namespace

// Code outside the screen, such as GalleryOpen, reaches the live screen through this; it is empty
// until one wakes.
Ref<LevelCompleteScript> LevelCompleteScript::i = [] {
    Ref<LevelCompleteScript> r;
    r.SetFieldName("LevelCompleteScript.i");
    return r;
}();

// Without a screen the answer is false, so a scene that has none is not held still.
bool GalleryOpen() {
    const LevelCompleteScript* screen = LevelCompleteScript::i.get();
    return screen != nullptr && screen->isgalleryActive;
}

const TypeInfo& LevelCompleteScript::Type() {
    static const TypeInfo t = TypeBuilder<L>("LevelCompleteScript")
                                  .Field("getCoin", &L::getCoin)
                                  .Field("claimButton", &L::claimButton)
                                  .Field("stars", &L::stars)
                                  .Field("LevelPanel", &L::LevelPanel)
                                  .Field("Spirals", &L::Spirals)
                                  .Field("coins", &L::coins)
                                  .Field("Coin_parent", &L::Coin_parent)
                                  .Field("DestinationPos", &L::DestinationPos)
                                  .Field("Ck", &L::Ck)
                                  .Field("DiamondsCount", &L::DiamondsCount)
                                  .Field("GetCOinBtn", &L::GetCOinBtn)
                                  .Field("StarSound", &L::StarSound)
                                  .Field("PanelBlow", &L::PanelBlow)
                                  .Field("CoinBtnSound", &L::CoinBtnSound)
                                  .Field("myAwardImage", &L::myAwardImage)
                                  .Field("AwardImgParent", &L::AwardImgParent)
                                  .Field("FS1", &L::FS1)
                                  .Field("FS2", &L::FS2)
                                  .Field("FS3", &L::FS3)
                                  .Field("three", &L::three)
                                  .Field("nine", &L::nine)
                                  .Field("galleryPannel", &L::galleryPannel)
                                  .Field("isgalleryActive", &L::isgalleryActive)
                                  .Op("LevelCompleteFun", &L::LevelCompleteFun)
                                  .Op("NextLevelFun", &L::NextLevelFun)
                                  .Op("OnClaimButtonClicked", &L::OnClaimButtonClicked)
                                  .Op("ChangeSprite", &L::ChangeSprite)
                                  .Op("GalleryButton", &L::GalleryButton)
                                  .Op("CrossBtn", &L::CrossBtn)
                                  .Op("SetParent", &L::SetParent)
                                  .Op("ImgFillCount", &L::ImgFillCount)
                                  .Build();
    return t;
}

int AddDiamonds(int balance, int payout) {
    // NOTE: the balance used to wrap to a negative number past the largest int; it saturates.
    const long long sum = static_cast<long long>(balance) + payout;
    // The sum is made in long long because int overflow is undefined. A balance of 2147483500 plus
    // 300 exceeds 2147483647 and is stored as that maximum. Just the upper end is limited.
    return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

// Returns a reference so callers can write the fill back. Any k other than 0 or 1 selects FS3.
float& LevelCompleteScript::AwardFill(int k) {
    return k == 0 ? FS1 : k == 1 ? FS2 : FS3;
}

void LevelCompleteScript::Awake() {
    // A level runs from its first frame, whatever the scene before left: a skip whose video
    // ended while that level's gallery was open loads this one with time stopped.
    engine().time.timeScale = 1;
    Skip = engine().Find("Skip");
    Skip.SetFieldName("Skip");
    if (!i) i = this;
    Ck = engine().FindObjectOfType<CoinsKeeper>();
    const Prefs& prefs = Prefs::Current();
    FS1 = prefs.GetFloat(keys::kFS1);
    FS2 = prefs.GetFloat(keys::kFS2);
    FS3 = prefs.GetFloat(keys::kFS3);
    // The later test wins, so the current award is the one after the last full picture: fills of
    // 1, 0.5 and 0 give index 1. Once the third is full the index stays at 2.
    if (FS1 >= 1) CurrentActiveAward = 1;
    if (FS2 >= 1) CurrentActiveAward = 2;
}

void LevelCompleteScript::Start() {
    isgalleryActive = false;
    getCoin->sprite = three;
    Object& content = flow::ChildAt(flow::ChildAt(*LevelPanel, 0, "LevelPanel child 0"), 0,
                                    "LevelPanel backdrop child 0");
    nextButton = &flow::ChildAt(content, 5, "LevelPanel content child 5");
    nextButton.SetFieldName("nextButton");
    const int k = CurrentActiveAward;
    // Shows the progress saved by earlier levels before ImgFillCount adds to it. The at() calls
    // throw if the scene lists fewer than three pictures or frames.
    myAwardImage.at(k)->SetFillAmount(AwardFill(k));
    for (int n = 0; n < 3; ++n) AwardImgParent.at(n)->object().SetActive(n == k);
}

void LevelCompleteScript::OnEnable() {
    flow::RestartAudioOutput(engine());
}

void LevelCompleteScript::FixedUpdate() {
    const float step = engine().time.deltaTime;
    // With RollingSpeed at 5 the rates are 50, -5 and 5: the first spiral turns ten times as fast
    // as the others and the second turns backwards. Spirals past the third do not turn.
    const float speeds[3] = {RollingSpeed * 10, -RollingSpeed, RollingSpeed};
    for (size_t n = 0; n < Spirals.size() && n < 3; ++n)
        Spirals[n]->transform().Rotate(Vec3(0, 0, speeds[n] * step));
}

void LevelCompleteScript::LevelCompleteFun() {
    trace::Emit("handoff", [&] { return nlohmann::json{{"scene", engine().sceneName()}}; });
    handedOff_ = true;
    Skip->SetActive(false);
    // An open gallery leaves the time scale at 0, so it is set back to 1 when its button is taken
    // away.
    if (Object* gallery = engine().Find("GalleryButton")) {
        gallery->SetActive(false);
        engine().time.timeScale = 1;
    }
    flow::Play(PanelBlow);
    Object& backdrop = flow::ChildAt(*LevelPanel, 0, "LevelPanel child 0");
    Image& backdropImage = flow::ComponentOn<Image>(backdrop, "LevelPanel backdrop Image");
    // Each stage starts when the one before completes: 0.25 s of backdrop fade, 0.5 s of content
    // growth, then the stars. Running them side by side would show the content before its
    // backdrop.
    tween::Fade(backdropImage, 1, 0.25f).OnComplete(*this, [this] {
        Object& content = flow::ChildAt(flow::ChildAt(*LevelPanel, 0, "LevelPanel child 0"), 0,
                                        "LevelPanel backdrop child 0");
        tween::Scale(content.transform(), Vec3(1), 0.5f).OnComplete(*this, [this] { PopStars(); });
    });
}

// The full turn takes half as long as the growth, so a star stops spinning midway and finishes
// with the OutBack overshoot.
void LevelCompleteScript::PopStars() {
    flow::Play(StarSound);
    for (size_t n = 0; n < stars.size() && n < 3; ++n) {
        tween::Scale(stars[n]->transform(), Vec3(1), 1).SetEase(Ease::OutBack);
        tween::LocalRotate(stars[n]->transform(), Vec3(0, 0, 360), 0.5f, RotateMode::FullTurn);
    }
}

// IsCrossAdd sends the loading scene to its promotion panel first. The scene name is saved now
// because LoadingHandler::Start reads it after this scene is gone.
void LevelCompleteScript::NextLevelFun(const std::string& sceneName) {
    GameManager::i->IsCrossAdd = true;
    GameManager::i->isFirst = false;
    flow::Play(CoinBtnSound);
    engine().StartSequence(*this, SetParent());
    engine().StartSequence(*this, ImgFillCount());
    Prefs::Current().SetString(keys::kSceneName, sceneName);
    // Hiding both buttons keeps a second press from starting another payout while the sequences
    // run.
    nextButton->SetActive(false);
    claimButton->SetActive(false);
}

Sequence LevelCompleteScript::SetParent() {
    tween::Scale(Coin_parent->transform(), Vec3(1), 0.25f).SetEase(Ease::OutBack);
    co_await Wait(0.25f);
    // The coins move under the destination before they fly, because CoinCorotine sends each to
    // anchored position 0, which is measured within the parent. Keeping the screen position makes
    // the flight start where the coin was seen.
    for (auto& coin : coins) flow::ReparentKeepingScreenPosition(*coin, *DestinationPos);
    engine().StartSequence(*this, CoinCorotine(0));
}

// Launches coin o, then starts itself again for the next one 0.05 later; past the last coin it
// pays out. With ten coins the payout comes at about 0.5, while the last ones, each 0.25 in
// flight, are still moving. An empty list pays at once.
Sequence LevelCompleteScript::CoinCorotine(int o) {
    if (o < static_cast<int>(coins.size())) {
        tween::AnchorPos(flow::ComponentOn<RectTransform>(*coins[o], "coins RectTransform"),
                         Vec2(0), 0.25f)
            .OnComplete(*this, [] { VibrationManager::Instance().SoftVibration(); });
        ++o;
        co_await Wait(0.05f);
        engine().StartSequence(*this, CoinCorotine(o));
        co_return;
    }
    Prefs& prefs = Prefs::Current();
    const int balance = prefs.GetInt(keys::kDiamonds);
    // The flag is cleared as it is used, so one bonus gives one payout of 900 and the next level
    // pays 300 again.
    if (GameManager::i->reward) {
        prefs.SetInt(keys::kDiamonds, AddDiamonds(balance, kBonusPayout));
        GameManager::i->reward = false;
    } else {
        prefs.SetInt(keys::kDiamonds, AddDiamonds(balance, kPayout));
    }
    // CoinsKeeper draws this field on each update, so the label changes now and the wait below
    // leaves the new balance on view.
    DiamondsCount = prefs.GetInt(keys::kDiamonds);
    co_await Wait(2);
    prefs.SetInt(keys::kLevelCounter, prefs.GetInt(keys::kLevelCounter) + 1);
    engine().LoadScene(kLoadingScene);
}

// Adds a quarter to the current picture, for example 0.5 to 0.75, so an empty one takes four
// levels. It is done after roughly 0.6, before CoinCorotine's closing wait of 2 lets the scene go.
// A picture that fills up stays current here; the next scene's Awake moves on to the following
// one.
Sequence LevelCompleteScript::ImgFillCount() {
    co_await Wait(0.1f);
    const int k = CurrentActiveAward;
    Image& image = *myAwardImage.at(k);
    tween::FillAmount(image, image.fillAmount() + 0.25f, 0.5f).OnComplete(*this, [this, k] {
        float& fill = AwardFill(k);
        fill = myAwardImage.at(k)->fillAmount();
        Prefs::Current().SetFloat(kAwardKeys[k], fill);
        fill = Prefs::Current().GetFloat(kAwardKeys[k]);
    });
}

// Sets the same flags and scene name as NextLevelFun but pays nothing itself. If the scene has no
// RewardedVideoAdsSingle, no video is asked for.
void LevelCompleteScript::OnClaimButtonClicked(const std::string& sceneName) {
    GameManager::i->isFirst = false;
    GameManager::i->IsCrossAdd = true;
    Prefs::Current().SetString(keys::kSceneName, sceneName);
    if (auto* claim = engine().FindObjectOfType<RewardedVideoAdsSingle>())
        claim->ShowRewardeVideo();
}

void LevelCompleteScript::ChangeSprite() {
    getCoin->sprite = nine;
}

void LevelCompleteScript::GalleryButton() {
    Skip->SetActive(false);
    flow::SetListenerEnabled(engine(), false);
    flow::ChildAt(*LevelPanel, 1, "LevelPanel child 1").SetActive(false);
    // Time stops and isgalleryActive turns true when the panel has finished opening, not at the
    // press. The tween is kept so that CrossBtn can cancel that step.
    galleryOpening_ = tween::Scale(galleryPannel->transform(), Vec3(1), 0.25f)
                          .SetEase(Ease::OutBack)
                          .OnComplete(*this, [this] {
                              engine().time.timeScale = 0;
                              isgalleryActive = true;
                          });
}

// Undoes each step of GalleryButton, whether the opening has finished or is still under way.
void LevelCompleteScript::CrossBtn() {
    // Closed while still opening: the opening must not stop time after the close.
    galleryOpening_.Kill();
    engine().time.timeScale = 1;
    Skip->SetActive(true);
    flow::SetListenerEnabled(engine(), true);
    flow::ChildAt(*LevelPanel, 1, "LevelPanel child 1").SetActive(true);
    tween::Scale(galleryPannel->transform(), Vec3(0), 0.01f);
    isgalleryActive = false;
}

}  // namespace sudsy
