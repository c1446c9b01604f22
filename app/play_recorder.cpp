/*
 * Collects a live play's input and frame times and writes them out as a JSON script that can
 * replay it. Events gather in a pending list until the next input frame, which turns them into one
 * step, with a wait before it if frames have passed since the last step. Each write holds the
 * whole play so far, along with the state it started from.
 */
#include "app/play_recorder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/core/log.h"

namespace sudsy {

namespace {
constexpr long kFramesBetweenWrites = 300;
}

PlayRecorder::PlayRecorder(std::string path, PlayStart start)
    : path_(std::move(path)), start_(std::move(start)) {}

void PlayRecorder::OnInputEvent(const InputEvent& event) {
    Pending({.target = ScriptEvent::Target::Input, .input = event, .focused = true});
}

void PlayRecorder::OnFocus(bool focused) {
    Pending({.target = ScriptEvent::Target::Focus, .input = {}, .focused = focused});
}

void PlayRecorder::OnBack() {
    Pending({.target = ScriptEvent::Target::Back, .input = {}, .focused = true});
}

void PlayRecorder::OnFrame(float seconds) {
    frameTimes_.push_back(seconds);
}

// A script's steps run from its first frame; a wait of n frames begun in frame k lets the next
// step run in frame k + n, before that frame takes its input in, as the events did.
void PlayRecorder::OnInputFrame() {
    ++inputFrames_;
    if (pending_.empty()) return;
    // With the last step in frame 10 and new events taken in frame 14, this adds a wait of 4 and
    // then the events.
    if (inputFrames_ > stepFrame_) steps_.push_back({{"wait_frames", inputFrames_ - stepFrame_}});
    stepFrame_ = inputFrames_;
    steps_.push_back({{"input", std::move(pending_)}});
    pending_ = nlohmann::json::array();
}

bool PlayRecorder::Write(std::string& error) {
    namespace fs = std::filesystem;
    nlohmann::json prefs = nlohmann::json::object();
    for (const auto& [key, value] : start_.prefs)
        std::visit([&](const auto& v) { prefs[key] = v; }, value);
    // The closing wait goes onto a copy, because recording may continue after this write and the
    // wait must not stay among the real steps. A play of 500 frames whose last step was in frame
    // 480 closes with a wait of 20.
    nlohmann::json steps = steps_;
    // The run lasts as long as the play did.
    const long frames = static_cast<long>(frameTimes_.size());
    if (frames > stepFrame_ || steps.empty())
        steps.push_back({{"wait_frames", std::max(0L, frames - stepFrame_)}});
    const nlohmann::json script = {
        {"recorded",
         {{"version", 1},
          {"seed", start_.seed},
          {"scene", start_.scene},
          {"ads", start_.adsWaitForPlayer ? "player" : "scripted"},
          {"prefs", prefs},
          {"frame_times", frameTimes_}}},
        {"steps", steps},
    };
    const std::string temporary = path_ + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << script.dump(1) << '\n';
        // Flushing before the test brings a failed write to light here, while the previous
        // recording at `path_` is still untouched.
        out.flush();
        if (!out) {
            error = "cannot write the recording " + temporary;
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path_, ec);
    if (ec) {
        error = "cannot put the recording in place at " + path_ + ": " + ec.message();
        return false;
    }
    writtenAt_ = static_cast<long>(frameTimes_.size());
    return true;
}

void PlayRecorder::WriteNowAndThen() {
    if (static_cast<long>(frameTimes_.size()) - writtenAt_ < kFramesBetweenWrites) return;
    std::string error;
    if (!Write(error) && !reported_) {
        reported_ = true;
        Log("record: " + error);
        std::fprintf(stderr, "sudsy: %s\n", error.c_str());
    }
    // Moved on after a failure too, so the next try comes 300 frames later and not on the next
    // call.
    writtenAt_ = static_cast<long>(frameTimes_.size());
}

}  // namespace sudsy
