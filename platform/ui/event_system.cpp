// The event system: what the pointer is over, presses, releases, clicks and the selection.
#include "platform/core/trace.h"
#include "platform/ui/ui_layout.h"

namespace sudsy {

using ui_detail::UiNode;

namespace {

// Runs before the pointer-on-collider events of the same phase.
constexpr int kPointerPhaseOrder = -10;

struct Hit {
    Object* object;
    UiNode node;
};

// Every element that can take the pointer, back to front.
std::vector<Hit> PointerElements(Engine& engine) {
    std::vector<Hit> out;
    ui_detail::ForEachNode(engine, [&](const UiNode& n) {
        for (const Graphic* g : n.object->GetComponents<Graphic>()) {
            if (ui_detail::TakesPointer(*g)) {
                out.push_back({n.object, n});
                break;
            }
        }
    });
    return out;
}

Object* Front(const std::vector<Hit>& elements, Vec2 p) {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (ui_detail::Covers(it->node, p)) return it->object;
    return nullptr;
}

Button* EnabledButton(Object& o) {
    for (Button* b : o.GetComponents<Button>())
        if (b->enabled()) return b;
    return nullptr;
}

EventTrigger* EnabledTrigger(Object& o) {
    for (EventTrigger* t : o.GetComponents<EventTrigger>())
        if (t->enabled()) return t;
    return nullptr;
}

// From the graphic up: the first object that handles the pointer.
Object* Handler(Object* graphic) {
    for (Transform* t = graphic != nullptr ? &graphic->transform() : nullptr; t != nullptr;
         t = t->parent()) {
        Object& o = t->object();
        if (EnabledButton(o) != nullptr || EnabledTrigger(o) != nullptr) return &o;
    }
    return nullptr;
}

void Fire(const std::vector<UiBinding>& bindings) {
    // Copied: a call may change the list or destroy its owner.
    const std::vector<UiBinding> calls = bindings;
    for (const UiBinding& b : calls) b.Invoke();
}

void TraceUi(const char* action, const Object& o) {
    trace::Emit("ui", {{"action", action}, {"object", o.name}});
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
    phaseHandler_ =
        engine_.AddPhaseHandler(Phase::PointerEvents, kPointerPhaseOrder, [this] { Process(); });
}

EventSystem::~EventSystem() {
    engine_.RemovePhaseHandler(phaseHandler_);
}

EventSystem& EventSystem::Current() {
    return Engine::Current().Service<EventSystem>();
}

Object* EventSystem::RaycastUi(Vec2 screenPoint) {
    return Front(PointerElements(engine_), screenPoint);
}

std::vector<Object*> EventSystem::RaycastAll(Vec2 screenPoint) {
    const auto elements = PointerElements(engine_);
    std::vector<Object*> out;
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (ui_detail::Covers(it->node, screenPoint)) out.push_back(it->object);
    return out;
}

Object* EventSystem::PointerTarget(Vec2 screenPoint) {
    Object* target = Handler(RaycastUi(screenPoint));
    if (target == nullptr) return nullptr;
    if (Button* b = EnabledButton(*target);
        b != nullptr && !b->IsInteractable() && EnabledTrigger(*target) == nullptr)
        return nullptr;
    return target;
}

bool EventSystem::IsPointerOverGameObject() {
    if (overFrame_ == engine_.time.frameCount) return overUi_;
    return RaycastUi(Input::Current().mousePosition()) != nullptr;
}

void EventSystem::Process() {
    const Input& in = Input::Current();
    Object* over = Front(PointerElements(engine_), in.mousePosition());
    overUi_ = over != nullptr;
    overFrame_ = engine_.time.frameCount;
    Object* target = Handler(over);

    if (in.GetMouseButtonDown(0)) {
        if (pressed_) {
            // A press without a release seen (focus lost mid-press): let the old one go first.
            Object* was = pressed_.get();
            pressed_ = nullptr;
            if (Button* b = was->GetComponent<Button>()) b->pressed_ = false;
        }
        Button* button = target != nullptr ? EnabledButton(*target) : nullptr;
        const bool canPress = button != nullptr && button->IsInteractable();
        Object* select = canPress ? target : nullptr;
        if (selected_.get() != select) selected_ = select;
        pressed_ = target;
        if (target != nullptr) {
            if (canPress) button->pressed_ = true;
            TraceUi("press", *target);
            if (EventTrigger* t = EnabledTrigger(*target)) Fire(t->pointerDown);
        }
    }

    if (in.GetMouseButtonUp(0) && pressed_) {
        Object* was = pressed_.get();
        pressed_ = nullptr;
        Button* button = EnabledButton(*was);
        if (Button* b = was->GetComponent<Button>()) b->pressed_ = false;
        TraceUi("release", *was);
        if (EventTrigger* t = EnabledTrigger(*was); t != nullptr && t->isActiveAndEnabled())
            Fire(t->pointerUp);
        if (button != nullptr && button->IsInteractable() && target == was) {
            trace::Emit("ui", {{"action", "click"}, {"object", was->name}});
            button->Click();
        }
    }
}

}  // namespace sudsy
