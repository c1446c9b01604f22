#pragma once
// Inside the UI module: walking the canvases and the rectangle maths shared by the layout, the
// event system and the draw list.
#include <optional>
#include <vector>

#include "platform/ui/ui.h"

namespace sudsy::ui_detail {

// One element as the layout sees it.
struct UiNode {
    Object* object = nullptr;
    const Canvas* canvas = nullptr;  // the root canvas above (or of) the element
    Mat4 toScreen{1};                // from the element's own units to screen pixels
    UiRect rect;                     // relative to the element's origin (its pivot)
};

Vec2 ScreenSize();
// The enabled canvas on this object that is a root, or nullptr.
const Canvas* RootCanvasOn(const Object& object);
// The root canvas at or above the object, or nullptr.
const Canvas* RootCanvasAbove(const Object& object);
// The element's own rectangle, worked out upward through its parents (changes nothing).
UiRect RectOf(const Object& object);

// The node of a root canvas; places the canvas's transform over the screen.
UiNode CanvasNode(const Canvas& canvas);
// A child's node: its rectangle transform is laid out in the parent's rectangle first.
UiNode ChildNode(const UiNode& parent, Object& child);
// The node of one element, laying out the chain from its canvas down; none if not on a canvas.
std::optional<UiNode> NodeOf(Object& object);

// Enabled root canvases on active objects, back to front.
std::vector<const Canvas*> RootCanvases(Engine& engine);
// The same into `out`, for callers that keep the list from frame to frame.
void RootCanvases(Engine& engine, std::vector<const Canvas*>& out);

// Visits every active element of every canvas, back to front, laying each out on the way.
template <class F>
void ForEachNodeBelow(const UiNode& node, F& visit) {
    for (Transform* child : node.object->transform().children()) {
        Object& o = child->object();
        if (!o.alive() || !o.activeSelf()) continue;
        const UiNode n = ChildNode(node, o);
        visit(n);
        ForEachNodeBelow(n, visit);
    }
}
// `canvases` is scratch for the root canvases, kept by a caller that walks every frame.
template <class F>
void ForEachNode(Engine& engine, std::vector<const Canvas*>& canvases, F&& visit) {
    RootCanvases(engine, canvases);
    for (const Canvas* c : canvases) {
        const UiNode root = CanvasNode(*c);
        visit(root);
        ForEachNodeBelow(root, visit);
    }
}
template <class F>
void ForEachNode(Engine& engine, F&& visit) {
    std::vector<const Canvas*> canvases;
    ForEachNode(engine, canvases, visit);
}

// The screen points of a local point and of the rectangle's corners (bottom left, bottom right,
// top right, top left).
Vec2 ToScreen(const Mat4& m, Vec2 local);
std::array<Vec2, 4> Corners(const UiNode& node);
// Whether the node's rectangle covers a screen point; a rectangle scaled to nothing covers none.
bool Covers(const UiNode& node, Vec2 screenPoint);

// A graphic that takes the pointer: enabled, raycastTarget on, alpha above 0.
bool TakesPointer(const Graphic& graphic);

}  // namespace sudsy::ui_detail
