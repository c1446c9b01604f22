#pragma once
// The run state that survives scene loads (GameManager) and the saved-preference keys the game
// flow reads and writes.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/type.h"

namespace sudsy {

// Saved-preference keys of the game flow. Absent keys read 0, 0.0 or "".
namespace keys {
inline constexpr const char* kBegin = "Begin";  // int: 1 once the first level was chosen
inline constexpr const char* kSceneName =
    "SceneName";  // string: the level the next loading pass loads
inline constexpr const char* kLevelCounter =
    "LevelCounter";                                   // int: levels finished through next, plus one
inline constexpr const char* kDiamonds = "Diamonds";  // int: the diamond balance
inline constexpr const char* kFS1 = "FS1";            // float: award picture fills, 0 to 1
inline constexpr const char* kFS2 = "FS2";
inline constexpr const char* kFS3 = "FS3";
}  // namespace keys

// Scene names fixed in code.
inline constexpr const char* kLoadingScene = "Loading";
inline constexpr const char* kFirstLevel = "wind screen";

// The run flags. The first instance of a run lives on through every scene load; the copy each
// later loading pass brings destroys itself.
class GameManager : public ComponentOf<GameManager> {
    SUDSY_COMPONENT(GameManager)
public:
    // A rewarded video was watched to the end and its bonus is still unpaid.
    bool reward = false;
    // No level scene has been loaded yet in this run.
    bool isFirst = true;
    // A level was finished or skipped in this run: loading passes show the promotion first.
    bool IsCrossAdd = false;

    // The live instance; reads null (and raises a missing reference when used) without one.
    static Ref<GameManager> i;

    void Awake() override;
};

// For starting straight in a level (`--scene NAME`): makes what a first loading pass leaves
// behind (the run's GameManager with its flags, and the ad handler that started the ads package)
// and stores "Begin" and "SceneName" as that pass would. Call before loading the scene. Returns
// the live GameManager.
GameManager& PrepareFreshRun(Engine& engine, const std::string& sceneName);

}  // namespace sudsy
