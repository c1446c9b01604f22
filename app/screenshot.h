#pragma once
// Pictures of frames as PNG files: every so many frames of a run, at moments the run asks for,
// the frame each ad screen comes up in, and on F12 in the window. Headless runs draw offscreen
// only the frames they keep.
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/backend/backend.h"

namespace sudsy {

struct ScreenshotSettings {
    std::string dir;       // made if missing
    int everyFrames = 60;  // 0: only the frames asked for with ShootNextFrame
    // Also the frame in which the banner, an ad card or the consent prompt comes up
    // ("ad_banner-000120", "ad_interstitial-...", "ad_rewarded-...", "ad_consent-...").
    bool adScreens = false;
    int width = 540;
    int height = 960;
};

class ScreenshotRecorder {
public:
    ScreenshotRecorder() = default;
    ~ScreenshotRecorder();
    ScreenshotRecorder(const ScreenshotRecorder&) = delete;
    ScreenshotRecorder& operator=(const ScreenshotRecorder&) = delete;

    // Makes the folder and, unless `drawing` is given (the window's back end), an offscreen
    // back end of its own. False with `error` saying why.
    bool Open(const ScreenshotSettings& settings, std::string& error, Backend* drawing = nullptr);
    // Draws and keeps frames from this engine's Draw phase; the engine must outlive the
    // recorder or be detached by its destruction first.
    void Attach(Engine& engine);
    // The next drawn frame is written as <dir>/<name>.png.
    void ShootNextFrame(const std::string& name);
    // Draws the scene as it stands and writes it as <dir>/<name>.png: for a moment after which
    // the run draws no more frames (the end of a level under autoplay).
    bool ShootNow(const std::string& name, std::string& error);
    // Writes the back end's last drawn frame as <dir>/<name>.png now.
    bool SaveLast(const std::string& name, std::string& error);

    const std::vector<std::string>& written() const { return written_; }
    bool open() const { return backend_ != nullptr; }

private:
    void OnDraw();
    void DrawOwn();
    bool Due() const;
    void NoteAdScreens();

    ScreenshotSettings settings_;
    std::unique_ptr<Backend> owned_;
    Backend* backend_ = nullptr;
    Engine* engine_ = nullptr;
    int handler_ = 0;
    std::vector<std::string> pending_;
    std::vector<std::string> written_;
    gfx::DrawList list_;
    ads::Overlay adsShown_;
};

// The file name for a picture of this frame of this scene: "wind_screen-000120".
std::string ScreenshotName(const std::string& scene, long frame);

}  // namespace sudsy
