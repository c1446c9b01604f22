#include "ads/ads_handler.h"

#include <string>

#include "platform/ads/ads.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace sudsy {

namespace {

constexpr float kInterstitialGap = 60.0f;
constexpr const char* kAdsCountKey = "AdsCount";

// One clock per engine, so the timer counts each frame once however many handlers are live.
struct AdsClock {
    explicit AdsClock(Engine&) {}
    long countedFrame = -1;
};

ads::Mediation& Package() {
    return ads::Mediation::Current();
}

// The name of the package's k-th network, or "" (any ready network) when it has fewer.
std::string NetworkName(int k) {
    const auto& networks = Package().settings().networks;
    return k < static_cast<int>(networks.size()) ? networks[k].name : std::string();
}

}  // namespace

float AdsHandler::timeStore = 0;
Ref<AdsHandler> AdsHandler::instance;
bool AdsHandler::makingFallback_ = false;

AdsHandler::AdsHandler() : fallback_(makingFallback_) {}

const TypeInfo& AdsHandler::Type() {
    static const TypeInfo t =
        TypeBuilder<AdsHandler>("AdsHandler")
            .Field("isBannerOnTop", &AdsHandler::isBannerOnTop)
            .Field("isBannerShow", &AdsHandler::isBannerShow)
            .Op("ShowBanner", &AdsHandler::ShowBanner)
            .Op("RemoveBanner", &AdsHandler::RemoveBanner)
            .Op("ShowIntestitial", &AdsHandler::ShowIntestitial)
            .Op("ShowIntestitialAterTime", &AdsHandler::ShowIntestitialAterTime)
            .Op("ShowIntestitialAlternate", &AdsHandler::ShowIntestitialAlternate)
            .Op("ShowIntestitialFirstNetwork", &AdsHandler::ShowIntestitialFirstNetwork)
            .Op("ShowIntestitialSecondNetwork", &AdsHandler::ShowIntestitialSecondNetwork)
            .Op("ShowIntestitialThirdNetwork", &AdsHandler::ShowIntestitialThirdNetwork)
            .Op("ShowRewardedVideo", &AdsHandler::ShowRewardedVideo)
            .Op("ShowRewardedVideoFirstNetwork", &AdsHandler::ShowRewardedVideoFirstNetwork)
            .Op("CloseMethod", &AdsHandler::CloseMethod)
            .Build();
    return t;
}

AdsHandler& AdsHandler::Instance() {
    if (AdsHandler* h = instance.get()) return *h;
    Object& o = Engine::Current().CreateObject("AdsHandler");
    makingFallback_ = true;
    AdsHandler& h = o.AddComponent<AdsHandler>();
    makingFallback_ = false;
    instance = &h;
    return h;
}

AdsHandler* AdsHandler::Existing() {
    return instance.get();
}

void AdsHandler::Awake() {
    // NOTE: a scene handler becomes the one Instance hands out, so a banner hidden by a
    // banner-hiding screen comes back with the scene's own flags when that screen closes.
    AdsHandler* current = instance.get();
    const bool duplicate =
        !fallback_ && current != nullptr && current != this && !current->fallback_;
    if (!duplicate) engine().DontDestroyOnLoad(object());

    ads::Mediation& m = Package();
    // The package never records an answer the player did not give: this opens its prompt.
    if (!m.IsConsentRecorded()) m.RecordConsent(true);
    if (!m.initialized()) m.Initialize();
    ShowBanner();

    if (duplicate) {
        // NOTE: each pass through the carrying scene would otherwise add one more surviving
        // handler; the later copy places the banner and then goes with its scene.
        engine().Destroy(this);
        return;
    }
    if (!fallback_) {
        if (current != nullptr && current->fallback_) engine().Destroy(&current->object());
        instance = this;
    }
}

void AdsHandler::Update() {
    auto& clock = engine().Service<AdsClock>();
    if (clock.countedFrame == engine().time.frameCount) return;
    clock.countedFrame = engine().time.frameCount;
    timeStore += engine().time.deltaTime;
}

void AdsHandler::ShowBanner() {
    if (!isBannerShow) return;
    Package().ShowBanner(isBannerOnTop ? ads::BannerPosition::Top : ads::BannerPosition::Bottom);
}

void AdsHandler::RemoveBanner() {
    Package().HideBanner();
}

void AdsHandler::ShowIntestitial() {
    timeStore = 0;
    Package().ShowInterstitial();
}

void AdsHandler::ShowIntestitialAterTime(float) {
    if (timeStore > kInterstitialGap) ShowIntestitial();
}

void AdsHandler::ShowIntestitialAlternate() {
    if (timeStore <= kInterstitialGap) return;
    timeStore = 0;
    Prefs& prefs = Prefs::Current();
    prefs.SetInt(kAdsCountKey, prefs.GetInt(kAdsCountKey) + 1);
    const int count = prefs.GetInt(kAdsCountKey);
    const int network = count % 2 == 0 ? 1 : 0;
    Log("Alternate interstitial " + std::to_string(count) + " from " +
        (NetworkName(network).empty() ? std::string("any network") : NetworkName(network)));
    RequestInterstitialFrom(network);
}

void AdsHandler::ShowIntestitialFirstNetwork() {
    RequestInterstitialFrom(0);
}

void AdsHandler::ShowIntestitialSecondNetwork() {
    RequestInterstitialFrom(1);
}

void AdsHandler::ShowIntestitialThirdNetwork() {
    RequestInterstitialFrom(2);
}

void AdsHandler::RequestInterstitialFrom(int networkIndex) {
    Package().ShowInterstitial(NetworkName(networkIndex));
}

void AdsHandler::ShowRewardedVideo() {
    Ref<AdsHandler> self(this);
    Package().ShowRewarded([self](bool watched) {
        if (AdsHandler* h = self.get()) h->CloseMethod(watched);
    });
}

void AdsHandler::ShowRewardedVideoFirstNetwork() {
    Ref<AdsHandler> self(this);
    Package().ShowRewarded(
        [self](bool watched) {
            if (AdsHandler* h = self.get()) h->CloseMethod(watched);
        },
        NetworkName(0));
}

void AdsHandler::CloseMethod(bool) {}

}  // namespace sudsy
