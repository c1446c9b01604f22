/*
 * Runs a small cleaning scene in which a sponge, led by the pointer, scrubs a dirt layer off a
 * plate. Awake builds the meshes, paint layers and sounds into the State. Update turns the pointer
 * into strokes, moves the sponge and particles and measures the dirt left, and AddDraws turns the
 * same State into draws. Until Awake has made the State, the methods that need it do nothing or
 * report no progress. Once enough dirt is gone the scene celebrates, and a click on the next
 * button resets it.
 */
#include "app/demo/render_test_scene.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "app/demo/render_test_scene_state.h"
#include "platform/audio/audio_source.h"
#include "platform/render/mesh_generators.h"

namespace sudsy {

using namespace gfx;

using test_scene::Bit;

namespace {

constexpr float kPlateRadius = 1.45f;
constexpr float kCleanTarget = 0.85f;  // the share of the dirt that counts as clean

// The rightmost matrix acts first: a vertex is scaled, then rotated, then moved into place.
Mat4 Pose(Vec3 position, Vec3 euler = Vec3(0), Vec3 scale = Vec3(1)) {
    return glm::translate(Mat4(1), position) * glm::mat4_cast(EulerToQuat(euler)) *
           glm::scale(Mat4(1), scale);
}

// Ids for the renderer's caches, unique in the process.
uint64_t NextLayerId() {
    // Atomic, so callers on different threads still get different ids.
    static std::atomic<uint64_t> next{1000};
    return next++;
}

std::shared_ptr<const Mesh> Share(Mesh m) {
    return std::make_shared<const Mesh>(std::move(m));
}

// Reset refills from the same init values, so a reset plate gets the grime it began with.
LayerSettings DirtSettings() {
    LayerSettings s;
    s.width = s.height = 512;
    s.init.pattern = PatternKind::Grime;
    s.init.color = {0.45f, 0.34f, 0.2f, 0.95f};
    s.init.coverage = 0.62f;
    s.init.scale = 4;
    s.init.seed = 3;
    return s;
}

LayerSettings FoamSettings() {
    LayerSettings s;
    s.width = s.height = 256;
    // Zero alpha: the plate starts with no foam to be seen.
    s.init.color = {1, 1, 1, 0};
    return s;
}

std::shared_ptr<AudioVoice> Voice(const SoundDef& def, bool loop) {
    auto clip = std::make_shared<const AudioClip>(Synthesize(def));
    auto voice = std::make_shared<AudioVoice>();
    // Turned off before the voice is enabled below, so that it stays silent until the scene calls
    // Play.
    voice->SetPlayOnAwake(false);
    voice->SetClip(clip);
    voice->SetLoop(loop);
    voice->SetEnabled(true);
    return voice;
}

}  // namespace

const TypeInfo& RenderTestScene::Type() {
    static const TypeInfo t = TypeBuilder<RenderTestScene>("RenderTestScene")
                                  .Op("Reset", &RenderTestScene::Reset)
                                  .Build();
    return t;
}

// The constructors and the destructor are defined here, where State is a complete type, as the
// unique_ptr holding it needs for its deletion.
RenderTestScene::RenderTestScene() = default;
// Only the base is copied. The copy has no State until its own Awake makes one, so two scenes do
// not share layers or voices.
RenderTestScene::RenderTestScene(const RenderTestScene& other)
    : ComponentOf<RenderTestScene>(other) {}
RenderTestScene::~RenderTestScene() = default;

// Both the pointer ray in Update and the draw list take this view, so the sponge lands where the
// player sees the pointer.
CameraView RenderTestScene::View() {
    CameraView c;
    c.position = {0, 6.3f, -5.0f};
    c.rotation = EulerToQuat({50, 0, 0});
    c.fieldOfView = 50;
    return c;
}

void RenderTestScene::Awake() {
    s_ = std::make_unique<State>();
    State& s = *s_;
    BoxDef worktop;
    worktop.size = {5.5f, 0.3f, 8};
    s.worktop = Share(MakeBox(worktop));
    LatheDef plate;
    // Points of radius and height, from the centre of the underside out to the rim at 1.5 and back
    // over the top to the centre.
    plate.profile = {
        {0, 0},          {1.0f, 0},         {1.4f, 0.17f}, {kPlateRadius + 0.05f, 0.22f},
        {1.42f, 0.235f}, {1.0f, kPlateTop}, {0, kPlateTop}};
    plate.segments = 64;
    plate.creaseAngleDegrees = 60;
    s.plate = Share(MakeLathe(plate));
    CylinderDef glass;
    glass.radius = 0.34f;
    glass.height = 1.0f;
    glass.segments = 48;
    s.glass = Share(MakeCylinder(glass));
    CapsuleDef spoon;
    spoon.radius = 0.08f;
    spoon.height = 1.4f;
    s.spoon = Share(MakeCapsule(spoon));
    BoxDef towel;
    towel.size = {1.3f, 0.1f, 0.9f};
    s.towel = Share(MakeBox(towel));
    BoxDef sponge;
    sponge.size = {0.78f, 0.22f, 0.5f};
    sponge.subdivisions = 3;
    // Copied from the sponge so that both boxes have the same subdivisions: a blend shape needs
    // matching vertices. The squashed form is flatter and a little wider.
    BoxDef squashed = sponge;
    squashed.size = {0.86f, 0.13f, 0.56f};
    s.sponge = Share(WithBlendShape(MakeBox(sponge), "squash", MakeBox(squashed)));
    BoxDef pad = sponge;
    pad.size = {0.78f, 0.08f, 0.5f};
    pad.subdivisions = 1;
    s.pad = Share(MakeBox(pad));

    // Both layers are built from the plate's mesh and the counter below from the dirt layer, so
    // this order must hold.
    s.dirt = std::make_unique<PaintLayer>(*s.plate, DirtSettings());
    s.foam = std::make_unique<PaintLayer>(*s.plate, FoamSettings());
    s.dirtId = NextLayerId();
    s.foamId = NextLayerId();
    s.spongeId = NextLayerId();
    s.coverage = std::make_unique<CoverageCounter>(*s.dirt);
    // Position and target start out equal, so the sponge does not slide sideways on the first
    // frame. The spot is about 1.57 from the centre, just off the plate.
    s.spongeState.position = s.spongeState.target = {0.95f, kPlateTop, -1.25f};

    SoundDef scrub;
    scrub.kind = SoundKind::Noise;
    scrub.duration = 1.0f;
    scrub.cutoff = 2400;
    scrub.highpass = 350;
    scrub.modRate = 7;
    scrub.modDepth = 0.6f;
    scrub.loopable = true;
    scrub.volume = 0.5f;
    s.scrubVoice = Voice(scrub, true);
    SoundDef chime;
    chime.kind = SoundKind::Chime;
    chime.frequency = 880;
    chime.harmonics = 3;
    chime.duration = 1.4f;
    chime.envelope.decay = 0.45f;
    chime.volume = 0.6f;
    s.chimeVoice = Voice(chime, false);
    SoundDef click;
    click.kind = SoundKind::Click;
    click.frequency = 1400;
    click.duration = 0.08f;
    click.volume = 0.5f;
    s.clickVoice = Voice(click, false);
    Mixer& mixer = engine().Service<AudioService>().mixer();
    for (const auto& v : {s.scrubVoice, s.chimeVoice, s.clickVoice}) mixer.Attach(v);
}

// Rubs along one segment: thins the dirt, lays foam on the same path and releases bubbles. The
// brush strengths are per second and BrushAmount takes the elapsed time, so the result does not
// hang on the frame rate.
void RenderTestScene::Scrub(Vec3 from, Vec3 to, float seconds) {
    if (!s_) return;
    State& s = *s_;
    Brush erase;
    erase.radius = 0.34f;
    erase.hardness = 0.45f;
    erase.strength = 3.5f;
    erase.unit = StrengthUnit::PerSecond;
    erase.mode = BrushMode::Erase;
    // Erasing alpha alone lets the grime fade without changing its colour.
    erase.channels = kAlphaChannel;
    s.dirt->Stroke(Mat4(1), erase, from, to, BrushAmount(erase, seconds));
    Brush foam = erase;
    foam.radius = 0.3f;
    foam.strength = 1.2f;
    foam.mode = BrushMode::LayOn;
    foam.channels = kAllChannels;
    foam.color = {1, 1, 1, 0.8f};
    s.foam->Stroke(Mat4(1), foam, from, to, BrushAmount(foam, seconds));
    s.scrubbed = true;
    const float distance = glm::length(to - from);
    // The fraction left over is carried to the next call. Moving 0.1 units in 0.02 s adds 1.4 +
    // 0.12 = 1.52, which makes one bubble and leaves 0.52. Pressing without moving still yields
    // six a second.
    s.bubbleDebt += distance * 14 + seconds * 6;
    while (s.bubbleDebt >= 1) {
        s.bubbleDebt -= 1;
        Bit b;
        b.position = to + Vec3(s.random.Range(-0.25f, 0.25f), 0.05f, s.random.Range(-0.2f, 0.2f));
        b.velocity = {s.random.Range(-0.1f, 0.1f), s.random.Range(0.3f, 0.6f),
                      s.random.Range(-0.1f, 0.1f)};
        b.size = s.random.Range(0.07f, 0.16f);
        b.life = s.random.Range(0.8f, 1.4f);
        b.color = {0.9f, 0.96f, 1.0f, 0.9f};
        s.bubbles.push_back(b);
    }
}

float RenderTestScene::progress() const {
    // Before the first count, or with no starting dirt on record, the answer is 0 and the division
    // below is not reached.
    if (!s_ || !s_->coverage->hasCounted() || s_->initialDirt <= 0) return 0;
    // Measured against the starting dirt: going from 0.6 to 0.345 removes 0.425 of it, and 0.425 /
    // 0.85 gives a progress of 0.5.
    const float removed = (s_->initialDirt - s_->coverage->alphaRatio()) / s_->initialDirt;
    return std::clamp(removed / kCleanTarget, 0.0f, 1.0f);
}

bool RenderTestScene::complete() const {
    return s_ && s_->complete;
}

// Restores layers, particles and flags but keeps initialDirt, which still fits because the refill
// repeats the same pattern and seed. The sponge stays where it is.
void RenderTestScene::Reset() {
    if (!s_) return;
    State& s = *s_;
    s.dirt->Refill(DirtSettings().init);
    s.foam->Refill(FoamSettings().init);
    s.bubbles.clear();
    s.sparkles.clear();
    s.confetti.clear();
    s.complete = false;
    s.scrubbed = false;
    s.nextPressed = false;
}

void RenderTestScene::Update() {
    if (!s_) return;
    State& s = *s_;
    Input& in = Input::Current();
    const float dt = engine().time.deltaTime;
    s.time += engine().time.unscaledDeltaTime;
    const Vec2 screen = in.screenSize();
    const Vec2 pointer = in.mousePosition();
    const CanvasScaler canvas;
    // The button is tested in canvas units, so the pointer and the screen size go through the same
    // scaler.
    const Vec2 canvasPoint = pointer / canvas.ScaleFor(screen);
    const Vec2 canvasSize = canvas.CanvasSize(screen);
    const bool overNext = test_scene::NextButtonContains(canvasSize, canvasPoint);

    // A click needs both press and release on the button, and the press counts only once the plate
    // is complete. Releasing elsewhere clears the press without a reset.
    if (in.GetMouseButtonDown(0) && overNext && s.complete) s.nextPressed = true;
    if (s.nextPressed && in.GetMouseButtonUp(0)) {
        s.nextPressed = false;
        if (overNext) {
            s.clickVoice->Play();
            Reset();
        }
    }

    bool scrubbing = false;
    const Ray ray = ScreenPointToRay(View(), screen, pointer);
    // Only a ray that clearly points down can meet the plate's plane ahead of the camera; a nearly
    // level one would also divide by almost zero.
    if (ray.direction.y < -1e-4f) {
        const float t = (kPlateTop - ray.origin.y) / ray.direction.y;
        const Vec3 hit = ray.origin + ray.direction * t;
        const float r = glm::length(Vec2(hit.x, hit.z));
        // Pressing over the button, or dragging away after a press on it, neither moves the sponge
        // nor scrubs.
        const bool held = in.GetMouseButton(0) && !s.nextPressed && !overNext;
        // The sponge goes where the hand takes it and rests, lifted, where it was let go.
        if (held) s.spongeState.target = {hit.x, kPlateTop, hit.z};
        // The reach goes 0.25 past the plate, less than the eraser's radius of 0.34, so the rim
        // can be cleaned from just outside.
        if (held && r < kPlateRadius + 0.25f) {
            // A stroke continues from the last hit only if the previous frame scrubbed too.
            // Otherwise it starts at the hit itself, or setting the sponge down elsewhere would
            // wipe a line across the plate.
            const Vec3 from = s.spongeState.scrubbing ? s.spongeState.lastHit : hit;
            Scrub(from, hit, dt);
            s.scrubSpeed = dt > 0 ? glm::length(hit - from) / dt : 0;
            s.spongeState.lastHit = hit;
            scrubbing = true;
        }
    }
    s.spongeState.scrubbing = scrubbing;
    // Exponential easing closes the same share of the gap in the same time at different frame
    // rates; at 60 frames a second that is about 0.26 a frame.
    const float follow = 1 - std::exp(-dt * 18);
    s.spongeState.position +=
        (s.spongeState.target + Vec3(0, scrubbing ? 0.0f : 0.35f, 0) - s.spongeState.position) *
        follow;
    s.spongeState.squash +=
        ((scrubbing ? 100.0f : 0.0f) - s.spongeState.squash) * (1 - std::exp(-dt * 14));

    // The scrub sound follows the hand: loud while moving, quiet while pressing still.
    if (scrubbing && !s.scrubVoice->IsPlaying()) s.scrubVoice->Play();
    if (!scrubbing && s.scrubVoice->IsPlaying()) s.scrubVoice->Stop();
    // A still hand gives 0.25, and full volume is reached at 3 units a second.
    s.scrubVoice->SetVolume(std::clamp(0.25f + s.scrubSpeed * 0.25f, 0.0f, 1.0f));

    test_scene::StepParticles(s, dt);
    s.coverage->Count();
    // Taken from the first count that finds dirt and then kept. If later counts replaced it,
    // progress would stay at zero.
    if (s.initialDirt <= 0) s.initialDirt = s.coverage->alphaRatio();
    // The flag keeps the chime and the celebration to one time per cleaning; Reset clears it.
    if (!s.complete && progress() >= 1) {
        s.complete = true;
        s.chimeVoice->Play();
        test_scene::Celebrate(s);
    }
}

void RenderTestScene::AddDraws(DrawList& list, Vec2 screenSize) {
    if (!s_) return;
    State& s = *s_;
    list.camera = View();

    MeshDraw worktop;
    worktop.mesh = s.worktop;
    // Half the worktop's thickness of 0.3 below zero, which puts its surface at height 0, where
    // the plate stands.
    worktop.world = Pose({0, -0.15f, 0.6f});
    worktop.material.color = {0.97f, 0.93f, 0.86f, 1};
    worktop.material.smoothness = 0.55f;
    worktop.material.pattern = SurfacePattern::Tiles;
    worktop.material.patternColor = {0.72f, 0.78f, 0.84f, 1};
    worktop.material.patternScale = 5;
    list.meshes.push_back(worktop);

    MeshDraw plate;
    plate.mesh = s.plate;
    plate.material.color = {1, 1, 1, 1};
    plate.material.smoothness = 0.8f;
    const auto layer = [](const PaintLayer& l, uint64_t id, LayerLook look) {
        LayerTexture t;
        t.id = id;
        // A pointer, not a copy: the layer must stay alive and unpainted until the list has been
        // drawn.
        t.texels = l.texture().texels().data();
        t.width = l.texture().width();
        t.height = l.texture().height();
        t.look = look;
        return t;
    };
    LayerTexture dirt = layer(*s.dirt, s.dirtId, LayerLook::Dirt);
    LayerTexture foam = layer(*s.foam, s.foamId, LayerLook::Foam);
    const TexelRect dirtRect = s.dirt->TakeDirtyRect(), foamRect = s.foam->TakeDirtyRect();
    dirt.dirty = {dirtRect.x, dirtRect.y, dirtRect.width, dirtRect.height};
    foam.dirty = {foamRect.x, foamRect.y, foamRect.width, foamRect.height};
    plate.layers = {dirt, foam};
    list.meshes.push_back(plate);

    MeshDraw towel;
    towel.mesh = s.towel;
    towel.world = Pose({-1.55f, 0.05f, -0.9f}, {0, -12, 0});
    towel.material.color = {0.38f, 0.62f, 0.98f, 1};
    towel.material.look = SurfaceLook::Cloth;
    towel.material.pattern = SurfacePattern::Stripes;
    towel.material.patternColor = {1, 1, 1, 0.85f};
    towel.material.patternScale = 6;
    list.meshes.push_back(towel);

    MeshDraw spoon;
    spoon.mesh = s.spoon;
    spoon.world = Pose({-1.75f, 0.08f, 1.5f}, {0, 25, 90});
    spoon.material.color = {0.86f, 0.88f, 0.92f, 1};
    spoon.material.look = SurfaceLook::Metal;
    spoon.material.smoothness = 0.85f;
    list.meshes.push_back(spoon);

    MeshDraw glass;
    glass.mesh = s.glass;
    glass.world = Pose({1.7f, 0.5f, 1.6f});
    glass.material.color = {0.8f, 0.93f, 1.0f, 0.18f};
    glass.material.look = SurfaceLook::Glass;
    glass.material.smoothness = 0.95f;
    list.meshes.push_back(glass);

    const float squash = s.spongeState.squash / 100;
    // Follows the blend shape from 0.22 at rest to 0.13 fully squashed, so 0.175 halfway. Adding
    // half of it to the pad's 0.08 keeps the sponge's underside on the pad as it flattens.
    const float height = 0.22f + (0.13f - 0.22f) * squash;
    const Vec3 at = s.spongeState.position + Vec3(0, 0.08f + height * 0.5f, 0);
    const Vec3 tilt(s.spongeState.scrubbing ? 0.0f : 8.0f, 20, 0);
    MeshDraw pad;
    pad.mesh = s.pad;
    pad.world = Pose(s.spongeState.position + Vec3(0, 0.04f, 0), tilt);
    pad.material.color = {0.2f, 0.62f, 0.3f, 1};
    pad.material.look = SurfaceLook::Cloth;
    list.meshes.push_back(pad);
    MeshDraw sponge;
    sponge.mesh = s.sponge;
    sponge.world = Pose(at, tilt);
    sponge.material.color = {1.0f, 0.82f, 0.25f, 1};
    sponge.material.smoothness = 0.2f;
    // The blend weight runs from 0 to 100, unlike the 0 to 1 share used for the height.
    sponge.blendWeights = {s.spongeState.squash};
    sponge.instanceId = s.spongeId;
    list.meshes.push_back(sponge);

    test_scene::AddParticles(s, list);
    test_scene::AddUi(s, list, screenSize, progress());
}

void RegisterRenderTestScene(Engine& engine) {
    // The object is made inside the callback, not at registration. It reports success every time
    // and leaves the error string untouched.
    engine.RegisterScene(kRenderTestScene, [](Engine& e, std::string&) {
        e.CreateObject("Render Test").AddComponent<RenderTestScene>();
        return true;
    });
}

}  // namespace sudsy
