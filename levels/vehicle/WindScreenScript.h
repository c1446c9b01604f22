#pragma once
// The windscreen level: a shutter intro, then foam, water and wiper phases, each with its own
// tool. This controller runs the intro, hands out the tools, tests the foam and water phases on
// the foam layer's counter, fills the level's own bar and handles the pointer; WiperScript
// watches the wiper phase and plays the ending.
#include <string>
#include <vector>

#include "platform/core/type.h"

namespace sudsy {

class AudioSource;
class Button;
class CoverageCounterComponent;
class Image;
class PaintableLayer;
class ParticleSystem;

class WindScreenScript : public ComponentOf<WindScreenScript> {
    SUDSY_COMPONENT(WindScreenScript)
public:
    // --- scene wiring
    SUDSY_FIELD(Ref<Object>, Shutter);  // covers the screen, with a UI rectangle
    SUDSY_FIELD(Ref<Object>, MyCamera);
    SUDSY_FIELD(Ref<Object>, DirtyScreen);
    SUDSY_FIELD(Ref<Object>, FoamSprayer);
    SUDSY_FIELD(Ref<Object>, FoamSprayer_2);
    SUDSY_FIELD(Ref<Object>, WaterSprayer);
    SUDSY_FIELD(Ref<Object>, BlueWaterSprayer);
    SUDSY_FIELD(Ref<Object>, CyanWaterSprayer);
    SUDSY_FIELD(Ref<Object>, Wiper);
    SUDSY_FIELD(Ref<Button>, FoamSprayBtn);
    SUDSY_FIELD(Ref<Button>, WaterGunBtn);
    SUDSY_FIELD(Ref<Button>, WiperBtn);
    SUDSY_FIELD(Ref<Object>, OrignalScreen);
    SUDSY_FIELD(Ref<Object>, WindBubbleScreen);
    SUDSY_FIELD(Ref<Object>, HidePlan);
    SUDSY_FIELD(Ref<ParticleSystem>, carbelowPs);
    SUDSY_FIELD(Ref<ParticleSystem>, PlayWithWater);
    SUDSY_FIELD(std::vector<Ref<ParticleSystem>>, AllWater);  // null entries allowed
    SUDSY_FIELD(std::vector<Ref<ParticleSystem>>, AllFoam);
    SUDSY_FIELD(Ref<Object>, FoamSplash);
    SUDSY_FIELD(Ref<Image>, fillImage);
    SUDSY_FIELD(Ref<AudioSource>, ShutterPlaySound);
    SUDSY_FIELD(Ref<AudioSource>, ShutterEnd);
    SUDSY_FIELD(Ref<AudioSource>, FoamSound);
    SUDSY_FIELD(Ref<AudioSource>, WaterGunSound);
    SUDSY_FIELD(Ref<AudioSource>, WiperSqueaks);
    SUDSY_FIELD(Ref<AudioSource>, EndSound);
    SUDSY_FIELD(Ref<AudioSource>, UISOund);
    SUDSY_FIELD(Ref<AudioSource>, Ting);
    SUDSY_FIELD(Ref<AudioSource>, Splash);
    // Gallery tool buttons: first and second foam sprayer, red, blue and cyan gun.
    SUDSY_FIELD(std::vector<Ref<Button>>, mygalleryButtons);
    // Dimming overlays over those five buttons, same order.
    SUDSY_FIELD(std::vector<Ref<Button>>, dark);

    // --- taken at run time
    Ref<CoverageCounterComponent> FoamCC;
    Ref<PaintableLayer> WiperScreenPaintable;

    // Phase marks of the bar; S3 is set by WiperScript.
    bool S1 = false, S2 = false, S3 = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    void ActiveTools();
    void ShutterFunction();
    void fillbarFun();
    void FoamCleaningVal();
    // Click of an in-level tool button.
    void UIButtonSelector();
    // Click of a gallery tool button.
    void ToolsActivation();

    // State, for tests.
    bool shutterGone() const { return ShutterBool; }
    bool foamPlayed() const { return FoamPlay; }
    bool waterTestArmed() const { return BoolWaterRatioA; }
    bool wiperHandedOut() const { return WiperSoundBool; }
    int heldFrames() const { return count; }
    int foamChecking() const { return FoamChecking; }

private:
    void FoamSprayerPick();
    // Shows `tool` as the one tool in hand and puts the others away; a tool put away while its
    // phase still needs it gets its in-level button back, so any order of taps stays playable.
    void HandOut(const Ref<Object>& tool);
    void FoamCallback();
    void WaterGunPick();
    void PointerHandling();
    void EachSpray(bool play);
    void StartSprays();  // the water and foam sprays a press starts

    bool ShutterBool = false;
    bool FoamPlay = false;
    bool BoolWaterRatioA = false;
    bool WiperSoundBool = false;
    int count = 0;
    int FoamChecking = 0;
};

// Adds the windscreen level's controller types (WindScreenScript, WiperScript).
void RegisterWindScreenScriptTypes(TypeRegistry& registry);

}  // namespace sudsy
