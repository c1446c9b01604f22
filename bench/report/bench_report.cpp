// The benchmark report: reads the JSON results of every benchmark program of one run and prints
// the ratios the game is judged by, each from two figures measured side by side in that run,
// then every benchmark's own time.   bench_report RESULT.json...
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

struct Result {
    double nanoseconds = 0;     // real time per iteration
    double cpuNanoseconds = 0;  // the process's own time per iteration
    std::map<std::string, double> counters;
};
// In the order the programs reported them (the levels in the order of play).
using Results = std::vector<std::pair<std::string, Result>>;

// "ns" and any unit not listed pass through unchanged, so 2.5 with "ms" becomes 2.5e6 and 2.5 with
// "ns" stays 2.5.
double ToNanoseconds(double time, const std::string& unit) {
    if (unit == "us") return time * 1e3;
    if (unit == "ms") return time * 1e6;
    if (unit == "s") return time * 1e9;
    return time;
}

// Google Benchmark's fields that are not user counters.
bool IsCounter(const std::string& key) {
    // User counters sit in the same JSON object as the library's own fields, so they are told
    // apart by exclusion: a name missing from this list is taken for a counter if its value is a
    // number.
    static const char* kFixed[] = {"name",
                                   "family_index",
                                   "per_family_instance_index",
                                   "run_name",
                                   "run_type",
                                   "repetitions",
                                   "repetition_index",
                                   "threads",
                                   "iterations",
                                   "real_time",
                                   "cpu_time",
                                   "time_unit",
                                   "label",
                                   "bytes_per_second",
                                   "items_per_second",
                                   "aggregate_name",
                                   "aggregate_unit",
                                   "error_occurred",
                                   "error_message"};
    for (const char* f : kFixed)
        if (key == f) return false;
    return true;
}

// Adds one file's runs to those already in `out`, so results from several programs merge into one
// list. Returns false with `error` set when the file cannot be opened or is not a benchmark
// result. A file whose runs are all skipped still succeeds.
bool Read(const std::string& path, Results& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // The last argument turns parse exceptions off, so broken JSON comes back as a discarded value
    // and is caught by the test below.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("benchmarks") || !doc["benchmarks"].is_array()) {
        error = path + " is not a benchmark result";
        return false;
    }
    for (const auto& b : doc["benchmarks"]) {
        // Aggregates such as the mean or the standard deviation are not of type "iteration". Let
        // in, they could compete with real runs for the best time.
        if (b.value("run_type", "") != "iteration" || b.value("error_occurred", false)) continue;
        Result r;
        r.nanoseconds = ToNanoseconds(b.value("real_time", 0.0), b.value("time_unit", "ns"));
        r.cpuNanoseconds = ToNanoseconds(b.value("cpu_time", 0.0), b.value("time_unit", "ns"));
        for (const auto& [key, value] : b.items())
            if (IsCounter(key) && value.is_number()) r.counters[key] = value.get<double>();
        // Names end in "/iterations:1/manual_time" and the like for fixed runs, "/repeats:5"
        // for repeated ones; keep the base.
        std::string name = b.value("name", "");
        // Cuts to the end of the name, so "BM_X/iterations:1/repeats:5/manual_time" becomes
        // "BM_X/iterations:1" and the loop below takes off the rest.
        if (const size_t repeats = name.rfind("/repeats:"); repeats != std::string::npos)
            name.erase(repeats);
        // The order matters: "/manual_time" comes last in a name, and "/iterations:1" is at the
        // end only once it has gone. Only whole endings match, so "/iterations:10" stays.
        for (const char* tail : {"/manual_time", "/iterations:1"}) {
            const std::string t = tail;
            if (name.size() > t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0)
                name.erase(name.size() - t.size());
        }
        // A benchmark run several times (the painting ratios' sides) counts by its best run.
        auto seen = std::find_if(out.begin(), out.end(),
                                 [&](const auto& entry) { return entry.first == name; });
        // Real time decides, and the whole result is replaced, so the CPU time and the counters
        // come from the same run as the best time. The entry keeps its first place in the list,
        // which preserves the reported order.
        if (seen == out.end()) {
            out.emplace_back(name, r);
        } else if (r.nanoseconds < seen->second.nanoseconds) {
            seen->second = r;
        }
    }
    return true;
}

