// Particle systems: scene fields, playing and stopping, and what they report.
#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_budget.h"
#include "platform/core/trace.h"
#include "platform/render/particles.h"
#include "platform/render/render_world.h"

namespace sudsy {

namespace {

// Matches a JSON string against a table of names and writes v only on a match. The names tried on
// the way are collected, so the error can list all the choices, such as "point, cone, sphere,
// box".
template <class E, size_t N>
void ReadNamed(E& v, const nlohmann::json& j, const std::pair<E, const char*> (&names)[N]) {
    std::string list;
    for (const auto& [e, n] : names) {
        if (j.is_string() && j.get<std::string>() == n) {
            v = e;
            return;
        }
        list += (list.empty() ? "" : ", ") + std::string(n);
    }
    throw FieldError("expected one of " + list + ", found " + j.dump());
}

constexpr std::pair<ParticleShape, const char*> kShapes[] = {{ParticleShape::Point, "point"},
                                                             {ParticleShape::Cone, "cone"},
                                                             {ParticleShape::Sphere, "sphere"},
                                                             {ParticleShape::Box, "box"}};
constexpr std::pair<SimulationSpace, const char*> kSpaces[] = {{SimulationSpace::Local, "local"},
                                                               {SimulationSpace::World, "world"}};

}  // namespace

// Takes a single number or a pair. The order of the pair is not checked here, which is why
// ExpectedLive takes the larger end of the lifetime.
void FieldCodec<ParticleRange>::Read(ParticleRange& v, const nlohmann::json& j, SceneResolver&) {
    if (j.is_number()) {
        v = ParticleRange(j.get<float>());
        return;
    }
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        v = ParticleRange(j[0].get<float>(), j[1].get<float>());
        return;
    }
    detail::ThrowExpected("a number or [min, max]", j);
}

void FieldCodec<ParticleShape>::Read(ParticleShape& v, const nlohmann::json& j, SceneResolver&) {
    ReadNamed(v, j, kShapes);
}

void FieldCodec<SimulationSpace>::Read(SimulationSpace& v, const nlohmann::json& j,
                                       SceneResolver&) {
    ReadNamed(v, j, kSpaces);
}

// Fills a local burst and assigns it at the end, so a failed read leaves v as it was. Keys that
// are absent keep the defaults of ParticleBurst.
void FieldCodec<ParticleBurst>::Read(ParticleBurst& v, const nlohmann::json& j, SceneResolver& r) {
    if (!j.is_object()) detail::ThrowExpected("a burst {\"time\", \"count\"}", j);
    ParticleBurst b;
    for (const auto& [key, value] : j.items()) {
        try {
            if (key == "time")
                FieldCodec<float>::Read(b.time, value, r);
            else if (key == "count")
                FieldCodec<int>::Read(b.count, value, r);
            else if (key == "cycles")
                FieldCodec<int>::Read(b.cycles, value, r);
            else if (key == "interval")
                FieldCodec<float>::Read(b.interval, value, r);
            else
                throw FieldError("a burst has time, count, cycles and interval");
        } catch (const FieldError& e) {
            // Puts the key in front of the inner message, so the reader learns which entry of the
            // burst was wrong. An unknown key passes through here too.
            throw FieldError("\"" + key + "\": " + e.what());
        }
    }
    if (b.time < 0) throw FieldError("\"time\": a burst's time is 0 or more");
    if (b.count < 0 || b.count > kParticleHardCap)
        throw FieldError("\"count\": a burst's count is from 0 to " +
                         std::to_string(kParticleHardCap) + " (no system holds more)");
    if (b.cycles < 1 || b.cycles > kMaxBurstCycles)
        throw FieldError("\"cycles\": a burst runs from 1 to " + std::to_string(kMaxBurstCycles) +
                         " times");
    // Repeats are spaced by this interval, so zero would fire them all at once. Writing the test
    // as a negation also turns away NaN.
    if (!(b.interval > 0)) throw FieldError("\"interval\": expected a positive number of seconds");
    v = b;
}

