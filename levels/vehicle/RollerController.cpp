/*
 * Lets the player drag a roller whose distance from a marker object rolls out the current layer.
 * OnMouseDrag moves the roller and turns new distance into blendvalue, Update notices the value
 * reaching kLayerDoneAt, and CompleteLayer runs the tweens that end in EndLayerChange. counter is
 * the layer in work, layerDone limits each layer to one change, and newDist and blendvalue return
 * to 0 between layers. After the second layer the saved colour moves on and a camera pull-back
 * leads to SceneComplete.
 */
#include "levels/vehicle/RollerController.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ads/vibration_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace sudsy {

namespace {

using T = RollerController;

constexpr const char* kColourKey = "paintmatindex";
// Index in colorschangeableobjects of the object that takes two materials, a roller colour and the
// metal; the others take a single paint material.
constexpr int kRollerColourObject = 3;

constexpr float kZoomDelay = 1;
constexpr Vec3 kZoomView{0.2f, 2.2f, 2.48f};
constexpr float kZoomSeconds = 0.5f;

constexpr float kSettleZ = -0.01f;
constexpr float kSettleSeconds = 0.1f;
constexpr float kRollerBackZ = 6.51f;
constexpr float kRollerBackSeconds = 1;
// Below full, so the end of the layer change passes its test once.
constexpr float kLastLayerRest = 99;

constexpr Vec3 kPullBackView{0.09f, 2.58f, 0.5f};
constexpr float kPullBackSeconds = 1;
constexpr Vec3 kEndView{0.29f, 2.58f, 0.5f};
constexpr Vec3 kRevealPosition{2.66f, 0.003f, 0.029f};

SkinnedMeshRenderer& LayerMesh(std::vector<Ref<Object>>& layers, int index) {
    const std::string field = "Layers[" + std::to_string(index) + "]";
    return frame::Require<SkinnedMeshRenderer>(frame::RequireItem(layers, index, "Layers"), field);
}

// A coat without a body of its own has nothing to drop; the layer change goes on all the same.
void DropToPhysics(std::vector<Ref<Object>>& layers, int index) {
    if (auto* body = frame::RequireItem(layers, index, "Layers").GetComponent<Rigidbody>())
        body->isKinematic = false;
}

}  // namespace

const TypeInfo& RollerController::Type() {
    static const TypeInfo t = Fields<T>("RollerController")
                                  .Op(SUDSY_NAME(zoomInCam))
                                  .Op(SUDSY_NAME(SceneComplete))
                                  .Op(SUDSY_NAME(BeforeAfterFun))
                                  .Build();
    return t;
}

int RollerController::ColourCount() const {
    // The shortest list decides: with 6, 5 and 4 entries there are 4 colours, so an index below
    // the count is valid in all three.
    return static_cast<int>(
        std::min({colorschangeableobjects.size(), paintmaterials.size(), rollermaterials.size()}));
}

int RollerController::ColourIndex() const {
    const int k = Prefs::Current().GetInt(kColourKey);
    // With 4 colours, a saved 7 or -1 reads as 0. With no colours the result is 0 as well, so a
    // caller must test ColourCount before indexing, as Colour does.
    return k >= 0 && k < ColourCount() ? k : 0;
}

void RollerController::Start() {
    noOfTask = 1;
    incFactor = 1;
    if (static_cast<int>(Layers.size()) < kLayers) {
        Log("RollerController needs " + std::to_string(kLayers) + " Layers, the scene gives " +
            std::to_string(Layers.size()) + "; the roller stays still");
        SetEnabled(false);
        // Leaving here also skips the zoomInCam call, whose tween is what enables the roller's
        // collider.
        return;
    }
    Colour(ColourIndex());
    dis = glm::distance(distanceobj->transform().position(), transform().position());
    Log(FloatText(dis));
    // Starts at 0 and not at dis, so the first drag already counts the whole distance from the
    // marker.
    newDist = 0;
    blendvalue = 0;
    engine().Invoke(*this, "zoomInCam", kZoomDelay);
}

