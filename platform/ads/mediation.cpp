/*
 * Runs the simulated ads. The banner has a slot of its own, and a second slot holds the one
 * full-screen ad. A show request first passes Refused; for a full-screen ad, Show then takes any
 * scripted outcome, picks a network and fills the slot. From there Update moves the ad on: it
 * counts the time, acts on a close and ends in Finish, which runs the callback. Initialize has to
 * come before the show requests, and the ad-removal switch is read from the saved preferences at
 * each check.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ads/ad_trace.h"
#include "platform/ads/ads.h"
#include "platform/core/current.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/trace.h"
#include "platform/prefs/prefs.h"

namespace sudsy::ads {

namespace detail {

void EmitAd(std::string_view request, std::string_view network, std::string_view outcome,
            nlohmann::json extra) {
    if (!trace::Wanted("ad")) return;
    nlohmann::json fields = {{"request", std::string(request)},
                             {"network", std::string(network)},
                             {"outcome", std::string(outcome)}};
    // A null extra has no items, so the loop does nothing. An extra with the key of a base field
    // replaces it.
    for (auto& [k, v] : extra.items()) fields[k] = std::move(v);
    trace::Emit("ad", std::move(fields));
}

}  // namespace detail

using detail::EmitAd;

namespace {

// Not owned: whoever installs the package keeps it alive.
Mediation* g_current = nullptr;

const char* RequestName(AdKind kind) {
    return kind == AdKind::Interstitial ? "interstitial" : "rewarded";
}

}  // namespace

const char* ToString(BannerPosition position) {
    return position == BannerPosition::Top ? "top" : "bottom";
}

const char* ToString(Outcome outcome) {
    switch (outcome) {
        case Outcome::Watched:
            return "watched";
        case Outcome::Closed:
            return "closed";
        case Outcome::None:
            return "none";
    }
    // Reached only by a value outside the enum.
    return "none";
}

Mediation::Mediation(AdsSettings settings, Prefs& prefs)
    : settings_(std::move(settings)), prefs_(prefs) {}

Mediation::~Mediation() {
    // If another package has been installed meanwhile, it stays current.
    if (g_current == this) g_current = nullptr;
}

Mediation& Mediation::Current() {
    if (g_current == nullptr)
        throw MissingService("ads package", "install one with ads::Mediation::SetCurrent");
    return *g_current;
}

Mediation* Mediation::Installed() {
    return g_current;
}

void Mediation::SetCurrent(Mediation* mediation) {
    g_current = mediation;
}

void Mediation::Initialize() {
    if (initialized_) {
        Log("ads: already initialised");
        return;
    }
    initialized_ = true;
    EmitAd("initialize", "", "ready", {{"networks", settings_.networks.size()}});
    // RecordConsent can open the prompt before this runs. Opening it again would emit a second
    // event and restart the headless wait.
    if (!IsConsentRecorded() && !promptShown_) OpenPrompt();
}

void Mediation::SetAdsRemoved(bool removed) {
    prefs_.SetInt(kAdsRemovedKey, removed ? 1 : 0);
    EmitAd("ads-removed", "", removed ? "on" : "off");
    // Only the banner goes at once; an interstitial already up runs on. Switching ads back on does
    // not bring the banner back.
    if (removed && banner_) HideBanner();
}

bool Mediation::adsRemoved() const {
    return prefs_.GetInt(kAdsRemovedKey) != 0;
}

// Refusals log why: the game itself never reports a missing ad.
bool Mediation::Refused(const char* request, std::string_view wanted, bool bannerOrInterstitial) {
    // The first reason that applies is the one reported: before Initialize, a request says
    // "not-initialised" even when ads are also switched off.
    const char* why = nullptr;
    const char* outcome = nullptr;
    if (!initialized_) {
        why = "the package is not initialised";
        outcome = "not-initialised";
    } else if (bannerOrInterstitial && adsRemoved()) {
        why = "ads are switched off";
        outcome = "refused";
    } else if (std::string_view(request) != "banner-show" && showing_) {
        // Show overwrites the slot, so letting a second ad in would drop the first one's callback
        // unrun. Banners have their own slot and may be asked for under a card.
        why = "another ad is on screen";
        outcome = "busy";
    }
    if (why == nullptr) return false;
    Log(std::string("ads: ") + request + " refused: " + why);
    EmitAd(request, "", outcome, {{"requested_network", std::string(wanted)}});
    return true;
}

// The wanted network when it has one ready, else the first ready one; null when none has.
const NetworkSettings* Mediation::Pick(AdKind kind, std::string_view wanted) const {
    const auto ready = [kind](const NetworkSettings& n) {
        return kind == AdKind::Interstitial ? n.interstitialReady : n.rewardedReady;
    };
    // A wanted name that is unknown or not ready falls through to the list order: with A not ready
    // and B and C ready, asking for A gives B. The result points into settings_, so Show copies
    // what it keeps.
    if (!wanted.empty()) {
        for (const auto& n : settings_.networks)
            if (n.name == wanted && ready(n)) return &n;
    }
    for (const auto& n : settings_.networks)
        if (ready(n)) return &n;
    return nullptr;
}

void Mediation::ShowBanner(BannerPosition position) {
    if (Refused("banner-show", "", true)) return;
    const nlohmann::json extra = {{"position", ToString(position)},
                                  {"personalised", personalised()}};
    // A banner has no ready flag and comes from the first network listed, so only an empty list
    // leaves it without one; front() needs this check.
    if (settings_.networks.empty()) {
        EmitAd("banner-show", "", "none", extra);
        return;
    }
    // Worked out before banner_ changes: with a banner at the bottom, asking for the top gives
    // "moved".
    const char* outcome = !banner_ ? "shown" : *banner_ == position ? "already-shown" : "moved";
    banner_ = position;
    bannerNetwork_ = settings_.networks.front().name;
    EmitAd("banner-show", bannerNetwork_, outcome, extra);
}

void Mediation::HideBanner() {
    if (!banner_) {
        EmitAd("banner-hide", "", "none");
        return;
    }
    // Emitted while the network's name is still there to report.
    EmitAd("banner-hide", bannerNetwork_, "hidden");
    banner_.reset();
    bannerNetwork_.clear();
}

void Mediation::ShowInterstitial(std::string_view network) {
    if (Refused("interstitial", network, true)) return;
    Show(AdKind::Interstitial, network, nullptr);
}

void Mediation::ShowRewarded(RewardCallback onClosed, std::string_view network) {
    if (Refused("rewarded", network, false)) return;
    Show(AdKind::Rewarded, network, std::move(onClosed));
}

void Mediation::SetNextOutcome(AdKind kind, Outcome outcome) {
    (kind == AdKind::Interstitial ? nextInterstitial_ : nextRewarded_) = outcome;
}

// Headless only: the script's one-shot override, else the setting.
std::optional<Outcome> Mediation::TakeHeadlessOutcome(AdKind kind) {
    if (!headless_) return std::nullopt;
    auto& next = kind == AdKind::Interstitial ? nextInterstitial_ : nextRewarded_;
    const Outcome outcome = next.value_or(
        kind == AdKind::Interstitial ? settings_.headlessInterstitial : settings_.headlessRewarded);
    // The override serves one request. A refused request never gets here and leaves it for the
    // next, but one that then finds no network has used it up.
    next.reset();
    return outcome;
}

void Mediation::Show(AdKind kind, std::string_view wanted, RewardCallback onClosed) {
    const char* request = RequestName(kind);
    const std::optional<Outcome> scripted = TakeHeadlessOutcome(kind);
    // On screen scripted is empty, which never equals None, so the choice is left to Pick.
    const NetworkSettings* network = scripted == Outcome::None ? nullptr : Pick(kind, wanted);
    nlohmann::json extra = trace::Wanted("ad")
                               ? nlohmann::json{{"requested_network", std::string(wanted)},
                                                {"personalised", personalised()}}
                               : nlohmann::json();
    // The callback is dropped here without running, so a caller must not wait for it.
    if (network == nullptr) {
        EmitAd(request, "", "none", std::move(extra));
        return;
    }
    if (!wanted.empty() && network->name != wanted) {
        Log("ads: " + std::string(wanted) + " has no " + request + " ready; " + network->name +
            " serves it");
    }
    // A fresh value clears the times and flags, so nothing of the previous ad carries over.
    showing_ = Showing{};
    showing_->kind = kind;
    showing_->network = network->name;
    showing_->duration = network->videoSeconds;
    showing_->scripted = scripted;
    showing_->onClosed = std::move(onClosed);
    if (!trace::Wanted("ad")) return;
    // Widening a float straight to double shows its rounding, as 0.1f becomes 0.10000000149;
    // reading it back from its text avoids that.
    extra["seconds"] = std::stod(FloatText(network->videoSeconds));
    EmitAd(request, network->name, "shown", std::move(extra));
}

// An interstitial shows its close button once its countdown is over; a rewarded video can be
// closed at any time (before its end it is not watched).
bool Mediation::Closable(const Showing& s) const {
    return s.kind == AdKind::Rewarded || s.elapsed >= s.duration;
}

void Mediation::CloseAd() {
    if (!showing_) return;
    // An early press is not remembered: the player has to press again once the countdown is over.
    if (!Closable(*showing_)) {
        Log("ads: the interstitial cannot be closed while it counts down");
        return;
    }
    // Closed in the next Update, so the callback never runs inside a button handler.
    showing_->closeAsked = true;
}

void Mediation::Update(float unscaledDt) {
    // Goes first because an ad's callback may open the prompt. Headless, UpdatePrompt then counts
    // this frame as seen and answers in the next.
    UpdateShowing(unscaledDt);
    UpdatePrompt();
}

void Mediation::UpdateShowing(float unscaledDt) {
    if (!showing_) return;
    Showing& s = *showing_;
    if (!s.started) {
        // The request's own frame: its time has already passed before the ad came up.
        s.started = true;
        return;
    }
    // A scripted Closed ends in the second Update after its request, with no time counted. s.ended
    // is true only for a rewarded video that had already run out, so closing one earlier reports
    // not watched.
    if (s.closeAsked || s.scripted == Outcome::Closed) {
        Finish(s.ended);
        return;
    }
    // Time stops at the end, so the "ended" event goes out once.
    if (s.ended) return;
    s.elapsed += unscaledDt;
    // Past this point an interstitial on screen matches neither branch below: it stays up, now
    // closable, until CloseAd.
    if (s.elapsed < s.duration) return;
    if (s.scripted) {
        // Headless, an ad closes itself at its end, as it was watched.
        Finish(true);
    } else if (s.kind == AdKind::Rewarded) {
        // On screen the player closes it, and the reward comes with that close.
        s.ended = true;
        EmitAd("rewarded", s.network, "ended");
    }
}

void Mediation::Finish(bool watched) {
    // Cleared first: the callback may ask for the next ad.
    Showing s = std::move(*showing_);
    // UpdateShowing's reference into showing_ is dead from here on, so that method must not use it
    // after calling Finish.
    showing_.reset();
    // An interstitial reports "closed" however long it ran; only a rewarded video tells the two
    // apart.
    const char* outcome = s.kind == AdKind::Interstitial ? "closed"
                          : watched                      ? "watched"
                                                         : "closed";
    // The trace's fields are made only for a reader: an ad may close while a level paints.
    if (trace::Wanted("ad"))
        EmitAd(RequestName(s.kind), s.network, outcome, {{"seconds_shown", s.elapsed}});
    if (s.onClosed) s.onClosed(watched);
}

float SmartBannerHeight(float canvasHeight) {
    // Smart banners are 32, 50 or 90 density-independent units tall by screen height; the
    // 1080-unit canvas is 360 of them wide.
    const float dp = canvasHeight / 3.0f;
    // A canvas 1920 tall is 640 of these units, so the banner is 50, or 150 canvas units. One 2400
    // tall is 800, which gives 90, or 270.
    const float height = dp <= 400 ? 32 : dp <= 720 ? 50 : 90;
    return height * 3.0f;
}

Overlay Mediation::overlay() const {
    Overlay o;
    o.banner = banner_;
    // The banner is reported even under a card; the layout decides whether to draw it.
    o.bannerNetwork = bannerNetwork_;
    o.personalised = personalised();
    o.consentPrompt = promptShown_;
    if (showing_) {
        const Showing& s = *showing_;
        o.card =
            s.kind == AdKind::Interstitial ? Overlay::Card::Interstitial : Overlay::Card::Rewarded;
        o.cardNetwork = s.network;
        // The last frame can carry elapsed past duration, so the rest is held at zero.
        const double left = std::max(0.0, s.duration - s.elapsed);
        // With 4.2 seconds left it shows 5, and 0 only once the time is up.
        o.countdownSeconds = static_cast<int>(std::ceil(left));
        // Two of five seconds give 0.4. A video of no length counts as finished, which avoids
        // dividing by zero.
        o.progress =
            s.duration > 0 ? static_cast<float>(std::min(1.0, s.elapsed / s.duration)) : 1.0f;
        o.closable = Closable(s);
        o.rewardEarned = s.ended;
    }
    return o;
}

}  // namespace sudsy::ads
