// The leftover-dirt hint. Which counter the level waits on is not written down anywhere, so the
// hint takes the one the player moved last: a counter that falls is dirt coming off (its counted
// texels are what is left), one that rises is a coat going on (its uncounted texels are). Before
// any move it takes the alpha of the first layer brushes can paint: dirt to take off if it has
// any, else a coat to lay on. A task step ends the phase: what the counters moved since the
// step before have left is what the level accepted, until one moves another way (a new phase on
// the same layer). The search runs a slice a frame, from two seconds before the ring is due.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "flow/level_complete.h"
#include "levels/frame/frame.h"
#include "levels/frame/hint_ring.h"
#include "levels/frame/task_steps.h"
#include "platform/ads/ads.h"
#include "platform/paint/components/paint_components.h"
#include "platform/paint/leftover_patches.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"

namespace sudsy::frame {

namespace {

// The search starts this long before the ring is due: about 70 slices on a 1024 x 1024 layer,
// done by then from 35 frames a second.
constexpr double kSearchLeadSeconds = 2;
// The largest patches, checked for sight every frame while the ring is due.
constexpr size_t kPatchesWatched = 24;
// Ring radius: the patch's projected radius times this, within these canvas units.
constexpr float kRingPerPatch = 1.3f;
constexpr float kRingMinUnits = 60, kRingMaxUnits = 340;
// Canvas units kept clear between the ring and a button.
constexpr float kButtonMarginUnits = 16;

struct Watched {
    Ref<CoverageCounterComponent> counter;
    std::array<uint32_t, 4> last{};
    long movedFrame = -1;  // -1: never moved
    Channel channel = Channel::Alpha;
    bool rising = false;
    // Moved this way before a task step: the phase is over.
    bool finished = false;
};

// One counter to search, in the order the hint trusts them.
struct Candidate {
    Ref<CoverageCounterComponent> counter;
    const PaintLayer* layer = nullptr;  // the one searched: a rebuilt layer means a new search
    LeftoverQuery query;
};

std::array<uint32_t, 4> CountsOf(const CoverageCounterComponent& c) {
    return {c.redCount(), c.greenCount(), c.blueCount(), c.alphaCount()};
}

bool Contains(const ScreenRect& r, Vec2 p) {
    return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y;
}

float DistanceTo(const ScreenRect& r, Vec2 p) {
    return glm::length(glm::max(glm::max(r.min - p, p - r.max), Vec2(0)));
}

class LeftoverHint {
public:
    explicit LeftoverHint(Engine& engine) : engine_(engine) {
        engine.AddPhaseHandler(Phase::Paint, phase_order::kLeftoverHint, [this] { Frame(); });
        engine.AddSceneUnloadHandler([this] { Reset(); });
    }

private:
    struct Placement {
        Vec2 center;
        float radius;
    };

    void Reset() {
        watched_.clear();
        ForgetSearch();
        idle_ = 0;
        stepsSeen_ = steps_.made;
        lastStepFrame_ = -1;
        ring_ = HintRing();
    }

    void ForgetSearch() {
        finder_.Cancel();
        candidates_.clear();
        next_ = 0;
        searching_ = searched_ = false;
        patches_.clear();
        target_ = nullptr;
    }

    void Frame() {
        if (Track()) {
            idle_ = 0;
            ForgetSearch();
        }
        NoteTaskSteps();
        if (watched_.empty() || LevelEnding() || Paused()) {
            ring_.Hide();
            return;
        }
        idle_ += engine_.time.unscaledDeltaTime;
        if (idle_ >= kHintIdleSeconds - kSearchLeadSeconds && !searched_) Search();
        if (idle_ < kHintIdleSeconds || !searched_) {
            ring_.Hide();
            return;
        }
        const std::optional<Placement> place = Choose();
        if (!place) {
            ring_.Hide();
            return;
        }
        ring_.Show(engine_, place->center, place->radius,
                   static_cast<float>(idle_ - kHintIdleSeconds));
    }

    // Time the player is not playing: the settings panel, the gallery, a lost focus (all stop
    // time) and an ad or the consent prompt over the game.
    bool Paused() const {
        if (engine_.time.timeScale == 0) return true;
        const ads::Mediation* ads = ads::Mediation::Installed();
        return ads != nullptr && ads->overlay().modal();
    }

