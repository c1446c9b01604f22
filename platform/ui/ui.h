#pragma once
// The UI canvas: screen-space canvases scaled from a portrait reference resolution, rectangles
// laid out by anchors, images, text labels, buttons and pointer bindings that call operations by
// name, and the event system that finds the element under the pointer, clicks buttons and keeps
// the selected element.
//
// Units: a canvas measures its rectangles in reference units (1080 x 1920 unless set) scaled to
// the screen, so anchored positions and sizes mean the same on every screen. Screen points are
// pixels with the origin at the bottom left and y up, as Input gives them. A root canvas places
// its own transform over the screen (centre, scale factor), so the world position of a UI element
// is its screen point in pixels: world-position tweens and re-parenting that keeps the world
// position work on UI elements too.
//
// Front to back: canvases of a higher sort order are in front; inside a canvas a child is in
// front of its parent and a later sibling in front of an earlier one.
//
//     {"name": "Next", "components": [
//        {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
//         "anchoredPosition": [0, 300], "sizeDelta": [500, 160]},
//        {"type": "Image", "sprite": "GreenButton"},
//        {"type": "Button", "onClick": [{"object": "LevelComplete", "component":
//           "LevelCompleteScript", "call": "NextLevelFun", "arg": "Tile Floor"}]}]}
#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/object.h"
#include "platform/core/reusable.h"
#include "platform/core/type.h"
#include "platform/input/input.h"
#include "platform/tween/tween.h"

namespace sudsy {

// A rectangle in a UI element's own units, relative to its pivot.
struct UiRect {
    Vec2 min{0};
    Vec2 size{0};
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
};

// ---------------------------------------------------------------------------------------------
// Canvas and rectangles

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// The root of a screen-space UI. Its size in canvas units is the screen divided by the scale
// factor. A canvas below another canvas lays out as a plain rectangle of its parent.
class Canvas : public ComponentOf<Canvas> {
    SUDSY_COMPONENT(Canvas)
public:
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080, 1920};
    // 0 scales with the width, 1 with the height; between, a blend of the two (in log space).
    float matchWidthOrHeight = 0;
    // Higher orders are drawn in front and take the pointer first.
    int sortOrder = 0;

    // Screen pixels per canvas unit for the current screen size.
    float ScaleFactor() const;
    // The canvas in its own units.
    Vec2 Size() const;
    // No enabled canvas above it.
    bool IsRoot() const;

    void Awake() override;
    void PrepareWhileHidden() override;
};

// Where a UI element sits in its parent's rectangle. The anchors are fractions of the parent
// (equal anchors pin a point; apart, they stretch); the pivot is the fraction of the element
// that the anchored position places; sizeDelta is the size beyond what the anchors span.
//
// The anchored position is the truth while the layout owns the element: each layout pass writes
// the local position from it. When something else moves the transform (a world-position tween,
// re-parenting that keeps the world position), the anchored position is read back from the new
// local position. A scene's "position" on a UI element gives only its depth (z): x and y come
// from the anchored position when the element wakes.
class RectTransform : public ComponentOf<RectTransform>, public AnchoredTarget {
    SUDSY_COMPONENT(RectTransform)
public:
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 sizeDelta{100, 100};

    Vec2 anchoredPosition() const override;
    void SetAnchoredPosition(Vec2 position) override;
    void SetAnchoredX(float x) { SetAnchoredPosition({x, anchoredPosition().y}); }
    void SetAnchoredY(float y) { SetAnchoredPosition({anchoredPosition().x, y}); }
    // The element's size in canvas units: sizeDelta plus the share of the parent the anchors span.
    Vec2 size() const;
    // The element's rectangle relative to its pivot.
    UiRect rect() const;

    // Writes the local position for a parent rectangle (the layout pass calls it top-down).
    void Layout(const UiRect& parentRect);

    void Awake() override;

private:
    Vec2 AnchorReference(const UiRect& parentRect) const;

    Vec2 anchoredPosition_{0};
    std::optional<Vec2> written_;  // the local x, y the layout last wrote
};

// ---------------------------------------------------------------------------------------------
// Sprites

enum class SpriteShape { Rect, RoundedRect, Circle, Star, Coin, Diamond, Icon, Gradient };

// RGBA8 pixels, rows from the top.
struct SpritePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// A picture made from a description (asset kind "sprite"):
//     {"name": "Coin", "kind": "sprite", "shape": "coin", "color": "#ffd23f",
//      "secondColor": "#c98b00", "size": [128, 128]}
// Shapes: rect, roundedRect (cornerRadius, a fraction of the shorter side), circle, star
// (points, innerRadius), coin (a disc with a rim in secondColor), diamond (a cut gem), icon (icon:
// check, cross, plus, arrow, play, hand, lock, drop) and gradient (color at the bottom to
// secondColor at the top, or left to right with "vertical": false). An outline in secondColor
// can be added to rect, roundedRect, circle, star and diamond.
class Sprite : public Asset {
public:
    const char* kind() const override { return "Sprite"; }

