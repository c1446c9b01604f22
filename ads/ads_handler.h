#pragma once
// The game's layer over the ads mediation package: starts it when its scene object is made,
// places the banner, and offers the entries through which the game asks for ads.
#include <string>

#include "platform/core/engine.h"

namespace sudsy {

class AdsHandler : public ComponentOf<AdsHandler> {
    SUDSY_COMPONENT(AdsHandler)
public:
    // Scene fields.
    bool isBannerOnTop = false;
    bool isBannerShow = false;

    // Seconds of game time since the last interstitial request made through this layer.
    static float timeStore;
    // The handler Instance returns.
    static Ref<AdsHandler> instance;

    // The scene's configured handler once one has been made, else one of its own (both banner
    // flags false) made on first use. Always returns a handler.
    static AdsHandler& Instance();
    // The handler Instance would return, without making one; null if there is none.
    static AdsHandler* Existing();

    void ShowBanner();
    void RemoveBanner();
    void ShowIntestitial();
    // Requests an interstitial only when more than 60 s have passed; `time` is not read.
    void ShowIntestitialAterTime(float time);
    // Alternates between the first two networks by the saved "AdsCount", at most once a minute.
    void ShowIntestitialAlternate();
    // From one particular network, falling back to any ready one.
    void ShowIntestitialFirstNetwork();
    void ShowIntestitialSecondNetwork();
    void ShowIntestitialThirdNetwork();
    void ShowRewardedVideo();
    void ShowRewardedVideoFirstNetwork();
    void CloseMethod(bool result);

    AdsHandler();
    void Awake() override;
    void Update() override;

private:
    void RequestInterstitialFrom(int networkIndex);
    // Made by Instance rather than placed in a scene.
    bool fallback_ = false;
    static bool makingFallback_;
};

}  // namespace sudsy
