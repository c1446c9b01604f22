#pragma once
// The simulated ads mediation package: banners, interstitials and rewarded videos served from
// several named networks (a settings file says which is ready), the ad-removal switch, and the
// player's consent, asked by the package's own prompt until the player answers it.
//
// Everything runs on the main thread. Results never arrive inside a request: the frame loop
// calls Update() once per frame, after the per-frame handlers, and callbacks run from there.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sudsy {
class Prefs;
}

namespace sudsy::ads {

enum class BannerPosition { Top, Bottom };

// What a headless request does: the video is watched to the end, closed early, or no network
// has an ad (nothing shows, no callback).
enum class Outcome { Watched, Closed, None };

enum class AdKind { Interstitial, Rewarded };

// The player's answer to the consent prompt, as saved.
enum class Consent { Unanswered, Granted, Declined };

// How a headless run answers the consent prompt: Prompt leaves it up for the input script.
enum class HeadlessConsent { Prompt, Granted, Declined };

struct NetworkSettings {
    std::string name;
    bool interstitialReady = true;
    bool rewardedReady = true;
    // How long a video runs, in unscaled seconds (an interstitial stays up as long headless).
    float videoSeconds = 5;
};

struct AdsSettings {
    // In order of preference: "any ready network" means the first ready one of this list.
    std::vector<NetworkSettings> networks;
    Outcome headlessInterstitial = Outcome::Watched;
    Outcome headlessRewarded = Outcome::Watched;
    HeadlessConsent headlessConsent = HeadlessConsent::Declined;

    static AdsSettings Defaults();
};

struct AdsSettingsLoad {
    AdsSettings settings;
    // Empty when the file was read; otherwise names the file and what is wrong (the settings
    // are then the defaults). A missing file is not an error, only a log line.
    std::string error;
    bool fromFile = false;
};

// Reads settings/ads.json (JSON with comments). Never throws: a broken file is logged and
// gives the defaults.
AdsSettingsLoad LoadAdsSettings(const std::string& path);

inline constexpr const char* kAdsSettingsFile = "settings/ads.json";

// Saved-preference keys of the package (ints).
inline constexpr const char* kConsentKey = "ads.consent";             // 0 none, 1 yes, 2 no
inline constexpr const char* kConsentAskedKey = "ads.consent_asked";  // 1 once answered
inline constexpr const char* kAdsRemovedKey = "ads.removed";          // 1 when switched off

// Called once when a rewarded video closes: true when it was watched to the end.
using RewardCallback = std::function<void(bool watched)>;

// What the package has on screen, for the UI to draw over the canvas, topmost last.
struct Overlay {
    enum class Card { None, Interstitial, Rewarded };

    std::optional<BannerPosition> banner;  // a full-width strip at that edge, smart height
    std::string bannerNetwork;
    Card card = Card::None;  // a full-screen card
    std::string cardNetwork;
    // Whole seconds left, rounded up: of an interstitial's countdown, of a rewarded video.
    int countdownSeconds = 0;
    float progress = 0;         // share of the card's seconds that has run, 0 to 1
    bool closable = false;      // its close button is up (an interstitial's countdown is over)
    bool rewardEarned = false;  // a rewarded video ran to its end and waits to be closed
    bool personalised = false;
    bool consentPrompt = false;  // above everything, with grant and decline buttons

    // An interstitial or rewarded video covers the game.
    bool cardUp() const { return card != Card::None; }
    // Nothing under the overlay takes the pointer.
    bool modal() const { return cardUp() || consentPrompt; }
};

// Smart banner height in canvas units for a canvas this tall (1080 units wide).
float SmartBannerHeight(float canvasHeight);

class Mediation {
public:
    Mediation(AdsSettings settings, Prefs& prefs);
    // Takes itself out as current rather than leave Current() dangling.
    ~Mediation();
    Mediation(const Mediation&) = delete;
    Mediation& operator=(const Mediation&) = delete;

