/*
 * Records when texels were last wetted by painting the time itself as a color. WetStampColor packs
 * the clock into three color bytes, Awake sets up the brushes to write that color unblended, and
 * Update gives them a fresh stamp each time. Update also notes when a brush last touched
 * something, which dry() compares with the drying time.
 */
#include "platform/paint/components/wet_layer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/paint/components/paint_fields.h"

namespace sudsy {

// Splits the tick over red, green and blue, high byte first: tick 258 is 0x000102, giving red 0,
// green 1/255 and blue 2/255. Negative times count as 0 and give tick 1.
Color WetStampColor(double seconds) {
    // One past the tick, so that a stamp is never the 0 of a texel never wetted.
    const double ticks = std::floor(std::max(seconds, 0.0) * kWetTicksPerSecond) + 1;
    // The limit is applied while still in double, before the cast to an integer. Times past
    // kWetMaxTick all share the same stamp.
    const uint32_t tick = static_cast<uint32_t>(std::min(ticks, static_cast<double>(kWetMaxTick)));
    const auto byte = [&](int shift) { return static_cast<float>((tick >> shift) & 0xFF) / 255; };
    return {byte(16), byte(8), byte(0), 1};
}

namespace {

float ReadDryTime(const nlohmann::json& j) {
    const float seconds = detail::ReadFloat(j);
    // The negated test catches NaN, and isfinite catches infinity, with which the layer would
    // never count as dry again.
    if (!(seconds > 0) || !std::isfinite(seconds))
        throw FieldError("a drying time must be a number of seconds above 0");
    return seconds;
}

TypeInfo WetLayerType() {
    TypeInfo info = TypeBuilder<WetLayer>("WetLayer")
                        .Field("layer", &WetLayer::layer)
                        .Field("brushes", &WetLayer::brushes)
                        .Field("follow", &WetLayer::follow)
                        .Build();
    paint_internal::AddCustomField<WetLayer>(info, "dryTime", &WetLayer::dryTime, ReadDryTime);
    return info;
}

}  // namespace

const TypeInfo& WetLayer::Type() {
    static const TypeInfo t = WetLayerType();
    return t;
}

double WetLayer::clock() const {
    return engine().time.time;
}

// A negative lastWetTime_ counts as dry. With dryTime 2 and a touch noted at 10 s, this turns true
// after 12.1 s.
bool WetLayer::dry() const {
    // A frame's grace: a brush's stroke is seen in the next frame's Update.
    return lastWetTime_ < 0 || clock() - lastWetTime_ > static_cast<double>(dryTime) + 0.1;
}

// At load rather than in the first frame: claiming the brushes may allocate.
void WetLayer::Awake() {
    // With no layer set, takes the last PaintableLayer that the search visits on this object,
    // since each visit overwrites the one before.
    if (layer.get() == nullptr) {
        PaintableLayer* last = nullptr;
        object().FindComponent<PaintableLayer>([&](PaintableLayer& l) {
            last = &l;
            return false;
        });
        layer = last;
    }
    // Without a layer the brushes keep their own settings.
    if (layer.get() == nullptr) return;
    for (const Ref<PaintBrush>& ref : brushes) {
        PaintBrush* brush = ref.get();
        if (brush == nullptr) continue;
        // A stamp blended with the one before it would read as another time altogether.
        brush->mode = BrushMode::LayOn;
        // All channels are needed because the time is spread over them. Halfway between ticks 255
        // and 256, green would be half a step and blue about 128, which reads as tick 128 or 384.
        brush->channels = kAllChannels;
        brush->hardness = 1;
        brush->strength = 1;
        brush->unit = StrengthUnit::PerStamp;
        // An empty list gets the layer whatever MayPaint says. A list that already admits the
        // layer is left alone, which avoids a duplicate entry.
        if (brush->layers.empty() || !brush->MayPaint(*layer.get())) brush->layers.push_back(layer);
    }
}

void WetLayer::PrepareWhileHidden() {
    // Makes room for the one entry that Awake may append, so that its push_back need not allocate.
    for (const Ref<PaintBrush>& ref : brushes)
        if (PaintBrush* brush = ref.get()) brush->layers.reserve(brush->layers.size() + 1);
}

void WetLayer::Update() {
    // Taken once, so all brushes get the same stamp in this update.
    const Color stamp = WetStampColor(clock());
    for (size_t i = 0; i < brushes.size(); ++i) {
        PaintBrush* brush = brushes[i].get();
        if (brush == nullptr) continue;
        if (brush->lastStroke().touched > 0) lastWetTime_ = clock();
        brush->color = stamp;
        // follow pairs with brushes by index. Where it is shorter or its entry is gone, the brush
        // keeps its own enabled state; SetEnabled is called only when the two differ.
        if (i < follow.size() && follow[i].get() != nullptr &&
            brush->enabled() != follow[i]->enabled())
            brush->SetEnabled(follow[i]->enabled());
    }
}

void RegisterWetLayerTypes(TypeRegistry& registry) {
    registry.Add(WetLayer::Type());
}

}  // namespace sudsy
