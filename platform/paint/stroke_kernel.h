#pragma once
// Internal to the paint module: the stroke's inner loop over the runs within reach, and which copy
// of it runs (a baseline one everywhere, an AVX2 one on CPUs that have it; both paint the same
// bytes).
#include <cstdint>
#include <vector>

#include "platform/paint/paint.h"
#include "platform/paint/surface_table.h"

namespace sudsy::paint_internal {

// Everything a stroke needs per texel, measured from the stroke's start.
struct StrokeShape {
    glm::mat3 toWorld;  // object-space offsets to world-space offsets
    // The object's scale is the same along every axis: distances are measured in object space,
    // and the lengths below are in object units.
    bool objectSpace = false;
    Vec3 start;           // the stroke's start in object space
    Vec3 sweep;           // segment from start to end (world space, or object space as above)
    Vec3 boxLo, boxHi;    // the object-space box the brush reaches
    float sweep2 = 0;     // |sweep|^2, 0 for a stamp
    float invSweep2 = 0;  // 1 / |sweep|^2, 0 for a stamp
    float radius2 = 0;
    float invSoft2 = 0;   // 1 / (radius2 - squared radius painted at full weight); huge when hard
    float amount255 = 0;  // amount in channel steps
    Rgba8 target = 0;     // the goal texel
    Rgba8 channels = 0;   // 0xFF on the bytes the brush moves
};

// Thresholds whose counts a stroke keeps (0 and 256 hold for all values or none and never move).
struct CountedSlots {
    int n = 0;
    int slot[kMaxCountThresholds];
    uint8_t threshold[kMaxCountThresholds];
};

struct KernelOut {
    StrokeResult result;
    int x0 = 0xFFFF, y0 = 0xFFFF, x1 = -1, y1 = -1;  // the changed texels' box
};

struct StrokeJob {
    const SurfaceTable* table;
    const StrokeShape* shape;
    const std::vector<RunRange>* ranges;
    const CountedSlots* counted;
    Rgba8* texels;
    std::vector<CountSlot>* slots;
};

enum class StrokeKernel { Baseline, Avx2 };

// Paints the job's runs with the copy in use.
KernelOut PaintRuns(const StrokeJob& job, bool swept);

// Picks the copy to use (the best this CPU has by default); false when the CPU lacks it. Layer
// builds and counts follow the same switch, so one test can compare every copy.
bool UseStrokeKernel(StrokeKernel kernel);
StrokeKernel BestStrokeKernel();
StrokeKernel ActiveStrokeKernel();

// Where an AVX2 copy of the kernels is built.
#if defined(__x86_64__) || defined(__i386__)
#define SUDSY_HAS_AVX2_COPY 1
#else
#define SUDSY_HAS_AVX2_COPY 0
#endif

}  // namespace sudsy::paint_internal
