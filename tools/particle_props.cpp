/*
 * Turns particle hits and held frames into scene changes: a growing pile, swelling foam, bubble
 * copies and effects. PowderScript is the one with a sequence: Start prepares a constraint source,
 * hits grow the pile, a hit on a full pile starts the camera and bottle moves, and the end of the
 * bottle's move ties the camera to the bottle. The others answer the current frame or hit, apart
 * from a running count that paces the shrinking drop.
 */
#include "tools/particle_props.h"

#include <algorithm>

#include "flow/level_complete.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"
#include "tools/clamps.h"
#include "tools/tool_util.h"

namespace sudsy {

const TypeInfo& PowderScript::Type() {
    using T = PowderScript;
    static const TypeInfo t = TypeBuilder<T>("PowderScript")
                                  .Field("Mound", &T::Mound)
                                  .Field("VinegarBottle", &T::VinegarBottle)
                                  .Field("PowderBottle", &T::PowderBottle)
                                  .Field("VinegarMud", &T::VinegarMud)
                                  .Field("Cam1", &T::Cam1)
                                  .Build();
    return t;
}

void PowderScript::Start() {
    ElseController = false;
    // A different value set before Start is lost here.
    ScaleVal = 0.01f;
    Vinegar = ConstraintSource::Of(VinegarBottle->transform(), 1);
}

void PowderScript::OnParticleCollision(Object& other) {
    if (GalleryOpen() || other.name != "Pivot") return;
    Mound->SetActive(true);
    Transform& pile = other.transform();
    // The height is tested before growing, so the hit that reaches 0.8 only grows the pile and the
    // next one starts the handover. From a y scale of 0.5 that is about 30 hits at 0.01 each, then
    // one more.
    if (pile.localScale().y < 0.8f) {
        pile.SetLocalScale(pile.localScale() + Vec3(ScaleVal));
        return;
    }
    // Hits can go on after the pile is full, and a second pass would remove another source and
    // restart the moves. The flag is set before the constraint lookup, so if that throws, the
    // handover is not tried again.
    if (ElseController) return;
    ElseController = true;
    PowderBottle->SetActive(false);
    auto* follow = Cam1->GetComponent<PositionConstraint>();
    if (follow == nullptr) throw MissingReference("Cam1 PositionConstraint");
    // The source goes before the tween starts, so the constraint does not hold the camera to it
    // during the move.
    follow->RemoveSource(0);
    tween::LocalMove(Cam1->transform(), {0.37f, 1.41f, 1.22f}, 0.5f).SetEase(Ease::Linear);
    VinegarBottle->SetActive(true);
    // This move takes 1 s and the camera's 0.5 s, so the camera has reached its place before
    // VinegarArrived gives it a source again.
    tween::LocalMove(VinegarBottle->transform(), {0.34f, -1.128f, -0.767f}, 1)
        .SetEase(Ease::Linear)
        .OnComplete(*this, [this] { VinegarArrived(); });
    Mound->SetActive(false);
    VinegarMud->SetActive(true);
}

void PowderScript::VinegarArrived() {
    auto* follow = Cam1->GetComponent<PositionConstraint>();
    if (follow == nullptr) throw MissingReference("Cam1 PositionConstraint");
    follow->AddSource(Vinegar);  // the camera now follows the bottle
    auto* clamp = VinegarBottle->GetComponent<ClampScript>();
    if (clamp == nullptr) throw MissingReference("VinegarBottle ClampScript");
    // Enabled only after the move, since an active clamp would hold the bottle to its box while
    // the tween carried it.
    clamp->SetEnabled(true);
}

const TypeInfo& BubblesScaleUp::Type() {
    using T = BubblesScaleUp;
    static const TypeInfo t = TypeBuilder<T>("BubblesScaleUp")
                                  .Field("Bubbles", &T::Bubbles)
                                  .Field("BlendDrop", &T::BlendDrop)
                                  .Field("SpongeBubble", &T::SpongeBubble)
                                  .Build();
    return t;
}

void BubblesScaleUp::Update() {
    const Input& input = Input::Current();
    if (input.GetMouseButton(0)) {
        SpongeBubble->object().SetActive(true);
        ++Count;
        BubbleScaleVal = engine().random.Range(0.1f, 0.15f);
        // Indices 0 to 43; a shorter list picks among what it has.
        const int n = std::min<int>(44, static_cast<int>(Bubbles.size()));
        // With an empty list n - 1 would be -1, so the pick is skipped.
        if (n > 0) {
            Object& bubble = *Bubbles[engine().random.Range(0, n - 1)];
            // Each held frame sends one bubble to a size between 0.1 and 0.15, so repeated picks
            // vary the foam without growing it further.
            tween::Scale(bubble.transform(), Vec3(BubbleScaleVal), 0.1f).SetEase(Ease::Linear);
        }
        // One held frame in four takes 0.01 off, so a drop at scale 1 lasts about 400 held frames.
        // The pace follows frames, not time, and the test on x ends the shrinking at zero.
        if (Count % 4 == 0) {
            Transform& drop = BlendDrop->transform();
            if (drop.localScale().x > 0) drop.SetLocalScale(drop.localScale() - Vec3(0.01f));
        }
    }
    if (input.GetMouseButtonUp(0)) SpongeBubble->object().SetActive(false);
}

const TypeInfo& ParticleCollisionController::Type() {
    static const TypeInfo t =
        TypeBuilder<ParticleCollisionController>("ParticleCollisionController")
            .Field("bubbletemplate", &ParticleCollisionController::bubbletemplate)
            .Build();
    return t;
}

void ParticleCollisionController::Update() {
    if (!Input::Current().GetMouseButton(0)) return;
    // The direction is a fixed world +x, so turning the object does not turn the ray.
    const auto hit = Physics::Raycast(transform().position(), {1, 0, 0});
    // A copy is made in each held frame that meets a rim, not once per press. The quaternion takes
    // w first, so this one is no turn.
    if (hit && hit->object != nullptr && hit->object->tag == "rim")
        tool_util::Spawn(*bubbletemplate, hit->point, Quat(1, 0, 0, 0));
}

const TypeInfo& ParticleCollision::Type() {
    static const TypeInfo t = TypeBuilder<ParticleCollision>("ParticleCollision")
                                  .Field("BubblePs", &ParticleCollision::BubblePs)
                                  .Build();
    return t;
}

void ParticleCollision::OnParticleCollision(Object& other) {
    if (other.name == "DirtyCarpet") BubblePs->Play(true);
}

const TypeInfo& SphereCollision::Type() {
    static const TypeInfo t = TypeBuilder<SphereCollision>("SphereCollision").Build();
    return t;
}

void SphereCollision::OnParticleCollision(Object& other) {
    if (other.name == "S") Log("touched");
}

void RegisterParticlePropTypes(TypeRegistry& registry) {
    registry.Add(PowderScript::Type());
    registry.Add(BubblesScaleUp::Type());
    registry.Add(ParticleCollisionController::Type());
    registry.Add(ParticleCollision::Type());
    registry.Add(SphereCollision::Type());
}

}  // namespace sudsy
