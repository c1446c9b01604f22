// These tests break files on purpose by the thousand; their log lines are read through
// LogCapture, so stderr stays quiet.
#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace sudsy {
namespace {

class QuietLog : public ::testing::Environment {
public:
    void SetUp() override { SetLogToStderr(false); }
    void TearDown() override { SetLogToStderr(true); }
};

[[maybe_unused]] ::testing::Environment* const kQuietLog =
    ::testing::AddGlobalTestEnvironment(new QuietLog);

}  // namespace
}  // namespace sudsy