const TypeInfo& ParticleSystem::Type() {
    using P = ParticleSystem;
    using Fn = std::function<void(P&, const OpArg&)>;
    // Built once, on the first call, and shared from then on. The strings are the names by which
    // scene data reaches the fields and operations, so changing one breaks scenes that use it.
    static const TypeInfo t = TypeBuilder<P>("ParticleSystem")
                                  .Field("duration", &P::duration)
                                  .Field("looping", &P::looping)
                                  .Field("playOnAwake", &P::playOnAwake)
                                  .Field("startLifetime", &P::startLifetime)
                                  .Field("startSpeed", &P::startSpeed)
                                  .Field("startSize", &P::startSize)
                                  .Field("startColor", &P::startColor)
                                  .Field("gravityModifier", &P::gravityModifier)
                                  .Field("simulationSpace", &P::simulationSpace)
                                  .Field("maxParticles", &P::maxParticles)
                                  .Field("sizeOverLifetime", &P::sizeOverLifetime)
                                  .Field("alphaOverLifetime", &P::alphaOverLifetime)
                                  .Field("randomSeed", &P::randomSeed)
                                  .Field("emission", &P::emission)
                                  .Field("rateOverTime", &P::rateOverTime)
                                  .Field("bursts", &P::bursts)
                                  .Field("shape", &P::shape)
                                  .Field("angle", &P::angle)
                                  .Field("radius", &P::radius)
                                  .Field("boxSize", &P::boxSize)
                                  .Field("collision", &P::collision)
                                  .Field("dieOnCollision", &P::dieOnCollision)
                                  .Field("bounce", &P::bounce)
                                  .Field("collidesWith", &P::collidesWith)
                                  .Op("Play", Fn([](P& p, const OpArg&) { p.Play(); }))
                                  .Op("Stop", Fn([](P& p, const OpArg&) { p.Stop(); }))
                                  .Op("Clear", Fn([](P& p, const OpArg&) { p.Clear(); }))
                                  .Loaded([](P& p) {
                                      // The budget is charged for cap(), the most the system can
                                      // ever hold, while KeepRoom reserves only what is expected
                                      // to be alive. Both read fields, so they must wait until
                                      // loading has filled them in.
                                      SceneBudget::ChargeFor(BudgetKind::kParticles, &p,
                                                             static_cast<std::size_t>(p.cap()));
                                      p.KeepRoom();
                                      // Scene systems are played and stopped by name.
                                      p.family_.Lend()->reserve(kFamilyKept);
                                  })
                                  .Build();
    return t;
}

// A copy made from a template starts with no particles and plays on its own schedule.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : ComponentOf<ParticleSystem>(other),
      duration(other.duration),
      looping(other.looping),
      playOnAwake(other.playOnAwake),
      startLifetime(other.startLifetime),
      startSpeed(other.startSpeed),
      startSize(other.startSize),
      startColor(other.startColor),
      gravityModifier(other.gravityModifier),
      simulationSpace(other.simulationSpace),
      maxParticles(other.maxParticles),
      sizeOverLifetime(other.sizeOverLifetime),
      alphaOverLifetime(other.alphaOverLifetime),
      randomSeed(other.randomSeed),
      emission(other.emission),
      rateOverTime(other.rateOverTime),
      bursts(other.bursts),
      shape(other.shape),
      angle(other.angle),
      radius(other.radius),
      boxSize(other.boxSize),
      collision(other.collision),
      dieOnCollision(other.dieOnCollision),
      bounce(other.bounce),
      collidesWith(other.collidesWith) {
    // The room a copy plays in is taken with it, from the storage its forerunners left.
    KeepRoom();
}

// Takes the memory for playing up front. The sizes come from the emission fields and bursts, so
// those must be set before the call; the copy constructor therefore calls it in its body, after
// the member list.
void ParticleSystem::KeepRoom() {
    const auto live = static_cast<size_t>(ExpectedLive());
    particles_.reserve(live);
    burstsFired_.reserve(bursts.size());
    // Without collision no hits are recorded, so the reporting buffers need no room.
    if (!collision) return;
    // Each live particle hits something once a frame at most.
    auto scratch = scratch_.Lend();
    scratch->hits.reserve(live);
    scratch->objects.reserve(live);
    scratch->components.reserve(kListenersKept);
}

// Limits maxParticles to what the engine allows; a negative value counts as 0, and such a system
// emits nothing.
int ParticleSystem::cap() const {
    return std::clamp(maxParticles, 0, kParticleHardCap);
}

void ParticleSystem::Awake() {
    RenderWorld& world = engine().Service<RenderWorld>();
    world.Add(*this);
    // Seeds only once, so that a repeated Awake would carry on with the random sequence instead of
    // starting it over.
    if (!seeded_) {
        // FNV-1a of the name, so systems differ from one another yet repeat from run to run.
        uint64_t h = 1469598103934665603ull;
        // The unsigned type matters: a plain char may be negative for bytes above 127, and its
        // sign bits would then spill into the whole hash.
        for (unsigned char ch : name()) h = (h ^ ch) * 1099511628211ull;
        // A randomSeed other than 0 wins; 0 means the name decides. Two systems on objects with
        // the same name thus draw the same sequence.
        random_.Seed(randomSeed != 0 ? static_cast<uint64_t>(randomSeed) : h);
        seeded_ = true;
    }
    // This only warns. RunEmission raises the cycle to a thousandth of a second, so the system
    // still plays.
    if (!(duration > 0)) Log("ParticleSystem on '" + name() + "': duration must be positive");
    // The fields may have changed since the system was loaded or copied, so the room is worked out
    // again; reserve does not shrink what is already held.
    particles_.reserve(static_cast<size_t>(ExpectedLive()));
}

