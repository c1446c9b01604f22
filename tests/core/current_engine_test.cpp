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

}  // namespace
}  // namespace sudsy::test