void RollerController::Colour(int k) {
    const int objects = static_cast<int>(colorschangeableobjects.size());
    if (ColourCount() == 0) {
        Log("RollerController has no colours: colorschangeableobjects, paintmaterials and "
            "rollermaterials each need one entry per colour");
        return;
    }
    if (objects < kColourObjects)
        Log("RollerController needs " + std::to_string(kColourObjects) +
            " colorschangeableobjects to colour the roller, the scene gives " +
            std::to_string(objects));
    Renderer& roller = frame::Require<Renderer>(RollerForColor, "RollerForColor");
    // The last entry keeps its scene material: with five objects, indexes 0 to 3 are coloured.
    // RollerForColor is painted on each pass, so the last pass decides its look, here index 3 with
    // its two materials.
    for (int i = 0; i + 1 < objects; ++i) {
        // Named on the stack: the name is wanted only if the reference is missing.
        char field[48];
        std::snprintf(field, sizeof field, "colorschangeableobjects[%d]", i);
        Renderer& target = frame::Require<Renderer>(
            frame::RequireItem(colorschangeableobjects, i, "colorschangeableobjects"), field);
        if (i == kRollerColourObject) {
            // Slot by slot where the slots are there: a colour change copies no list.
            if (target.materialCount() >= 2) {
                target.SetMaterial(0, rollermaterials[k]);
                target.SetMaterial(1, rolermetalmaterial);
            } else {
                target.SetMaterials({rollermaterials[k], rolermetalmaterial});
            }
            const auto& colours = target.sharedMaterials();
            // With equal slot counts the materials are replaced in place; otherwise the whole list
            // is set, so that both renderers end with the same slots.
            if (roller.materialCount() == target.materialCount())
                for (int slot = 0; slot < target.materialCount(); ++slot)
                    roller.SetMaterial(slot, colours[static_cast<size_t>(slot)]);
            else
                roller.SetMaterials({colours.begin(), colours.end()});
        } else {
            target.SetSharedMaterial(paintmaterials[k]);
            roller.SetSharedMaterial(paintmaterials[k]);
        }
    }
}

void RollerController::zoomInCam() {
    // The collider comes on when the camera arrives. If the scene starts with it off, the roller
    // can first be grabbed 1 + 0.5 = 1.5 s after Start.
    tween::LocalMove(frame::MainCameraObject().transform(), kZoomView, kZoomSeconds)
        .OnComplete(*this,
                    [this] { frame::Require<Collider>(object(), "the roller").SetEnabled(true); });
}

void RollerController::OnMouseDown() {
    // A press on a button lying over the roller is the button's.
    pressOnUi_ = EventSystem::Current().IsPointerOverGameObject();
    // Dragging works on differences, so without this the first drag would jump by the gap between
    // the last release and this press.
    lastMousePos = Vec3(Input::Current().mousePosition(), 0);
}

void RollerController::OnMouseDrag() {
    if (pressOnUi_) return;
    Transform& roller = transform();
    if (roller.hasChanged) {
        roller.hasChanged = false;
        if (!paintsound->isPlaying()) paintsound->Play();
    }
    Log(FloatText(dis));
    VibrationManager::Instance().SoftVibration();

    const Vec3 mouse(Input::Current().mousePosition(), 0);
    // Dividing by the canvas scale makes the travel independent of resolution: 100 pixels at scale
    // 2 count as 50.
    const float scale = referenceCanvas.Require().ScaleFactor();
    const float dx = (mouse.x - lastMousePos.x) / scale;
    const float dy = (mouse.y - lastMousePos.y) / scale;
    const Vec3 p = roller.position();
    // Vertical pointer travel drives z, while y is only held in range. The world position read
    // above is written back as local, which agrees only while no parent shifts, turns or scales
    // the roller.
    roller.SetLocalPosition({std::clamp(p.x + dx * kUnitsPerPixel, xMin, xMax),
                             std::clamp(p.y, yMin, yMax),
                             std::clamp(p.z + dy * kUnitsPerPixel, zMin, zMax)});
    lastMousePos = mouse;

    dis = glm::distance(distanceobj->transform().position(), roller.position());
    // A finished layer keeps its roll-out: the distance only counts again on the next layer.
    if (!layerDone[counter] && blendvalue <= 100 && dis > newDist) {
        // Only a new farthest distance counts, so rolling back undoes nothing: after 1.2, a
        // distance of 1.1 is ignored and 1.3 raises the weight. The limit is tested before this
        // step, so one step can still carry blendvalue past 100.
        newDist = dis;
        blendvalue = dis * kBlendPerUnit;
        LayerMesh(Layers, counter).SetBlendShapeWeight(0, blendvalue);
    }
}

