// One frame with something in every step of it, checked against the order docs/frame.md gives.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/core/engine_fixture.h"

namespace sudsy::test {
namespace {

// Each step of the frame as docs/frame.md names it, and what the probes below write when they run
// in it. The time step has no handler: the first entry that sees the new frame count stands for it.
struct FrameStep {
    std::string heading;
    std::vector<std::string> entries;
};

const std::vector<FrameStep>& FrameSteps() {
    static const std::vector<FrameStep> steps = {
        {"Input", {"input"}},
        {"Time", {"time"}},
        {"Physics steps", {"fixed update", "physics step"}},
        {"Pointer events", {"pointer events"}},
        {"Start and per-frame handlers", {"start", "update"}},
        {"Delayed calls and sequences", {"delayed call", "sequence resume"}},
        {"Tweens", {"tween"}},
        {"Animation", {"animation"}},
        {"After all frame handlers", {"late update"}},
        {"Constraints", {"constraints"}},
        {"Paint", {"paint"}},
        {"Draw", {"draw"}},
        {"End of frame", {"end of frame", "destroy", "scene load"}},
    };
    return steps;
}

// What ran, in order; "time" goes in as soon as something sees the frame count move on.
class FrameJournal {
public:
    void Arm(long frameCount) {
        entries_.clear();
        lastFrame_ = frameCount;
        armed_ = true;
    }
    void Note(const std::string& what) {
        if (!armed_) return;
        const long frame = Engine::Current().time.frameCount;
        if (frame != lastFrame_) {
            entries_.push_back("time");
            lastFrame_ = frame;
        }
        entries_.push_back(what);
    }
    const std::vector<std::string>& entries() const { return entries_; }

private:
    std::vector<std::string> entries_;
    long lastFrame_ = 0;
    bool armed_ = false;
};

FrameJournal& Ran() {
    static FrameJournal journal;
    return journal;
}

// Behaviours, a delayed call and a sequence that resumes once a frame.
class PhaseProbe : public ComponentOf<PhaseProbe> {
    SUDSY_COMPONENT(PhaseProbe)
public:
    void Start() override {
        engine().StartSequence(*this, EveryFrame());
        // Fires in the second frame: 0.01 s of the first frame have passed, 0.03 s after the
        // second.
        engine().Invoke(*this, "Ping", 0.02f);
    }
    void FixedUpdate() override { Ran().Note("fixed update"); }
    void Update() override { Ran().Note("update"); }
    void LateUpdate() override { Ran().Note("late update"); }
    void Ping() { Ran().Note("delayed call"); }
    Sequence EveryFrame() {
        for (;;) {
            co_await NextFrame();
            Ran().Note("sequence resume");
        }
    }
};
const TypeInfo& PhaseProbe::Type() {
    static const TypeInfo t =
        TypeBuilder<PhaseProbe>("PhaseProbe").Op("Ping", &PhaseProbe::Ping).Build();
    return t;
}

// Writes `onStart` when it starts, `onAwake` when it wakes and `onDestroy` when it goes.
class NoteProbe : public ComponentOf<NoteProbe> {
    SUDSY_COMPONENT(NoteProbe)
public:
    std::string onAwake, onStart, onDestroy;
    void Awake() override { NoteIf(onAwake); }
    void Start() override { NoteIf(onStart); }
    void OnDestroy() override { NoteIf(onDestroy); }

private:
    static void NoteIf(const std::string& what) {
        if (!what.empty()) Ran().Note(what);
    }
};
const TypeInfo& NoteProbe::Type() {
    static const TypeInfo t = TypeBuilder<NoteProbe>("NoteProbe").Build();
    return t;
}

class FrameOrder : public EngineTest {
protected:
    FrameOrder() {
        engine.RegisterScene("Next", [](Engine& e, std::string&) {
            e.CreateObject("arrival").AddComponent<NoteProbe>().onAwake = "scene load";
            return true;
        });
        const std::pair<Phase, const char*> handlers[] = {
            {Phase::Input, "input"},
            {Phase::PhysicsStep, "physics step"},
            {Phase::Tweens, "tween"},
            {Phase::Animation, "animation"},
            {Phase::Constraints, "constraints"},
            {Phase::Paint, "paint"},
            {Phase::Draw, "draw"},
            {Phase::EndOfFrame, "end of frame"},
        };
        for (const auto& [phase, entry] : handlers)
            engine.AddPhaseHandler(phase, 0, [entry] { Ran().Note(entry); });
        // Something made by a pointer event starts before the frame's updates.
        engine.AddPhaseHandler(Phase::PointerEvents, 0, [this] {
            Ran().Note("pointer events");
            if (engine.time.frameCount == 2)
                engine.CreateObject("latecomer").AddComponent<NoteProbe>().onStart = "start";
        });
    }
};

TEST_F(FrameOrder, EveryStepRunsInTheOrderTheFrameNotesGive) {
    engine.CreateObject("probe").AddComponent<PhaseProbe>();
    Object& doomed = engine.CreateObject("doomed");
    doomed.AddComponent<NoteProbe>().onDestroy = "destroy";
    engine.Frame(0.01f);  // shorter than a physics step: the probe starts, nothing steps

    Ran().Arm(engine.time.frameCount);
    engine.Destroy(&doomed);
    engine.LoadScene("Next");
    engine.Frame(engine.time.fixedDeltaTime);  // 0.03 s accrued: exactly one physics step

    std::vector<std::string> expected;
    for (const FrameStep& step : FrameSteps())
        expected.insert(expected.end(), step.entries.begin(), step.entries.end());
    EXPECT_EQ(Ran().entries(), expected);
}

TEST(FrameNotes, ListTheStepsOfTheFrameInTheOrderTheyRun) {
    std::ifstream notes(std::string(SUDSY_SOURCE_DIR) + "/docs/frame.md");
    ASSERT_TRUE(notes) << "docs/frame.md is missing";
    const std::regex item(R"(^(\d+)\. \*\*([^*]+)\*\*)");
    std::vector<std::string> headings;
    std::string line;
    while (std::getline(notes, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, item)) continue;
        EXPECT_EQ(std::stoul(m[1].str()), headings.size() + 1) << line;
        headings.push_back(m[2].str());
    }
    std::vector<std::string> expected;
    for (const FrameStep& step : FrameSteps()) expected.push_back(step.heading);
    EXPECT_EQ(headings, expected);
}

}  // namespace
}  // namespace sudsy::test
