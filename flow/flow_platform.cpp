#include "flow/flow_platform.h"

#include "platform/audio/audio_source.h"
#include "platform/render/camera.h"

namespace sudsy::flow {

Object& ChildAt(Object& parent, int index, const char* what) {
    Transform* child = parent.transform().GetChild(index);
    if (child == nullptr) throw MissingReference(what);
    return child->object();
}

void ReparentKeepingScreenPosition(Object& child, Object& parent) {
    // A root canvas places UI elements at their screen points, so the world pose is the screen
    // position.
    child.transform().SetParent(&parent.transform(), true);
}

void Play(const Ref<AudioSource>& source) {
    source->Play();
}

void RestartAudioOutput(Engine& engine) {
    engine.Service<AudioService>().output().Restart();
}

void SetListenerEnabled(Engine&, bool on) {
    Camera* camera = Camera::main();
    if (camera == nullptr) throw MissingReference("main camera");
    if (auto* listener = camera->object().GetComponent<AudioListener>()) listener->SetEnabled(on);
}

}  // namespace sudsy::flow
