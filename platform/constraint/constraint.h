#pragma once
// The position constraint: ties an object's world position to a weighted blend of other objects'
// positions. Constraints apply once per frame in Phase::Constraints, after every frame handler.
//
// With sources s_i of weight w_i (W their sum), the constraint's weight k, the rest position R
// and the offset O, the object goes to
//     blend  = sum(w_i * s_i) / W                 when W >= 1
//            = sum(w_i * s_i) + (1 - W) * R       when 0 < W < 1 (the rest pulls the remainder)
//     result = R + (blend + O - R) * k
// on each affected axis; the other axes keep their value. A constraint that is inactive or
// disabled, or whose sources are all missing or weightless, leaves the object alone, and so does
// a destroyed one: the object stays where it was and is free to move.
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/field_codec.h"
#include "platform/core/object.h"
#include "platform/core/type.h"

namespace sudsy {

class Engine;

// One source of a constraint: an object whose position pulls, and how hard.
struct ConstraintSource {
    Ref<Object> source;
    float weight = 1;

    static ConstraintSource Of(Transform& transform, float weight = 1) {
        ConstraintSource s;
        s.source = &transform.object();
        s.weight = weight;
        return s;
    }
    // The source's transform, or nullptr once its object is gone.
    Transform* sourceTransform() const {
        Object* o = source.get();
        return o != nullptr ? &o->transform() : nullptr;
    }
};

// Scene files write a source as {"source": "path/to/object", "weight": 0.5} or just the path.
template <>
struct FieldCodec<ConstraintSource> {
    static void Read(ConstraintSource& v, const nlohmann::json& j, SceneResolver& r);
    static void Remap(ConstraintSource& v, const RefRemap& m) {
        FieldCodec<Ref<Object>>::Remap(v.source, m);
    }
    static void Name(ConstraintSource& v, const std::string& n) { v.source.SetFieldName(n); }
};

class PositionConstraint : public ComponentOf<PositionConstraint> {
    SUDSY_COMPONENT(PositionConstraint)
public:
    PositionConstraint() = default;
    PositionConstraint(const PositionConstraint& other);
    ~PositionConstraint() override;

    bool constraintActive = true;
    float weight = 1;
    // Unset (NaN): the object's world position when the constraint wakes.
    Vec3 translationAtRest{std::numeric_limits<float>::quiet_NaN()};
    Vec3 translationOffset{0};
    bool affectX = true, affectY = true, affectZ = true;
    std::vector<ConstraintSource> sources;

    int sourceCount() const { return static_cast<int>(sources.size()); }
    // Returns the new source's index.
    int AddSource(const ConstraintSource& source);
    // An index out of range logs and changes nothing.
    void RemoveSource(int index);
    ConstraintSource GetSource(int index) const;
    void SetSource(int index, const ConstraintSource& source);

    // Where the constraint would put its object now.
    Vec3 Evaluate() const;

    void Awake() override;
    void OnDestroy() override;

private:
    friend class ConstraintSystem;
    bool ValidIndex(int index, const char* what) const;
    Engine* system_ = nullptr;  // the engine whose constraint system lists this one
};

void RegisterConstraintTypes(TypeRegistry& registry);

}  // namespace sudsy
