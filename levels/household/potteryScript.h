#pragma once
// The pottery wheel level's first two tasks: an on-screen button held down scrapes the clay with
// the scraper, then squeezes the water out of the sponge; the sponge then moves into place and
// its SpongeDrag takes the third task (the wipe) and the end of the level.
#include "levels/frame/frame.h"
#include "levels/household/held_frames.h"
#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class Image;
class ParticleSystem;

class potteryScript : public ComponentOf<potteryScript> {
    SUDSY_COMPONENT(potteryScript)
public:
    SUDSY_FIELD(Ref<Object>, PotterySideView);  // the working view, in world values
    SUDSY_FIELD(Ref<Object>, Cam);              // a root object, so world values serve as local
    SUDSY_FIELD(Ref<Object>, Scrapper);         // blend shape 0: the scraping stroke
    SUDSY_FIELD(Ref<Object>, Clay);             // blend shape 0 follows the scraper's
    SUDSY_FIELD(Ref<Object>, Clay2);            // the clay before the first press
    SUDSY_FIELD(Ref<Object>, Sponge);           // blend shape 0: the squeeze
    SUDSY_FIELD(Ref<Object>, CleaningPlane);    // the wet patch
    SUDSY_FIELD(Ref<ParticleSystem>, waterPs);
    SUDSY_FIELD(Ref<Object>, CanvasObj);  // the hold button's layer
    SUDSY_FIELD(Ref<Object>, Hand1);
    SUDSY_FIELD(Ref<Object>, Hand2);
    SUDSY_FIELD(Ref<Object>, Hand3);
    SUDSY_FIELD(Ref<AudioSource>, RollingSound);
    SUDSY_FIELD(Ref<AudioSource>, WaterDropSound);
    SUDSY_FIELD(Ref<AudioSource>, Woosh);
    SUDSY_FIELD(Ref<AudioSource>, Cleaning);
    SUDSY_FIELD(Ref<AudioSource>, EndSound);
    SUDSY_FIELD(Ref<AudioSource>, AfterChime);
    SUDSY_FIELD(Ref<Image>, fill);
    SUDSY_FIELD(int, noOfTask) = 3;
    SUDSY_FIELD(float, incFactor) = 0.33333334f;

    bool isPressed = false;
    bool isBlendStop = false;
    bool isSpongeWaterStopped = false;
    bool ResetSpongeBlendVal = false;
    bool isFirstBlendComplete = false;
    float BlendVal = 0;
    int SpongeBlendVal = 0;

    void Start() override;
    void Update() override;

    // Bound to the hold button's pointer-down and pointer-up events.
    void Press();
    void Release();
    // Called by name 1 s after the scraper has left: opens the squeeze.
    void BoolReturnTrue();

private:
    void IntroCameraMove();
    // One held frame of the button's work.
    void EventTriggerFun();
    void ScraperLeaves();
    void WaterCompletion();
    void SpongeArrived();

    HeldFrames held_;
};

// Adds the pottery wheel's controller types (this one and SpongeDrag).
void RegisterPotteryTypes(TypeRegistry& registry);

}  // namespace sudsy
