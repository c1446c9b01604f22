/*
 * Saves frames as PNG files from a handler in the engine's Draw phase. Names wait in pending_, put
 * there by callers or by the check for newly shown ad screens, and a due frame is written once
 * under each of them. The recorder draws only when Open made it a back end of its own; with a
 * borrowed one it captures what the owner last drew. Open has to succeed before a picture can be
 * written, and the queue is served only after Attach.
 */
#include "app/screenshot.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/core/log.h"

namespace sudsy {

// The handler captures this, so it must not outlive the recorder. With no current engine left,
// engine_ may dangle and is not touched.
ScreenshotRecorder::~ScreenshotRecorder() {
    if (engine_ != nullptr && handler_ != 0 && Engine::HasCurrent())
        engine_->RemovePhaseHandler(handler_);
}

bool ScreenshotRecorder::Open(const ScreenshotSettings& settings, std::string& error,
                              Backend* drawing) {
    settings_ = settings;
    std::error_code ec;
    std::filesystem::create_directories(settings.dir, ec);
    // A folder that already exists leaves ec clear.
    if (ec || !std::filesystem::is_directory(settings.dir)) {
        error = "cannot make the screenshot folder '" + settings.dir + "'";
        return false;
    }
    // owned_ stays empty here, which is how DrawOwn knows to leave drawing to the lender. The
    // width and height settings then go unused.
    if (drawing != nullptr) {
        backend_ = drawing;
        return true;
    }
    BackendConfig config;
    config.kind = BackendKind::Offscreen;
    config.width = settings.width;
    config.height = settings.height;
    owned_ = OpenBackend(config, error);
    if (!owned_) return false;
    backend_ = owned_.get();
    return true;
}

void ScreenshotRecorder::Attach(Engine& engine) {
    engine_ = &engine;
    // The window draws every frame itself; then this only writes what it drew.
    handler_ = engine.AddPhaseHandler(Phase::Draw, phase_order::kScreenshot, [this] { OnDraw(); });
}

void ScreenshotRecorder::ShootNextFrame(const std::string& name) {
    pending_.push_back(name);
}

bool ScreenshotRecorder::Due() const {
    if (!pending_.empty()) return true;
    // The first frame, then every so many after it.
    return settings_.everyFrames > 0 && (engine_->time.frameCount - 1) % settings_.everyFrames == 0;
}

// Asks for a picture of each ad screen in the frame it comes up.
void ScreenshotRecorder::NoteAdScreens() {
    const ads::Mediation* ads = ads::Mediation::Installed();
    const ads::Overlay now = ads != nullptr ? ads->overlay() : ads::Overlay{};
    // Updated even when ad pictures are off, so each comparison is with the previous frame.
    const ads::Overlay was = std::exchange(adsShown_, now);
    if (!settings_.adScreens) return;
    const long frame = engine_->time.frameCount;
    if (now.banner && !was.banner) pending_.push_back(ScreenshotName("ad banner", frame));
    if (now.consentPrompt && !was.consentPrompt)
        pending_.push_back(ScreenshotName("ad consent", frame));
    // Comparing the kind also catches one card replacing another with no gap between them.
    if (now.cardUp() && now.card != was.card) {
        const bool rewarded = now.card == ads::Overlay::Card::Rewarded;
        pending_.push_back(ScreenshotName(rewarded ? "ad rewarded" : "ad interstitial", frame));
    }
}

// The window draws every frame itself; an offscreen back end of our own draws only on demand.
void ScreenshotRecorder::DrawOwn() {
    if (!owned_ || engine_ == nullptr) return;
    BuildDrawList(*engine_, backend_->size(), list_);
    backend_->Draw(list_);
}

void ScreenshotRecorder::OnDraw() {
    // Runs on every frame and ahead of Due, so a screen that has just come up makes this same
    // frame due.
    NoteAdScreens();
    if (backend_ == nullptr || !Due()) return;
    DrawOwn();
    std::vector<std::string> names;
    // Emptied before writing, so a name whose save fails is logged and not tried again.
    names.swap(pending_);
    if (names.empty())
        names.push_back(ScreenshotName(engine_->sceneName(), engine_->time.frameCount));
    for (const std::string& name : names) {
        std::string error;
        if (!SaveLast(name, error)) Log("screenshots: " + error);
    }
}

bool ScreenshotRecorder::ShootNow(const std::string& name, std::string& error) {
    if (backend_ == nullptr) {
        error = "no back end to draw with";
        return false;
    }
    DrawOwn();
    return SaveLast(name, error);
}

bool ScreenshotRecorder::SaveLast(const std::string& name, std::string& error) {
    gfx::Image image;
    if (backend_ == nullptr || !backend_->Capture(image)) {
        error = "no frame has been drawn yet";
        return false;
    }
    const std::string path = (std::filesystem::path(settings_.dir) / (name + ".png")).string();
    if (!WritePng(path, image, error)) return false;
    written_.push_back(path);
    return true;
}

// Each character that is not a letter or digit becomes an underscore: "Level 3!" at frame 7 gives
// "level_3_-000007". Zero padding keeps names in frame order up to 999999.
std::string ScreenshotName(const std::string& scene, long frame) {
    std::string slug;
    for (const char c : scene)
        slug += std::isalnum(static_cast<unsigned char>(c))
                    ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                    : '_';
    if (slug.empty()) slug = "frame";
    char number[24];
    std::snprintf(number, sizeof number, "-%06ld", frame);
    return slug + number;
}

}  // namespace sudsy
