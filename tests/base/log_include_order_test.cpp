// The log header reads the same whatever was included before it: here the object streams' header,
// whose tolva::io::detail must not capture the log's own helpers.
#include "base/streams/stream_ops.hpp"
#include "base/logging/log.hpp"

#include <gtest/gtest.h>

TEST(LogIncludeOrder, ChannelsAfterTheStreamHeaderKeepTheirTagsAndRecords) {
    EXPECT_EQ(tolva::io::log_error.tag(), "tolva.io");
    EXPECT_EQ(tolva::log_error.tag(), "");
    EXPECT_EQ(tolva::io::log_error.level(), tolva::kLogError);
}
