/*
 * Stands between levels: picks the scene to load, optionally shows the promotion panel, runs the
 * fill bar and then loads the scene. Awake fills the panel's store links, and Start chooses
 * between the panel and the bar by GameManager's IsCrossAdd. From the panel, NextButtonCLicked
 * leads back to the bar, so both ways end in SceneLoad. The scene name travels through Prefs and
 * is held in sName meanwhile. Small button handlers for the privacy page and the ad consent sit
 * alongside.
 */
#include "flow/loading.h"

#include "ads/ads_handler.h"
#include "ads/local_ads_shuffler.h"
#include "flow/flow_platform.h"
#include "flow/game_links.h"
#include "flow/run_state.h"
#include "platform/ads/ads.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "platform/web/web.h"

namespace sudsy {

std::string LoadingHandler::sName;

const TypeInfo& LoadingHandler::Type() {
    using H = LoadingHandler;
    static const TypeInfo t = TypeBuilder<H>("LoadingHandler")
                                  .Field("fillbar", &H::fillbar)
                                  .Field("CookingRange", &H::CookingRange)
                                  .Field("GameTitle", &H::GameTitle)
                                  .Field("AdsPanel", &H::AdsPanel)
                                  .Field("policy", &H::policy)
                                  .Op("Loading", &H::Loading)
                                  .Op("CrossAds", &H::CrossAds)
                                  .Op("NextButtonCLicked", &H::NextButtonCLicked)
                                  .Op("LoadAdd", &H::LoadAdd)
                                  .Op("SceneLoad", &H::SceneLoad)
                                  .Build();
    return t;
}

void LoadingHandler::Awake() {
    // Start reads the saved scene's name into this: its room is made with the scene.
    sName.reserve(Prefs::Current().GetString(keys::kSceneName).size());
    // The panel's store pages are settings, kept in one place with the privacy page.
    LocalAdsShuffler* shuffler = AdsPanel->GetComponentInChildren<LocalAdsShuffler>(true);
    // A panel without a shuffler is allowed and simply gets no links. Otherwise both lists are
    // emptied first, so the settings replace what the scene held, and they are filled together so
    // that one index means the same promotion in each.
    if (shuffler == nullptr) return;
    shuffler->linksAndroid.clear();
    shuffler->linkIOS.clear();
    for (const web::Promotion& p : GameLinks().promotions) {
        shuffler->linksAndroid.push_back(p.android);
        shuffler->linkIOS.push_back(p.ios);
    }
}

void LoadingHandler::Start() {
    engine().time.timeScale = 1;
    Prefs& prefs = Prefs::Current();
    // kBegin reads 0 until the first launch marks it, so a fresh install gets kFirstLevel and
    // later launches get the saved scene.
    if (prefs.GetInt(keys::kBegin) == 0) {
        prefs.SetInt(keys::kBegin, 1);
        sName = kFirstLevel;
        prefs.SetString(keys::kSceneName, sName);
    } else {
        sName = prefs.GetString(keys::kSceneName);
    }
    if (GameManager::i->IsCrossAdd)
        CrossAds();
    else
        Loading();
    // Read before the bar's callbacks clear isFirst, so the policy object shows during the first
    // load and is hidden after that.
    policy->SetActive(GameManager::i->isFirst);
}

void LoadingHandler::OnEnable() {
    flow::RestartAudioOutput(engine());
}

void LoadingHandler::Loading() {
    CookingRange->SetActive(true);
    GameTitle->SetActive(true);
    // The bar takes 2 s to reach 0.7, asks for the ad there, then takes 0.5 s to fill. The scene
    // loads from the second completion, so it cannot begin before LoadAdd has returned.
    tween::FillAmount(*fillbar, 0.7f, 2).OnComplete(*this, [this] {
        LoadAdd();
        tween::FillAmount(*fillbar, 1, 0.5f).OnComplete(*this, [this] { SceneLoad(); });
    });
}

void LoadingHandler::CrossAds() {
    GameTitle->SetActive(false);
    CookingRange->SetActive(false);
    AdsPanel->SetActive(true);
}

void LoadingHandler::NextButtonCLicked() {
    AdsPanel->SetActive(false);
    GameTitle->SetActive(true);
    Loading();
}

// Shows an interstitial just when a level sent the player here and no reward is pending. A pending
// reward skips the ad and stays set, since CoinCorotine is what spends it. Without IsCrossAdd no
// ad is shown and both flags are reset.
void LoadingHandler::LoadAdd() {
    GameManager& g = *GameManager::i;
    if (g.IsCrossAdd) {
        if (g.reward) return;
        AdsHandler::Instance().ShowIntestitial();
        Log("AddCalled");
    } else {
        g.isFirst = false;
        g.reward = false;
    }
}

// Clears isFirst on both paths, including the one where LoadAdd left it alone.
void LoadingHandler::SceneLoad() {
    GameManager::i->isFirst = false;
    Prefs& prefs = Prefs::Current();
    prefs.SetString(keys::kSceneName, sName);
    engine().LoadScene(prefs.GetString(keys::kSceneName));
}

const TypeInfo& privacy::Type() {
    static const TypeInfo t = TypeBuilder<privacy>("privacy")
                                  .Op("clickPrivacy", &privacy::clickPrivacy)
                                  .Op("clickAdChoices", &privacy::clickAdChoices)
                                  .Build();
    return t;
}

void privacy::clickPrivacy() {
    web::OpenUrl(GameLinks().privacyPolicy);
}

void privacy::clickAdChoices() {
    ads::Mediation::Current().AskConsentAgain();
}

}  // namespace sudsy
