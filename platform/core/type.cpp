/*
 * Finds component types by name and, within a type, its fields and operations; a failed lookup
 * gives null. The registry keeps pointers and no copies, so a registered TypeInfo must outlive its
 * use there.
 */
#include "platform/core/type.h"

#include "platform/core/engine.h"

namespace sudsy {

std::string OpArgText(const OpArg& arg) {
    struct V {
        std::string operator()(std::monostate) const { return "(none)"; }
        // Quotes tell text from numbers: the string 5 is shown with quotes, the integer 5 without.
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return FloatText(f); }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
    };
    return std::visit(V{}, arg);
}

const FieldInfo* TypeInfo::Field(const std::string& fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const Operation* TypeInfo::Op(const std::string& opName) const {
    auto it = operations.find(opName);
    return it == operations.end() ? nullptr : &it->second;
}

std::shared_ptr<Component> TypeInfo::Make() const {
    auto c = create();
    for (const auto& f : fields) f.nameRefs(*c);
    return c;
}

void detail::StartOwnedSequence(Component& owner, Sequence seq) {
    owner.engine().StartSequence(owner, std::move(seq));
}

TypeRegistry& TypeRegistry::Global() {
    // Built on first use, so types can register during static initialisation whatever order the
    // files are initialised in.
    static TypeRegistry r;
    return r;
}

void TypeRegistry::Add(const TypeInfo& type) {
    // A later type of the same name takes the earlier one's place.
    types_[type.name] = &type;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& [n, t] : types_) out.push_back(n);
    return out;
}

}  // namespace sudsy