    // Headless: settings and SetNextOutcome decide each request; otherwise the player does.
    void SetHeadless(bool headless) { headless_ = headless; }
    bool headless() const { return headless_; }

    // --- Consent ---
    // True once the player has answered the prompt (either way).
    bool IsConsentRecorded() const;
    Consent consent() const;
    // The game's code asks to record a consent. It never records an answer the player did not
    // give: with no answer yet it opens the prompt (if not up already), otherwise it keeps the
    // player's answer. The value is logged and otherwise ignored.
    void RecordConsent(bool granted);
    // The prompt's two buttons. The answer is saved only here: a run that ends unanswered asks
    // again at the next start.
    void GrantConsent() { AnswerConsent(true); }
    void DeclineConsent() { AnswerConsent(false); }
    void AnswerConsent(bool granted);
    // Opens the prompt again so the player can change the answer; the answer stands until then.
    void AskConsentAgain();
    // Personalised ads need a recorded grant; no answer counts as declined.
    bool personalised() const { return consent() == Consent::Granted; }

    // Starts the package; opens the consent prompt while no answer is saved. Requests made
    // before are refused.
    void Initialize();
    bool initialized() const { return initialized_; }

    // --- Ad removal ---
    // Switched off: banners and interstitials are refused (a shown banner goes), rewarded
    // videos stay available. Saved.
    void SetAdsRemoved(bool removed);
    bool adsRemoved() const;

    // --- Requests ---
    // At most one banner: a second request moves it.
    void ShowBanner(BannerPosition position);
    void HideBanner();
    // From `network` when it has one ready, else from any ready network ("" means any).
    void ShowInterstitial(std::string_view network = {});
    // The callback runs from a later Update, never from here; not at all when nothing shows.
    void ShowRewarded(RewardCallback onClosed, std::string_view network = {});

    // The input-script player's override of what the next headless request of this kind does.
    void SetNextOutcome(AdKind kind, Outcome outcome);

    // The close button of the card on screen (a rewarded video closed before its end is not
    // watched). Ignored while the card shows no close button.
    void CloseAd();

    // Once per frame, with the frame's unscaled time.
    void Update(float unscaledDt);

    Overlay overlay() const;
    const AdsSettings& settings() const { return settings_; }

    // The package the game uses; set up by the app (tests install their own). Throws
    // MissingService if none is installed.
    static Mediation& Current();
    // The installed package or null, for what draws ads only where there are any (a scene
    // rendered on its own has none).
    static Mediation* Installed();
    static void SetCurrent(Mediation* mediation);

private:
    struct Showing {
        AdKind kind = AdKind::Interstitial;
        std::string network;
        double duration = 0;
        double elapsed = 0;
        bool started = false;  // its request's frame has passed; time counts from here
        bool closeAsked = false;
        bool ended = false;  // on screen, a rewarded video at its end waits for its close
        std::optional<Outcome> scripted;  // headless: what it does
        RewardCallback onClosed;
    };

    const NetworkSettings* Pick(AdKind kind, std::string_view wanted) const;
    std::optional<Outcome> TakeHeadlessOutcome(AdKind kind);
    bool Refused(const char* request, std::string_view wanted, bool bannerOrInterstitial);
    void Show(AdKind kind, std::string_view wanted, RewardCallback onClosed);
    void UpdateShowing(float unscaledDt);
    void Finish(bool watched);
    void OpenPrompt();
    void UpdatePrompt();

    AdsSettings settings_;
    Prefs& prefs_;
    bool headless_ = false;
    bool Closable(const Showing& s) const;

    bool initialized_ = false;
    bool promptShown_ = false;
    bool promptFrameSeen_ = false;
    std::optional<BannerPosition> banner_;
    std::string bannerNetwork_;
    std::optional<Showing> showing_;
    std::optional<Outcome> nextInterstitial_;
    std::optional<Outcome> nextRewarded_;
};

const char* ToString(BannerPosition position);
const char* ToString(Outcome outcome);

}  // namespace sudsy::ads
