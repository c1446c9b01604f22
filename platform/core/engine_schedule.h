#pragma once
// What the engine keeps of a delayed call or a running sequence. Private to the engine's own
// sources: the scheduler fills these in and the engine frees what is left when it goes.
#include <coroutine>
#include <memory>
#include <string>

#include "platform/core/block_pool.h"
#include "platform/core/engine.h"

namespace sudsy {

struct Engine::InvokeRecord {
    std::weak_ptr<RefTarget> target;
    Component* component;
    // The operation's name as its type keeps it: a call made while playing copies no name.
    const std::string* op;
    float delay;
    float repeat;
    double elapsed = 0;
    bool done = false;

    // Levels make these while they play: from kept storage.
    static void* operator new(size_t bytes) { return block_pool::Take(bytes); }
    static void operator delete(void* p, size_t bytes) noexcept { block_pool::Give(p, bytes); }
};

struct Engine::SequenceRecord {
    Engine* engine;
    SequenceId id;
    std::weak_ptr<RefTarget> owner;
    Component* component;
    Sequence::Handle top;
    std::coroutine_handle<> resumeAt;  // the innermost suspended sequence
    enum class Wait { None, Seconds, Frame } wait = Wait::None;
    float seconds = 0;
    double elapsed = 0;
    long startFrame = 0;
    bool done = false;

    // Levels make these while they play: from kept storage.
    static void* operator new(size_t bytes) { return block_pool::Take(bytes); }
    static void operator delete(void* p, size_t bytes) noexcept { block_pool::Give(p, bytes); }

    // Suspended at `h` until the wait is over, counted from this frame of its own engine.
    void WaitFrom(std::coroutine_handle<> h, Wait kind) {
        resumeAt = h;
        wait = kind;
        elapsed = 0;
        startFrame = engine->time.frameCount;
    }
};

}  // namespace sudsy