    // Takes in the counters counting now; true when one of them moved since the last frame.
    bool Track() {
        bool moved = false;
        std::erase_if(watched_, [](const Watched& w) { return !w.counter; });
        for (const auto& object : engine_.objects()) {
            if (!object->alive() || !object->activeInHierarchy()) continue;
            for (const auto& component : object->components()) {
                auto* counter = dynamic_cast<CoverageCounterComponent*>(component.get());
                if (counter == nullptr || !counter->counting() || !counter->hasCounted()) continue;
                moved = See(*counter) || moved;
            }
        }
        return moved;
    }

    bool See(CoverageCounterComponent& counter) {
        const std::array<uint32_t, 4> now = CountsOf(counter);
        auto it = std::find_if(watched_.begin(), watched_.end(),
                               [&](const Watched& w) { return w.counter.get() == &counter; });
        if (it == watched_.end()) {
            watched_.push_back({&counter, now});
            return false;
        }
        if (now == it->last) return false;
        const Channel wasChannel = it->channel;
        const bool wasRising = it->rising;
        // The channel that changed most is the one being worked; ties go to the later channel
        // (alpha, the channel brushes take off unless told otherwise).
        int best = 0;
        long bestChange = -1;
        for (int c = 0; c < 4; ++c) {
            const long change =
                std::labs(static_cast<long>(now[c]) - static_cast<long>(it->last[c]));
            if (change > 0 && change >= bestChange) {
                best = c;
                bestChange = change;
            }
        }
        it->channel = static_cast<Channel>(best);
        it->rising = now[best] > it->last[best];
        if (it->channel != wasChannel || it->rising != wasRising) it->finished = false;
        it->movedFrame = engine_.time.frameCount;
        it->last = now;
        return true;
    }

    // A task step closes the phase of every counter moved since the step before.
    void NoteTaskSteps() {
        if (steps_.made == stepsSeen_) return;
        stepsSeen_ = steps_.made;
        for (Watched& w : watched_)
            if (w.movedFrame > lastStepFrame_) w.finished = true;
        lastStepFrame_ = engine_.time.frameCount;
        // What was found may be what the level has just accepted.
        ForgetSearch();
    }

    // Goes on with the search, a slice a frame and one candidate at a time: the patches of the
    // first candidate that has any. Once done (searched_), target_ is set or clear when none had.
    void Search() {
        if (!searching_) {
            Candidates();
            searching_ = true;
        }
        if (next_ == candidates_.size()) {
            target_ = nullptr;
            searched_ = true;
            return;
        }
        const Candidate& c = candidates_[next_];
        // A counter or layer gone since the search began: it begins again next frame.
        if (!c.counter || c.counter->target() == nullptr ||
            c.counter->target()->layer() != c.layer) {
            ForgetSearch();
            return;
        }
        if (!finder_.running()) finder_.Start(*c.layer, c.query);
        if (!finder_.Continue(kLeftoverSearchSlice)) return;
        const std::vector<LeftoverPatch>& found = finder_.patches();
        if (found.empty()) {
            ++next_;
        } else {
            target_ = c.counter->target();
            patches_.assign(found.begin(), found.begin() + static_cast<long>(std::min(
                                                               found.size(), kPatchesWatched)));
            searched_ = true;
        }
        finder_.Cancel();
    }

    // The counters to search, the one moved last first, each with what it would call left.
    void Candidates() {
        candidates_.clear();
        next_ = 0;
        std::vector<const Watched*> order;
        for (const Watched& w : watched_) {
            const PaintableLayer* layer = w.counter ? w.counter->target() : nullptr;
            if (!w.finished && layer != nullptr && layer->paintable() && layer->layer() != nullptr)
                order.push_back(&w);
        }
        std::stable_sort(order.begin(), order.end(), [](const Watched* a, const Watched* b) {
            return a->movedFrame > b->movedFrame;
        });
        for (const Watched* w : order) {
            const CoverageCounterComponent& counter = *w->counter;
            // Unmoved, a layer with alpha on it is dirt to take off; one without is a coat to
            // lay on.
            const Channel channel = w->movedFrame >= 0 ? w->channel : Channel::Alpha;
            const uint32_t counted = counter.count(channel);
            const bool atOrAbove = w->movedFrame >= 0 ? !w->rising : counted > 0;
            const PaintLayer& layer = *counter.target()->layer();
            const uint32_t left = atOrAbove ? counted : layer.surfaceTexelCount() - counted;
            if (left == 0) continue;
            candidates_.push_back(
                {w->counter, &layer, {channel, ThresholdByte(counter.threshold), atOrAbove}});
        }
    }