    SpriteShape shape = SpriteShape::Rect;
    Color color{1, 1, 1, 1};
    Color secondColor{0, 0, 0, 1};
    Vec2 size{128, 128};  // the picture's pixels, and its aspect for preserveAspect
    float cornerRadius = 0.2f;
    float outline = 0;  // in pixels
    int points = 5;
    float innerRadius = 0.45f;
    std::string icon;
    bool vertical = true;

    // Made on first use.
    const SpritePixels& pixels() const;

private:
    mutable std::shared_ptr<const SpritePixels> pixels_;
};

// The "sprite" asset kind's factory; throws FieldError naming what is wrong.
std::shared_ptr<Sprite> MakeSprite(const nlohmann::json& definition);
const char* SpriteShapeName(SpriteShape shape);
// The icon names an icon sprite may take.
const std::vector<std::string>& SpriteIconNames();

// ---------------------------------------------------------------------------------------------
// Graphics

// What draws and takes the pointer. An element with alpha 0 or raycastTarget off lets the
// pointer through.
class Graphic : public Component, public FadeTarget {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    float alpha() const override { return color.a; }
    void SetAlpha(float a) override { color.a = a; }
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
// Origins: horizontal 0 left, 1 right; vertical 0 bottom, 1 top; radial 90 0 bottom left,
// 1 top left, 2 top right, 3 bottom right; radial 180 0 bottom, 1 left, 2 top, 3 right; radial
// 360 0 bottom, 1 right, 2 top, 3 left.
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public ComponentOf<Image, Graphic>, public FillTarget {
    SUDSY_COMPONENT(Image)
public:
    std::shared_ptr<Sprite> sprite;  // none: a plain rectangle of the colour
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    // Always within 0..1: a larger or smaller value is clamped when set (and when read from a
    // scene), so steps past full leave the image full.
    float fillAmount() const override;
    void SetFillAmount(float amount) override;

private:
    float fillAmount_ = 1;
};

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A label; the renderer lays the text out in the element's rectangle.
class Text : public ComponentOf<Text, Graphic> {
    SUDSY_COMPONENT(Text)
public:
    Text() { color = {0.196f, 0.196f, 0.196f, 1}; }
    std::string text;
    int fontSize = 40;  // canvas units
    TextAlign alignment = TextAlign::UpperLeft;
    bool bold = false;
};

// ---------------------------------------------------------------------------------------------
// Bindings, buttons and pointer triggers

// A call by name that a scene binds to a button or a pointer event:
//     {"object": "Path/To/Obj", "component": "LevelCompleteScript", "call": "NextLevelFun",
//      "arg": "Tile Floor"}
// "arg" is a string, whole number, number or bool, or absent. "index" picks the n-th component
// of the type. Without "component" the call goes to the object itself: "SetActive" with a bool.
struct UiBinding {
    Ref<Object> object;
    std::string component;
    int index = 0;
    std::string call;
    OpArg arg;

    // Calls it now. A target that is gone, or a call that fails, logs one line; returns false.
    bool Invoke() const;
    // "LevelCompleteScript.NextLevelFun(\"Tile Floor\") on LevelComplete", for logs and traces.
    std::string Describe() const;
};

// Runs `bindings` in order through `copy`: a call may change the list or destroy its owner. The
// copy is filled at load, so that a press or click copies into names that already have room.
using KeptBindings = Reusable<std::vector<UiBinding>>;
void InvokeAll(const std::vector<UiBinding>& bindings, KeptBindings& copy);

template <>
struct FieldCodec<UiBinding> {
    static void Read(UiBinding& v, const nlohmann::json& j, SceneResolver& r);
    static void Remap(UiBinding& v, const RefRemap& m);
    static void Name(UiBinding& v, const std::string& n) { v.object.SetFieldName(n + ".object"); }
};

// Clicked by a press and a release over it. Pressing it makes it the selected element.
class Button : public ComponentOf<Button> {
    SUDSY_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<UiBinding> onClick;
    // Tinted by the button's state; the first graphic on this object when not set.
    Ref<Graphic> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};

    // Interactable, enabled and on an active object.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }
    // The tint of the target graphic now.
    Color tint() const;
    // Runs the click bindings, in order, as a click does.
    void Click();
    Graphic* graphic() const;

    void OnDisable() override { pressed_ = false; }

private:
    friend class EventSystem;
    bool pressed_ = false;
    KeptBindings clickCopy_;
};

// Pointer-down and pointer-up bindings: the on-screen hold buttons. A press over the element
// fires pointerDown; the release fires pointerUp wherever the pointer then is.
class EventTrigger : public ComponentOf<EventTrigger> {
    SUDSY_COMPONENT(EventTrigger)
public:
    std::vector<UiBinding> pointerDown;
    std::vector<UiBinding> pointerUp;

    void FirePointerDown() { InvokeAll(pointerDown, downCopy_); }
    void FirePointerUp() { InvokeAll(pointerUp, upCopy_); }

private:
    KeptBindings downCopy_, upCopy_;
};

