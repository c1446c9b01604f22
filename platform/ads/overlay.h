#pragma once
// The package's own screens over the game: the banner strip, the interstitial and rewarded
// cards and the consent prompt, laid out as plain shapes in screen pixels. The back end draws
// them above the game's canvases; OverlayControls answers the pointer on them.
//
// The overlay measures itself on a canvas 1080 units wide (a phone's banner is the full width),
// so it keeps its proportions on every screen.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/core/math.h"

namespace sudsy {
class Input;
}

namespace sudsy::ads {

// Names of the overlay's buttons, for scripts and tests.
inline constexpr const char* kConsentAccept = "ConsentAccept";
inline constexpr const char* kConsentDecline = "ConsentDecline";
inline constexpr const char* kConsentPrivacy = "ConsentPrivacy";
inline constexpr const char* kAdClose = "AdClose";

struct OverlayElement {
    enum class Shape { Rect, RoundedRect, Circle, Cross, Text };
    std::string name;
    Shape shape = Shape::Rect;
    Vec2 min{0};  // screen pixels, origin at the bottom left
    Vec2 max{0};
    Color color{1, 1, 1, 1};
    float cornerPixels = 0;  // rounded rects
    std::string text;
    float fontPixels = 0;
    bool wrap = false;
    // A share of a rect filled from the left (the rewarded video's progress bar).
    float fill = 1;
    bool button = false;  // takes a click

    Vec2 center() const { return (min + max) * 0.5f; }
    bool Covers(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// Back to front.
std::vector<OverlayElement> LayOutOverlay(const Overlay& overlay, Vec2 screenPixels);
// A layout asked for every frame: laid over the last one, so that the elements' strings keep
// their storage, and the elements a smaller layout leaves over are kept for the next larger one
// (a card closing and the next opening allocates nothing).
struct KeptOverlayLayout {
    std::vector<OverlayElement> elements;  // back to front
    std::vector<OverlayElement> unused;
};
void LayOutOverlay(const Overlay& overlay, Vec2 screenPixels, KeptOverlayLayout& out);
// Gives `out` room for the most the overlay can show at once, each element with room for the
// longest of its strings, so that no layout after it allocates.
void KeepRoomForOverlay(KeptOverlayLayout& out);

// How tall the banner strip is on this screen, in pixels (0 without a banner).
float BannerPixels(const Overlay& overlay, Vec2 screenPixels);

// The player's hand on the overlay: while it is modal it takes the pointer from the game (see
// Input::SetCaptured), clicks its buttons and takes the back key. Headless, only a consent
// prompt left up for the script takes the pointer: ads there run as their settings say. Call
// BeforeInput and AfterInput around each frame's Input::BeginFrame.
class OverlayControls {
public:
    OverlayControls(Mediation& mediation, Input& input) : mediation_(mediation), input_(input) {
        KeepRoomForOverlay(layout_);
    }

    // The privacy-policy page the prompt's link opens (through the safe opener).
    void SetPrivacyPolicyAddress(std::string address) { privacyAddress_ = std::move(address); }

    void BeforeInput();
    void AfterInput();

    // Esc or a phone's back: closes a closable ad. True when an ad is up, so the key goes no
    // further (one still counting down takes it and stays).
    bool Back();

    // The centre of a named overlay element on screen; none when it is not up.
    std::optional<Vec2> ElementCenter(const std::string& name) const;

private:
    void Click(const std::string& name);

    Mediation& mediation_;
    Input& input_;
    std::string privacyAddress_;
    std::string pressed_;               // the button under the press that is still down
    mutable KeptOverlayLayout layout_;  // kept: a bot looks for buttons every frame
};

}  // namespace sudsy::ads
