#pragma once
// Plays levels with their bots the way a player moves through the game: the level until its
// level-complete screen is up, then through the loading scene to the next one. Autoplay, the soak
// and the level benchmarks all go through here.
#include <functional>
#include <string>

#include "app/game.h"

namespace sudsy {

class ScreenshotRecorder;

inline constexpr const char* kLoadingScene = "Loading";

struct LevelResult {
    std::string scene;
    long frames = 0;
    double seconds = 0;
    std::string result;
    bool ok = false;
};

class LevelPlayer {
public:
    // `shots` may be null; it takes the first, hand-off and complete pictures of each level.
    LevelPlayer(Game& game, const Options& options, ScreenshotRecorder* shots)
        : game_(game), options_(options), shots_(shots) {}

    // Plays the level now loaded with its bot until its level-complete screen is up.
    LevelResult PlayCurrentLevel();
    // From the level-complete screen (or the loading scene) to the next level; false if none
    // came within a minute of frames.
    bool GoToNextLevel(const std::string& from);

    // Plays from the level now loaded until a level comes round again (one round of the
    // roster), calling `onLevel` after each. False if a level failed or no next level came.
    bool PlayRound(const std::function<void(const LevelResult&)>& onLevel);

    // Called after each frame with its wall-clock time in milliseconds.
    void SetFrameObserver(std::function<void(double ms)> observer) {
        observer_ = std::move(observer);
    }

private:
    void Step(LevelResult& r);
    // A picture of the next drawn frame; ShootNow draws one at once.
    void Shoot(const std::string& scene, const std::string& moment);
    void ShootNow(const std::string& scene, const std::string& moment);

    Game& game_;
    const Options& options_;
    ScreenshotRecorder* shots_;
    std::function<void(double)> observer_;
};

}  // namespace sudsy
