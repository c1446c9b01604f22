#include "platform/core/ref.h"

#include <mutex>
#include <unordered_set>

namespace sudsy {

std::string_view InternFieldName(std::string_view name) {
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Never freed: references may outlive any scene, and the names are the scenes' few field
    // names. Nodes keep their addresses as the set grows.
    static auto* names = new std::unordered_set<std::string, Hash, std::equal_to<>>();
    static std::mutex guard;
    const std::lock_guard lock(guard);
    if (const auto it = names->find(name); it != names->end()) return *it;
    return *names->emplace(name).first;
}

}  // namespace sudsy
