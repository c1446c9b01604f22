// Who hears which trace events, and the check hot code makes before building an event's fields.
#include "platform/core/trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sudsy {
namespace {

TEST(Trace, ListenersHearTheEventsTheyWantAndNothingIsWantedWithoutThem) {
    EXPECT_FALSE(trace::Wanted("haptic")) << "no file and no listener";
    std::vector<std::string> handoffs, everything;
    const int picky =
        trace::AddListener([&](const nlohmann::json& e) { handoffs.push_back(e["event"]); },
                           [](std::string_view event) { return event == "handoff"; });
    EXPECT_TRUE(trace::Wanted("handoff"));
    EXPECT_FALSE(trace::Wanted("haptic"));
    trace::Emit("haptic", {{"request", "pattern"}});
    trace::Emit("handoff");
    {
        trace::Recorder all;
        EXPECT_TRUE(trace::Wanted("haptic")) << "a listener without an interest wants every event";
        trace::Emit("haptic");
        trace::Emit("handoff");
        for (const auto& e : all.events()) everything.push_back(e["event"]);
    }
    trace::RemoveListener(picky);
    EXPECT_FALSE(trace::Wanted("handoff"));
    EXPECT_EQ(handoffs, (std::vector<std::string>{"handoff", "handoff"}));
    EXPECT_EQ(everything, (std::vector<std::string>{"haptic", "handoff"}));
}

}  // namespace
}  // namespace sudsy
