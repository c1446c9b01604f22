// Canvases, rectangle transforms and the layout walk.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/log.h"
#include "platform/ui/ui_layout.h"

namespace sudsy {

using ui_detail::RectOf;

// ---------------------------------------------------------------------------------------------
// Canvas

const TypeInfo& Canvas::Type() {
    static const TypeInfo t = TypeBuilder<Canvas>("Canvas")
                                  .Field("scaleMode", &Canvas::scaleMode)
                                  .Field("referenceResolution", &Canvas::referenceResolution)
                                  .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
                                  .Field("sortOrder", &Canvas::sortOrder)
                                  .Build();
    return t;
}

float Canvas::ScaleFactor() const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return 1;
    const Vec2 screen = ui_detail::ScreenSize();
    // At least 1 on each side, so a zero or negative reference can't upset the divisions and
    // logarithms.
    const Vec2 ref = glm::max(referenceResolution, Vec2(1));
    const float logWidth = std::log2(screen.x / ref.x);
    const float logHeight = std::log2(screen.y / ref.y);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

// In canvas units, not pixels: a screen 1600 pixels wide at a factor of 2 is 800 units wide.
Vec2 Canvas::Size() const {
    return ui_detail::ScreenSize() / ScaleFactor();
}

// Only enabled canvases above count, so disabling an outer canvas turns an inner one into a root.
// The canvas's own enabled state is not looked at; callers test it themselves.
bool Canvas::IsRoot() const {
    for (const Transform* t = transform().parent(); t != nullptr; t = t->parent())
        if (t->object().FindComponent<Canvas>([](const Canvas& c) { return c.enabled(); }))
            return false;
    return true;
}

void Canvas::Awake() {
    engine().Service<EventSystem>().KeepRoomForCanvases();
    // The returned node is dropped; the call is made because CanvasNode places and scales the
    // canvas's transform.
    if (enabled() && IsRoot()) ui_detail::CanvasNode(*this);
}

void Canvas::PrepareWhileHidden() {
    // The shown canvases made the event system as they woke; a scene without one has no input.
    if (auto* events = engine().FindService<EventSystem>()) events->KeepRoomForCanvases();
}

// ---------------------------------------------------------------------------------------------
// RectTransform

const TypeInfo& RectTransform::Type() {
    static const TypeInfo t = TypeBuilder<RectTransform>("RectTransform")
                                  .Field("anchorMin", &RectTransform::anchorMin)
                                  .Field("anchorMax", &RectTransform::anchorMax)
                                  .Field("pivot", &RectTransform::pivot)
                                  .Field("anchoredPosition", &RectTransform::anchoredPosition_)
                                  .Field("sizeDelta", &RectTransform::sizeDelta)
                                  .Build();
    return t;
}

// The point in the parent from which anchoredPosition is measured. The pivot picks a place between
// the two anchors: with a parent from -100 and 200 wide, anchors 0.25 and 0.75 and a pivot of 0,
// it is -100 + 200 * 0.25 = -50.
Vec2 RectTransform::AnchorReference(const UiRect& parentRect) const {
    return parentRect.min + parentRect.size * glm::mix(anchorMin, anchorMax, pivot);
}

namespace {
UiRect ParentRect(const Transform& t) {
    return t.parent() != nullptr ? RectOf(t.parent()->object()) : UiRect{};
}
}  // namespace

// written_ is the local x, y the layout last set or accepted. Before any layout, or while the
// transform still matches it, the stored value holds; otherwise the offset is worked out from
// where the transform is now, without storing it.
Vec2 RectTransform::anchoredPosition() const {
    if (!written_) return anchoredPosition_;
    const Vec3 local = transform().localPosition();
    // Compared exactly on purpose: written_ keeps the very values handed to the transform, so a
    // difference is read as a move by other code.
    if (local.x == written_->x && local.y == written_->y) return anchoredPosition_;
    // Moved by something other than the layout since: the position now is the truth.
    return Vec2(local) - AnchorReference(ParentRect(transform()));
}

// Updates the field, the transform and written_ together. If written_ were left behind, the next
// layout would take this change for an outside move. The local z is kept.
void RectTransform::SetAnchoredPosition(Vec2 position) {
    anchoredPosition_ = position;
    const Vec2 want = AnchorReference(ParentRect(transform())) + position;
    const Vec3 local = transform().localPosition();
    transform().SetLocalPosition({want, local.z});
    written_ = want;
}

void RectTransform::Awake() {
    // Laid out at once, so that anything that moves the transform from now on is seen as a move.
    if (!written_) ui_detail::NodeOf(object());
}

Vec2 RectTransform::size() const {
    return RectOf(object()).size;
}
UiRect RectTransform::rect() const {
    return RectOf(object());
}

// Reconciles two sources of position. If the transform moved since the last layout, it wins and
// anchoredPosition_ is derived from it; otherwise anchoredPosition_ wins and the transform follows
// the parent. With a reference of 50 and an offset of 10, written_ is 60; if a script moves x to
// 75, the offset becomes 25 and is kept when the parent is resized later.
void RectTransform::Layout(const UiRect& parentRect) {
    const Vec2 reference = AnchorReference(parentRect);
    const Vec3 local = transform().localPosition();
    if (written_ && (local.x != written_->x || local.y != written_->y)) {
        anchoredPosition_ = Vec2(local) - reference;
        written_ = Vec2(local);
        return;
    }
    const Vec2 want = reference + anchoredPosition_;
    if (want.x != local.x || want.y != local.y) transform().SetLocalPosition({want, local.z});
    written_ = want;
}

// ---------------------------------------------------------------------------------------------
// The walk

namespace ui_detail {

Vec2 ScreenSize() {
    // Never below one pixel per side, which keeps the scale factor and the divisions by it away
    // from zero.
    return glm::max(Input::Current().screenSize(), Vec2(1));
}

const Canvas* RootCanvasOn(const Object& object) {
    const Canvas* c = object.FindComponent<Canvas>([](const Canvas& k) { return k.enabled(); });
    return c != nullptr && c->IsRoot() ? c : nullptr;
}

// Starts at the object itself and keeps overwriting found on the way up, so the topmost enabled
// canvas wins, which is the one with no enabled canvas above it.
const Canvas* RootCanvasAbove(const Object& object) {
    const Canvas* found = nullptr;
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent())
        for (const auto& c : t->object().components())
            if (const auto* canvas = dynamic_cast<const Canvas*>(c.get());
                canvas != nullptr && c->alive() && canvas->enabled())
                found = canvas;
    return found;
}

// Works the rectangle out by recursion up the parents without moving any transform, unlike NodeOf.
// The result is in the object's own space, with the pivot at the origin: a parent 400 wide,
// anchors 0 and 1 and a sizeDelta of -20 give a width of 380, which a pivot of 0.5 places from
// -190 to 190.
UiRect RectOf(const Object& object) {
    if (const Canvas* c = RootCanvasOn(object)) {
        const Vec2 size = c->Size();
        return {-size * 0.5f, size};
    }
    const UiRect parent = ParentRect(object.transform());
    if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
        const Vec2 size = parent.size * (rt->anchorMax - rt->anchorMin) + rt->sizeDelta;
        return {-rt->pivot * size, size};
    }
    // An object without a RectTransform passes its parent's rectangle on, so a plain grouping
    // object does not break the anchors below it.
    return parent;
}

