// The render test scene's particles and canvas.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/demo/render_test_scene_state.h"

namespace sudsy::test_scene {

using namespace sudsy::gfx;
namespace {

constexpr Vec2 kNextSize{560, 160};
// Canvas y runs up from the bottom edge, so the button covers y 160 to 320 whatever the canvas
// height. Drawing and hit test share this.
constexpr float kNextY = 240;

Vec2 NextCenter(Vec2 canvas) {
    return {canvas.x * 0.5f, kNextY};
}

UiDraw Sprite(const char* name, Vec2 center, Vec2 size, Color color, SpriteShape shape) {
    UiDraw d;
    d.name = name;
    d.center = center;
    d.size = size;
    d.color = color;
    d.sprite.shape = shape;
    return d;
}

UiDraw Label(const char* name, Vec2 center, Vec2 size, const std::string& text, float fontSize,
             TextAlign align = TextAlign::Center) {
    UiDraw d;
    d.kind = UiDraw::Kind::Text;
    d.name = name;
    d.center = center;
    d.size = size;
    d.text.text = text;
    d.text.fontSize = fontSize;
    d.text.align = align;
    d.text.outline = fontSize * 0.07f;
    d.text.outlineColor = {0.1f, 0.22f, 0.42f, 0.75f};
    return d;
}

UiDraw Icon(const char* name, Vec2 center, float size, UiIcon icon, Color color) {
    UiDraw d = Sprite(name, center, {size, size}, color, SpriteShape::Icon);
    d.sprite.icon = icon;
    return d;
}

// Velocity changes before position, so a push acts in the same frame. Positive gravity pulls down,
// negative lifts. Exponential drag makes two half steps slow a bit as much as one whole step.
void Step(std::vector<Bit>& bits, float dt, float gravity, float drag) {
    for (Bit& b : bits) {
        b.age += dt;
        b.velocity.y -= gravity * dt;
        b.velocity *= std::exp(-drag * dt);
        b.position += b.velocity * dt;
        b.spin += dt * 240;
    }
    // Dropping a bit once its age reaches its life keeps age / life below 1 for the bits that Add
    // draws.
    std::erase_if(bits, [](const Bit& b) { return b.age >= b.life; });
}

void Add(const std::vector<Bit>& bits, BillboardShape shape, bool additive, DrawList& list,
         bool grow) {
    BillboardBatch batch;
    batch.shape = shape;
    batch.additive = additive;
    for (const Bit& b : bits) {
        // The share of life used. A growing bit goes from 0.6 to 1.2 times its size, the others
        // shrink from 1 to 0.7.
        const float t = b.age / b.life;
        Billboard p;
        p.position = b.position;
        // Bubbles swell as they rise; everything fades out over its last third.
        p.size = b.size * (grow ? 0.6f + 0.6f * t : 1.0f - 0.3f * t);
        p.color = b.color;
        // The clamp holds the factor at 1 until t passes two thirds: t = 0.5 gives 1.5, cut to 1,
        // and t = 0.9 gives 0.3.
        p.color.a *= std::clamp((1 - t) * 3, 0.0f, 1.0f);
        p.rotation = b.spin;
        batch.particles.push_back(p);
    }
    list.particles.push_back(std::move(batch));
}

}  // namespace

// Taking abs folds both halves together, edges included: on a canvas 1080 wide, x 260 to 820 and y
// 160 to 320 are hits. Whether the button is enabled is not looked at.
bool NextButtonContains(Vec2 canvasSize, Vec2 p) {
    const Vec2 d = glm::abs(p - NextCenter(canvasSize));
    return d.x <= kNextSize.x * 0.5f && d.y <= kNextSize.y * 0.5f;
}

void StepParticles(RenderTestScene::State& s, float dt) {
    // Size shifts the phase so bubbles of different sizes sway out of step. This comes before Step
    // so that the frame's drag and movement include it.
    for (Bit& b : s.bubbles) b.velocity.x += std::sin(b.age * 9 + b.size * 50) * dt * 0.4f;
    // Speed tends to about gravity / drag: bubbles settle near 0.15 / 1.2 = 0.125 units a second
    // upwards, confetti near 3.5 / 1.5 = 2.3 downwards.
    Step(s.bubbles, dt, -0.15f, 1.2f);
    Step(s.sparkles, dt, 0, 2.5f);
    Step(s.confetti, dt, 3.5f, 1.5f);
}

// Adds to whatever particles are still alive. The draws come from the scene's one random stream,
// so adding or reordering one changes those after it.
void Celebrate(RenderTestScene::State& s) {
    const Color colours[] = {
        {1, 0.35f, 0.45f, 1}, {0.3f, 0.75f, 1, 1}, {1, 0.85f, 0.2f, 1}, {0.45f, 0.9f, 0.4f, 1}};
    for (int i = 0; i < 40; ++i) {
        Bit b;
        const float a = s.random.Range(0.0f, 6.2832f);
        const float r = s.random.Range(0.2f, 1.4f);
        b.position = {std::cos(a) * r, 0.3f, std::sin(a) * r};
        b.velocity = {0, s.random.Range(0.3f, 1.2f), 0};
        b.size = s.random.Range(0.15f, 0.35f);
        b.life = s.random.Range(0.6f, 1.3f);
        b.color = {1, 0.95f, 0.75f, 1};
        s.sparkles.push_back(b);
    }
    for (int i = 0; i < 70; ++i) {
        Bit b;
        // The braces matter: an initialiser list runs its random draws left to right, while a
        // parenthesised call would leave their order to the compiler.
        b.position = {s.random.Range(-1.5f, 1.5f), 0.4f, s.random.Range(-1.2f, 1.6f)};
        b.velocity = {s.random.Range(-1.5f, 1.5f), s.random.Range(3.0f, 5.5f),
                      s.random.Range(-1.0f, 1.0f)};
        b.size = s.random.Range(0.1f, 0.16f);
        b.life = s.random.Range(1.6f, 2.4f);
        b.spin = s.random.Range(0.0f, 360.0f);
        // The 4 must match the size of colours. With 70 pieces the first two colours get 18 each,
        // the last two 17.
        b.color = colours[i % 4];
        s.confetti.push_back(b);
    }
}

void AddParticles(const RenderTestScene::State& s, DrawList& list) {
    Add(s.bubbles, BillboardShape::Bubble, false, list, true);
    Add(s.confetti, BillboardShape::Confetti, false, list, false);
    Add(s.sparkles, BillboardShape::Spark, true, list, false);
}

// Works in canvas units: places built from top hang from the upper edge, plain y values stand on
// the lower one. list.canvas and list.camera must be set before the call, since the layout and the
// hint are worked out from them.
void AddUi(const RenderTestScene::State& s, DrawList& list, Vec2 screenSize, float progress) {
    const Vec2 c = list.canvas.CanvasSize(screenSize);
    const float top = c.y;
    const Color white{1, 1, 1, 1};

    UiDraw settings =
        Sprite("Settings", {95, top - 95}, {116, 116}, {1, 1, 1, 0.95f}, SpriteShape::Circle);
    settings.sprite.shadow = 6;
    list.ui.push_back(settings);
    list.ui.push_back(
        Icon("Settings/Icon", {95, top - 95}, 68, UiIcon::Gear, {0.3f, 0.42f, 0.65f, 1}));

    UiDraw coins = Sprite("Coins", {320, top - 95}, {210, 80}, {0.1f, 0.2f, 0.38f, 0.45f},
                          SpriteShape::RoundedRect);
    coins.sprite.cornerRadius = 40;
    list.ui.push_back(coins);
    list.ui.push_back(
        Sprite("Coins/Coin", {240, top - 95}, {86, 86}, {1, 0.8f, 0.22f, 1}, SpriteShape::Coin));
    list.ui.push_back(Label("Coins/Text", {345, top - 95}, {120, 80}, "25", 44));

    UiDraw gems = Sprite("Diamonds", {c.x - 150, top - 95}, {230, 80}, {0.1f, 0.2f, 0.38f, 0.45f},
                         SpriteShape::RoundedRect);
    gems.sprite.cornerRadius = 40;
    list.ui.push_back(gems);
    list.ui.push_back(Sprite("Diamonds/Diamond", {c.x - 240, top - 95}, {84, 72},
                             {0.35f, 0.85f, 1, 1}, SpriteShape::Diamond));
    list.ui.push_back(Label("Diamonds/Text", {c.x - 130, top - 95}, {140, 80}, "300", 44));

    list.ui.push_back(Label("Level", {c.x * 0.5f, top - 205}, {600, 90}, "LEVEL 1", 66));

    // Set 30 left of the middle to leave room for the star. The fill is 7 units smaller on each
    // side, (620 - 606) / 2 and (58 - 44) / 2, so a rim of the backing shows.
    const Vec2 bar{c.x * 0.5f - 30, top - 300};
    UiDraw back =
        Sprite("Bar", bar, {620, 58}, {0.1f, 0.2f, 0.38f, 0.5f}, SpriteShape::RoundedRect);
    back.sprite.cornerRadius = 29;
    back.sprite.shadow = 5;
    list.ui.push_back(back);
    UiDraw fill =
        Sprite("Bar/Fill", bar, {606, 44}, {0.62f, 0.96f, 0.38f, 1}, SpriteShape::RoundedRect);
    fill.sprite.cornerRadius = 22;
    fill.sprite.gradient = true;
    fill.sprite.gradientBottom = {0.22f, 0.72f, 0.25f, 1};
    fill.fill.method = FillMethod::Horizontal;
    fill.fill.amount = progress;
    list.ui.push_back(fill);
    // Adding 0.5 before the cast rounds to the nearest percent: 0.376 becomes 38.1 and shows 38%.
    // A progress of 0.996 already reads 100%, while the star and NEXT wait for s.complete.
    list.ui.push_back(Label("Bar/Percent", bar, {200, 58},
                            std::to_string(static_cast<int>(progress * 100 + 0.5f)) + "%", 34));

    const Vec2 starAt{bar.x + 370, bar.y};
    UiDraw ring = Sprite("Star/Ring", starAt, {128, 128}, {1, 1, 1, 0.95f}, SpriteShape::Ring);
    ring.sprite.thickness = 0.2f;
    ring.fill.method = FillMethod::Radial;
    ring.fill.origin = 2;
    ring.fill.amount = progress;
    list.ui.push_back(ring);
    UiDraw star = Sprite("Star", starAt, {92, 92},
                         s.complete ? Color{1, 0.84f, 0.2f, 1} : Color{0.75f, 0.8f, 0.88f, 1},
                         SpriteShape::Star);
    star.sprite.outline = 4;
    star.sprite.outlineColor =
        s.complete ? Color{0.75f, 0.45f, 0.05f, 1} : Color{0.4f, 0.47f, 0.58f, 1};
    star.sprite.innerRatio = 0.45f;
    list.ui.push_back(star);

    if (!s.scrubbed) {
        // The hint hand sweeps over the plate until the first scrub.
        if (const auto at =
                WorldToScreenPoint(list.camera, screenSize, {0, RenderTestScene::kPlateTop, 0})) {
            const float scale = list.canvas.ScaleFor(screenSize);
            // Dividing by the scale turns screen pixels into canvas units: at scale 2, the point
            // 540, 900 becomes 270, 450. The sine swings the hand 190 to either side about every
            // 2.6 seconds.
            const Vec2 p = Vec2(*at) / scale + Vec2(std::sin(s.time * 2.4f) * 190, -60);
            UiDraw hand = Icon("Hint", p, 150, UiIcon::Hand, white);
            hand.sprite.shadow = 8;
            hand.rotation = 12;
            list.ui.push_back(hand);
        }
    }

    const std::string message = s.complete ? "Sparkling clean!" : "Scrub the plate!";
    list.ui.push_back(Label("Message", {c.x * 0.5f, 430}, {c.x - 80, 90}, message, 58));

    UiDraw next =
        Sprite("Next", NextCenter(c), kNextSize, {1.0f, 0.74f, 0.22f, 1}, SpriteShape::RoundedRect);
    next.sprite.cornerRadius = 80;
    next.sprite.gradient = true;
    next.sprite.gradientBottom = {0.98f, 0.46f, 0.1f, 1};
    next.sprite.shadow = 10;
    next.sprite.outline = 5;
    next.sprite.outlineColor = {1, 1, 1, 0.9f};
    // Completion is tested first, so a press before the plate is clean does not show. The label
    // and arrow copy this state to change together with the button.
    next.state = !s.complete     ? UiState::Disabled
                 : s.nextPressed ? UiState::Pressed
                                 : UiState::Normal;
    list.ui.push_back(next);
    UiDraw label = Label("Next/Text", NextCenter(c) + Vec2(-30, 0), {360, 140}, "NEXT", 76);
    label.text.outlineColor = {0.62f, 0.26f, 0.02f, 0.7f};
    label.state = next.state;
    list.ui.push_back(label);
    UiDraw arrow = Icon("Next/Arrow", NextCenter(c) + Vec2(170, 0), 64, UiIcon::ArrowRight, white);
    arrow.state = next.state;
    list.ui.push_back(arrow);
}

}  // namespace sudsy::test_scene
