/*
 * Fills the global type registry with the component types of the platform, the ads, the flow, the
 * tools and the levels, and sets up what those types lean on: the render and audio assets and the
 * mesh source for colliders. All of that happens once per process, behind a static flag. Tying
 * particles to physics is a separate step that takes an engine and has no such flag.
 */
#include "ads/ads_layer.h"
#include "app/game.h"
#include "flow/flow.h"
#include "levels/appliance/CarpetCleanerSccript.h"
#include "levels/appliance/FanCleaningHandler.h"
#include "levels/appliance/LaserScriipt.h"
#include "levels/appliance/MobileCleaningScript.h"
#include "levels/appliance/RoomCleaningScript.h"
#include "levels/appliance/SinkHandler.h"
#include "levels/appliance/StoveCleaningHandler.h"
#include "levels/appliance/WashingMachinManager.h"
#include "levels/appliance/WeightmachineHandler.h"
#include "levels/appliance/knifeCleaningScript.h"
#include "levels/frame/frame.h"
#include "levels/household/CatCleaningScript.h"
#include "levels/household/CheckTrigger.h"
#include "levels/household/MatCleaningHandler.h"
#include "levels/household/MatressCleaningScript.h"
#include "levels/household/PlateCleaning.h"
#include "levels/household/SofaCleaningScript.h"
#include "levels/household/TileCleaningScript.h"
#include "levels/household/ToiletHandler.h"
#include "levels/household/liverScript.h"
#include "levels/household/potteryScript.h"
#include "levels/vehicle/AcOuterCleaningController.h"
#include "levels/vehicle/CleaningScript.h"
#include "levels/vehicle/PathFollower.h"
#include "levels/vehicle/RollerController.h"
#include "levels/vehicle/SeatCleaningController.h"
#include "levels/vehicle/SpikesCollision.h"
#include "levels/vehicle/SpongeConstraintController.h"
#include "levels/vehicle/SteeringScript.h"
#include "levels/vehicle/TyreCleaningController.h"
#include "levels/vehicle/WindScreenScript.h"
#include "platform/audio/audio_source.h"
#include "platform/constraint/constraint.h"
#include "platform/core/type.h"
#include "platform/deform/deform.h"
#include "platform/paint/components/paint_components.h"
#include "platform/paint/components/wet_layer.h"
#include "platform/path/path_track.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"
#include "platform/touch/touch.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "tools/tools.h"

namespace sudsy {

// The first call does the work and later ones return at once, so any start-up path may call it
// without checking. The collider's mesh source at the end is set through a static function, not on
// an engine, so it falls under the same guard.
void RegisterAllTypes() {
    static bool done = false;
    if (done) return;
    // Set ahead of the work: a call made from inside one of the registrations below returns here
    // instead of starting the list again.
    done = true;
    RegisterRenderAssets();
    RegisterAudioAssets();
    TypeRegistry& r = TypeRegistry::Global();
    RegisterTweenTypes(r);
    RegisterUiTypes(r);
    RegisterCameraTypes(r);
    RegisterRenderTypes(r);
    RegisterAudioTypes(r);
    RegisterPathTypes(r);
    RegisterDeformTypes(r);
    RegisterPhysicsTypes(r);
    RegisterPaintTypes(r);
    RegisterWetLayerTypes(r);
    RegisterConstraintTypes(r);
    RegisterTouchTypes(r);
    RegisterAdsLayerTypes(r);
    RegisterFlowTypes(r);
    RegisterFrameTypes(r);
    // Tools and levels: one line each, kept in roster order.
    RegisterToolTypes(r);
    // A new level needs its header included above and its call added here, since nothing in this
    // function finds types by itself.
    RegisterWindScreenScriptTypes(r);
    RegisterTileCleaningScriptTypes(r);
    RegisterTyreCleaningControllerTypes(r);
    RegisterToiletHandlerTypes(r);
    RegisterWashingMachinManagerTypes(r);
    RegisterPathFollowerTypes(r);
    RegisterCleaningScriptTypes(r);
    RegisterPotteryTypes(r);
    RegisterSeatCleaningControllerTypes(r);
    RegisterSpongeConstraintControllerTypes(r);
    RegisterSinkHandlerTypes(r);
    RegisterPlateCleaningTypes(r);
    RegisterCheckTriggerTypes(r);
    RegisterMobileCleaningScriptTypes(r);
    RegisterCatCleaningScriptTypes(r);
    RegisterAcOuterCleaningControllerTypes(r);
    RegisterMatressCleaningScriptTypes(r);
    RegisterRoomCleaningScriptTypes(r);
    RegisterFanCleaningHandlerTypes(r);
    RegisterSteeringScriptTypes(r);
    // No header above bears this name, so the declaration comes in through one of the others; an
    // include that looks unused may be the one this line needs.
    RegisterGearBoxTypes(r);
    RegisterStoveCleaningHandlerTypes(r);
    RegisterRollerControllerTypes(r);
    RegisterMatCleaningHandlerTypes(r);
    RegisterSpikesCollisionTypes(r);
    RegisterLaserScriiptTypes(r);
    RegisterWeightmachineHandlerTypes(r);
    RegisterCarpetCleanerSccriptTypes(r);
    RegisterKnifeCleaningScriptTypes(r);
    RegisterSofaCleaningScriptTypes(r);
    // A mesh collider without a mesh of its own takes the one its object shows.
    MeshCollider::SetDefaultMeshSource([](const Object& o) { return RenderMeshOf(o); });
}

// Works on the engine it is given at every call, so a second engine needs a call of its own;
// RegisterAllTypes does not make it.
void WireEngine(Engine& engine) {
    UsePhysicsForParticles(engine);
}

}  // namespace sudsy
