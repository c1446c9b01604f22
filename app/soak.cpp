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

}  // namespace

SoakVerdict JudgeSoak(const std::vector<RoundFigures>& rounds, const SoakLimits& limits) {
    SoakVerdict v;
    if (rounds.size() < 3) {
        v.summary = "a soak needs at least 3 rounds, not " + std::to_string(rounds.size());
        return v;
    }
    const size_t tenth = std::max<size_t>(1, rounds.size() / 10);
    v.warmUpRounds = static_cast<int>(tenth);
    const size_t window = std::min(tenth, rounds.size() - tenth);
    // Peaks of each window: the allocator gives pages back and takes them again, so single
    // readings jump by its trim step while a leak lifts the peak.
    const double firstResident = PeakResident(rounds, tenth, window);
    const double lastResident = PeakResident(rounds, rounds.size() - window, window);
    v.memoryGrowth = firstResident > 0 ? (lastResident - firstResident) / firstResident : 0;
    const double firstP99 = MedianP99(rounds, tenth, window);
    const double lastP99 = MedianP99(rounds, rounds.size() - window, window);
    v.p99Drift = firstP99 > 0 ? (lastP99 - firstP99) / firstP99 : 0;

    int levels = 0, passed = 0;
    for (const RoundFigures& r : rounds) {
        levels += r.levels;
        passed += r.passed;
    }
    std::string failed;
    if (passed != levels) failed += ", " + std::to_string(levels - passed) + " levels failed";
    if (v.memoryGrowth > limits.maxMemoryGrowth) failed += ", memory grew too much";
    if (v.p99Drift > limits.maxP99Drift) failed += ", frame-time p99 drifted too much";
    v.ok = failed.empty();

    char line[320];
    std::snprintf(line, sizeof line,
                  "soak %s: %d completions in %zu rounds, %d to warm up; resident peak %.1f MB -> "
                  "%.1f MB (%+.2f %%, limit %.0f %%); frame p99 %.3f ms -> %.3f ms "
                  "(%+.1f %%, limit %.0f %%)",
                  v.ok ? "passed" : "failed", passed, rounds.size(), v.warmUpRounds, firstResident,
                  lastResident, v.memoryGrowth * 100, limits.maxMemoryGrowth * 100, firstP99,
                  lastP99, v.p99Drift * 100, limits.maxP99Drift * 100);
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
