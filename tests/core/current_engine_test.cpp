// The current engine: the newest one alive, and a clear error when there is none.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/current.h"
#include "platform/core/engine.h"

namespace sudsy::test {
namespace {

TEST(CurrentEngine, IsTheNewestAliveAndAnErrorNamingWhatToMakeWhenNoneIs) {
    EXPECT_FALSE(Engine::HasCurrent());
    try {
        Engine::Current();
        FAIL() << "no engine is alive";
    } catch (const MissingService& e) {
        EXPECT_NE(std::string(e.what()).find("Engine"), std::string::npos) << e.what();
    }
    auto first = std::make_unique<Engine>();
    auto second = std::make_unique<Engine>();
    EXPECT_EQ(&Engine::Current(), second.get());
    // One that goes out of turn must not leave the current one pointing at it.
    first.reset();
    EXPECT_EQ(&Engine::Current(), second.get());
    second.reset();
    EXPECT_FALSE(Engine::HasCurrent());
}

// Counts the frames its sequence resumes in.
class FrameCounter : public ComponentOf<FrameCounter> {
    SUDSY_COMPONENT(FrameCounter)
public:
    int resumes = 0;
    Sequence Count() {
        for (;;) {
            co_await NextFrame();
            ++resumes;
        }
    }
};
const TypeInfo& FrameCounter::Type() {
    static const TypeInfo t = TypeBuilder<FrameCounter>("FrameCounter").Build();
    return t;
}

TEST(CurrentEngine, ASequenceWaitsByTheFramesOfItsOwnEngineNotTheCurrentOne) {
    Engine own;
    Engine newer;  // current, and far ahead in frames
    for (int i = 0; i < 10; ++i) newer.Frame(1.0f / 60);
    auto& counter = own.CreateObject("counter").AddComponent<FrameCounter>();
    own.StartSequence(counter, counter.Count());
    for (int i = 0; i < 3; ++i) own.Frame(1.0f / 60);
    EXPECT_EQ(counter.resumes, 3);
}

}  // namespace
}  // namespace sudsy::test
