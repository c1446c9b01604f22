#pragma once
// Internal: the engine service that applies every live position constraint once per frame.
#include <vector>

#include "platform/core/engine.h"

namespace sudsy {

class PositionConstraint;

class ConstraintSystem {
public:
    explicit ConstraintSystem(Engine& engine);
    ~ConstraintSystem();
    ConstraintSystem(const ConstraintSystem&) = delete;
    ConstraintSystem& operator=(const ConstraintSystem&) = delete;

    static ConstraintSystem& Of(Engine& engine) { return engine.Service<ConstraintSystem>(); }
    void Add(PositionConstraint& constraint);
    void Remove(PositionConstraint& constraint);

private:
    void Apply();

    Engine& engine_;
    std::vector<PositionConstraint*> constraints_;  // in the order they woke
    int handler_ = 0;
};

}  // namespace sudsy