void RollerController::OnMouseUp() {
    pressOnUi_ = false;
    paintsound->Stop();
}

void RollerController::Update() {
    // One layer change per layer: the weight stays past the mark until the change ends.
    if (blendvalue >= kLayerDoneAt && frame::Once(layerDone[counter])) CompleteLayer(counter);
}

void RollerController::CompleteLayer(int layerIndex) {
    Collider& collider = frame::Require<Collider>(object(), "the roller");
    collider.SetEnabled(false);
    collider.SetEnabled(true);
    // Set to exactly 100 because blendvalue may have stopped a little below or above it, and the
    // later steps compare this weight with == 100.
    LayerMesh(Layers, layerIndex).SetBlendShapeWeight(0, 100);
    DropToPhysics(Layers, 0);
    tween::LocalMoveZ(Layers[layerIndex].Require().transform(), kSettleZ, kSettleSeconds)
        .OnComplete(*this, [this] {
            // Layer 1 reaches 100 when its own change runs, so this weight tells the second change
            // from the first.
            if (LayerMesh(Layers, 1).GetBlendShapeWeight(0) == 100) DropToPhysics(Layers, 1);
            tween::LocalMoveZ(transform(), kRollerBackZ, kRollerBackSeconds)
                .OnComplete(*this, [this] { EndLayerChange(); });
        });
}

void RollerController::EndLayerChange() {
    // The hop is flourish: a roller without one still changes layers.
    if (auto* hop = roler.Require().GetComponent<PresetTween>()) hop->Restart();
    // Both go back together: with the old newDist, the next layer would not start to roll out
    // until the roller passed the last one's farthest point.
    newDist = 0;
    blendvalue = 0;
    Layers[0].Require().SetActive(false);
    counter = 1;
    Log("1");
    SkinnedMeshRenderer& last = LayerMesh(Layers, 1);
    // After the first change layer 1 is still short of 100, so the method returns here and play
    // goes on with that layer.
    if (last.GetBlendShapeWeight(0) != 100 || !frame::Once(is_SceneComplete)) return;
    DropToPhysics(Layers, 1);
    last.SetBlendShapeWeight(0, kLastLayerRest);
    AdvanceColour();
    frame::CameraStep(
        *this, {.localPosition = kPullBackView, .duration = kPullBackSeconds, .ease = kDefaultEase},
        [this] { engine().StartSequence(*this, SceneComplete()); });
}

void RollerController::AdvanceColour() {
    const int k = ColourIndex();
    // With 4 colours, 2 becomes 3 and 3 wraps to 0. Going through ColourIndex means an
    // out-of-range saved value counts as 0 and moves on to 1.
    Prefs::Current().SetInt(kColourKey, k < ColourCount() - 1 ? k + 1 : 0);
}

// The bar steps at once, the reveal starts after 1 s and the hand-off follows 1.5 s later. The
// reveal is not awaited, so a longer one needs a longer second wait.
Sequence RollerController::SceneComplete() {
    frame::TaskStep(*fill, incFactor);
    co_await Wait(1);
    BeforeAfterFun();
    co_await Wait(1.5f);
    frame::HandOff();
}

void RollerController::BeforeAfterFun() {
    // The end view keeps the y and z of the pull-back view and only shifts x from 0.09 to 0.29.
    frame::BeforeAfter(*this,
                       {.scene = reveal, .revealPosition = kRevealPosition, .endView = kEndView});
}

void RegisterRollerControllerTypes(TypeRegistry& registry) {
    registry.Add(RollerController::Type());
}

}  // namespace sudsy
