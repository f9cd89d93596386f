// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// The sample logs in the repository are what logmaker makes of their descriptions.
TEST(SampleLogs, MatchTheirDescriptions) {
    for (const char* name : {"seu-sample.log", "broadcast-sample.log", "activity-sample.log"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read_file(std::string(SAMPLES_DIR) + "/" + name),
                  read_file(std::string(SOURCE_DIR) + "/examples/" + name));
    }
}

}  // namespace
