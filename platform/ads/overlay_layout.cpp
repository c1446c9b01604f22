// Where the overlay's shapes go, in canvas units 1080 wide turned into screen pixels.
#include <algorithm>
#include <string>

#include "platform/ads/overlay.h"

namespace sudsy::ads {

namespace {

constexpr float kCanvasWidth = 1080;
// Room kept for a network's name on the card; the names the settings give are shorter.
constexpr size_t kKeptNetworkChars = 48;

using Shape = OverlayElement::Shape;

// Takes 0xRRGGBB: 0xfbc02d splits into 251, 192 and 45, or about 0.98, 0.75 and 0.18.
Color Rgb(unsigned hex, float alpha = 1) {
    return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f,
            alpha};
}

// A network's creative gets a colour of its own, the same in every run.
Color NetworkColor(const std::string& network) {
    static const unsigned palette[] = {0x2e7d32, 0x6a1b9a, 0xef6c00, 0x00838f, 0xc62828};
    unsigned hash = 0;
    // Unsigned arithmetic wraps without harm on long names, and the cast gives bytes above 127 the
    // same value whether or not char is signed. "ab" gives 97 * 31 + 98 = 3105, and 3105 % 5 = 0
    // picks the first colour. Changing the palette's length reshuffles the networks' colours.
    for (const char c : network) hash = hash * 31 + static_cast<unsigned char>(c);
    return Rgb(palette[hash % (sizeof palette / sizeof palette[0])]);
}

// Lays elements out in canvas units (origin bottom left) and hands them over in pixels.
class Builder {
public:
    // A screen 540 by 960 has a unit of 0.5 pixels and is 1920 units high. Layouts thus always
    // have the same width and differ only in height.
    Builder(Vec2 screen, KeptOverlayLayout& layout)
        : unit_(screen.x / kCanvasWidth),
          height_(screen.y / unit_),
          out_(layout.elements),
          unused_(layout.unused) {}
    // Sets aside what the last layout had beyond this one's elements.
    ~Builder() {
        // Moved from the back, so the lowest leftover ends on top of unused_. Add takes from
        // there, and the elements return to the places they had.
        for (; out_.size() > count_; out_.pop_back()) unused_.push_back(std::move(out_.back()));
    }

    float height() const { return height_; }

