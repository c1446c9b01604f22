#pragma once
// Position clamps and position-driven rotations: small behaviours that keep a tool or prop
// inside limits and turn it according to where it sits. The clamps act every frame, the
// rotations every physics step (so a rotation follows its position by up to one step).
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/type.h"

namespace sudsy {

// The lower bound when v is below it, otherwise the upper bound when v is above that, otherwise
// v; so with lo > hi a value below lo gives lo and any other value gives hi.
float ClampTo(float v, float lo, float hi);
// v shortened to `maxLength` if it is longer.
Vec3 ClampLength(Vec3 v, float maxLength);

// Keeps the local position inside a box.
class LocalPosClamp : public ComponentOf<LocalPosClamp> {
    SUDSY_COMPONENT(LocalPosClamp)
public:
    float minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
    void Update() override;
    Vec3 clampedPosition() const { return pos; }

private:
    Vec3 pos{0};  // the last clamped local position
};

// The same box clamp as LocalPosClamp; the levels name it separately.
class ClampScript : public ComponentOf<ClampScript> {
    SUDSY_COMPONENT(ClampScript)
public:
    float minZ = 0, maxZ = 0, minY = 0, maxY = 0, minX = 0, maxX = 0;
    void Update() override;
    Vec3 clampedPosition() const { return pos; }

private:
    Vec3 pos{0};
};

// Clamps the local y only.
class ClampYPos : public ComponentOf<ClampYPos> {
    SUDSY_COMPONENT(ClampYPos)
public:
    float minY = 0, maxY = 0;
    void Update() override;
    Vec3 clampedPosition() const { return pos; }

private:
    Vec3 pos{0};
};

// A box clamp of the local position that keeps no state, defaulting to the unit box.
class objLimit : public ComponentOf<objLimit> {
    SUDSY_COMPONENT(objLimit)
public:
    float minX = 0, maxX = 1, minY = 0, maxY = 1, minZ = 0, maxZ = 1;
    void Update() override;
};

// Keeps the world position within `radius` of `centerPt`, after nudging it by the keyboard
// axes "Horizontal" and "Vertical" (0 on a touch device).
class ClampRadius : public ComponentOf<ClampRadius> {
    SUDSY_COMPONENT(ClampRadius)
public:
    Vec3 centerPt{0};
    float radius = 0;
    void Update() override;
};

// Yaw of `Factor` degrees per unit of the object's local x.
class RotationControl : public ComponentOf<RotationControl> {
    SUDSY_COMPONENT(RotationControl)
public:
    float Factor = 0;
    void FixedUpdate() override;
};

// Lies at -90 about x and yaws `Factor` degrees per unit of the parent's local x.
class RollerRottaion : public ComponentOf<RollerRottaion> {
    SUDSY_COMPONENT(RollerRottaion)
public:
    float Factor = 0;
    void FixedUpdate() override;
};

// Tilts 150 degrees about x per unit of its local z, rolled 90 about z.
class FoamSprayRotation : public ComponentOf<FoamSprayRotation> {
    SUDSY_COMPONENT(FoamSprayRotation)
public:
    static constexpr float kFactor = 150;
    void FixedUpdate() override;
};

// A per-object speed value that a level reads from the object; no behaviour of its own.
class Speed : public ComponentOf<Speed> {
    SUDSY_COMPONENT(Speed)
public:
    float speed = 0;
};

void RegisterClampTypes(TypeRegistry& registry);

}  // namespace sudsy