// Room for what its emission keeps alive (twice over, for the levels' own Emit calls), taken at
// load so that playing does not grow the list.
int ParticleSystem::ExpectedLive() const {
    // Works in double so that large rates and burst counts cannot overflow an int before the cap
    // is applied.
    const double life = std::max(startLifetime.min, startLifetime.max);
    double burst = 0;
    for (const ParticleBurst& b : bursts)
        burst +=
            static_cast<double>(std::max(b.count, 0)) * std::clamp(b.cycles, 0, kMaxBurstCycles);
    // Counts how many cycles' bursts can be alive together: a lifetime of 2.5 with a duration of 1
    // gives 3 + 1 = 4. The extra one covers a cycle that has just begun.
    const double cycles = std::ceil(life / std::max(duration, 1e-3f)) + 1;
    const double live = std::max(rateOverTime, 0.0f) * life + burst * cycles;
    // A rate of 10 with a lifetime of 5 and no bursts keeps 50 alive, so room for 100 is taken, or
    // 80 if maxParticles is 80. Small systems get at least 64 unless their cap is lower.
    return static_cast<int>(std::min<double>(cap(), std::max(64.0, 2 * std::ceil(live))));
}

// Starts this system alone and not its family, so that child systems follow their own playOnAwake.
void ParticleSystem::OnEnable() {
    if (playOnAwake) PlaySelf();
}

// Clears as well as stops, so a system that is enabled again does not show particles left from
// before.
void ParticleSystem::OnDisable() {
    StopSelf(ParticleStopBehavior::StopEmittingAndClear);
}

// Applies f to this system and, if asked, to those below it. The whole list is gathered before the
// first call, so f does not run while the hierarchy is being walked.
template <class F>
void ParticleSystem::ForFamily(bool withChildren, const F& f) {
    // Levels play and stop their sprays every step: the list is kept, not made each time.
    auto family = family_.Lend();
    // Replaces whatever the borrowed list held and puts this system first.
    family->assign(1, this);
    if (withChildren) {
        // Starts from the children, not from this object, so this system is not listed twice. The
        // loop relies on GetComponentsInChildren adding to the list without emptying it.
        for (Transform* child : transform().children())
            child->object().GetComponentsInChildren<ParticleSystem>(*family, true);
    }
    for (ParticleSystem* p : *family) f(*p);
}

void ParticleSystem::Play(bool withChildren) {
    ForFamily(withChildren, [](ParticleSystem& p) { p.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForFamily(withChildren, [behavior](ParticleSystem& p) { p.StopSelf(behavior); });
}

// Removes the particles but leaves playing_, time_ and the carry alone, so a playing system goes
// on emitting from the same point in its cycle.
void ParticleSystem::Clear(bool withChildren) {
    ForFamily(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::PlaySelf() {
    // A system on a switched-off object cannot play; showing the object plays it if it plays on
    // awake.
    if (!isActiveAndEnabled()) return;
    // Calling Play on a system that is still emitting does nothing, so repeated calls do not
    // restart its cycle. One that has finished and is only waiting for its last particles does
    // start again.
    if (playing_ && !finished_) return;
    playing_ = true;
    finished_ = false;
    // Resets the emission clock, the carry and the burst counters together; a leftover in one
    // would emit too early or skip a burst. Particles still in flight are kept.
    time_ = 0;
    emitCarry_ = 0;
    burstsFired_.assign(bursts.size(), 0);
    if (trace::Wanted("particles"))
        trace::Emit("particles", {{"object", name()}, {"action", "play"}});
}

void ParticleSystem::StopSelf(ParticleStopBehavior behavior) {
    // Remembers the earlier state so that stopping a system that was not playing leaves no trace
    // entry.
    const bool was = playing_;
    playing_ = false;
    finished_ = false;
    // With the other behaviour the particles already emitted stay in the list and only new
    // emission ends.
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) particles_.clear();
    if (was && trace::Wanted("particles"))
        trace::Emit("particles", {{"object", name()}, {"action", "stop"}});
}

// Positions are stored in the simulation's space, so only local ones need the emitter's transform.
// Local particles therefore follow an emitter that moves, and world ones stay behind.
Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (simulationSpace == SimulationSpace::World) return p.position;
    return transform().TransformPoint(p.position);
}

float ParticleSystem::SizeOf(const Particle& p) const {
    // A particle without a lifetime counts as fully aged, which avoids dividing by zero.
    const float f = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    // sizeOverLifetime is the factor reached at the end of life: a start size of 2 with a factor
    // of 0.5 gives 1.5 at half life.
    return p.startSize * (1 + (sizeOverLifetime - 1) * f);
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    const float f = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    Color c = p.startColor;
    // Only alpha fades: a start alpha of 0.8 with alphaOverLifetime 0 is down to 0.2 after three
    // quarters of the lifetime.
    c.a *= 1 + (alphaOverLifetime - 1) * f;
    return c;
}

// The id comes from a counter that only goes up, so an old id cannot remove a handler added later.
// The caller needs it for RemoveCollisionHandler.
int ParticleSystem::AddCollisionHandler(CollisionHandler handler) {
    const int id = nextHandlerId_++;
    handlers_.push_back({id, std::move(handler)});
    return id;
}

// An id that is not in the list removes nothing.
void ParticleSystem::RemoveCollisionHandler(int id) {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                   [id](const HandlerEntry& h) { return h.id == id; }),
                    handlers_.end());
}

