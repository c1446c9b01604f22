// Scratch lent to a hot path: kept between calls, never shared with a re-entrant call.
#include "platform/core/reusable.h"

#include <gtest/gtest.h>

#include <vector>

namespace sudsy {
namespace {

TEST(Reusable, KeepsItsListBetweenLoansAndLendsAReentrantCallAnotherOne) {
    Reusable<std::vector<int>> scratch;
    const int* kept = nullptr;
    {
        auto outer = scratch.Lend();
        outer->assign(100, 1);
        kept = outer->data();
        auto inner = scratch.Lend();  // a handler entering the same path
        EXPECT_NE(&*inner, &*outer);
        EXPECT_TRUE(inner->empty());
        inner->push_back(2);
        EXPECT_EQ(outer->size(), 100u) << "the re-entrant call left the outer list alone";
    }
    auto again = scratch.Lend();
    EXPECT_EQ(again->data(), kept) << "the grown list is lent again, not reallocated";
    Reusable<std::vector<int>> copy = scratch;  // as a component's, by Instantiate
    EXPECT_TRUE(copy.Lend()->empty()) << "a copy starts empty";
}

}  // namespace
}  // namespace sudsy