    // The largest patch the camera sees now, with its ring clear of every button.
    std::optional<Placement> Choose() {
        Camera* camera = Camera::main();
        PaintableLayer* layer = target_.get();
        if (camera == nullptr || layer == nullptr || patches_.empty()) return std::nullopt;
        Object& object = layer->object();
        const Renderer* renderer = object.GetComponent<Renderer>();
        if (!object.activeInHierarchy() || renderer == nullptr || !renderer->enabled())
            return std::nullopt;
        const Mat4 toWorld = object.transform().localToWorld();
        const Vec3 scale = object.transform().lossyScale();
        const float worldPerUnit =
            std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        const Vec2 screen = Camera::ScreenSize();
        const Transform& eye = camera->object().transform();
        const float unit = ring_.PixelsPerUnit(engine_);
        const float minRadius = kRingMinUnits * unit, maxRadius = kRingMaxUnits * unit;
        CollectButtons();
        for (const LeftoverPatch& patch : patches_) {
            const Vec3 world = Vec3(toWorld * Vec4(patch.center, 1));
            const Vec3 at = camera->WorldToScreenPoint(world);
            if (at.z <= camera->nearClipPlane) continue;
            const Vec2 center(at);
            if (center.x < 0 || center.y < 0 || center.x > screen.x || center.y > screen.y)
                continue;
            const float worldRadius = patch.radius * worldPerUnit;
            if (Hidden(eye.position(), world, worldRadius)) continue;
            const Vec2 edge(camera->WorldToScreenPoint(world + eye.right() * worldRadius));
            float radius =
                std::clamp(glm::length(edge - center) * kRingPerPatch, minRadius, maxRadius);
            bool underButton = false;
            for (const ScreenRect& button : buttons_) {
                if (Contains(button, center)) {
                    underButton = true;
                    break;
                }
                radius = std::min(radius, DistanceTo(button, center) - kButtonMarginUnits * unit);
            }
            if (underButton || radius < minRadius) continue;
            return Placement{center, radius};
        }
        return std::nullopt;
    }

    // Something stands between the eye and the point: a collider met before it (a tool's own
    // collider excepted: the player moves it away).
    bool Hidden(Vec3 eye, Vec3 point, float worldRadius) {
        const Vec3 toPoint = point - eye;
        const float distance = glm::length(toPoint);
        if (!(distance > 0)) return true;
        Physics::RaycastAll(eye, toPoint / distance, hits_, distance, kDefaultRaycastLayers,
                            QueryTriggers::Ignore);
        // The surface itself may sit a little inside or above its collider.
        const float slack = std::max({0.02f * distance, 0.5f * worldRadius, 0.01f});
        for (const RaycastHit& hit : hits_) {
            if (hit.distance >= distance - slack) continue;
            if (hit.object != nullptr && hit.object->GetComponent<PaintBrush>() != nullptr)
                continue;
            return true;
        }
        return false;
    }

    void CollectButtons() {
        buttons_.clear();
        for (const auto& object : engine_.objects()) {
            if (!object->alive() || !object->activeInHierarchy()) continue;
            const Button* button = object->GetComponent<Button>();
            if (button == nullptr || !button->enabled()) continue;
            // Panels waiting to pop in sit at scale 0: nothing there to cover.
            const std::optional<ScreenRect> rect = ElementScreenRect(*object);
            if (rect && rect->max.x > rect->min.x && rect->max.y > rect->min.y)
                buttons_.push_back(*rect);
        }
    }

    Engine& engine_;
    const TaskSteps& steps_ = engine_.Service<TaskSteps>();
    uint32_t stepsSeen_ = steps_.made;
    long lastStepFrame_ = -1;
    std::vector<Watched> watched_;
    LeftoverPatchFinder finder_;
    std::vector<Candidate> candidates_;
    size_t next_ = 0;
    bool searching_ = false;
    Ref<PaintableLayer> target_;
    std::vector<LeftoverPatch> patches_;
    std::vector<RaycastHit> hits_;
    std::vector<ScreenRect> buttons_;
    HintRing ring_;
    double idle_ = 0;
    bool searched_ = false;
};

}  // namespace

void EnableLeftoverHint(Engine& engine) {
    engine.Service<LeftoverHint>();
}

}  // namespace sudsy::frame
