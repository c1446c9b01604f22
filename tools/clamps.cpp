/*
 * Keeps objects inside limits and turns some of them according to where they stand. The clamping
 * behaviours read a position each Update, limit it and write it back; the rotating ones derive an
 * angle from a position in FixedUpdate and overwrite the whole local rotation. Each type describes
 * its scene fields in a static Type(), built on first use, and RegisterClampTypes adds them to a
 * registry.
 */
#include "tools/clamps.h"

#include "platform/core/log.h"
#include "platform/input/input.h"

namespace sudsy {

// Both limits are allowed values: with 0 and 3, 5 becomes 3 and 3 stays. The lower limit is tested
// first, so it wins for a value below it even if the limits are swapped. NaN fails both tests and
// comes back as it is.
float ClampTo(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// Shortens the vector but keeps its direction: (3, 0, 4) has length 5, so a maximum of 2.5 scales
// it by 0.5 to (1.5, 0, 2).
Vec3 ClampLength(Vec3 v, float maxLength) {
    const float len = glm::length(v);
    // The second test prevents a division by zero, which a zero vector with a negative maximum
    // would otherwise reach.
    if (len > maxLength && len > 0) return v * (maxLength / len);
    return v;
}

namespace {

// The limits come in pairs per axis, all of type float, so a swapped argument would still compile.
// Equal limits pin an axis to one value.
Vec3 ClampBox(Vec3 p, float minX, float maxX, float minY, float maxY, float minZ, float maxZ) {
    return {ClampTo(p.x, minX, maxX), ClampTo(p.y, minY, maxY), ClampTo(p.z, minZ, maxZ)};
}

// The scene file spells the fields as the behaviours declare them.
template <class T>
TypeBuilder<T>& BoxFields(TypeBuilder<T>& b) {
    // T needs all six members under these names. The builder is returned so that the caller can go
    // on to Build().
    return b.Field("minX", &T::minX)
        .Field("maxX", &T::maxX)
        .Field("minY", &T::minY)
        .Field("maxY", &T::maxY)
        .Field("minZ", &T::minZ)
        .Field("maxZ", &T::maxZ);
}

}  // namespace

const TypeInfo& LocalPosClamp::Type() {
    static const TypeInfo t = [] {
        // The builder needs a name here, because BoxFields takes a non-const reference and a
        // temporary cannot bind to it.
        TypeBuilder<LocalPosClamp> b("LocalPosClamp");
        return BoxFields(b).Build();
    }();
    return t;
}

void LocalPosClamp::Update() {
    // Works on the local position, so the box moves along with the parent. `pos` keeps the clamped
    // result.
    pos = ClampBox(transform().localPosition(), minX, maxX, minY, maxY, minZ, maxZ);
    transform().SetLocalPosition(pos);
}

const TypeInfo& ClampScript::Type() {
    static const TypeInfo t = [] {
        TypeBuilder<ClampScript> b("ClampScript");
        return BoxFields(b).Build();
    }();
    return t;
}

void ClampScript::Update() {
    pos = ClampBox(transform().localPosition(), minX, maxX, minY, maxY, minZ, maxZ);
    transform().SetLocalPosition(pos);
}

const TypeInfo& ClampYPos::Type() {
    static const TypeInfo t = TypeBuilder<ClampYPos>("ClampYPos")
                                  .Field("minY", &ClampYPos::minY)
                                  .Field("maxY", &ClampYPos::maxY)
                                  .Build();
    return t;
}

void ClampYPos::Update() {
    pos = transform().localPosition();
    // Only y is limited; x and z go back as they were read.
    pos.y = ClampTo(pos.y, minY, maxY);
    transform().SetLocalPosition(pos);
}

const TypeInfo& objLimit::Type() {
    static const TypeInfo t = [] {
        TypeBuilder<objLimit> b("objLimit");
        return BoxFields(b).Build();
    }();
    return t;
}

void objLimit::Update() {
    // The same box as in LocalPosClamp, but the result is not kept in a field.
    transform().SetLocalPosition(
        ClampBox(transform().localPosition(), minX, maxX, minY, maxY, minZ, maxZ));
}

const TypeInfo& ClampRadius::Type() {
    static const TypeInfo t = TypeBuilder<ClampRadius>("ClampRadius")
                                  .Field("centerPt", &ClampRadius::centerPt)
                                  .Field("radius", &ClampRadius::radius)
                                  .Build();
    return t;
}

void ClampRadius::Update() {
    const Input& input = Input::Current();
    // The axis values are added once per Update with no time factor, so the speed depends on the
    // frame rate. This uses the world position, unlike the box clamps.
    const Vec3 q =
        transform().position() + Vec3(input.GetAxis("Horizontal"), 0, input.GetAxis("Vertical"));
    // Limits the offset from centerPt, height included, and not the position itself. With the
    // centre at the origin and radius 3, a step from (3, 0, 0) to (4, 0, 0) ends at (3, 0, 0)
    // again.
    transform().SetPosition(centerPt + ClampLength(q - centerPt, radius));
}

const TypeInfo& RotationControl::Type() {
    static const TypeInfo t = TypeBuilder<RotationControl>("RotationControl")
                                  .Field("Factor", &RotationControl::Factor)
                                  .Build();
    return t;
}

void RotationControl::FixedUpdate() {
    // With Factor 10, a local x of 1.5 gives an angle of 15 about y. The other two angles are
    // reset to 0 each time.
    transform().SetLocalEulerAngles({0, transform().localPosition().x * Factor, 0});
}

const TypeInfo& RollerRottaion::Type() {
    static const TypeInfo t = TypeBuilder<RollerRottaion>("RollerRottaion")
                                  .Field("Factor", &RollerRottaion::Factor)
                                  .Build();
    return t;
}

void RollerRottaion::FixedUpdate() {
    const Transform* parent = transform().parent();
    // The angle comes from the parent's position, so an object at the root cannot be turned and
    // raises an error instead.
    if (parent == nullptr) throw MissingReference("parent");
    // The -90 about x is fixed; only the y angle follows the parent's sideways movement.
    transform().SetLocalEulerAngles({-90, parent->localPosition().x * Factor, 0});
}

const TypeInfo& FoamSprayRotation::Type() {
    static const TypeInfo t = TypeBuilder<FoamSprayRotation>("FoamSprayRotation").Build();
    return t;
}

void FoamSprayRotation::FixedUpdate() {
    // Follows the object's own z, and keeps 90 about the z axis. kFactor is not among the
    // registered fields, so a scene file cannot set it through Type().
    transform().SetLocalEulerAngles({transform().localPosition().z * kFactor, 0, 90});
}

const TypeInfo& Speed::Type() {
    static const TypeInfo t = TypeBuilder<Speed>("Speed").Field("speed", &Speed::speed).Build();
    return t;
}

// A new behaviour in this group needs its own line here as well as a Type().
void RegisterClampTypes(TypeRegistry& registry) {
    registry.Add(LocalPosClamp::Type());
    registry.Add(ClampScript::Type());
    registry.Add(ClampYPos::Type());
    registry.Add(objLimit::Type());
    registry.Add(ClampRadius::Type());
    registry.Add(RotationControl::Type());
    registry.Add(RollerRottaion::Type());
    registry.Add(FoamSprayRotation::Type());
    registry.Add(Speed::Type());
}

}  // namespace sudsy
