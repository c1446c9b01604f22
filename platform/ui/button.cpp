// Buttons, pointer triggers and the bindings by name that they call.
#include <set>

#include "platform/core/log.h"
#include "platform/ui/ui.h"

namespace sudsy {

// ---------------------------------------------------------------------------------------------
// UiBinding

namespace {

// The calls a binding without a component makes on the object itself.
bool CallOnObject(Object& o, const std::string& call, const OpArg& arg) {
    if (call == "SetActive") {
        // Only a real bool is taken: an int 1 is logged and refused, not converted.
        if (const bool* on = std::get_if<bool>(&arg)) {
            o.SetActive(*on);
            return true;
        }
        Log("UI binding: SetActive on '" + o.name + "' needs true or false, not " + OpArgText(arg));
        return false;
    }
    Log("UI binding: an object has no call '" + call + "' (use SetActive, or name a component)");
    return false;
}

// Turns the JSON value into the matching argument type; null means no argument. Integers are
// tested before numbers in general, since is_number() is true for both: 3 becomes an int, 3.0 a
// float.
OpArg ReadArg(const nlohmann::json& j) {
    if (j.is_null()) return std::monostate{};
    if (j.is_string()) return j.get<std::string>();
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) {
        // Read in 64 bits so that the range test sees the value before it is narrowed: 3000000000
        // is reported instead of wrapping.
        const auto x = j.get<int64_t>();
        if (x < INT32_MIN || x > INT32_MAX) throw FieldError("\"arg\" is out of range for an int");
        return static_cast<int>(x);
    }
    if (j.is_number()) return j.get<float>();
    throw FieldError("\"arg\" must be a string, a number or a bool, not " + JsonTypeName(j));
}

}  // namespace

// Finds the component anew on each call and keeps no pointer to it, so one removed since loading
// ends in a log line and false. Without a component name the call goes to the object itself.
bool UiBinding::Invoke() const {
    Object* o = object.get();
    if (o == nullptr) {
        Log("UI binding " + Describe() + ": the object is gone");
        return false;
    }
    if (component.empty()) return CallOnObject(*o, call, arg);
    Component* c = o->GetComponentByType(component, index);
    if (c == nullptr) {
        Log("UI binding " + Describe() + ": '" + o->name + "' has no " + component);
        return false;
    }
    return o->engine().Call(*c, call, arg);
}

// Builds the text for log lines, such as Button.Click() on 'Start', and must also work when the
// object is already gone.
std::string UiBinding::Describe() const {
    const Object* o = object.get();
    std::string s = component.empty() ? call : component + "." + call;
    s += "(" + (std::holds_alternative<std::monostate>(arg) ? std::string() : OpArgText(arg)) + ")";
    return s + " on " + (o != nullptr ? "'" + o->name + "'" : std::string("a destroyed object"));
}

// Checks a binding as far as it can at load, so that a wrong name shows up then and not at the
// first click. Everything is read into a local binding and moved into v at the very end; a throw
// on the way leaves v as it was.
void FieldCodec<UiBinding>::Read(UiBinding& v, const nlohmann::json& j, SceneResolver& r) {
    static const std::set<std::string> kKeys = {"object", "component", "index", "call", "arg"};
    if (!j.is_object())
        detail::ThrowExpected("a binding {\"object\", \"component\", \"call\", \"arg\"}", j);
    // A misspelt key is an error; ignored, it would silently leave its field at the default.
    for (auto& [k, x] : j.items())
        if (!kKeys.count(k))
            throw FieldError("unknown key \"" + k +
                             "\" of a binding (it takes object, component, index, call and arg)");
    UiBinding b;
    if (!j.contains("object")) throw FieldError("a binding needs the \"object\" it calls");
    FieldCodec<Ref<Object>>::Read(b.object, j["object"], r);
    // The key may be present and still hold null, so the reference is tested as well as the key.
    if (!b.object) throw FieldError("a binding needs the \"object\" it calls, not null");
    if (!j.contains("call") || !j["call"].is_string() || j["call"].get<std::string>().empty())
        throw FieldError("a binding needs the name of its \"call\"");
    b.call = j["call"].get<std::string>();
    if (j.contains("component")) FieldCodec<std::string>::Read(b.component, j["component"], r);
    if (j.contains("index")) {
        FieldCodec<int>::Read(b.index, j["index"], r);
        // The index tells apart several components of the same type on one object, counting from
        // 0.
        if (b.index < 0) throw FieldError("\"index\" must be a whole number from 0");
    }
    if (j.contains("arg")) b.arg = ReadArg(j["arg"]);

    const std::string path = j["object"].get<std::string>();
    if (b.component.empty()) {
        // Mirrors CallOnObject, which knows only SetActive with a bool. A call added there has to
        // be admitted here too, or scenes that use it fail to load.
        if (b.call != "SetActive")
            throw FieldError("a binding without a \"component\" can only call SetActive, not '" +
                             b.call + "'");
        if (!std::holds_alternative<bool>(b.arg))
            throw FieldError("SetActive takes \"arg\": true or false");
    } else {
        // The same lookup as in Invoke, so the component must already be on the object when the
        // binding is read.
        Component* c = b.object->GetComponentByType(b.component, b.index);
        if (c == nullptr)
            throw FieldError("object '" + path + "' has no " + b.component +
                             (b.index > 0 ? " at index " + std::to_string(b.index) : ""));
        // Only the operation's name is checked here; whether the argument suits it is left to the
        // call.
        if (c->type().Op(b.call) == nullptr) {
            std::string known;
            for (const auto& [name, op] : c->type().operations)
                known += (known.empty() ? "" : ", ") + name;
            throw FieldError(b.component + " has no operation '" + b.call + "'" +
                             (known.empty() ? "" : " (operations: " + known + ")"));
        }
    }
    v = std::move(b);
}

