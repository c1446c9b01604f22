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
    // The second function is the listener's interest: it decides which events reach the first one
    // and what Wanted answers. The returned number is needed to remove the listener.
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
        // The recorder ends with this block, so the names are copied out for the checks below.
        for (const auto& e : all.events()) everything.push_back(e["event"]);
    }
    trace::RemoveListener(picky);
    // False only if both the picky listener and the recorder have gone.
    EXPECT_FALSE(trace::Wanted("handoff"));
    // One handoff came before the recorder existed and one during its life; the haptic events were
    // filtered out.
    EXPECT_EQ(handoffs, (std::vector<std::string>{"handoff", "handoff"}));
    EXPECT_EQ(everything, (std::vector<std::string>{"haptic", "handoff"}));
}

TEST(Trace, NoticesHearTheirEventWithoutItsFieldsBeingBuilt) {
    int builds = 0;
    // Passed to Emit as a function rather than a value, so the count shows whether the fields were
    // ever built.
    const auto fields = [&] {
        ++builds;
        return nlohmann::json{{"scene", "Toilet"}};
    };
    // later also marks whether the second notice exists: while negative, the first notice adds it,
    // so it is added just once.
    int heard = 0, later = -1;
    const int notice = trace::AddNotice("handoff", [&] {
        ++heard;
        // A notice may add another while it is told: that one hears the next event.
        if (later < 0) later = trace::AddNotice("handoff", [&] { ++heard; });
    });
    trace::Emit("haptic", fields);
    trace::Emit("handoff", fields);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(builds, 0) << "nobody reads the fields";
    {
        trace::Recorder all;
        // The recorder reads fields, so they are built now, once. Both notices hear this event,
        // which takes heard from 1 to 3.
        trace::Emit("handoff", fields);
        EXPECT_EQ(builds, 1);
        ASSERT_EQ(all.Of("handoff").size(), 1u);
        EXPECT_EQ(all.Of("handoff")[0]["scene"], "Toilet");
    }
    EXPECT_EQ(heard, 3);
    trace::RemoveListener(notice);
    trace::RemoveListener(later);
    trace::Emit("handoff", fields);
    EXPECT_EQ(heard, 3);
    EXPECT_FALSE(trace::Wanted("handoff"));
}

// Code that asks before emitting still reaches a notice of its event.
TEST(Trace, ANoticeMakesItsEventWantedButNotItsFieldsRead) {
    int heard = 0;
    const int notice = trace::AddNotice("ui", [&] { ++heard; });
    EXPECT_TRUE(trace::Wanted("ui"));
    // A notice takes no fields, so code can learn that the event matters and still skip building
    // them.
    EXPECT_FALSE(trace::FieldsRead("ui"));
    EXPECT_FALSE(trace::Wanted("haptic"));
    if (trace::Wanted("ui")) trace::Emit("ui", {{"action", "click"}});
    EXPECT_EQ(heard, 1);
    trace::RemoveListener(notice);
    EXPECT_FALSE(trace::Wanted("ui"));
}

}  // namespace
}  // namespace sudsy