    // Elements are laid over the last layout's, so their strings keep their storage: the bot asks
    // for the layout every frame it looks for a button.
    OverlayElement& Add(std::string_view name, Shape shape, Vec2 center, Vec2 size, Color color) {
        // Existing elements are reused first, then the set-aside ones; a new one is made only when
        // both run out. Growing out_ may move its elements, so a returned reference holds only
        // until the next Add.
        if (count_ == out_.size()) {
            if (unused_.empty()) {
                out_.emplace_back();
            } else {
                out_.push_back(std::move(unused_.back()));
                unused_.pop_back();
            }
        }
        OverlayElement& e = out_[count_++];
        e.name.assign(name);
        e.shape = shape;
        e.min = (center - size * 0.5f) * unit_;
        e.max = (center + size * 0.5f) * unit_;
        e.color = color;
        // The element may still carry what an earlier layout put in it, so the fields a caller may
        // leave alone are reset. A field added to OverlayElement needs the same here.
        e.cornerPixels = 0;
        e.text.clear();
        e.fontPixels = 0;
        e.wrap = false;
        e.fill = 1;
        e.button = false;
        return e;
    }
    OverlayElement& Box(std::string_view name, Vec2 center, Vec2 size, Color color,
                        float corner = 0) {
        OverlayElement& e =
            Add(name, corner > 0 ? Shape::RoundedRect : Shape::Rect, center, size, color);
        e.cornerPixels = corner * unit_;
        return e;
    }
    OverlayElement& Label(std::string_view name, Vec2 center, Vec2 size, std::string_view text,
                          float font, Color color, bool wrap = false) {
        OverlayElement& e = Add(name, Shape::Text, center, size, color);
        e.text.assign(text);
        e.fontPixels = font * unit_;
        e.wrap = wrap;
        return e;
    }
    OverlayElement& Button(std::string_view name, Vec2 center, Vec2 size, Color color,
                           std::string_view text, Color textColor) {
        // A corner of half the height gives round ends: 65 for a button 130 tall.
        OverlayElement& b = Box(name, center, size, color, size.y * 0.5f);
        b.button = true;
        // The label lies in front but is no button itself, so a click on it finds the box behind.
        // Appending to the name in place reuses its storage.
        Label(name, center, size, text, 52, textColor).name.append("/Label");
        // Looked up again because adding the label may have moved the box that b refers to; the
        // box is now the last but one.
        return out_[count_ - 2];
    }

private:
    // Has to stay declared before height_, whose initialiser divides by it.
    float unit_;
    float height_;
    std::vector<OverlayElement>& out_;
    std::vector<OverlayElement>& unused_;
    size_t count_ = 0;
};

void AddBanner(const Overlay& o, Builder& b) {
    const float h = SmartBannerHeight(b.height());
    // Needs a banner to be set, which LayOutOverlay checks. On a canvas 1920 tall the strip is
    // 150, so its centre is at 1845 at the top or 75 at the bottom.
    const float y = *o.banner == BannerPosition::Top ? b.height() - h * 0.5f : h * 0.5f;
    b.Box("AdBanner", {540, y}, {1080, h}, Rgb(0xfafafa));
    // The line runs along the side facing the game: below a top banner, above a bottom one.
    b.Box("AdBanner/Edge", {540, *o.banner == BannerPosition::Top ? y - h * 0.5f : y + h * 0.5f},
          {1080, 4}, Rgb(0xbdbdbd));
    b.Box("AdBanner/Mark", {70, y}, {84, 56}, Rgb(0xfbc02d), 10);
    b.Label("AdBanner/MarkText", {70, y}, {84, 56}, "Ad", 36, Rgb(0x212121));
    b.Label("AdBanner/Network", {580, y}, {880, h}, o.bannerNetwork, 52, Rgb(0x37474f))
        .text.append("  -  sponsored");
}

void AddCard(const Overlay& o, Builder& b) {
    const float h = b.height();
    const bool rewarded = o.card == Overlay::Card::Rewarded;
    // Covers the whole canvas and is added first, as later elements are drawn over earlier ones.
    b.Box("AdCard", {540, h * 0.5f}, {1080, h}, Rgb(0x101418));
    const Color brand = NetworkColor(o.cardNetwork);
    const Vec2 creative{540, h * 0.52f};
    b.Box("AdCard/Creative", creative, {920, 1000}, brand, 48);
    b.Label("AdCard/Network", creative + Vec2(0, 260), {860, 160}, o.cardNetwork, 120,
            Rgb(0xffffff));
    b.Label("AdCard/Pitch", creative, {820, 300},
            rewarded ? "Watch to the end for your reward" : "Play something new today", 64,
            Rgb(0xffffff, 0.9f), true);
    b.Box("AdCard/Mark", {100, h - 90}, {100, 64}, Rgb(0xfbc02d), 12);
    b.Label("AdCard/MarkText", {100, h - 90}, {100, 64}, "Ad", 40, Rgb(0x212121));

    if (rewarded) {
        const float barY = 260;
        b.Box("AdProgress", {540, barY}, {880, 36}, Rgb(0xffffff, 0.25f), 18);
        OverlayElement& fill = b.Box("AdProgress/Fill", {540, barY}, {880, 36}, Rgb(0xffd54f), 18);
        // Set before the next Add, while the reference still holds.
        fill.fill = std::clamp(o.progress, 0.0f, 1.0f);
        char countdown[48];
        // Label copies the text, so a local buffer is enough.
        std::snprintf(countdown, sizeof countdown, "Reward in %d s", o.countdownSeconds);
        b.Label("AdProgress/Text", {540, barY + 90}, {880, 80},
                o.rewardEarned ? "Reward earned!" : countdown, 52, Rgb(0xffffff));
    } else if (!o.closable) {
        // Shares its corner with the close button. An interstitial that is not closable yet gets
        // this one, so the two never overlap.
        b.Add("AdCountdown", Shape::Circle, {980, h - 90}, {110, 110}, Rgb(0xffffff, 0.2f));
        char countdown[16];
        std::snprintf(countdown, sizeof countdown, "%d", o.countdownSeconds);
        b.Label("AdCountdown/Text", {980, h - 90}, {110, 110}, countdown, 60, Rgb(0xffffff));
    }
    if (o.closable) {
        OverlayElement& close =
            b.Add(kAdClose, Shape::Circle, {980, h - 90}, {120, 120}, Rgb(0xffffff, 0.9f));
        // Only the circle takes the click; the cross in front of it does not. Covers tests the
        // bounding box, so the corners just outside the circle count too.
        close.button = true;
        b.Add("AdClose/Icon", Shape::Cross, {980, h - 90}, {60, 60}, Rgb(0x212121));
    }
}

void AddConsent(const Overlay& o, Builder& b) {
    const float h = b.height();
    b.Box("ConsentBackdrop", {540, h * 0.5f}, {1080, h}, Rgb(0x000000, 0.6f));
    const Vec2 card{540, h * 0.5f};
    b.Box("ConsentCard", card, {940, 1000}, Rgb(0xffffff), 48);
    b.Label("ConsentCard/Title", card + Vec2(0, 390), {840, 100}, "Your privacy", 72,
            Rgb(0x212121));
    b.Label("ConsentCard/Body", card + Vec2(0, 140), {840, 360},
            "Sudsy is free because it shows ads. May our ad partners use data from this device "
            "to choose ads that suit you? Either way you get the same game, and you can change "
            "this later in the settings (the gear at the top of the screen).",
            42, Rgb(0x424242), true);
    OverlayElement& link = b.Label(kConsentPrivacy, card + Vec2(0, -110), {600, 80},
                                   "Read our privacy policy", 44, Rgb(0x1e88e5));
    // The whole 600 by 80 box takes the click, not just the words.
    link.button = true;
    // Until the player answers, this reads as not personalised, since only a recorded grant
    // counts.
    b.Label("ConsentCard/Now", card + Vec2(0, -190), {840, 60},
            o.personalised ? "Now: personalised ads" : "Now: ads that are not personalised", 36,
            Rgb(0x757575));
    // Two buttons of equal weight: the same size and colour, side by side.
    const Color button = Rgb(0x1e88e5);
    // Centres 215 either side of the middle and widths of 390 leave a gap of 40 between the
    // buttons and 60 to each edge of the card.
    b.Button(kConsentDecline, card + Vec2(-215, -350), {390, 130}, button, "Don't allow",
             Rgb(0xffffff));
    b.Button(kConsentAccept, card + Vec2(215, -350), {390, 130}, button, "Allow", Rgb(0xffffff));
}

}  // namespace

