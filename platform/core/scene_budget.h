#pragma once
// What one scene may hold once its prefabs are expanded. The figures are far beyond any real
// level (docs/faults.md lists both); they stop a hostile or broken file from eating the machine
// before it is refused.
#include <cstddef>
#include <map>
#include <string>

#include "platform/core/field_codec.h"

namespace sudsy {

enum class BudgetKind { kObjects, kMeshVertices, kPaintTexels, kParticles };

// The limit of one kind per scene.
std::size_t SceneBudgetLimit(BudgetKind kind);

// Thrown by a charge over the limit; a FieldError, so the loader names the file and the path.
class BudgetExceeded : public FieldError {
public:
    using FieldError::FieldError;
};

// The tally of the scene being built; installed for the duration of one build (per thread).
// Outside a build, charges are free: code and tests that make meshes directly are not limited.
class SceneBudget {
public:
    SceneBudget();
    ~SceneBudget();
    SceneBudget(const SceneBudget&) = delete;
    SceneBudget& operator=(const SceneBudget&) = delete;

    // Adds `amount`; throws BudgetExceeded before anything that large is made.
    static void Charge(BudgetKind kind, std::size_t amount);
    // Sets what `owner` holds (a component whose size is known only once its fields are read).
    static void ChargeFor(BudgetKind kind, const void* owner, std::size_t amount);

    std::size_t used(BudgetKind kind) const;

private:
    void Add(BudgetKind kind, std::size_t amount);

    SceneBudget* outer_;
    std::map<BudgetKind, std::size_t> used_;
    std::map<std::pair<BudgetKind, const void*>, std::size_t> owned_;
};

}  // namespace sudsy