// Centres the canvas on the screen, scales it from canvas units to pixels, and returns the node
// the walk descends from. Each transform property is written only when it differs, so an unchanged
// screen causes no transform writes.
UiNode CanvasNode(const Canvas& canvas) {
    const Vec2 screen = ScreenSize();
    const float scale = canvas.ScaleFactor();
    const Vec3 centre(screen * 0.5f, 0);
    Transform& t = canvas.transform();
    // NOTE: a canvas below a scaled or rotated object still draws over the screen; only its own
    // transform is placed, so world positions of its elements are screen pixels only at the root.
    if (t.parent() == nullptr) {
        if (t.localPosition() != centre) t.SetLocalPosition(centre);
    } else if (t.position() != centre) {
        t.SetPosition(centre);
    }
    if (t.localRotation() != Quat(1, 0, 0, 0)) t.SetLocalRotation(Quat(1, 0, 0, 0));
    if (t.localScale() != Vec3(scale)) t.SetLocalScale(Vec3(scale));

    UiNode n;
    n.object = &canvas.object();
    n.canvas = &canvas;
    // Built from the centre and scale alone rather than the transform's world matrix, so parents
    // of the canvas have no effect on where its elements are drawn.
    n.toScreen = glm::scale(glm::translate(Mat4(1), centre), Vec3(scale));
    const Vec2 size = screen / scale;
    n.rect = {-size * 0.5f, size};
    return n;
}

UiNode ChildNode(const UiNode& parent, Object& child) {
    UiNode n;
    n.object = &child;
    n.canvas = parent.canvas;
    if (RectTransform* rt = child.GetComponent<RectTransform>()) {
        // Layout must run before localMatrix is read below, since it may move the child; the other
        // way round toScreen would lag one layout behind.
        rt->Layout(parent.rect);
        const Vec2 size = parent.rect.size * (rt->anchorMax - rt->anchorMin) + rt->sizeDelta;
        n.rect = {-rt->pivot * size, size};
    } else {
        n.rect = parent.rect;
    }
    n.toScreen = parent.toScreen * child.transform().localMatrix();
    return n;
}

// Down from the root canvas, by recursion rather than a list of the path (objects made while
// playing lay themselves out).
std::optional<UiNode> NodeOf(Object& object) {
    if (const Canvas* c = RootCanvasOn(object)) return CanvasNode(*c);
    Transform* parent = object.transform().parent();
    if (parent == nullptr) return std::nullopt;
    const std::optional<UiNode> above = NodeOf(parent->object());
    // No root canvas was found on the way up, so the object is not part of the UI and nothing is
    // laid out.
    if (!above) return std::nullopt;
    return ChildNode(*above, object);
}

