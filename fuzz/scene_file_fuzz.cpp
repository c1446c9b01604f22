// Scene files as the game loads them: JSON with comments, built through a real scene load into
// a fresh engine. A bad file must end in SceneLoadError (or a logged failed load), never a
// crash, a leak or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz/fuzz_probe.h"
#include "platform/audio/audio_source.h"
#include "platform/constraint/constraint.h"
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
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::exception&) {  // as ReadJsonFile turns them into errors
        return 0;
    }
    sudsy::Engine engine;
    const sudsy::SceneFileOptions options{SUDSY_SOURCE_DIR "/scenes/prefabs"};
    engine.RegisterScene("fuzz", [&doc, &options](sudsy::Engine& e, std::string& error) {
        try {
            sudsy::BuildScene(e, doc, "fuzz.json", options);
            return true;
        } catch (const sudsy::SceneLoadError& err) {
            error = err.what();
            return false;
        }
    });
    engine.LoadSceneNow("fuzz");
    return 0;
}
