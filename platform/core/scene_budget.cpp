/*
 * Keeps a per-thread tally of what the scene under construction has used and throws once a kind
 * would pass its limit. Constructing a SceneBudget makes it the thread's current tally and
 * destroying it puts the former one back, so nested tallies must end in reverse order. Charges go
 * to the innermost tally alone and do nothing when there is none.
 */
#include "platform/core/scene_budget.h"

namespace sudsy {

namespace {

thread_local SceneBudget* g_current = nullptr;

const char* KindText(BudgetKind kind) {
    switch (kind) {
        case BudgetKind::kObjects:
            return "objects";
        case BudgetKind::kMeshVertices:
            return "mesh vertices";
        case BudgetKind::kPaintTexels:
            return "paint texels";
        case BudgetKind::kParticles:
            return "particles";
    }
    return "?";
}

}  // namespace

std::size_t SceneBudgetLimit(BudgetKind kind) {
    switch (kind) {
        case BudgetKind::kObjects:
            return 50'000;
        case BudgetKind::kMeshVertices:
            return 2'000'000;
        case BudgetKind::kPaintTexels:
            return 4096u * 4096u;
        case BudgetKind::kParticles:
            return 200'000;
    }
    return 0;
}

SceneBudget::SceneBudget() : outer_(g_current) {
    g_current = this;
}

SceneBudget::~SceneBudget() {
    g_current = outer_;
}

void SceneBudget::Add(BudgetKind kind, std::size_t amount) {
    std::size_t& used = used_[kind];
    const std::size_t limit = SceneBudgetLimit(kind);
    // Testing amount first keeps limit - amount from wrapping below zero. With 150,000 particles
    // used, 60,000 more compares 150,000 with 200,000 - 60,000 = 140,000 and throws, leaving the
    // tally as it was.
    if (amount > limit || used > limit - amount)
        throw BudgetExceeded("over the budget of " + std::to_string(limit) + " " + KindText(kind) +
                             " per scene (" + std::to_string(used) + " used, " +
                             std::to_string(amount) + " more asked for)");
    used += amount;
}

void SceneBudget::Charge(BudgetKind kind, std::size_t amount) {
    if (g_current != nullptr) g_current->Add(kind, amount);
}

void SceneBudget::ChargeFor(BudgetKind kind, const void* owner, std::size_t amount) {
    if (g_current == nullptr) return;
    std::size_t& held = g_current->owned_[{kind, owner}];
    // The owner's former share comes off first, so a repeated charge replaces it. It is zeroed
    // before Add, so a throw leaves both tallies agreeing that the owner holds nothing.
    g_current->used_[kind] -= held;
    held = 0;
    g_current->Add(kind, amount);
    held = amount;
}

std::size_t SceneBudget::used(BudgetKind kind) const {
    const auto it = used_.find(kind);
    return it == used_.end() ? 0 : it->second;
}

}  // namespace sudsy
