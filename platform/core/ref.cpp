#include "platform/core/ref.h"

#include <mutex>
#include <unordered_set>

namespace sudsy {

const std::string& InternFieldName(const std::string& name) {
    // Never freed: references may outlive any scene, and the names are the scenes' few field
    // names. Nodes keep their addresses as the set grows.
    static auto* names = new std::unordered_set<std::string>();
    static std::mutex guard;
    const std::lock_guard lock(guard);
    return *names->insert(name).first;
}

}  // namespace sudsy
