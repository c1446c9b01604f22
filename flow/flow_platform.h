#pragma once
// Internal: small scene moves the flow screens share (layout lookups, sounds, the audio output
// and listener).
#include "platform/core/engine.h"
#include "platform/core/ref.h"

namespace sudsy {

class AudioSource;

namespace flow {

// The component of this type on `object`, or a missing reference named `what`.
template <class T>
T& ComponentOn(Object& object, const char* what) {
    if (T* c = object.GetComponent<T>()) return *c;
    throw MissingReference(what);
}

// Child `index` of `parent`, or a missing reference naming the layout step that is absent.
Object& ChildAt(Object& parent, int index, const char* what);

// Re-parents a UI element keeping where it is on screen.
void ReparentKeepingScreenPosition(Object& child, Object& parent);

// Plays the source; an unset one raises the missing reference like any other.
void Play(const Ref<AudioSource>& source);
// Restarts the audio output with the configuration it has.
void RestartAudioOutput(Engine& engine);
// The main camera's audio listener.
void SetListenerEnabled(Engine& engine, bool on);

}  // namespace flow
}  // namespace sudsy
