#pragma once
// Figures of a long autoplay run: one sample per round of the roster, and the verdict on whether
// the game held steady (resident memory and frame-time tail after warm-up).
#include <string>
#include <vector>

namespace sudsy {

// Wall-clock frame times of one round, in milliseconds.
class FrameTimes {
public:
    void Add(double ms) { ms_.push_back(ms); }
    // The p-th percentile (0 to 100) by nearest rank; 0 when empty.
    double Percentile(double p) const;
    // Keeps the storage so a round does not allocate once the first one has sized it.
    void Clear() { ms_.clear(); }

private:
    mutable std::vector<double> ms_;
};

struct RoundFigures {
    int levels = 0;
    int passed = 0;
    double residentMb = 0;  // at the end of the round
    double heapMb = 0;      // heap in use then: exact where resident memory is noisy
    double p50Ms = 0;
    double p99Ms = 0;
};

struct SoakLimits {
    double maxMemoryGrowth = 0.01;  // share of the resident memory after warm-up
    // The same when the windows hold under five rounds: a peak of so few readings still swings
    // with the allocator's trim steps (+3.2 % seen on a fresh machine with the heap flat), so a
    // short soak leaves leaks to the heap's trend and only catches gross growth here.
    double maxShortWindowMemoryGrowth = 0.05;
    double maxP99Drift = 0.10;  // share of the frame-time 99th percentile after warm-up
    // The heap's trend over the last half of the rounds. The game's own progress (award
    // pictures filling) grows it for about ten rounds, then it holds within a few hundred bytes;
    // the allocator's binning moves the slope by up to about 1.2 KB from one build to the next,
    // while a 3 KB-a-round leak reads +3.6.
    double maxHeapKbPerRound = 2.0;
};

struct SoakVerdict {
    bool ok = false;
    double memoryGrowth = 0;    // the last window's peak resident memory against the first's
    double p99Drift = 0;        // the last window's median round p99 against the first's
    double heapKbPerRound = 0;  // the least-squares slope of the heap over the last half
    int warmUpRounds = 0;
    std::string summary;  // one line with the figures and, when not ok, what failed
};

// A tenth of the rounds (at least one) warms up; the first and the last tenth after it (at least
// three rounds each where there is room) are the windows compared for resident memory and frame
// time. The heap in use at the end of each round
// is judged by its trend over the last half of the rounds: a leak lifts it every round, however
// little. Needs at least three rounds; any failed level fails the soak.
SoakVerdict JudgeSoak(const std::vector<RoundFigures>& rounds, const SoakLimits& limits = {});

// This process's resident memory in megabytes (0 where it cannot be read).
double ResidentMegabytes();
// The heap this process has allocated and not freed, in megabytes.
double HeapInUseMegabytes();

}  // namespace sudsy
