#include "levels/appliance/ParticleCollisionScript.h"

#include "ads/vibration_manager.h"
#include "levels/appliance/FanCleaningHandler.h"
#include "levels/frame/frame.h"
#include "platform/tween/tween.h"

namespace sudsy {

namespace {
constexpr const char* kPieceTag = "Finish";  // a dust piece not yet hit
}  // namespace

const TypeInfo& ParticleCollisionScript::Type() {
    static const TypeInfo t = TypeBuilder<ParticleCollisionScript>("ParticleCollisionScript")
                                  .Field("particleFx", &ParticleCollisionScript::particleFx)
                                  .Build();
    return t;
}

void ParticleCollisionScript::Awake() {
    // A puff for every piece the stream can hit (it blows on a little past the target), made
    // while playing from storage taken now.
    if (!particleFx) return;
    int pieces = 0;
    for (const auto& o : engine().objects())
        if (o->alive() && o->tag == kPieceTag) ++pieces;
    engine().KeepRoomForCopies(*particleFx, pieces);
}

void ParticleCollisionScript::Start() {
    h = engine().FindObjectOfType<FanCleaningHandler>();
}

void ParticleCollisionScript::OnParticleCollision(Object& other) {
    if (other.tag != kPieceTag) return;
    if (h == nullptr) throw MissingReference("the FanCleaningHandler in the scene");
    VibrationManager::Instance().SoftVibration();
    // Retagged, a piece hit again by later particles does not count twice.
    other.tag = "Untagged";
    if (particleFx) {
        Object& puff = engine().Instantiate(*particleFx);
        puff.transform().SetPosition(other.transform().position());
        puff.SetActive(true);
    }
    // Gone as the shrink ends; a delayed destroy holds no reference a scene change could leave.
    tween::Scale(other.transform(), 0.0f, kShrinkSeconds);
    engine().Destroy(&other, kShrinkSeconds);
    ++h->task1Counter;
    if (frame::Reached(h->task1Counter, FanCleaningHandler::kDustTarget, reached_))
        h->Task1Complete();
}

}  // namespace sudsy