float BannerPixels(const Overlay& overlay, Vec2 screenPixels) {
    // The width is checked before anything is divided by it. A card on screen does not bring the
    // result to 0, although the banner is then not drawn.
    if (!overlay.banner || screenPixels.x <= 0) return 0;
    const float unit = screenPixels.x / kCanvasWidth;
    // On 540 by 960 pixels the canvas is 1920 tall, the strip 150 units and the result 75 pixels.
    return SmartBannerHeight(screenPixels.y / unit) * unit;
}

void LayOutOverlay(const Overlay& overlay, Vec2 screenPixels, KeptOverlayLayout& out) {
    Builder b(screenPixels, out);
    // The layout comes out empty, not stale: the builder already exists, and its destructor sets
    // the last layout's elements aside.
    if (screenPixels.x <= 0 || screenPixels.y <= 0) return;
    // A card covers the banner, and the prompt stays above everything until answered.
    if (overlay.banner && !overlay.cardUp()) AddBanner(overlay, b);
    if (overlay.cardUp()) AddCard(overlay, b);
    // Added last so that it lies in front, also for ButtonAt, which searches from the back of the
    // list.
    if (overlay.consentPrompt) AddConsent(overlay, b);
}

void KeepRoomForOverlay(KeptOverlayLayout& out) {
    // A rewarded card with its close button under the consent prompt is the most at once.
    Overlay most;
    most.card = Overlay::Card::Rewarded;
    most.closable = true;
    most.consentPrompt = true;
    most.cardNetwork.assign(kKeptNetworkChars, 'n');
    // The size only has to be above zero, as it changes positions but not the number of elements
    // or their strings.
    LayOutOverlay(most, {1080, 1920}, out);
    size_t longest = 0;
    // An element can serve as any part of a later layout, so each gets room for the longest string
    // found, not just its own.
    for (const OverlayElement& e : out.elements)
        longest = std::max({longest, e.name.size(), e.text.size()});
    const size_t count = out.elements.size() + out.unused.size();
    // Elements move between the two lists, so each list has to be able to hold them all without
    // growing.
    out.elements.reserve(count);
    out.unused.reserve(count);
    // Ends with the elements list empty and the prepared ones in unused, where the first real
    // layout takes them.
    for (; !out.elements.empty(); out.elements.pop_back()) {
        OverlayElement& e = out.elements.back();
        e.name.reserve(longest);
        e.text.reserve(longest);
        out.unused.push_back(std::move(e));
    }
}

std::vector<OverlayElement> LayOutOverlay(const Overlay& overlay, Vec2 screenPixels) {
    KeptOverlayLayout out;
    LayOutOverlay(overlay, screenPixels, out);
    // The move has to be spelled out: a member of a local would otherwise be copied on return.
    return std::move(out.elements);
}

}  // namespace sudsy::ads