// Matches the whole base name and returns null when there is none. The pointer leads into
// `results`, so it holds only while that vector is not changed; main finishes reading before the
// first lookup.
const Result* Find(const Results& results, const std::string& name) {
    for (const auto& [n, r] : results)
        if (n == name) return &r;
    return nullptr;
}

// Takes the null that Find may return, so the two chain without a check between them. An absent
// counter gives an empty optional, which stays distinct from a counter of 0. A value here also
// proves that `r` was not null.
std::optional<double> Counter(const Result* r, const std::string& name) {
    if (r == nullptr) return std::nullopt;
    auto it = r->counters.find(name);
    if (it == r->counters.end()) return std::nullopt;
    return it->second;
}

// A row of the ratio table, already formatted as text. An empty `met` means the row is for
// information and gets no verdict, which is not the same as false.
struct Row {
    std::string what;
    std::string figures;  // the two sides
    std::string ratio;
    std::string goal;
    std::optional<bool> met;
};

// All three numbers are passed whatever the format uses, and snprintf ignores the spare ones. The
// format may therefore hold at most three conversions, all for doubles. Text past 159 characters
// is cut off.
std::string Format(const char* fmt, double a, double b = 0, double c = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

// Adds a row only when the benchmarks behind it are in the results, so a partial run gives a
// shorter table rather than an error.
void AddPaintRows(const Results& r, std::vector<Row>& rows) {
    for (const char* shape : {"Square", "Sphere"}) {
        const Result* stroke = Find(r, std::string("BM_Stroke") + shape);
        const Result* write = Find(r, std::string("BM_PlainWrite") + shape);
        const auto st = Counter(stroke, "touched/stroke"), wt = Counter(write, "touched/stroke");
        if (!st || !wt || *st <= 0 || *wt <= 0) continue;
        // Time per stroke divided by texels per stroke gives time per texel, which makes the two
        // sides comparable even if they touched different numbers of texels. A stroke of 40,000 ns
        // over 10,000 texels is 4 ns; against a write of 1 ns that is 4.0x, which just meets the
        // flat goal.
        const double a = stroke->nanoseconds / *st, b = write->nanoseconds / *wt;
        const bool flat = std::string(shape) == "Square";
        const double goal = flat ? 4 : 6;  // curved runs are shorter: more setup per texel
        rows.push_back({std::string("painting per texel vs a plain 4-byte write, ") +
                            (flat ? "flat layer" : "20k-triangle sphere"),
                        Format("%.2f ns vs %.2f ns", a, b), Format("%.1fx", a / b),
                        Format("<= %.0fx", goal), a / b <= goal});
        // Reached only when the stroke and the plain write were both found. The ratio is the other
        // way up from the row above: the reference is divided by our time, so a figure over 1
        // means ours is faster.
        const Result* reference = Find(r, std::string("BM_Reference") + shape);
        if (const auto rt = Counter(reference, "touched/stroke"); rt && *rt > 0) {
            const double c = reference->nanoseconds / *rt;
            rows.push_back({std::string("the reference scalar brush per texel vs ours, ") +
                                (flat ? "flat layer" : "20k-triangle sphere"),
                            Format("%.2f ns vs %.2f ns", c, a), Format("%.1fx faster", c / a), "",
                            std::nullopt});
        }
    }
    const Result* counter = Find(r, "BM_CounterFrame");
    const Result* recount = Find(r, "BM_FullRecount");
    const Result* memchr = Find(r, "BM_Memchr");
    if (counter != nullptr && recount != nullptr) {
        // Here a larger ratio is better: a recount of 500 us against a counter read of 250 ns is
        // 2000x, and the goal is met.
        const double x = recount->nanoseconds / counter->nanoseconds;
        rows.push_back(
            {"a frame's counter reads vs a full recount, 1024 x 1024",
             Format("%.3f us vs %.0f us", counter->nanoseconds / 1e3, recount->nanoseconds / 1e3),
             Format("%.0fx cheaper", x), ">= 1000x", x >= 1000});
    }
    if (recount != nullptr && memchr != nullptr) {
        const double x = recount->nanoseconds / memchr->nanoseconds;
        rows.push_back(
            {"full recount vs streaming the same bytes (memchr)",
             Format("%.0f us vs %.0f us", recount->nanoseconds / 1e3, memchr->nanoseconds / 1e3),
             Format("%.2fx", x), "<= 2x", x <= 2});
    }
    // The share of the goal is the time over 50, so 40 ms reads 0.80 and anything below 1 is
    // within it. The later rows with "of the goal" read the same way.
    if (const Result* build = Find(r, "BM_BuildSphereLayer")) {
        const double ms = build->nanoseconds / 1e6;
        rows.push_back({"building a 1024 x 1024 layer on a 20k-triangle sphere",
                        Format("%.1f ms", ms), Format("%.2f of the goal", ms / 50), "< 50 ms",
                        ms < 50});
        if (const auto bytes = Counter(build, "bytes/texel"))
            rows.push_back({"memory per surface texel, texture included",
                            Format("%.2f bytes", *bytes), Format("%.2f of the goal", *bytes / 12),
                            "<= 12 bytes", *bytes <= 12});
    }
    // Only the 1024 run is judged. PrintGrowth shows this one beside the family's other sizes.
    if (const Result* grime = Find(r, "BM_BuildSphereLayerGrime/1024")) {
        const double ms = grime->nanoseconds / 1e6;
        rows.push_back({"building it with procedural grime (a level's load)", Format("%.1f ms", ms),
                        Format("%.2f of the goal", ms / 50), "<= 50 ms", ms <= 50});
    }
    if (const Result* frame = Find(r, "BM_FrameWithThousandBehaviours/tweens:1")) {
        const double ms = frame->nanoseconds / 1e6;
        rows.push_back({"a frame of 1,000 behaviours and 1,000 tweens", Format("%.3f ms", ms),
                        Format("%.2f of the goal", ms / 0.33), "< 0.33 ms", ms < 0.33});
    }
}

// One frame at 60 frames a second, about 16.67 ms.
constexpr double kBudgetMs = 1000.0 / 60.0;

// Each group of counters makes its own row, so a level that lacks some of them loses just those
// rows. Levels stay in the order of `r`.
void AddLevelRows(const Results& r, std::vector<Row>& rows) {
    const std::string prefix = "BM_Level/";
    for (const auto& [name, res] : r) {
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string level = name.substr(prefix.size());
        const auto p50 = Counter(&res, "p50_ms"), p99 = Counter(&res, "p99_ms");
        if (p50 && p99)
            rows.push_back(
                {level + ": frame time p50 / p99 vs 16.67 ms", Format("%.3f / %.3f ms", *p50, *p99),
                 Format("%.1f %% / %.1f %%", *p50 / kBudgetMs * 100, *p99 / kBudgetMs * 100),
                 "p99 < 100 %", *p99 < kBudgetMs});
        // The total decides, not the average: 3 allocations in 1,000 frames print as 0.00 a frame
        // but still miss the goal.
        const auto all = Counter(&res, "allocs_after_load"),
                   perFrame = Counter(&res, "allocs_per_frame");
        if (all && perFrame)
            rows.push_back({level + ": heap allocations in its frames after the load",
                            Format("%.0f in all", *all), Format("%.2f a frame", *perFrame), "0",
                            *all == 0});
        const auto load = Counter(&res, "load_ms");
        if (load)
            rows.push_back({level + ": the frame that loads it", Format("%.1f ms", *load),
                            Format("%.2f of the goal", *load / 50), "<= 50 ms", *load <= 50});
        // A level with no painting frames gets no row, so it cannot pass merely for having painted
        // nothing. The two totals are optional: without them the row shows the number of frames,
        // and the verdict rests on the averages before rounding.
        const auto frames = Counter(&res, "paint_frames");
        const auto whole = Counter(&res, "allocs_per_paint_frame");
        const auto phase = Counter(&res, "paint_phase_allocs_per_paint_frame");
        const auto wholeAll = Counter(&res, "paint_frame_allocs");
        const auto phaseAll = Counter(&res, "paint_phase_allocs");
        // The counts themselves: a few allocations in a thousand frames read 0.00 a frame.
        if (frames && *frames > 0 && whole && phase)
            rows.push_back(
                {level + ": heap allocations in painting frames (whole / paint phase)",
                 wholeAll && phaseAll
                     ? Format("%.0f / %.0f in %.0f frames", *wholeAll, *phaseAll, *frames)
                     : Format("%.0f painting frames", *frames),
                 Format("%.3f / %.3f a frame", *whole, *phase), "0", *whole == 0 && *phase == 0});
        const auto heap = Counter(&res, "peak_heap_mb"),
                   resident = Counter(&res, "peak_resident_mb");
        if (heap && resident)
            rows.push_back({level + ": peak memory (heap / resident)",
                            Format("%.1f MB / %.1f MB", *heap, *resident), "", "", std::nullopt});
    }
}

// A cost measured against the amount of work at several sizes, with how it grows: the exponent
// of cost against work from one size to the next (1 is a straight line).
struct GrowthTable {
    const char* title;
    const char* prefix;     // benchmark name before "/size"
    const char* size;       // the size's column
    const char* work;       // the counter that is the amount of work
    const char* workLabel;  // its column
};

// Rows are compared in the order they were reported, without sorting, so the sizes should be run
// in ascending order for the growth column to read well.
void PrintGrowth(const Results& r, const GrowthTable& table) {
    struct Point {
        std::string size;
        double work, ns;
    };
    std::vector<Point> points;
    const std::string prefix = std::string(table.prefix) + "/";
    for (const auto& [name, res] : r) {
        if (name.rfind(prefix, 0) != 0) continue;
        const auto work = Counter(&res, table.work);
        // Work of 0 would break both the division per unit and the logarithm, so such a run is
        // left out.
        if (work && *work > 0)
            points.push_back({name.substr(prefix.size()), *work, res.nanoseconds});
    }
    if (points.empty()) return;
    std::printf("\n%s:\n\n  %-8s %14s %14s %12s  %s\n", table.title, table.size, table.workLabel,
                "time", "ns per unit", "growth from the row above");
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        std::string growth;
        if (i > 0) {
            const Point& q = points[i - 1];
            // The slope between two points on log scales. If work goes from 100 to 400 and time
            // from 10 to 40 us, the exponent is 1; if time reaches only 20 us, it is 0.5.
            growth = Format("time ~ work^%.2f", std::log(p.ns / q.ns) / std::log(p.work / q.work));
        }
        const std::string time =
            p.ns >= 1e6 ? Format("%.2f ms", p.ns / 1e6) : Format("%.2f us", p.ns / 1e3);
        std::printf("  %-8s %14.0f %14s %12.2f  %s\n", p.size.c_str(), p.work, time.c_str(),
                    p.ns / p.work, growth.c_str());
    }
    if (points.size() < 2) return;
    const Point &a = points.front(), &b = points.back();
    // Uses only the two ends, so a noisy row in the middle does not sway the verdict. An exponent
    // from about 0.9 to 1.1 passes as a straight line.
    const double e = std::log(b.ns / a.ns) / std::log(b.work / a.work);
    if (std::abs(e - 1) <= 0.1) {
        std::printf("  a straight line: time ~ work^%.2f from the first row to the last\n", e);
    } else if (e < 1) {
        std::printf(
            "  below a straight line (time ~ work^%.2f from the first row to the last): a fixed "
            "cost"
            " a call weighs most at the small end\n",
            e);
    } else {
        std::printf(
            "  above a straight line (time ~ work^%.2f from the first row to the last): the cost a"
            " unit grows with the size\n",
            e);
    }
}

