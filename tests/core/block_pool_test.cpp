// Kept storage for sequences and tweens: a freed block comes back, a live one never does.
#include "platform/core/block_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace sudsy {
namespace {

TEST(BlockPool, HandsAFreedBlockOutAgainButNeverOneStillInUse) {
    struct Case {
        size_t bytes;
    };
    // Within one size class, at its edges, in the large classes and past the pool (the ordinary
    // heap).
    for (const Case c : {Case{1}, Case{64}, Case{65}, Case{block_pool::kLargest},
                         Case{block_pool::kLargest + 1}, Case{3 * block_pool::kLargest},
                         Case{block_pool::kLargestKept}, Case{block_pool::kLargestKept + 1}}) {
        SCOPED_TRACE(c.bytes);
        std::vector<unsigned char*> live;
        for (int i = 0; i < 8; ++i) {
            auto* b = static_cast<unsigned char*>(block_pool::Take(c.bytes));
            std::memset(b, i, c.bytes);
            live.push_back(b);
        }
        EXPECT_EQ(std::set<unsigned char*>(live.begin(), live.end()).size(), live.size());
        block_pool::Give(live[3], c.bytes);
        auto* again = static_cast<unsigned char*>(block_pool::Take(c.bytes));
        if (block_pool::kKeepsBlocks && c.bytes <= block_pool::kLargestKept) {
            EXPECT_EQ(again, live[3]) << "the freed block is reused";
        }
        std::memset(again, 0xee, c.bytes);
        for (int i = 0; i < 8; ++i) {
            if (i == 3) continue;
            EXPECT_EQ(live[i][0], i) << "block " << i << " was handed out while in use";
            EXPECT_EQ(live[i][c.bytes - 1], i);
        }
        live[3] = again;
        for (unsigned char* b : live) block_pool::Give(b, c.bytes);
    }
}

TEST(BlockPool, SizesOfAnotherClassDoNotShareBlocks) {
    void* small = block_pool::Take(32);
    block_pool::Give(small, 32);
    void* large = block_pool::Take(200);
    EXPECT_NE(large, small) << "a 32-byte block is too small for 200 bytes";
    block_pool::Give(large, 200);
    // A large block of one power-of-two class is too small for the next.
    void* eightKb = block_pool::Take(2 * block_pool::kLargest);
    block_pool::Give(eightKb, 2 * block_pool::kLargest);
    void* more = block_pool::Take(2 * block_pool::kLargest + 1);
    EXPECT_NE(more, eightKb);
    block_pool::Give(more, 2 * block_pool::kLargest + 1);
}

}  // namespace
}  // namespace sudsy
