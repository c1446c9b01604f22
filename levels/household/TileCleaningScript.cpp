/*
 * Runs two cleaning tasks on one coverage counter: the sponge's is judged by the red ratio, the
 * machine's by the alpha ratio. CancelSpongeEffect is true while the sponge task is open, and
 * turning it false lets Update test the machine's. Presses and releases animate the machine and
 * switch the engine's time scale between normal and slow. Once both tasks are done, SceneComplete
 * restores normal time and leads to the reveal and the hand-off.
 */
#include "levels/household/TileCleaningScript.h"

#include <string>

#include "levels/frame/frame.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/input/input.h"
#include "platform/paint/components/paint_components.h"
#include "platform/render/material.h"
#include "platform/render/particles.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tools/sponge.h"

namespace sudsy {

const TypeInfo& TileCleaningScript::Type() {
    using T = TileCleaningScript;
    static const TypeInfo t = Fields<T>("TileCleaningScript")
                                  .Op(SUDSY_NAME(PaintEnabler))
                                  .Op(SUDSY_NAME(BrushEnabler))
                                  .Op(SUDSY_NAME(VacSoundEnabler))
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

void TileCleaningScript::Start() {
    engine().time.timeScale = kSlowTimeScale;
    // Both lookups go by type, so the scene should hold one counter and one SpongeDragScript; with
    // more, nothing here says which is taken.
    CCSpiral = engine().FindObjectOfType<CoverageCounterComponent>();
    CCSpiral.SetFieldName("CCSpiral");
    SDS = engine().FindObjectOfType<SpongeDragScript>();
    SDS.SetFieldName("SDS");
    paintController = false;
    frame::SchedulePaintEnabler(*this, "PaintEnabler");
    CancelSpongeEffect = true;
    is_SceneComplete = false;
    if (static_cast<int>(Bubbles.size()) < kBubblesUsed) {
        // The picks below would reach past the list; they are skipped, the level still plays.
        Log("TileCleaningScript on " + object().name + ": Bubbles holds " +
            std::to_string(Bubbles.size()) + " entries, the level needs " +
            std::to_string(kBubblesUsed));
    }
    // Presses play the machine's sounds during the sponge task too; at volume 0 they go unheard
    // until VacSoundEnabler raises it.
    SetMachineVolume(0);
    reveal.BeforeAfterCanvas->SetActive(false);
    incFactor = frame::IncFactor(noOfTask);
}

void TileCleaningScript::PaintEnabler() {
    paintController = true;
}

// Runs 1 s after the sponge task ends, and the sound follows 1.2 s later, so the machine is
// visible before it can be heard.
void TileCleaningScript::BrushEnabler() {
    ActivateBrush->SetActive(true);
    engine().Invoke(*this, "VacSoundEnabler", 1.2f);
}

void TileCleaningScript::VacSoundEnabler() {
    SetMachineVolume(0.4f);
}

void TileCleaningScript::SetMachineVolume(float volume) {
    Vac_onSfx->SetVolume(volume);
    VacOff_sfx->SetVolume(volume);
}

void TileCleaningScript::SetStatusLight(const std::shared_ptr<Material>& light) {
    auto* renderer = BrushHandle->GetComponent<Renderer>();
    if (renderer == nullptr) throw MissingReference("BrushHandle's renderer");
    // A slot index needs at least one more material than its value, so an equal count is already
    // too few. Called from the tween callbacks, this throws at the first press, not at start.
    if (renderer->materialCount() <= kStatusSlot) {
        throw MissingReference("BrushHandle's material slot " + std::to_string(kStatusSlot));
    }
    renderer->SetMaterial(kStatusSlot, light);
}

void TileCleaningScript::PlayBrushMotion() {
    auto* motion = Brush->GetComponent<PresetTween>();
    if (motion == nullptr) throw MissingReference("Brush's preset tween");
    motion->Play();
}

void TileCleaningScript::OnPressed() {
    Vac_onSfx->Play();
    tween::LocalMoveY(ActivateBrush->transform(), kDownY, 0.1f)
        .SetEase(Ease::Linear)
        .OnComplete(*this, [this] {
            SetStatusLight(GreenMat);
            PlayBrushMotion();
            engine().time.timeScale = 1;
        });
}

void TileCleaningScript::OnReleased() {
    Vac_onSfx->Stop();
    VacOff_sfx->Play();
    tween::LocalMoveY(ActivateBrush->transform(), kLiftedY, 0.1f)
        .SetEase(Ease::Linear)
        .OnComplete(*this, [this] {
            // Tested when the tween ends, not at the release: if the level was completed in
            // between, slowing time again would drag out the ending.
            if (!is_SceneComplete) engine().time.timeScale = kSlowTimeScale;
            PlayBrushMotion();
            SetStatusLight(RedMat);
        });
}

// Activates bubbles after a long hold. limit rises on every second held frame and must be even and
// at least 61, so the first pick comes at limit 62, held frame 124, and then one follows every
// fourth frame. The counters are not reset on release, so short holds add up. A pick may repeat,
// which just activates the same bubble again.
void TileCleaningScript::OnHeld() {
    ++bubbleCount;
    if (bubbleCount % 2 != 0) return;
    ++limit;
    if (limit < 61 || limit % 2 != 0) return;
    const int r = engine().random.Range(0, kBubblesUsed - 1);
    if (r >= static_cast<int>(Bubbles.size())) return;  // reported at start
    Bubbles[r]->object().SetActive(true);
}

void TileCleaningScript::Update() {
    const Input& input = Input::Current();
    if (input.GetMouseButtonDown(0)) OnPressed();
    if (input.GetMouseButtonUp(0)) OnReleased();
    if (input.GetMouseButton(0)) OnHeld();

    // paintController holds the test back at first, since a counter that has not counted yet reads
    // 0 and would pass as clean.
    if (paintController && CCSpiral->redRatio() < kSpongeRedBelow && CancelSpongeEffect) {
        frame::TaskStep(*fill, incFactor);
        engine().Invoke(*this, "BrushEnabler", 1);
        sponge->SetActive(false);
        for (const auto& source : SDS->cleaning) source->SetVolume(0);
        // Closes this task and opens the one below, which is tested in this same Update.
        CancelSpongeEffect = false;
        trace::Emit("tile_task", [] { return nlohmann::json{{"task", "sponge"}}; });
    }
    if (!CancelSpongeEffect && CCSpiral->alphaRatio() < kMachineAlphaBelow && !is_SceneComplete) {
        frame::TaskStep(*fill, incFactor);
        SetMachineVolume(0);
        // Hides whatever dirt is left below the threshold at once, so the player need not chase
        // the last specks.
        DirtyFloor->GetComponent<Renderer>()->SetEnabled(false);
        ActivateBrush->SetActive(false);
        // Set before the sequence starts, so the task cannot complete twice and a late release
        // leaves the time scale alone.
        is_SceneComplete = true;
        trace::Emit("tile_task", [] { return nlohmann::json{{"task", "machine"}}; });
        engine().StartSequence(*this, SceneComplete());
    }
}

// The camera step takes 0.45 s with its delay, so the reveal has about 2.5 s before the hand-off.
Sequence TileCleaningScript::SceneComplete() {
    engine().time.timeScale = 1;
    PreEndSfx->Play();
    frame::RemoveCameraConstraint(0.1f);
    frame::CameraStep(*this, {.localPosition = endView, .duration = 0.25f, .delay = 0.2f}, [this] {
        EndSfx->Play();
        Shine_Vfx->object().SetActive(true);
        BeforeAfterFun();
    });
    co_await Wait(3);
    Log("Executed");
    // The time scale belongs to the engine, not to this level, so it is handed on at normal speed.
    engine().time.timeScale = 1;
    frame::HandOff();
}

void TileCleaningScript::BeforeAfterFun() {
    frame::BeforeAfter(*this,
                       {.scene = reveal, .revealPosition = revealPosition, .endView = endView});
}

void RegisterTileCleaningScriptTypes(TypeRegistry& registry) {
    registry.Add(TileCleaningScript::Type());
}

}  // namespace sudsy