// Reports in two ways: the handlers get every hit, then the listeners on this object get each
// struck object once. Five hits on one wall make five calls per handler but one
// OnParticleCollision per listener.
void ParticleSystem::Report(Scratch& scratch) {
    const std::vector<ParticleCollisionEvent>& hits = scratch.hits;
    // Copies: a handler may add or remove handlers, a listener may add components.
    scratch.handlers.assign(handlers_.begin(), handlers_.end());
    // The walk is over the copy, so a handler removed by another one during the report still gets
    // the remaining hits, and a new one waits for the next report.
    for (const ParticleCollisionEvent& hit : hits)
        for (const auto& h : scratch.handlers) h.fn(hit);

    std::vector<Object*>& objects = scratch.objects;
    objects.clear();
    // Keeps the struck objects in the order of their first hit and skips hits that name no object.
    for (const ParticleCollisionEvent& hit : hits)
        if (hit.other != nullptr &&
            std::find(objects.begin(), objects.end(), hit.other) == objects.end())
            objects.push_back(hit.other);
    // These are the components beside the emitter, not those of the struck objects. Simulate
    // empties the list after the report.
    scratch.components.assign(object().components().begin(), object().components().end());
    for (Object* other : objects) {
        for (const auto& c : scratch.components) {
            auto* listener = dynamic_cast<ParticleHitListener*>(c.get());
            // Checked again for every pair, because an earlier listener may have switched this
            // component off or destroyed the struck object.
            if (listener == nullptr || !c->isActiveAndEnabled() || !other->alive()) continue;
            engine().Guard(*c, "OnParticleCollision",
                           [&] { listener->OnParticleCollision(*other); });
        }
    }
}

// ---------------------------------------------------------------------------------------------
// ParticleSystemRenderer

const TypeInfo& ParticleSystemRenderer::Type() {
    // The lambda lets AddMaterialFields extend the type before it becomes const, and the static
    // makes this happen once.
    static const TypeInfo t = [] {
        TypeInfo info = TypeBuilder<ParticleSystemRenderer>("ParticleSystemRenderer").Build();
        AddMaterialFields(info);
        return info;
    }();
    return t;
}

// Builds a box around the live particles in the renderer's own space. It walks all of them on each
// call, and without a system or particles it returns default bounds.
Bounds ParticleSystemRenderer::localBounds() const {
    const ParticleSystem* ps = object().GetComponent<ParticleSystem>();
    if (ps == nullptr || ps->particles().empty()) return Bounds{};
    const bool world = ps->simulationSpace == SimulationSpace::World;
    // World particles have to be brought back into local space, while local ones are there
    // already.
    const Mat4 toLocal = world ? transform().worldToLocal() : Mat4(1);
    Bounds b;
    bool first = true;
    for (const Particle& p : ps->particles()) {
        const Vec3 at = world ? Vec3(toLocal * Vec4(p.position, 1)) : p.position;
        // Treats the particle as a cube whose edge is its current size, so the box follows
        // sizeOverLifetime.
        const Vec3 half(ps->SizeOf(p) * 0.5f);
        // The first particle replaces the default bounds instead of growing them; otherwise the
        // default box would always be part of the result.
        b.min = first ? at - half : glm::min(b.min, at - half);
        b.max = first ? at + half : glm::max(b.max, at + half);
        first = false;
    }
    return b;
}

}  // namespace sudsy
