/*
 * Recorder components append a line for each handler they receive to one shared list, which tests
 * compare with the order they expect. The fixture owns the engine, steps it by a chosen time and
 * turns log output to stderr off while a test runs. Its constructor empties the list, so a test
 * sees its own lines only.
 */
#pragma once
// A small engine for core tests: frames of a fixed time and a component that records calls.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace sudsy::test {

inline std::vector<std::string>& Journal() {
    // A local static in an inline function is one object for the whole program, so sources that
    // include this header share the list.
    static std::vector<std::string> j;
    return j;
}

// Records every lifecycle call as "<name>.<Handler>".
class Recorder : public ComponentOf<Recorder> {
    SUDSY_COMPONENT(Recorder)
public:
    std::string tagName = "r";
    Ref<Object> other;
    int calls = 0;

    void Note(const std::string& what) { Journal().push_back(tagName + "." + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Ping() {
        ++calls;
        Note("Ping");
    }
    void Say(std::string s) { Note("Say " + s); }
};

inline const TypeInfo& Recorder::Type() {
    static const TypeInfo t = TypeBuilder<Recorder>("Recorder")
                                  .Field("tagName", &Recorder::tagName)
                                  .Field("other", &Recorder::other)
                                  .Op("Ping", &Recorder::Ping)
                                  .Op("Say", &Recorder::Say)
                                  .Build();
    return t;
}

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        SetLogToStderr(false);
        // Members are built before this body, so the clear also drops lines recorded while they
        // were made.
        Journal().clear();
    }
    ~EngineTest() override { SetLogToStderr(true); }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    Engine engine;
    LogCapture log;
};

}  // namespace sudsy::test
