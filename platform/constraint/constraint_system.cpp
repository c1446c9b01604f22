/*
 * Keeps the list of awake position constraints and moves their objects when the Constraints phase
 * runs. Constraints add and remove themselves, and each holds a back pointer that has to be
 * cleared if the system goes first.
 */
#include "platform/constraint/constraint_system.h"

#include <algorithm>

#include "platform/constraint/constraint.h"

namespace sudsy {

ConstraintSystem::ConstraintSystem(Engine& engine) : engine_(engine) {
    handler_ = engine_.AddPhaseHandler(Phase::Constraints, phase_order::kPositionConstraints,
                                       [this] { Apply(); });
}

ConstraintSystem::~ConstraintSystem() {
    engine_.RemovePhaseHandler(handler_);
    for (PositionConstraint* c : constraints_) c->system_ = nullptr;
}

void ConstraintSystem::Add(PositionConstraint& constraint) {
    constraints_.push_back(&constraint);
}

void ConstraintSystem::Remove(PositionConstraint& constraint) {
    constraints_.erase(std::remove(constraints_.begin(), constraints_.end(), &constraint),
                       constraints_.end());
}

// A constraint whose source is itself constrained sees the moved position only if that source's
// constraint woke earlier.
void ConstraintSystem::Apply() {
    // Constraints are destroyed only at the end of a frame, so the list holds still here.
    for (PositionConstraint* c : constraints_) {
        if (!c->isActiveAndEnabled()) continue;
        // Guard logs a throwing constraint, and the loop carries on.
        engine_.Guard(*c, "constraint", [&] { c->transform().SetPosition(c->Evaluate()); });
    }
}

}  // namespace sudsy
