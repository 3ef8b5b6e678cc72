/*
 * Checks that the time stamp for now has 14 digits and a Z, and that a buffer without room for it
 * gives 0.
 */
#include <cstring>
#include <ctime>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/utc_timestamp.h"

TEST(UtcTimestamp, GeneralizedTimeOfNow) {
    char stamp[32];
    time_t before = time(nullptr);
    ASSERT_EQ(utcTimestamp(stamp, sizeof stamp), 15);
    time_t after = time(nullptr);
    ASSERT_THAT(stamp, testing::MatchesRegex("[0-9]{14}Z"));

    struct tm parts = {};
    ASSERT_NE(strptime(stamp, "%Y%m%d%H%M%SZ", &parts), nullptr);
    // timegm reads the fields as UTC, where mktime would apply the local time zone.
    time_t stamped = timegm(&parts);
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
}

TEST(UtcTimestamp, TooSmallBufferGivesNothing) {
    char stamp[15];
    // The 15 characters need a 16th byte for the terminator.
    EXPECT_EQ(utcTimestamp(stamp, sizeof stamp), 0);
    EXPECT_EQ(utcTimestamp(stamp, 16), 15);
    EXPECT_EQ(utcTimestamp(nullptr, 16), 0);
}
