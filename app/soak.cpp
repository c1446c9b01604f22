#include "app/soak.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sudsy {

double FrameTimes::Percentile(double p) const {
    if (ms_.empty()) return 0;
    const size_t rank =
        static_cast<size_t>(std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * ms_.size()));
    const size_t index = rank == 0 ? 0 : rank - 1;
    std::nth_element(ms_.begin(), ms_.begin() + static_cast<long>(index), ms_.end());
    return ms_[index];
}

namespace {

constexpr size_t kMinTailWindow = 5;

double PeakResident(const std::vector<RoundFigures>& rounds, size_t from, size_t count) {
    double peak = 0;
    for (size_t i = from; i < from + count; ++i) peak = std::max(peak, rounds[i].residentMb);
    return peak;
}

double MedianP99(const std::vector<RoundFigures>& rounds, size_t from, size_t count) {
    std::vector<double> p99;
    for (size_t i = from; i < from + count; ++i) p99.push_back(rounds[i].p99Ms);
    std::sort(p99.begin(), p99.end());
    return p99[(p99.size() - 1) / 2];  // the lower median: one slow round of two is no drift
}

// Kilobytes a round by least squares over the rounds from `from` on.
double HeapSlopeKb(const std::vector<RoundFigures>& rounds, size_t from) {
    const double n = static_cast<double>(rounds.size() - from);
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = from; i < rounds.size(); ++i) {
        const double x = static_cast<double>(i), y = rounds[i].heapMb * 1024.0;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return d > 0 ? (n * sxy - sx * sy) / d : 0;
}

}  // namespace

SoakVerdict JudgeSoak(const std::vector<RoundFigures>& rounds, const SoakLimits& limits) {
    SoakVerdict v;
    if (rounds.size() < 3) {
        v.summary = "a soak needs at least 3 rounds, not " + std::to_string(rounds.size());
        return v;
    }
    const size_t tenth = std::max<size_t>(1, rounds.size() / 10);
    v.warmUpRounds = static_cast<int>(tenth);
    // At least three rounds a window where there is room: single readings of a short soak are
    // the allocator's trim steps, not growth.
    const size_t room = std::max<size_t>(1, (rounds.size() - tenth) / 2);
    const size_t window = std::min(std::max<size_t>(tenth, 3), room);
    // Peaks of each window: the allocator gives pages back and takes them again, so single
    // readings jump by its trim step while a leak lifts the peak.
    const double firstResident = PeakResident(rounds, tenth, window);
    const double lastResident = PeakResident(rounds, rounds.size() - window, window);
    v.memoryGrowth = firstResident > 0 ? (lastResident - firstResident) / firstResident : 0;
    const double firstP99 = MedianP99(rounds, tenth, window);
    const double lastP99 = MedianP99(rounds, rounds.size() - window, window);
    v.p99Drift = firstP99 > 0 ? (lastP99 - firstP99) / firstP99 : 0;
    v.heapKbPerRound = HeapSlopeKb(rounds, rounds.size() / 2);

    int levels = 0, passed = 0;
    for (const RoundFigures& r : rounds) {
        levels += r.levels;
        passed += r.passed;
    }
    std::string failed;
    if (passed != levels) failed += ", " + std::to_string(levels - passed) + " levels failed";
    // A median or a peak of fewer rounds follows whatever else the machine runs, not the game.
    const bool tailJudged = window >= kMinTailWindow;
    const double memoryLimit =
        tailJudged ? limits.maxMemoryGrowth : limits.maxShortWindowMemoryGrowth;
    if (v.memoryGrowth > memoryLimit) failed += ", memory grew too much";
    if (tailJudged && v.p99Drift > limits.maxP99Drift)
        failed += ", frame-time p99 drifted too much";
    if (v.heapKbPerRound > limits.maxHeapKbPerRound) failed += ", the heap grew round after round";
    v.ok = failed.empty();

    const std::string tailLimit =
        tailJudged ? "limit " + std::to_string(static_cast<int>(limits.maxP99Drift * 100)) + " %"
                   : "not judged in windows under " + std::to_string(kMinTailWindow) + " rounds";
    char line[400];
    std::snprintf(line, sizeof line,
                  "soak %s: %d completions in %zu rounds, %d to warm up; resident peak %.1f MB -> "
                  "%.1f MB (%+.2f %%, limit %.0f %%); heap %+.2f KB a round over the last half "
                  "(limit %.1f KB); frame p99 %.3f ms -> %.3f ms (%+.1f %%, %s)",
                  v.ok ? "passed" : "failed", passed, rounds.size(), v.warmUpRounds, firstResident,
                  lastResident, v.memoryGrowth * 100, memoryLimit * 100, v.heapKbPerRound,
                  limits.maxHeapKbPerRound, firstP99, lastP99, v.p99Drift * 100, tailLimit.c_str());
    v.summary = line + failed;
    return v;
}

double ResidentMegabytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    long size = 0, resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    if (read != 2) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

double HeapInUseMegabytes() {
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

}  // namespace sudsy
