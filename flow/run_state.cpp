#include "flow/run_state.h"

#include "ads/ads_handler.h"
#include "platform/prefs/prefs.h"

namespace sudsy {

Ref<GameManager> GameManager::i = [] {
    Ref<GameManager> r;
    r.SetFieldName("GameManager.i");
    return r;
}();

const TypeInfo& GameManager::Type() {
    static const TypeInfo t = TypeBuilder<GameManager>("GameManager")
                                  .Field("reward", &GameManager::reward)
                                  .Field("isFirst", &GameManager::isFirst)
                                  .Field("IsCrossAdd", &GameManager::IsCrossAdd)
                                  .Build();
    return t;
}

void GameManager::Awake() {
    if (!i) {
        i = this;
    } else {
        engine().Destroy(&object());
    }
    engine().DontDestroyOnLoad(object());
    // A copy's writes touch only itself, so the live flags are never reset during a run.
    IsCrossAdd = false;
    reward = false;
    isFirst = true;
}

GameManager& PrepareFreshRun(Engine& engine, const std::string& sceneName) {
    GameManager* live = GameManager::i.get();
    if (live == nullptr) {
        live = &engine.CreateObject("GameManager").AddComponent<GameManager>();
        // The first loading pass clears isFirst before it loads the level.
        live->isFirst = false;
    }
    // The loading scene's ad handler starts the ads package and stays; the skip and claim videos
    // need it. Its flags are the loading scene's.
    if (AdsHandler::Existing() == nullptr) {
        Object& ads = engine.CreateObject("AdsHandler");
        AdsHandler& handler = ads.AddComponent<AdsHandler>();
        handler.isBannerShow = true;
        handler.ShowBanner();
    }
    Prefs& prefs = Prefs::Current();
    if (prefs.GetInt(keys::kBegin) == 0) prefs.SetInt(keys::kBegin, 1);
    prefs.SetString(keys::kSceneName, sceneName);
    return *live;
}

}  // namespace sudsy
