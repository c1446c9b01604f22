#include "levels/frame/hint_ring.h"

#include <cmath>

namespace sudsy::frame {

namespace {

// Behind the level's canvas (10), in front of the reveal's (5).
constexpr int kSortOrder = 8;
constexpr float kPulseSeconds = 1.2f;
constexpr float kPulseGrowth = 0.08f;
constexpr Color kRingColor{1.0f, 0.96f, 0.7f, 1};
constexpr float kRingAlphaLow = 0.45f, kRingAlphaHigh = 0.9f;
constexpr float kGlowAlpha = 0.3f;
// The glow reaches a little past the ring.
constexpr float kGlowScale = 1.25f;

std::shared_ptr<Sprite> RingSprite(const char* name, float outline) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->shape = SpriteShape::Circle;
    // NOTE: not quite clear inside: the GL back end draws nothing of a shape whose fill is
    // wholly transparent, outline included.
    s->color = {1, 1, 1, 0.01f};
    s->secondColor = {1, 1, 1, 1};
    s->size = {256, 256};
    s->outline = outline;
    return s;
}

RectTransform& AddRingImage(Engine& engine, Transform& parent, const char* name,
                            std::shared_ptr<Sprite> sprite, Ref<Image>& image) {
    Object& o = engine.CreateObject(name, &parent);
    auto& rect = o.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = Vec2(0);
    rect.pivot = Vec2(0.5f);
    auto& img = o.AddComponent<Image>();
    img.sprite = std::move(sprite);
    img.raycastTarget = false;
    img.color = kRingColor;
    image = &img;
    return rect;
}

}  // namespace

void HintRing::Build(Engine& engine) {
    Object& root = engine.CreateObject("LeftoverHint");
    auto& canvas = root.AddComponent<Canvas>();
    canvas.matchWidthOrHeight = 0.5f;
    canvas.sortOrder = kSortOrder;
    canvas_ = &canvas;
    // A soft edge: a wide faint band under a thin bright one.
    glow_ = &AddRingImage(engine, root.transform(), "Glow", RingSprite("HintGlow", 44), glowImage_);
    ring_ = &AddRingImage(engine, root.transform(), "Ring", RingSprite("HintRing", 12), ringImage_);
    root_ = &root;
}

float HintRing::PixelsPerUnit(Engine& engine) {
    if (!root_) Build(engine);
    return canvas_->ScaleFactor();
}

void HintRing::Show(Engine& engine, Vec2 center, float radius, float seconds) {
    if (!root_) Build(engine);
    const float unit = canvas_->ScaleFactor();
    const float wave = 0.5f + 0.5f * std::sin(seconds * 6.2831853f / kPulseSeconds);
    const float size = 2 * radius * (1 - kPulseGrowth + kPulseGrowth * wave) / unit;
    ring_->SetAnchoredPosition(center / unit);
    ring_->sizeDelta = Vec2(size);
    glow_->SetAnchoredPosition(center / unit);
    glow_->sizeDelta = Vec2(size * kGlowScale);
    ringImage_->color.a = kRingAlphaLow + (kRingAlphaHigh - kRingAlphaLow) * wave;
    glowImage_->color.a = kGlowAlpha * wave;
    if (!root_->activeSelf()) root_->SetActive(true);
}

void HintRing::Hide() {
    if (root_ && root_->activeSelf()) root_->SetActive(false);
}

bool HintRing::shown() const {
    return root_ && root_->activeInHierarchy();
}

}  // namespace sudsy::frame
