// Scene files as the game loads them: JSON with comments, built through a real scene load into
// a fresh engine, then a few frames of it. A bad file must end in a load error naming it; any
// other exception, a crash, a leak or undefined behaviour is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz/fuzz_probe.h"
#include "platform/audio/audio_source.h"
#include "platform/constraint/constraint.h"
#include "platform/core/json_file.h"
#include "platform/core/log.h"
#include "platform/core/type.h"
#include "platform/io/scene_file.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace {

void RegisterOnce() {
    static const bool done = [] {
        sudsy::SetLogToStderr(false);
        sudsy::RegisterRenderAssets();
        sudsy::RegisterAudioAssets();
        sudsy::TypeRegistry& r = sudsy::TypeRegistry::Global();
        sudsy::RegisterTweenTypes(r);
        sudsy::RegisterUiTypes(r);
        sudsy::RegisterCameraTypes(r);
        sudsy::RegisterRenderTypes(r);
        sudsy::RegisterAudioTypes(r);
        sudsy::RegisterConstraintTypes(r);
        sudsy::fuzz::RegisterProbe(r);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegisterOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The game's own reader: the same nesting limit as a file from disk.
    sudsy::JsonParse parsed = sudsy::ParseJsonText(text, /*comments=*/true);
    if (!parsed.ok()) return 0;
    const nlohmann::json doc = std::move(parsed.value);
    sudsy::Engine engine;
    const sudsy::SceneFileOptions options{SUDSY_SOURCE_DIR "/scenes/prefabs"};
    engine.RegisterScene("fuzz", [&doc, &options](sudsy::Engine& e, std::string& error) {
        try {
            sudsy::BuildScene(e, doc, "fuzz.json", options);
            return true;
        } catch (const sudsy::SceneLoadError& err) {
            // A load error names the file; anything else escaping the loader is a fault.
            if (std::string(err.what()).rfind("fuzz.json: ", 0) != 0 &&
                std::string(err.what()).find("/scenes/prefabs/") == std::string::npos)
                std::abort();
            error = err.what();
            return false;
        } catch (...) {
            std::abort();
        }
    });
    if (!engine.LoadSceneNow("fuzz")) return 0;
    // What the scene does once it runs: wake, start, a few updates and the paint phase.
    for (int frame = 0; frame < 3; ++frame) engine.Frame(1.0f / 60.0f);
    return 0;
}
