// Completion callbacks: small captures kept in place, large ones in the pool, both run, copied
// and dropped like a std::function.
#include "platform/core/callback.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace sudsy {
namespace {

// Counts its live copies, so that a leak or a double destroy shows.
struct Counted {
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    static inline int live = 0;
    Counted() { ++live; }
    Counted(const Counted& o) : calls(o.calls) { ++live; }
    Counted(Counted&& o) noexcept : calls(std::move(o.calls)) { ++live; }
    ~Counted() { --live; }
};

TEST(Callback, RunsCopiesAndDropsSmallAndLargeCapturesAlike) {
    struct Case {
        const char* name;
        bool large;
    };
    for (const Case c : {Case{"in place", false}, Case{"from the pool", true}}) {
        SCOPED_TRACE(c.name);
        Counted::live = 0;
        {
            Counted counted;
            std::array<char, 200> padding{};
            Callback first = c.large ? Callback([counted, padding] { ++*counted.calls; })
                                     : Callback([counted] { ++*counted.calls; });
            (void)padding;
            Callback copy = first;
            Callback moved = std::move(first);
            EXPECT_FALSE(first) << "a moved-from callback is empty";
            copy();
            moved();
            EXPECT_EQ(*counted.calls, 2);
            copy = moved;  // over a live one: the old capture goes
            moved = nullptr;
            copy();
            EXPECT_EQ(*counted.calls, 3);
            EXPECT_EQ(Counted::live, 2) << "the original and the one left in `copy`";
        }
        EXPECT_EQ(Counted::live, 0) << "every copy destroyed once";
    }
}

TEST(Callback, AnEmptyFunctionStaysEmptyAndCallingNothingThrows) {
    const Callback fromEmpty = std::function<void()>();
    EXPECT_FALSE(fromEmpty);
    EXPECT_THROW(fromEmpty(), std::bad_function_call);
    int calls = 0;
    const Callback fromFunction = std::function<void()>([&] { ++calls; });
    ASSERT_TRUE(fromFunction);
    fromFunction();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace sudsy
