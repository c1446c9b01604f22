// The consent prompt: asked at every start until the player answers, never holding the game
// up. Until the player answers, ads go on non-personalised; no answer counts as declined.
#include "platform/ads/ad_trace.h"
#include "platform/ads/ads.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace sudsy::ads {

using detail::EmitAd;

namespace {
constexpr int kGranted = 1;
constexpr int kDeclined = 2;
}  // namespace

Consent Mediation::consent() const {
    // Any other saved value is not an answer the player gave.
    switch (prefs_.GetInt(kConsentKey)) {
        case kGranted:
            return Consent::Granted;
        case kDeclined:
            return Consent::Declined;
        default:
            return Consent::Unanswered;
    }
}

bool Mediation::IsConsentRecorded() const {
    return consent() != Consent::Unanswered;
}

void Mediation::RecordConsent(bool granted) {
    const char* asked = granted ? "granted" : "declined";
    if (IsConsentRecorded()) {
        Log(std::string("ads: consent recording (") + asked +
            ") ignored; the player's answer stands");
        EmitAd("consent-record", "", "kept", {{"asked", asked}});
    } else if (promptShown_) {
        Log(std::string("ads: consent recording (") + asked +
            ") ignored; the player has not answered, which counts as declined");
        EmitAd("consent-record", "", "unanswered", {{"asked", asked}});
    } else {
        Log(std::string("ads: consent recording (") + asked + ") opens the consent prompt");
        EmitAd("consent-record", "", "prompt", {{"asked", asked}});
        OpenPrompt();
    }
}

void Mediation::OpenPrompt() {
    promptShown_ = true;
    promptFrameSeen_ = false;
    EmitAd("consent", "", "prompt-shown");
}

void Mediation::AskConsentAgain() {
    if (promptShown_) return;
    Log("ads: the consent prompt opens again for the player to change the answer");
    OpenPrompt();
}

void Mediation::AnswerConsent(bool granted) {
    prefs_.SetInt(kConsentKey, granted ? kGranted : kDeclined);
    prefs_.SetInt(kConsentAskedKey, 1);
    promptShown_ = false;
    EmitAd("consent", "", granted ? "granted" : "declined");
}

void Mediation::UpdatePrompt() {
    if (!headless_ || !promptShown_) return;
    if (settings_.headlessConsent == HeadlessConsent::Prompt) return;
    // Answered one frame after it came up, as a tap would be.
    if (!promptFrameSeen_) {
        promptFrameSeen_ = true;
        return;
    }
    AnswerConsent(settings_.headlessConsent == HeadlessConsent::Granted);
}

}  // namespace sudsy::ads