// A family of runs "NAME/x" as a table of x against time, with the growth each step shows: the
// exponent k of time - base ~ x^k between neighbours (1 is a straight line) and the cost per unit
// of x above the base (x = 0) run, where there is one. CPU time: the shared machine's other work
// lands in the real time of whole-level frames and bends the line.
void PrintGrowthOverBase(const Results& r, const std::string& family, const char* title,
                         const char* unit) {
    // x is read from the name, so "NAME/250" gives 250. What follows the slash must begin with a
    // number, because std::stod throws otherwise.
    std::vector<std::pair<double, double>> points;  // x, milliseconds
    for (const auto& [name, res] : r)
        if (name.rfind(family + "/", 0) == 0)
            points.emplace_back(std::stod(name.substr(family.size() + 1)),
                                res.cpuNanoseconds / 1e6);
    if (points.size() < 2) return;
    // Sorting by x brings the run at 0, if there is one, to the front where the next line looks
    // for it, and makes neighbours follow in rising x.
    std::sort(points.begin(), points.end());
    // Without a run at 0 nothing is subtracted, and the growth is that of the whole time.
    const double base = points.front().first == 0 ? points.front().second : 0;
    std::printf("\n%s:\n\n  %10s  %10s  %20s  %8s\n", title, unit, "cpu ms", "us per unit above 0",
                "growth");
    bool straight = true;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto [x, ms] = points[i];
        std::string perUnit = "", growth = "";
        // With a base of 2 ms, 3.5 ms at x = 1000 leaves 1.5 ms above it, or 1.5 us a unit.
        if (x > 0) perUnit = Format("%.3f", (ms - base) * 1e3 / x);
        // Logarithms need positive numbers, so both neighbours must have x above 0 and a time
        // above the base. Noise can put a small run at or below the base; its growth then stays
        // blank and does not count against the line.
        if (i > 0 && points[i - 1].first > 0 && ms - base > 0 && points[i - 1].second - base > 0) {
            // 0.4 ms above the base at 250 and 0.8 ms at 500 give an exponent of 1; 1.6 ms at 500
            // would give 2.
            const double k = std::log((ms - base) / (points[i - 1].second - base)) /
                             std::log(x / points[i - 1].first);
            growth = Format("x^%.2f", k);
            // One step outside 0.8 to 1.2 settles the verdict for the whole range, as later steps
            // cannot set it back to true.
            straight = straight && k > 0.8 && k < 1.2;
        }
        std::printf("  %10.0f  %10.3f  %20s  %8s\n", x, ms, perUnit.c_str(), growth.c_str());
    }
    std::printf("  %s\n", straight ? "a straight line over the range"
                                   : "not a straight line: see the growth column");
}

