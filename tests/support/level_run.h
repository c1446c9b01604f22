#pragma once
// Plays a level headless with its bot script, as `sudsy --autoplay --levels NAME` would, and
// keeps the trace for the test to read.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game.h"

namespace sudsy::test {

// The award-picture fills ("FS1" to "FS3") a level reads as it wakes.
struct AwardFills {
    float FS1 = 0, FS2 = 0, FS3 = 0;
};

// The real game booted headless straight into a level (a fresh run state and saved preferences
// of its own), with these award fills in place when the level wakes. Null, with `error` filled,
// if it did not boot.
std::unique_ptr<Game> BootLevel(const std::string& scene, float dt, AwardFills fills,
                                std::string& error);

struct LevelRun {
    bool booted = false;
    std::string error;             // boot or script failure
    int handoffs = 0;              // `handoff` trace events seen
    double handoffSceneTime = -1;  // scene time of the first hand-off
    long frames = 0;
    std::vector<nlohmann::json> trace;

    std::vector<nlohmann::json> Events(const std::string& event) const;
    bool Logged(const std::string& text) const;
};

struct LevelRunOptions {
    std::string scene;
    std::string bot;          // path; empty: scenes/<file of the scene>.bot.json
    double maxSeconds = 240;  // of frame time
    double afterHandoff = 1;  // keep running this long after the first hand-off
    float dt = 1.0f / 60.0f;
    unsigned long long seed = 1;
    // A saved-preferences file to play with and keep (plays in a row); empty: a fresh one.
    std::string prefs;
};

LevelRun PlayLevel(const LevelRunOptions& options);

// A bot's run that booted, met no script failure, handed off exactly once and never logged a
// handler stopping on a missing reference or an error.
::testing::AssertionResult HandedOffOnce(const LevelRun& run);

// The level's bot at each frame time, each from a fresh save, hands off exactly once.
void ExpectTheBotHandsOffOnce(const std::string& scene, std::initializer_list<float> frameTimes);

// Scene time of the first event of this kind whose fields hold all of `fields`; -1 if none.
double FirstEventTime(const std::vector<nlohmann::json>& trace, const std::string& event,
                      const nlohmann::json& fields);

// Events of this kind whose fields hold all of `fields` ("audio" with name and action play).
int CountEvents(const std::vector<nlohmann::json>& trace, const std::string& event,
                const nlohmann::json& fields);
// Whether a log line contains `text`.
bool Logged(const std::vector<nlohmann::json>& trace, const std::string& text);
// Fails the test for every log line saying a handler stopped on a missing reference or an error.
void ExpectNoHandlerErrors(const std::vector<nlohmann::json>& trace);

}  // namespace sudsy::test
