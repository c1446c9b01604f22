#pragma once
// Internal to the paint components: scene fields that the plain codecs cannot check.
#include <string>

#include "platform/core/type.h"
#include "platform/paint/paint.h"

namespace sudsy::paint_internal {

// A whole number from `min` to `max`; anything else is a load error naming the range.
int ReadIntInRange(const nlohmann::json& j, int min, int max);
// Letters of "rgba" (either case, each at most once) or a whole-number mask from 1 to 15.
ChannelMask ReadChannels(const nlohmann::json& j);

// A field with a reader of its own; it holds no references.
template <class T, class M, class ReadFn>
void AddCustomField(TypeInfo& info, const std::string& name, M T::*member, ReadFn read) {
    FieldInfo f;
    f.name = name;
    f.read = [member, read](Component& c, const nlohmann::json& j, SceneResolver&) {
        static_cast<T&>(c).*member = read(j);
    };
    f.remap = [](Component&, const RefRemap&) {};
    f.nameRefs = [](Component&) {};
    info.fields.push_back(std::move(f));
}

template <class T>
void AddIntField(TypeInfo& info, const std::string& name, int T::*member, int min, int max) {
    AddCustomField<T>(info, name, member,
                      [min, max](const nlohmann::json& j) { return ReadIntInRange(j, min, max); });
}

}  // namespace sudsy::paint_internal
