#pragma once
// What one frame shows, as plain data. The back end draws a DrawList and knows nothing of
// scenes; the scene collector (BuildDrawList in backend.h) fills one from the scene's camera,
// renderers, layers, particles and canvases, and tests build them by hand.
//
// Space is the game's: left-handed, +y up, +z forward; a camera with no rotation looks along
// +z. Screen and canvas coordinates have their origin at the bottom left, y up.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

// The draw list's vocabulary lives in its own namespace: the scene modules have components
// with the same everyday names (Image, Particle, SpriteShape).
namespace sudsy::gfx {

struct CameraView {
    Vec3 position{0, 1, -10};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units
};

// The look's lights: a warm key, a cool fill and a sky-to-ground ambient. Directions are the
// way the light travels.
struct Lighting {
    Vec3 keyDirection{0.45f, -0.75f, 0.5f};
    Color keyColor{1.0f, 0.94f, 0.84f, 1};
    float keyIntensity = 0.85f;
    Vec3 fillDirection{-0.6f, -0.3f, -0.4f};
    Color fillColor{0.62f, 0.76f, 1.0f, 1};
    float fillIntensity = 0.35f;
    Color skyAmbient{0.58f, 0.66f, 0.78f, 1};
    Color groundAmbient{0.42f, 0.38f, 0.36f, 1};
    bool keyShadow = true;  // the key light casts a shadow from the opaque meshes
};

// The clear: a vertical gradient, also what shiny surfaces reflect.
struct Background {
    Color top{0.49f, 0.76f, 0.96f, 1};
    Color bottom{0.86f, 0.94f, 1.0f, 1};
};

enum class SurfaceLook {
    Plastic,  // diffuse with a white highlight that sharpens with smoothness
    Metal,    // dark diffuse, tinted highlight and sky reflection
    Glass,    // see-through, rim-bright, sharp highlight
    Cloth,    // soft wrapped diffuse with a sheen at grazing angles, no highlight
    Unlit,    // the colour as it is
};

// Patterns drawn over the colour in UV space (tile floors, checks, stripes, speckles), and the
// procedural grime, bubbles and weave of dirty, foamy and woven materials.
enum class SurfacePattern { None, Tiles, Checker, Stripes, Speckle, Grime, Bubbles, Weave };

struct MaterialParams {
    Color color{1, 1, 1, 1};  // alpha below 1 draws the surface see-through
    SurfaceLook look = SurfaceLook::Plastic;
    float smoothness = 0.5f;  // 0 matte to 1 mirror-sharp highlight
    SurfacePattern pattern = SurfacePattern::None;
    Color patternColor{0.8f, 0.8f, 0.8f, 1};
    float patternScale = 8;      // repeats across the UV square
    Color emission{0, 0, 0, 1};  // added to the lit colour
    bool doubleSided = false;
};

// How a paintable layer's texels read on screen.
enum class LayerLook {
    Plain,   // the texels as painted
    Dirt,    // matte, with fine grain
    Foam,    // white, bubbly, softly shiny
    Liquid,  // glossy, with streaks
    Grime,   // dirt in two coats: the red channel heavy, alpha the film left under it
    Wet,     // water drying off: each texel holds the tick at which it was wetted (24 bits in
             // r, g, b, high byte first; alpha at full), drawn as Liquid fading as it grows old
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// A paintable layer drawn over its object. The renderer keeps one texture per id and uploads
// only `dirty` once it has the texture (everything on first sight or when the size changes).
struct LayerTexture {
    uint64_t id = 0;                   // stable for the layer's life
    const uint32_t* texels = nullptr;  // RGBA8 (red in the low byte), row 0 at v = 0
    int width = 0;
    int height = 0;
    PixelRect dirty;  // texels changed since the last frame that drew this layer
    LayerLook look = LayerLook::Plain;
    // The layer's starting colour: Grime draws in it, whatever the tools did to the channels.
    Color tint{1, 1, 1, 1};
    float opacity = 1;
    float detailScale = 2;  // repeats of the grain, bubble or streak detail per world unit
    // Wet: the layer's tick now and how many ticks a texel takes to dry. Floats hold the
    // stamps' 24 bits exactly.
    float wetNow = 0;
    float dryTicks = 192;
};

struct MeshDraw {
    std::shared_ptr<const Mesh> mesh;  // kept on the GPU while it lives
    Mat4 world{1};
    MaterialParams material;
    // Blend-shape weights, 0 to 100 per shape; the renderer blends on the CPU when they change.
    std::vector<float> blendWeights;
    // Vertices the scene has already moved (blend shapes, deformers), one per mesh vertex, in
    // place of the mesh's; sent again only when `vertexVersion` changes. They must live until
    // the draw.
    const std::vector<Vec3>* positions = nullptr;
    const std::vector<Vec3>* normals = nullptr;
    uint64_t vertexVersion = 0;
    // Stable per renderer: deformed meshes keep their own vertex buffers under it (0: the
    // position in the list is used).
    uint64_t instanceId = 0;
    std::vector<LayerTexture> layers;  // drawn over the surface in this order (dirt, then foam)
};

enum class BillboardShape {
    Dot,       // soft round blob
    Bubble,    // clear ring with a highlight
    Droplet,   // water drop
    Spark,     // glowing four-point glint
    Confetti,  // small square, rotated
    Star,      // five-point star
};

struct Billboard {
    Vec3 position{0};
    float size = 0.1f;        // world units across
    Color color{1, 1, 1, 1};  // alpha carries the fade
    float rotation = 0;       // degrees, about the view direction
};

struct BillboardBatch {
    BillboardShape shape = BillboardShape::Dot;
    bool additive = false;
    std::vector<Billboard> particles;
};

// ---- UI, in canvas units (see CanvasScaler)

enum class SpriteShape {
    Rect,
    RoundedRect,  // cornerRadius
    Circle,       // an ellipse filling the rect
    Ring,         // thickness as a share of the radius
    Star,         // points, innerRatio
    Coin,         // disc of the colour with a darker rim, a star stamp and a shine
    Diamond,      // faceted gem of the colour
    Icon,         // one of UiIcon
};

enum class UiIcon {
    Play,
    Pause,
    Check,
    Cross,
    ArrowRight,
    ArrowLeft,
    Home,
    Restart,
    Gear,
    Lock,
    Hand,
    SoundOn,
    SoundOff,
    Video,
    Gift,
    Heart,
    Plus,
    Drop,
    Count
};

enum class FillMethod { None, Horizontal, Vertical, Radial };

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

enum class UiState { Normal, Pressed, Disabled };

struct SpriteStyle {
    SpriteShape shape = SpriteShape::Rect;
    float cornerRadius = 0;  // canvas units
    float thickness = 0.25f;
    int points = 5;
    float innerRatio = 0.5f;
    UiIcon icon = UiIcon::Play;
    bool gradient = false;  // colour at the top, gradientBottom at the bottom
    Color gradientBottom{1, 1, 1, 1};
    float outline = 0;  // canvas units, around the outside of the shape
    Color outlineColor{0, 0, 0, 0.35f};
    float shadow = 0;  // drop-shadow offset below, canvas units
};

struct FillStyle {
    FillMethod method = FillMethod::None;
    float amount = 1;  // 0 to 1
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right,
    // 2 top, 3 left.
    int origin = 0;
    bool clockwise = true;
};

struct TextStyle {
    std::string text;     // UTF-8; '\n' breaks lines
    float fontSize = 48;  // canvas units
    TextAlign align = TextAlign::Center;
    TextVAlign valign = TextVAlign::Middle;
    bool bold = true;
    bool wrap = false;  // break lines at the rect's width
    float outline = 0;  // canvas units, around the outside of the letters
    Color outlineColor{0, 0, 0, 0.5f};
};

struct UiDraw {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    std::string name;       // for tests and debugging
    bool inPixels = false;  // center, size and font size in screen pixels, not canvas units
    Vec2 center{0};         // canvas units from the canvas's bottom left
    Vec2 size{100, 100};
    float rotation = 0;  // degrees, counter-clockwise, about the centre
    Color color{1, 1, 1, 1};
    UiState state = UiState::Normal;
    SpriteStyle sprite;
    FillStyle fill;
    TextStyle text;
    // When not empty: the triangles (three points each) of the rect that show, in its 0..1
    // space with y up, in place of `fill` (fills of other shapes, worked out by the UI).
    std::vector<Vec2> cover;
};

// The canvas scales from its portrait reference resolution: width and height are matched in
// a log-space blend (0 matches width, 1 height), so a phone-shaped window shows the reference
// layout exactly and others keep it readable.
struct CanvasScaler {
    Vec2 reference{1080, 1920};
    float match = 0.5f;
    // Screen pixels per canvas unit.
    float ScaleFor(Vec2 screenPixels) const;
    // The canvas's size in canvas units on that screen.
    Vec2 CanvasSize(Vec2 screenPixels) const { return screenPixels / ScaleFor(screenPixels); }
};

struct DrawList {
    CameraView camera;
    Background background;
    Lighting lighting;
    std::vector<MeshDraw> meshes;
    std::vector<BillboardBatch> particles;
    CanvasScaler canvas;
    std::vector<UiDraw> ui;  // back to front

    // Empties the lists and keeps the rest.
    void ClearDraws() {
        meshes.clear();
        particles.clear();
        ui.clear();
    }
};

}  // namespace sudsy::gfx
