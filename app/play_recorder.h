#pragma once
// Records what the player did (pointer, touches, keys, the window's focus and back button) and
// how long each frame lasted, as an input script that a headless run replays frame for frame:
// a player's bug report becomes a run anyone can repeat.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "platform/input/input.h"

namespace sudsy {

struct PlayStart {
    using Values =
        std::map<std::string, std::variant<std::int32_t, float, std::string>, std::less<>>;
    std::uint64_t seed = 1;
    std::string scene;  // empty: the game's first scene
    bool adsWaitForPlayer = true;
    Values prefs;  // the save as the play began
};

class PlayRecorder : public InputListener {
public:
    PlayRecorder(std::string path, PlayStart start);

    void OnInputEvent(const InputEvent& event) override;
    void OnInputFrame() override;
    void OnFocus(bool focused);
    void OnBack();
    // Called as each frame starts, with its length.
    void OnFrame(float seconds);

    // Writes the whole play so far (atomically: a crash leaves the last whole copy); false with
    // `error` filled when it cannot.
    bool Write(std::string& error);
    // Every few seconds of play, so a crash loses little; reports a failure once.
    void WriteNowAndThen();

    const std::string& path() const { return path_; }

private:
    void Pending(const ScriptEvent& event) { pending_.push_back(ScriptEventJson(event)); }

    std::string path_;
    PlayStart start_;
    std::vector<float> frameTimes_;
    nlohmann::json steps_ = nlohmann::json::array();
    nlohmann::json pending_ = nlohmann::json::array();
    long inputFrames_ = 0;  // frames whose input has been taken in
    long stepFrame_ = 1;    // the frame the steps so far run up to
    long writtenAt_ = 0;
    bool reported_ = false;
};

}  // namespace sudsy