void Print(const std::vector<Row>& rows) {
    // The widths start at the lengths of the headings and grow to the longest cell, so all rows
    // must be measured before the first is printed. The verdict comes last and needs no width.
    size_t w[4] = {4, 7, 5, 4};
    for (const Row& row : rows) {
        w[0] = std::max(w[0], row.what.size());
        w[1] = std::max(w[1], row.figures.size());
        w[2] = std::max(w[2], row.ratio.size());
        w[3] = std::max(w[3], row.goal.size());
    }
    auto line = [&](const std::string& a, const std::string& b, const std::string& c,
                    const std::string& d, const std::string& e) {
        // The * takes its width from an int argument, hence the casts from size_t.
        std::printf("%-*s  %-*s  %-*s  %-*s  %s\n", static_cast<int>(w[0]), a.c_str(),
                    static_cast<int>(w[1]), b.c_str(), static_cast<int>(w[2]), c.c_str(),
                    static_cast<int>(w[3]), d.c_str(), e.c_str());
    };
    line("what", "figures", "ratio", "goal", "");
    for (const Row& row : rows)
        line(row.what, row.figures, row.ratio, row.goal,
             !row.met ? "" : (*row.met ? "met" : "NOT MET"));
}

}  // namespace

// Returns 2 for a missing argument or a file that cannot be used, and 0 once the report is
// printed. Missed goals show in the table but do not change the exit status.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_report RESULT.json...\n");
        return 2;
    }
    // All files are read before any row is made, since the two sides of a ratio may come from
    // different programs. One bad file ends the run before anything reaches standard output.
    Results results;
    for (int i = 1; i < argc; ++i) {
        std::string error;
        if (!Read(argv[i], results, error)) {
            std::fprintf(stderr, "bench_report: %s\n", error.c_str());
            return 2;
        }
    }
    std::vector<Row> rows;
    AddPaintRows(results, rows);
    AddLevelRows(results, rows);
    std::printf("Ratios (both sides measured in this run):\n\n");
    Print(rows);
    // The second name is given without its slash, which PrintGrowth adds itself. The work counter
    // must match the name the benchmark reports, or its rows are dropped.
    PrintGrowth(results, {"Stroke cost against brush radius, flat layer", "BM_StrokeRadius",
                          "radius", "touched/stroke", "texels"});
    PrintGrowth(results, {"Building a layer with grime on the sphere against its size",
                          "BM_BuildSphereLayerGrime", "size", "texels", "texels"});
    PrintGrowthOverBase(
        results, "BM_LevelFrameWithParticles",
        "How a level frame grows with live particles (the tyre level, each particle "
        "casting its collision ray)",
        "particles");
    std::printf("\nEvery benchmark (real time per iteration):\n\n");
    for (const auto& [name, r] : results) {
        // Below a millisecond the unit is us, even for very short runs: 50 ns prints as 0.050 us.
        const double ns = r.nanoseconds;
        if (ns >= 1e6)
            std::printf("  %-60s %12.3f ms\n", name.c_str(), ns / 1e6);
        else
            std::printf("  %-60s %12.3f us\n", name.c_str(), ns / 1e3);
    }
    return 0;
}
