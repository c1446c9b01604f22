/*
 * Reads constraint sources from scene JSON, publishes the constraint's fields by name, and
 * computes the blended position. A constraint joins its engine's ConstraintSystem in Awake and
 * leaves it in OnDestroy or, failing that, in its destructor; system_ is non-null just while it is
 * listed. The system then calls Evaluate, which reads the sources' positions and moves nothing
 * itself.
 */
#include <algorithm>
#include <string>

#include "platform/constraint/constraint.h"
#include "platform/constraint/constraint_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace sudsy {

void FieldCodec<ConstraintSource>::Read(ConstraintSource& v, const nlohmann::json& j,
                                        SceneResolver& r) {
    // Filled apart from v, so a malformed entry throws and leaves v as it was.
    ConstraintSource s;
    if (j.is_string() || j.is_null()) {
        FieldCodec<Ref<Object>>::Read(s.source, j, r);
    } else if (j.is_object() && j.contains("source")) {
        for (const auto& [key, value] : j.items())
            if (key != "source" && key != "weight")
                throw FieldError("unknown key \"" + key + "\" in a constraint source");
        FieldCodec<Ref<Object>>::Read(s.source, j["source"], r);
        if (j.contains("weight")) s.weight = detail::ReadFloat(j["weight"]);
    } else {
        detail::ThrowExpected("an object path or {\"source\": path, \"weight\": w}", j);
    }
    // The assignment below replaces the whole source, so the field name v already carries is
    // handed over first.
    s.source.SetFieldName(v.source.fieldName());
    v = s;
}

const TypeInfo& PositionConstraint::Type() {
    static const TypeInfo t =
        TypeBuilder<PositionConstraint>("PositionConstraint")
            .Field("constraintActive", &PositionConstraint::constraintActive)
            .Field("weight", &PositionConstraint::weight)
            .Field("translationAtRest", &PositionConstraint::translationAtRest)
            .Field("translationOffset", &PositionConstraint::translationOffset)
            .Field("affectX", &PositionConstraint::affectX)
            .Field("affectY", &PositionConstraint::affectY)
            .Field("affectZ", &PositionConstraint::affectZ)
            .Field("sources", &PositionConstraint::sources)
            .Op("RemoveSource", &PositionConstraint::RemoveSource)
            .Build();
    return t;
}

void RegisterConstraintTypes(TypeRegistry& registry) {
    registry.Add(PositionConstraint::Type());
}

// system_ is left out on purpose: a copy is not listed yet and joins in its own Awake. A new field
// has to be added here by hand. A copy of an awake constraint keeps the rest position already
// captured.
PositionConstraint::PositionConstraint(const PositionConstraint& other)
    : ComponentOf<PositionConstraint>(other),
      constraintActive(other.constraintActive),
      weight(other.weight),
      translationAtRest(other.translationAtRest),
      translationOffset(other.translationOffset),
      affectX(other.affectX),
      affectY(other.affectY),
      affectZ(other.affectZ),
      sources(other.sources) {}

// Covers an end without OnDestroy, such as engine teardown, which makes no lifecycle calls.
PositionConstraint::~PositionConstraint() {
    if (system_ != nullptr) ConstraintSystem::Of(*system_).Remove(*this);
}

void PositionConstraint::Awake() {
    // One NaN axis is enough to replace all three.
    if (std::isnan(translationAtRest.x) || std::isnan(translationAtRest.y) ||
        std::isnan(translationAtRest.z))
        translationAtRest = transform().position();
    if (system_ == nullptr) {
        system_ = &engine();
        ConstraintSystem::Of(engine()).Add(*this);
    }
}

void PositionConstraint::OnDestroy() {
    if (system_ != nullptr) ConstraintSystem::Of(*system_).Remove(*this);
    system_ = nullptr;
}

int PositionConstraint::AddSource(const ConstraintSource& source) {
    sources.push_back(source);
    return sourceCount() - 1;
}

bool PositionConstraint::ValidIndex(int index, const char* what) const {
    if (index >= 0 && index < sourceCount()) return true;
    Log(std::string("PositionConstraint.") + what + " on '" + name() + "': no source " +
        std::to_string(index) + " (it has " + std::to_string(sourceCount()) + ")");
    return false;
}

void PositionConstraint::RemoveSource(int index) {
    if (ValidIndex(index, "RemoveSource")) sources.erase(sources.begin() + index);
}

ConstraintSource PositionConstraint::GetSource(int index) const {
    // A bad index yields a default source: no object, weight 1.
    return ValidIndex(index, "GetSource") ? sources[index] : ConstraintSource{};
}

void PositionConstraint::SetSource(int index, const ConstraintSource& source) {
    if (ValidIndex(index, "SetSource")) sources[index] = source;
}

// On one axis, a source at 10 with weight 0.5, rest 2, offset 1 and constraint weight 0.5 gives
// blend 10 * 0.5 + 2 * 0.5 = 6, then 2 + (6 + 1 - 2) * 0.5 = 4.5.
Vec3 PositionConstraint::Evaluate() const {
    const Vec3 current = transform().position();
    Vec3 sum(0);
    float total = 0;
    for (const ConstraintSource& s : sources) {
        const Transform* t = s.sourceTransform();
        // Written as a negation so that a NaN weight is skipped too, along with zero and negative
        // ones.
        if (t == nullptr || !(s.weight > 0)) continue;
        sum += t->position() * s.weight;
        total += s.weight;
    }
    if (!constraintActive || total <= 0) return current;
    const Vec3 rest = translationAtRest;
    const Vec3 blend = total >= 1 ? sum / total : sum + rest * (1 - total);
    // Weight 0 puts the object at rest, not at its current position.
    const Vec3 result = rest + (blend + translationOffset - rest) * std::clamp(weight, 0.0f, 1.0f);
    return {affectX ? result.x : current.x, affectY ? result.y : current.y,
            affectZ ? result.z : current.z};
}

}  // namespace sudsy