std::vector<const Canvas*> RootCanvases(Engine& engine) {
    std::vector<const Canvas*> out;
    RootCanvases(engine, out);
    return out;
}

void RootCanvases(Engine& engine, std::vector<const Canvas*>& out) {
    // Clearing keeps the vector's capacity, so a caller that holds on to the vector avoids a new
    // allocation on each walk.
    out.clear();
    for (const auto& o : engine.objects()) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        const Canvas* c =
            o->FindComponent<Canvas>([](const Canvas& k) { return k.enabled() && k.IsRoot(); });
        if (c != nullptr) out.push_back(c);
    }
    // By sort order, equal ones in creation order; an insertion sort of a few canvases needs no
    // buffer, unlike a stable sort.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->sortOrder < out[j - 1]->sortOrder; --j)
            std::swap(out[j], out[j - 1]);
}

Vec2 ToScreen(const Mat4& m, Vec2 local) {
    // The w of 1 lets the matrix's translation apply; the depth is dropped.
    return Vec2(m * Vec4(local, 0, 1));
}

// Goes round the rectangle from its min corner, so neighbours in the array share an edge. Under
// rotation the first is no longer necessarily the lowest or leftmost on screen.
std::array<Vec2, 4> Corners(const UiNode& node) {
    const Vec2 lo = node.rect.min, hi = node.rect.max();
    return {ToScreen(node.toScreen, lo), ToScreen(node.toScreen, {hi.x, lo.y}),
            ToScreen(node.toScreen, hi), ToScreen(node.toScreen, {lo.x, hi.y})};
}

bool Covers(const UiNode& node, Vec2 p) {
    // The overlay drops depth: invert the element's x, y mapping onto the screen.
    const Vec2 a(node.toScreen[0]), b(node.toScreen[1]), t(node.toScreen[3]);
    const float det = a.x * b.y - b.x * a.y;
    // An element squashed to a line or a point covers nothing. Written as a negated comparison so
    // that a NaN determinant is refused too.
    if (!(std::abs(det) > 1e-12f)) return false;
    const Vec2 d = p - t;
    // Cramer's rule for d = a * local.x + b * local.y. With a scale of 2, an origin at (100, 50)
    // and p at (110, 60), d is (10, 10), det is 4 and local is (5, 5).
    const Vec2 local{(d.x * b.y - b.x * d.y) / det, (a.x * d.y - d.x * a.y) / det};
    const Vec2 lo = node.rect.min, hi = node.rect.max();
    // Edges are inclusive, so a point on a shared edge lies in both neighbours and the one drawn
    // in front gets it.
    return local.x >= lo.x && local.x <= hi.x && local.y >= lo.y && local.y <= hi.y;
}

bool TakesPointer(const Graphic& graphic) {
    return graphic.alive() && graphic.enabled() && graphic.raycastTarget && graphic.color.a > 0;
}

}  // namespace ui_detail

// ---------------------------------------------------------------------------------------------
// Queries

void LayoutUi(Engine& engine) {
    ui_detail::ForEachNode(engine, [](const ui_detail::UiNode&) {});
}

std::optional<ScreenRect> ElementScreenRect(Object& element) {
    const auto node = ui_detail::NodeOf(element);
    if (!node) return std::nullopt;
    const auto corners = ui_detail::Corners(*node);
    // Seeded with a real corner, then grown to an upright box around all four. For a rotated
    // element the box is larger than the element: a 100-pixel square turned by 45 degrees gives
    // about 141 per side.
    ScreenRect r{corners[0], corners[0]};
    for (const Vec2& c : corners) {
        r.min = glm::min(r.min, c);
        r.max = glm::max(r.max, c);
    }
    return r;
}

// A name with a slash goes to engine.Find as a path; a plain one matches the first live, active
// object of that name in the engine's order that has an enabled canvas on or above it. Objects
// outside a canvas are passed over, so a scene object of the same name does not hide the UI
// element.
std::optional<Vec2> UiElementCenter(Engine& engine, const std::string& name) {
    Object* found = nullptr;
    if (name.find('/') != std::string::npos) {
        found = engine.Find(name);
        if (found != nullptr && ui_detail::RootCanvasAbove(*found) == nullptr) found = nullptr;
    } else {
        for (const auto& o : engine.objects()) {
            if (o->alive() && o->name == name && o->activeInHierarchy() &&
                ui_detail::RootCanvasAbove(*o) != nullptr) {
                found = o.get();
                break;
            }
        }
    }
    if (found == nullptr) return std::nullopt;
    const auto node = ui_detail::NodeOf(*found);
    if (!node) return std::nullopt;
    // The middle of the rectangle, not the transform's position, which is the pivot and may lie on
    // an edge.
    return ui_detail::ToScreen(node->toScreen, node->rect.center());
}

}  // namespace sudsy
