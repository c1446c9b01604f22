#pragma once
// Water that wets what it hits and dries again: a layer over the object's surface that holds, per
// texel, when water last reached it, painted by brushes on the wet tools. The renderer draws a
// sheen that fades as each texel's time gets older than `dryTime`, so drying costs no work per
// frame on the layer and the layer needs no coverage counter.
//
//     {"type": "PaintableLayer", "width": 256, "height": 256, "look": "liquid",
//      "color": [0.5, 0.6, 0.7, 0]},                         // after the dirt layer
//     {"type": "WetLayer", "dryTime": 6,
//      "brushes": [{"object": "Hose/Jet", "index": 1}]}      // the hose's second brush
//
// Its brushes are made to write the stamp whole (a hard, full-strength lay-on of every channel)
// and get its layer added to their `layers`; leave their `layers` out in the scene, so that they
// paint wet layers only and never the dirt the levels count. Several wet layers may share a
// brush, as they share one clock. Brushes that name no `layers` paint every layer, wet ones too:
// give the dirt's brushes their layers.
#include <cstdint>
#include <vector>

#include "platform/paint/components/paint_components.h"

namespace sudsy {

// Stamps count in steps of 1 / kWetTicksPerSecond seconds of the run's scaled time; 0 is never
// wet. 24 bits of them last 145 hours.
inline constexpr float kWetTicksPerSecond = 32;
inline constexpr uint32_t kWetMaxTick = (1u << 24) - 1;

// The stamp a wetting brush writes at `seconds` of the run: the tick in red, green and blue (high
// byte first) and full alpha as the mark of a wetted texel.
Color WetStampColor(double seconds);

class WetLayer : public ComponentOf<WetLayer> {
    SUDSY_COMPONENT(WetLayer)
public:
    // The layer it keeps; null: the last PaintableLayer on its own object, set on waking.
    Ref<PaintableLayer> layer;
    // The brushes that wet it; once it wakes they paint only wet layers.
    std::vector<Ref<PaintBrush>> brushes;
    // For a tool that a level switches on by its dirt brush: brushes[i] is on while follow[i] is
    // enabled. Brushes past its end keep their own switch.
    std::vector<Ref<PaintBrush>> follow;
    float dryTime = 6;  // seconds from wet to dry

    // The clock its stamps count in: the run's scaled seconds, so drying holds still with the game.
    double clock() const;
    // Nothing on it is wet any more: the renderer can leave it out.
    bool dry() const;

    void Awake() override;
    // Gives each brush room for the layer Awake adds, so that waking later allocates nothing.
    void PrepareWhileHidden() override;
    void Update() override;

private:
    double lastWetTime_ = -1;  // on its clock; below 0 before any brush has reached it
};

void RegisterWetLayerTypes(TypeRegistry& registry);

}  // namespace sudsy
