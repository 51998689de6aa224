/*
 * Checks that the build stamp is a 25-character text with its separators and zone sign in fixed
 * columns.
 */
#include "ut_path.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(BuildStamp, DateTextHasDateTimeAndZone)
{
    const char *date = Ut_build_date();
    ASSERT_NE(date, nullptr);
    // "YYYY-MM-DD HH:MM:SS +ZZZZ"
    ASSERT_EQ(std::strlen(date), 25u) << date;
    EXPECT_EQ(date[4], '-');
    EXPECT_EQ(date[10], ' ');
    EXPECT_TRUE(date[20] == '+' || date[20] == '-');
}
