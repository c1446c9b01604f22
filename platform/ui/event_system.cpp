// The event system: what the pointer is over, presses, releases, clicks and the selection.
#include <algorithm>

#include "platform/core/trace.h"
#include "platform/ui/ui_layout.h"

namespace sudsy {

using ui_detail::UiNode;

namespace {

// One qualifying graphic is enough: an element whose first Graphic is disabled or fully
// transparent still takes the pointer through a second one.
bool TakesThePointer(const Object& o) {
    return o.FindComponent<Graphic>([](const Graphic& g) { return ui_detail::TakesPointer(g); }) !=
           nullptr;
}

// Every element under the screen point that can take the pointer, back to front.
template <class F>
void ForEachElementAt(Engine& engine, std::vector<const Canvas*>& canvases, Vec2 p, F&& visit) {
    ui_detail::ForEachNode(engine, canvases, [&](const UiNode& n) {
        if (ui_detail::Covers(n, p) && TakesThePointer(*n.object)) visit(*n.object);
    });
}

Button* EnabledButton(Object& o) {
    return o.FindComponent<Button>([](const Button& b) { return b.enabled(); });
}

EventTrigger* EnabledTrigger(Object& o) {
    return o.FindComponent<EventTrigger>([](const EventTrigger& t) { return t.enabled(); });
}

// From the graphic up: the first object that handles the pointer.
Object* Handler(Object* graphic) {
    // The walk starts at the graphic's own object and climbs, so a press on a label inside a
    // button resolves to the button. A null graphic skips the loop and yields null.
    for (Transform* t = graphic != nullptr ? &graphic->transform() : nullptr; t != nullptr;
         t = t->parent()) {
        Object& o = t->object();
        // Only the enabled state counts here: a button that is enabled but not interactable still
        // ends the walk and keeps the pointer from handlers above it.
        if (EnabledButton(o) != nullptr || EnabledTrigger(o) != nullptr) return &o;
    }
    return nullptr;
}

void TraceUi(const char* action, const Object& o) {
    if (trace::Wanted("ui")) trace::Emit("ui", {{"action", action}, {"object", o.name}});
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
    phaseHandler_ = engine_.AddPhaseHandler(Phase::PointerEvents, phase_order::kUiPointer,
                                            [this] { Process(); });
}

// Counts every live object with a Canvas, whether or not it is enabled, active or a root, so the
// count covers the root canvases a walk collects and canvases_ need not grow while the pointer is
// processed.
void EventSystem::KeepRoomForCanvases() {
    size_t count = 0;
    for (const auto& o : engine_.objects())
        if (o->alive() && o->GetComponent<Canvas>() != nullptr) ++count;
    canvases_.reserve(count);
}

EventSystem::~EventSystem() {
    // The handler's lambda captures this, so it must not outlive the event system.
    engine_.RemovePhaseHandler(phaseHandler_);
}

EventSystem& EventSystem::Current() {
    return Engine::Current().Service<EventSystem>();
}

Object* EventSystem::RaycastUi(Vec2 screenPoint) {
    Object* front = nullptr;
    // Elements arrive back to front, so each hit overwrites the last and the frontmost one
    // remains.
    ForEachElementAt(engine_, canvases_, screenPoint, [&](Object& o) { front = &o; });
    return front;
}

std::vector<Object*> EventSystem::RaycastAll(Vec2 screenPoint) {
    std::vector<Object*> out;
    ForEachElementAt(engine_, canvases_, screenPoint, [&](Object& o) { out.push_back(&o); });
    std::reverse(out.begin(), out.end());  // front first
    return out;
}

Object* EventSystem::PointerTarget(Vec2 screenPoint) {
    Object* target = Handler(RaycastUi(screenPoint));
    if (target == nullptr) return nullptr;
    // A button that cannot be used is no target, unless an enabled EventTrigger on the same object
    // still wants the press.
    if (Button* b = EnabledButton(*target);
        b != nullptr && !b->IsInteractable() && EnabledTrigger(*target) == nullptr)
        return nullptr;
    return target;
}

bool EventSystem::IsPointerOverGameObject() {
    // Once Process has run in this frame its answer is reused; before that, a fresh raycast is
    // made.
    if (overFrame_ == engine_.time.frameCount) return overUi_;
    return RaycastUi(Input::Current().mousePosition()) != nullptr;
}

// The press is handled before the release, so when both fall in one frame pressed_ is already set
// and the click still goes through.
void EventSystem::Process() {
    const Input& in = Input::Current();
    Object* over = RaycastUi(in.mousePosition());
    overUi_ = over != nullptr;
    overFrame_ = engine_.time.frameCount;
    Object* target = Handler(over);

    // Latched at the press: holdOverUi_ tells where the hold began, not where the pointer is now,
    // and drops once the button is no longer held.
    if (in.GetMouseButtonDown(0))
        holdOverUi_ = overUi_;
    else if (!in.GetMouseButton(0))
        holdOverUi_ = false;
    if (in.GetMouseButtonDown(0)) {
        if (pressed_) {
            // A press without a release seen (focus lost mid-press): let the old one go first.
            Object* was = pressed_.get();
            pressed_ = nullptr;
            if (Button* b = was->GetComponent<Button>()) b->pressed_ = false;
        }
        Button* button = target != nullptr ? EnabledButton(*target) : nullptr;
        const bool canPress = button != nullptr && button->IsInteractable();
        // A press on anything but an interactable button, empty space included, clears the
        // selection.
        Object* select = canPress ? target : nullptr;
        if (selected_.get() != select) selected_ = select;
        pressed_ = target;
        if (target != nullptr) {
            if (canPress) button->pressed_ = true;
            TraceUi("press", *target);
            if (EventTrigger* t = EnabledTrigger(*target)) t->FirePointerDown();
        }
    }

    if (in.GetMouseButtonUp(0) && pressed_) {
        Object* was = pressed_.get();
        // Cleared before the callbacks below, so code they run finds no press in progress.
        pressed_ = nullptr;
        Button* button = EnabledButton(*was);
        // Looks for the button whether enabled or not, so one disabled during the hold does not
        // stay drawn as pressed.
        if (Button* b = was->GetComponent<Button>()) b->pressed_ = false;
        TraceUi("release", *was);
        if (EventTrigger* t = EnabledTrigger(*was); t != nullptr && t->isActiveAndEnabled())
            t->FirePointerUp();
        // A click needs the release on the object that took the press: press A, drag to B,
        // release, and A gets its pointer-up but neither is clicked. Interactability is asked
        // after FirePointerUp, so a trigger can still call the click off.
        if (button != nullptr && button->IsInteractable() && target == was) {
            TraceUi("click", *was);
            button->Click();
        }
    }
}

}  // namespace sudsy