void FieldCodec<UiBinding>::Remap(UiBinding& v, const RefRemap& m) {
    if (Object* o = v.object.get()) {
        // Copied out first, because the assignment below replaces the reference that holds the
        // name; it is put back afterwards. An empty reference is left alone.
        const std::string field(v.object.fieldName());
        v.object = m.object(o);
        v.object.SetFieldName(field);
    }
}

// ---------------------------------------------------------------------------------------------
// Button and EventTrigger

const TypeInfo& Button::Type() {
    // Built once, on the first call. The names are those that scene data uses, and the Click
    // operation lets a binding on another object press this button. The Loaded step fills the kept
    // copy once, so the first click finds room for its bindings already there.
    static const TypeInfo t = TypeBuilder<Button>("Button")
                                  .Field("interactable", &Button::interactable)
                                  .Field("onClick", &Button::onClick)
                                  .Field("targetGraphic", &Button::targetGraphic)
                                  .Field("normalColor", &Button::normalColor)
                                  .Field("pressedColor", &Button::pressedColor)
                                  .Field("disabledColor", &Button::disabledColor)
                                  .Op("Click", &Button::Click)
                                  .Loaded([](Button& b) { *b.clickCopy_.Lend() = b.onClick; })
                                  .Build();
    return t;
}

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled();
}

Color Button::tint() const {
    // Being disabled wins over being pressed. Only the interactable flag counts here, while
    // IsInteractable also wants the component active and enabled.
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

Graphic* Button::graphic() const {
    // An explicit target comes first; without one, the button's own object is searched, so callers
    // must be ready for null.
    if (Graphic* g = targetGraphic.get()) return g;
    return object().GetComponent<Graphic>();
}

void InvokeAll(const std::vector<UiBinding>& bindings, KeptBindings& copy) {
    // A binding may change the very list it was started from, so the walk goes over a copy. The
    // results are ignored: one failed binding does not stop those after it.
    auto calls = copy.Lend();
    *calls = bindings;
    for (const UiBinding& b : *calls) b.Invoke();
}

void Button::Click() {
    // Does not look at interactable; a caller that has to respect it asks IsInteractable first.
    InvokeAll(onClick, clickCopy_);
}

const TypeInfo& EventTrigger::Type() {
    // Press and release have a kept copy each, both filled at load for the same reason as the
    // button's.
    static const TypeInfo t = TypeBuilder<EventTrigger>("EventTrigger")
                                  .Field("pointerDown", &EventTrigger::pointerDown)
                                  .Field("pointerUp", &EventTrigger::pointerUp)
                                  .Loaded([](EventTrigger& trigger) {
                                      *trigger.downCopy_.Lend() = trigger.pointerDown;
                                      *trigger.upCopy_.Lend() = trigger.pointerUp;
                                  })
                                  .Build();
    return t;
}

}  // namespace sudsy
