#pragma once
// Plays a level headless with its bot script, as `sudsy --autoplay --levels NAME` would, and
// keeps the trace for the test to read.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sudsy::test {

struct LevelRun {
    bool booted = false;
    std::string error;               // boot or script failure
    int handoffs = 0;                // `handoff` trace events seen
    double handoffSceneTime = -1;    // scene time of the first hand-off
    long frames = 0;
    std::vector<nlohmann::json> trace;

    std::vector<nlohmann::json> Events(const std::string& event) const;
    bool Logged(const std::string& text) const;
};

struct LevelRunOptions {
    std::string scene;
    std::string bot;              // path; empty: scenes/<file of the scene>.bot.json
    double maxSeconds = 240;      // of frame time
    double afterHandoff = 1;      // keep running this long after the first hand-off
    float dt = 1.0f / 60.0f;
    unsigned long long seed = 1;
};

LevelRun PlayLevel(const LevelRunOptions& options);

}  // namespace sudsy::test