// ---------------------------------------------------------------------------------------------
// The event system

// One per engine (Engine::Service<EventSystem>(), made by the first canvas). Each frame, in the
// pointer phase before the pointer-on-collider events and whatever the time scale, it lays the
// canvases out and delivers the pointer's press and release to the UI.
class EventSystem {
public:
    explicit EventSystem(Engine& engine);
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The event system of the current engine.
    static EventSystem& Current();

    // The front-most element at a screen point: an active, enabled graphic with raycastTarget on
    // and alpha above 0, on an enabled canvas, covering the point; nullptr over empty screen.
    Object* RaycastUi(Vec2 screenPoint);
    // Gives the walk room for every canvas there is now; a canvas calls it as it is made or
    // prepared, so that one shown later allocates nothing.
    void KeepRoomForCanvases();
    // Every element at the point, front first.
    std::vector<Object*> RaycastAll(Vec2 screenPoint);
    // The element a press at the point goes to: from the front-most graphic up through its
    // parents, the first object with an enabled button or event trigger. nullptr if there is
    // none, or if it is a button that is not interactable (a disabled button still covers what
    // is behind it).
    Object* PointerTarget(Vec2 screenPoint);

    // Whether the pointer is over a UI element. Within a frame this is how the pointer stood
    // when the frame's UI events ran (a button that hides itself when clicked still counts);
    // outside a frame it is worked out now.
    bool IsPointerOverGameObject();
    // Whether the pointer's current hold began over a UI element, until its release: a drag
    // that starts on a button must not also move a tool.
    bool holdBeganOverUi() const { return holdOverUi_; }

    // The selected element: the last button pressed. A press anywhere else clears it.
    Object* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(Object* object) { selected_ = object; }
    // The object holding the pointer since its press (released at the pointer's release).
    Object* pressedObject() const { return pressed_.get(); }

    // One frame of UI events from Input::Current(); the engine runs it each frame.
    void Process();

private:
    Engine& engine_;
    int phaseHandler_ = 0;
    std::vector<const Canvas*> canvases_;  // the walk's scratch, kept from frame to frame
    Ref<Object> selected_;
    Ref<Object> pressed_;
    bool overUi_ = false;
    bool holdOverUi_ = false;
    long overFrame_ = -1;
};

// Lays every canvas out now (the event system does it each frame, and so does the draw list).
void LayoutUi(Engine& engine);
// The rectangle an element covers on screen in pixels (the bounding box, if it is rotated), or
// none if it is not below a canvas.
std::optional<ScreenRect> ElementScreenRect(Object& element);
// The centre of the named active UI element (a name, or a path "a/b"), for scripted clicks; none
// if there is no such element.
std::optional<Vec2> UiElementCenter(Engine& engine, const std::string& name);

// ---------------------------------------------------------------------------------------------
// What a renderer draws

struct UiDrawItem {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    const Object* object = nullptr;
    int canvasSortOrder = 0;
    // From the element's own units (its rectangle) to screen pixels.
    Mat4 toScreen{1};
    UiRect rect;
    // The rectangle's corners on screen: bottom left, bottom right, top right, top left.
    std::array<Vec2, 4> corners{};
    // The graphic's colour times its button's tint.
    Color color;

    std::shared_ptr<const Sprite> sprite;
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;
    bool preserveAspect = false;

    std::string text;
    float fontPixels = 0;  // the font size on screen
    TextAlign alignment = TextAlign::UpperLeft;
    bool bold = false;
};

// Everything visible on the canvases, back to front (elements with alpha 0 are left out).
std::vector<UiDrawItem> CollectUiDrawList(Engine& engine);

struct UiVertex {
    Vec2 position;  // screen pixels
    Vec2 uv;        // 0..1 across the sprite, v up
};
// Triangles (three vertices each) covering an image item, its fill and kept aspect applied.
// NOTE: sliced and tiled images are drawn as simple ones.
std::vector<UiVertex> ImageGeometry(const UiDrawItem& item);

// ---------------------------------------------------------------------------------------------

// Scene files name the enums by name ("Filled", "Radial360", "MiddleCenter") or whole number.
template <>
struct FieldCodec<CanvasScaleMode> : FieldCodecBase<CanvasScaleMode> {
    static void Read(CanvasScaleMode& v, const nlohmann::json& j, SceneResolver& r);
};
template <>
struct FieldCodec<ImageType> : FieldCodecBase<ImageType> {
    static void Read(ImageType& v, const nlohmann::json& j, SceneResolver& r);
};
template <>
struct FieldCodec<FillMethod> : FieldCodecBase<FillMethod> {
    static void Read(FillMethod& v, const nlohmann::json& j, SceneResolver& r);
};
template <>
struct FieldCodec<TextAlign> : FieldCodecBase<TextAlign> {
    static void Read(TextAlign& v, const nlohmann::json& j, SceneResolver& r);
};

// Adds the UI component types and the "sprite" asset kind.
void RegisterUiTypes(TypeRegistry& registry);

}  // namespace sudsy
