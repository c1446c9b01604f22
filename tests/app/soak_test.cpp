/*
 * Checks how a long run is judged: FrameTimes gives percentiles of frame times, and JudgeSoak
 * turns a list of per-round figures into a verdict with a summary. The tests start from rounds
 * that are all steady, spoil chosen figures and look at the verdict and a piece of its summary.
 * What is tolerated depends on the number of rounds, so lists of 50, 20, 8 and 2 are tried.
 */
#include "app/soak.h"
#include <algorithm>

#include <gtest/gtest.h>

namespace sudsy {
namespace {

TEST(FrameTimes, PercentilesAreNearestRank) {
    FrameTimes t;
    EXPECT_EQ(t.Percentile(99), 0) << "no frames yet";
    // Added from slowest to fastest, so an answer that relied on the order of arrival would be
    // wrong. With the values 1 to 100, the 99th smallest is 99, and percentile 0 gives the
    // smallest.
    for (int ms = 100; ms >= 1; --ms) t.Add(ms);
    EXPECT_EQ(t.Percentile(50), 50);
    EXPECT_EQ(t.Percentile(99), 99);
    EXPECT_EQ(t.Percentile(100), 100);
    EXPECT_EQ(t.Percentile(0), 1);
}

// Fifty rounds: five warm up, rounds 6 to 10 and 46 to 50 are the windows compared.
std::vector<RoundFigures> SteadyRounds() {
    std::vector<RoundFigures> rounds(50, RoundFigures{5, 5, 100.0, 4.0, 0.2, 1.0});
    rounds[0].residentMb = 90;  // memory still filling during warm-up does not count
    rounds[0].p99Ms = 5;
    return rounds;
}

// One way of spoiling the steady rounds and the verdict it should get. The change is a plain
// function pointer, so the lambdas in the table cannot capture anything.
struct SoakCase {
    const char* name;
    void (*change)(std::vector<RoundFigures>&);
    bool ok;
    const char* failure;  // in the summary when not ok
};

TEST(Soak, JudgesMemoryGrowthFrameTimeDriftAndFailedLevels) {
    // The rows sit on both sides of the limits. Resident memory of 101.5 in one late round is
    // enough to fail, whereas a p99 of 3 in one late round passes and 1.2 in three of the last
    // five does not.
    const SoakCase cases[] = {
        {"steady", [](std::vector<RoundFigures>&) {}, true, ""},
        {"memory within 1 %", [](auto& r) { r.back().residentMb = 100.9; }, true, ""},
        {"memory past 1 %", [](auto& r) { r.back().residentMb = 101.5; }, false, "memory grew"},
        {"pages given back and taken again are no growth",
         [](auto& r) {
             // Sets indexes 2, 4 and so on to 102. Both compared windows contain such rounds, 6
             // and 8 in the first, 46 and 48 in the last, so their highest values agree.
             for (size_t i = 2; i < r.size(); i += 2) r[i].residentMb = 102;
         },
         true, ""},
        {"one slow round is not a drift", [](auto& r) { r[49].p99Ms = 3; }, true, ""},
        {"the tail slowed", [](auto& r) { r[47].p99Ms = r[48].p99Ms = r[49].p99Ms = 1.2; }, false,
         "p99 drifted"},
        {"a level failed", [](auto& r) { r[7].passed = 4; }, false, "1 levels failed"},
        {"heap noise of a few hundred bytes",
         [](auto& r) {
             // Adds 0, 0.3 and 0.6 KB in turn, which wobbles but never climbs.
             for (size_t i = 0; i < r.size(); ++i) r[i].heapMb += (i % 3) * 0.3 / 1024;
         },
         true, ""},
        {"heap filling during the first half",
         [](auto& r) {
             // Climbs by 0.01 MB a round up to 0.2 MB at index 20, then stays flat for the rest of
             // the fifty.
             for (size_t i = 0; i < r.size(); ++i) r[i].heapMb += std::min<size_t>(i, 20) * 0.01;
         },
         true, ""},
        {"a leak of 3 KB a round under the resident limit",
         [](auto& r) {
             // By the last round this adds 49 * 3 = 147 KB. The resident figures are untouched, so
             // the heap's steady climb is the sole sign of the leak.
             for (size_t i = 0; i < r.size(); ++i) r[i].heapMb += i * 3.0 / 1024;
         },
         false, "the heap grew round after round"},
    };
    for (const SoakCase& c : cases) {
        auto rounds = SteadyRounds();
        c.change(rounds);
        const SoakVerdict v = JudgeSoak(rounds);
        EXPECT_EQ(v.ok, c.ok) << c.name << ": " << v.summary;
        EXPECT_NE(v.summary.find(c.failure), std::string::npos) << c.name << ": " << v.summary;
        EXPECT_EQ(v.warmUpRounds, 5) << c.name;
    }
}

TEST(Soak, AShortSoakJudgesMemoryButNotTheFrameTimeTail) {
    std::vector<RoundFigures> rounds(8, RoundFigures{5, 5, 100, 4, 0.2, 1});
    // Twice the steady p99 in the last two rounds, yet the verdict stays ok: with eight rounds the
    // summary says the tail was not judged.
    rounds[6].p99Ms = rounds[7].p99Ms = 2;
    EXPECT_TRUE(JudgeSoak(rounds).ok) << JudgeSoak(rounds).summary;
    EXPECT_NE(JudgeSoak(rounds).summary.find("not judged"), std::string::npos);
    // The same 3 KB a round as in the long soak, which must be caught in a short one too.
    for (size_t i = 0; i < rounds.size(); ++i) rounds[i].heapMb += i * 3.0 / 1024;
    EXPECT_FALSE(JudgeSoak(rounds).ok) << JudgeSoak(rounds).summary;
}

// A rise to 103.3 would be too much in the fifty-round soak, but passes under the 5 % limit used
// here; 106 is past that limit as well.
TEST(Soak, AShortSoakLeavesResidentSwingsToTheHeapTrendButCatchesGrossGrowth) {
    struct Case {
        double lastResidentMb;
        bool ok;
    };
    // Twenty rounds, as the test command's soak: windows of three rounds.
    for (const Case c : {Case{103.3, true}, Case{106, false}}) {
        std::vector<RoundFigures> rounds(20, RoundFigures{5, 5, 100, 4, 0.2, 1});
        rounds.back().residentMb = c.lastResidentMb;
        const SoakVerdict v = JudgeSoak(rounds);
        EXPECT_EQ(v.ok, c.ok) << v.summary;
        EXPECT_NE(v.summary.find("limit 5 %"), std::string::npos) << v.summary;
    }
}

// With too little to compare, the verdict is not ok, so a soak cut short cannot pass as a good
// one.
TEST(Soak, TooFewRoundsIsNoVerdict) {
    const SoakVerdict v =
        JudgeSoak(std::vector<RoundFigures>(2, RoundFigures{5, 5, 100, 4, 0.2, 1}));
    EXPECT_FALSE(v.ok);
    EXPECT_NE(v.summary.find("at least 3 rounds"), std::string::npos) << v.summary;
}

}  // namespace
}  // namespace sudsy
