/*
 * Carries a piece of dirt through a chain of tweens once it enters the trigger, and handles two
 * simpler contacts, a snap to contact points and a drop sound. The chain runs from OnTriggerEnter
 * through Arrived to Swallowed, each step started by the end of a tween in the one before. The
 * piece travels along in a Ref and exists until Swallowed counts and destroys it.
 */
#include "tools/trigger_props.h"

#include <algorithm>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/particles.h"
#include "platform/tween/tween.h"
#include "tools/tool_util.h"

namespace sudsy {

const TypeInfo& VacumeSuckingScript::Type() {
    using T = VacumeSuckingScript;
    static const TypeInfo t = TypeBuilder<T>("VacumeSuckingScript")
                                  .Field("PositionObj", &T::PositionObj)
                                  .Field("hitObj", &T::hitObj)
                                  .Field("garbage", &T::garbage)
                                  .Field("SuckSfx", &T::SuckSfx)
                                  .Field("DustVfx", &T::DustVfx)
                                  .Build();
    return t;
}

void VacumeSuckingScript::OnTriggerEnter(Collider& other) {
    Object& piece = other.object();
    if (piece.name != "Dirtt") return;
    DustVfx->Play();
    SuckSfx->Play();
    // One of the first seven; a shorter list picks among what it has.
    const int n = std::min<int>(7, static_cast<int>(garbage.size()));
    if (n > 0) garbage[engine().random.Range(0, n - 1)]->SetActive(true);
    // As a child, the piece is carried along if this object moves during the tweens.
    piece.transform().SetParent(&transform(), true);
    const Vec3 e = transform().eulerAngles();
    tween::LocalRotate(transform(), {-2, e.y, e.z}, 0.001f).SetEase(Ease::Linear);
    tool_util::TweenFieldOfView(tool_util::MainCamera(), 15, 2);
    piece.name = "Changed";  // so it cannot trigger again
    tween::Scale(piece.transform(), Vec3(0.1f), 0.2f).SetEase(Ease::Linear);
    // The piece may be gone when the tween ends, so the callback keeps a Ref and resolves it only
    // then.
    Ref<Object> held(&piece);
    // The destination is read once, so the piece heads for where PositionObj was at the moment of
    // entry.
    tween::Move(piece.transform(), PositionObj->transform().position(), 0.2f)
        .OnComplete(*this, [this, held] { Arrived(held.Require()); });
}

void VacumeSuckingScript::Arrived(Object& piece) {
    const Vec3 e = transform().eulerAngles();
    tween::LocalRotate(transform(), {0, e.y, e.z}, 0.0001f).SetEase(Ease::Linear);
    // Turned off so that the piece causes no further contacts during its last 0.25 s.
    if (auto* collider = piece.GetComponent<Collider>()) collider->SetEnabled(false);
    Ref<Object> held(&piece);
    // The piece has already been shrinking to 0.1 over the 0.2 s of its move, so this tween mainly
    // delays Swallowed.
    tween::Scale(piece.transform(), Vec3(0.1f), 0.25f)
        .SetEase(Ease::Linear)
        .OnComplete(*this, [this, held] { Swallowed(held.Require()); });
}

void VacumeSuckingScript::Swallowed(Object& piece) {
    // Counted at the end of the chain, so the total trails the entries by the pieces still on
    // their way.
    ++hitObj;
    tool_util::TweenFieldOfView(tool_util::MainCamera(), 35, 2);
    engine().Destroy(&piece);
    Log(std::to_string(hitObj));
}

const TypeInfo& hitGear::Type() {
    static const TypeInfo t = TypeBuilder<hitGear>("hitGear").Build();
    return t;
}

void hitGear::SnapTo(const Collision& collision) {
    // Each contact overwrites the position, so the object ends at the last one; with no contacts
    // it stays put.
    for (const ContactPoint& contact : collision.contacts) {
        Log("valeu is = " + tool_util::VecText(contact.point));
        transform().SetPosition(contact.point);
    }
    Log("working well www ");
}

const TypeInfo& RollerTriggerDetection::Type() {
    static const TypeInfo t = TypeBuilder<RollerTriggerDetection>("RollerTriggerDetection")
                                  .Field("dropsound", &RollerTriggerDetection::dropsound)
                                  .Build();
    return t;
}

// The entering collider is not examined, so whatever enters starts the sound.
void RollerTriggerDetection::OnTriggerEnter(Collider& /*other*/) {
    dropsound->Play();
}

void RegisterTriggerPropTypes(TypeRegistry& registry) {
    registry.Add(VacumeSuckingScript::Type());
    registry.Add(hitGear::Type());
    registry.Add(RollerTriggerDetection::Type());
}

}  // namespace sudsy
