// The pointer and the back key on the package's screens.
#include "platform/ads/overlay.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/input/input.h"
#include "platform/web/web.h"

namespace sudsy::ads {

namespace {

// The front-most button at the point, or "".
std::string ButtonAt(const std::vector<OverlayElement>& elements, Vec2 p) {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->button && it->Covers(p)) return it->name;
    return "";
}

}  // namespace

void OverlayControls::BeforeInput() {
    // Decided before the frame's events are read, so none of them slips under a card.
    const Overlay o = mediation_.overlay();
    bool takes = o.modal();
    if (mediation_.headless()) {
        // Headless, ads run as their settings or script say and the bots play on beneath them,
        // as they always have; only a prompt left up for the script takes its click.
        takes = o.consentPrompt && mediation_.settings().headlessConsent == HeadlessConsent::Prompt;
    }
    input_.SetCaptured(takes);
}

void OverlayControls::AfterInput() {
    const std::vector<Input::PointerEdge> edges = input_.TakeCapturedPointer();
    if (edges.empty()) return;
    LayOutOverlay(mediation_.overlay(), input_.screenSize(), layout_);
    for (const Input::PointerEdge& e : edges) {
        const std::string under = ButtonAt(layout_.elements, e.position);
        if (e.down) {
            pressed_ = under;
        } else {
            // A click is a press and a release on the same button, as on the game's own UI.
            const std::string was = std::exchange(pressed_, std::string());
            if (!was.empty() && was == under) Click(was);
        }
    }
}

void OverlayControls::Click(const std::string& name) {
    trace::Emit("ui", {{"action", "click"}, {"object", name}});
    if (name == kConsentAccept) {
        mediation_.GrantConsent();
    } else if (name == kConsentDecline) {
        mediation_.DeclineConsent();
    } else if (name == kConsentPrivacy) {
        web::OpenUrl(privacyAddress_);
    } else if (name == kAdClose) {
        mediation_.CloseAd();
    }
}

bool OverlayControls::Back() {
    const Overlay o = mediation_.overlay();
    if (!o.cardUp()) return false;
    if (o.closable) {
        trace::Emit("ui", {{"action", "back"}, {"object", kAdClose}});
        mediation_.CloseAd();
    } else {
        Log("ads: back ignored while the interstitial counts down");
    }
    return true;
}

std::optional<Vec2> OverlayControls::ElementCenter(const std::string& name) const {
    LayOutOverlay(mediation_.overlay(), input_.screenSize(), layout_);
    for (const OverlayElement& e : layout_.elements)
        if (e.name == name) return e.center();
    return std::nullopt;
}

}  // namespace sudsy::ads
