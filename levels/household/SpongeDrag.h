#pragma once
// The pottery wheel's wipe: switched on on the sponge once it is in place, it grows the clean
// patch while the player drags downwards, then runs the level's completion with the bar and the
// sounds of potteryScript.
#include "levels/frame/frame.h"
#include "levels/household/held_frames.h"
#include "platform/core/sequence.h"
#include "platform/core/type.h"

namespace sudsy {

class ParticleSystem;
class potteryScript;

class SpongeDrag : public ComponentOf<SpongeDrag> {
    SUDSY_COMPONENT(SpongeDrag)
public:
    SUDSY_FIELD(Ref<Object>, FinalPlane);  // its local scale x is the wipe's progress, done at 1
    SUDSY_FIELD(float, IncrementVal) = 0;
    SUDSY_FIELD(Ref<Object>, Cam);
    SUDSY_FIELD(Ref<ParticleSystem>, EndPs);
    SUDSY_FIELD(int, count) = 0;
    SUDSY_FIELD(Ref<Object>, CleanPlane);  // with a preset tween, paused at the end
    SUDSY_FIELD(frame::RevealFields, reveal);

    bool SceneController = false;
    Ref<potteryScript> Pscript;

    void Start() override;
    void Update() override;

    Sequence SceneComplete();
    void BeforeAfterFun();

private:
    void WipeFrame(float mouseY);

    HeldFrames held_;
    // A press that began on a button (or before the wipe began) is not a wipe.
    bool pressOnUi_ = false;
};

}  // namespace sudsy
