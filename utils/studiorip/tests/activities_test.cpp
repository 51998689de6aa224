// Activity names: where the file is found, how its lines become names.
#include <gtest/gtest.h>

#include "activities.h"
#include "studio_log.h"
#include "test_dir.h"

namespace {

// Runs load_activities in its own test directory, with the path variable and g_Options cleared
// first so that no earlier test decides where the file is found. The tests write activities.txt,
// call load, and then read the names back by index. Since load also returns the captured error
// output, a test can require a silent success or an exact message.
class ActivitiesTest : public testing::Test {
protected:
    void SetUp() override
    {
        unset_env("STUDIORIP_ACT_PATH");
        dir.enter();
        g_Options = StudioOptions{};
    }
    void TearDown() override { unset_env("STUDIORIP_ACT_PATH"); }

    // Loads and returns the error output.
    std::string load(int expect_ok)
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_activities("studiorip"), expect_ok);
        return testing::internal::GetCapturedStderr();
    }

    TestDir dir;
};

// CR LF and bare LF both end a line. The blank third line still takes index 2, so ACT_WALK stays
// at 3, and it counts although the file ends without a line end.
TEST_F(ActivitiesTest, NamesLinesFromZeroWithoutLineEnds)
{
    write_file("activities.txt", "ACT_RESET\r\nACT_IDLE\n\nACT_WALK");
    EXPECT_EQ(load(1), "");
    ASSERT_EQ(activity_count(), 4);
    EXPECT_STREQ(activity_name(0), "ACT_RESET");
    EXPECT_STREQ(activity_name(1), "ACT_IDLE");
    EXPECT_STREQ(activity_name(2), "");
    EXPECT_STREQ(activity_name(3), "ACT_WALK");
    EXPECT_EQ(activity_name(4), nullptr);
    EXPECT_EQ(activity_name(-1), nullptr);
}

// A name holds at most 255 characters. The 300-character line becomes names of 255 and 45, which
// moves "last" to index 3, while the line of exactly 255 must not leave an empty name behind.
TEST_F(ActivitiesTest, SplitsLinesLongerThanTheBuffer)
{
    std::string exact(255, 'x'), longer(300, 'y');
    write_file("activities.txt", exact + "\n" + longer + "\r\nlast\n");
    EXPECT_EQ(load(1), "");
    ASSERT_EQ(activity_count(), 4);
    EXPECT_EQ(std::string(activity_name(0)), exact);
    EXPECT_EQ(std::string(activity_name(1)), std::string(255, 'y'));
    EXPECT_EQ(std::string(activity_name(2)), std::string(45, 'y'));
    EXPECT_STREQ(activity_name(3), "last");
}

TEST_F(ActivitiesTest, EmptyFileLoadsNoNames)
{
    write_file("activities.txt", "");
    EXPECT_EQ(load(1), "");
    EXPECT_EQ(activity_count(), 0);
    EXPECT_EQ(activity_name(0), nullptr);
}

// The variable names a directory that doesn't exist, so success shows the local file was enough.
TEST_F(ActivitiesTest, WorkingDirectoryWinsOverTheVariable)
{
    write_file("activities.txt", "HERE\n");
    set_env("STUDIORIP_ACT_PATH", "does-not-exist");
    EXPECT_EQ(load(1), "");
    EXPECT_STREQ(activity_name(0), "HERE");
}

TEST_F(ActivitiesTest, FindsTheFileThroughTheVariable)
{
    std::filesystem::create_directory("acts");
    write_file("acts/activities.txt", "THERE\n");
    // The directory may be given bare or with either kind of slash at its end.
    for (const char *value : {"acts", "acts/", "acts\\"}) {
        SCOPED_TRACE(value);
        set_env("STUDIORIP_ACT_PATH", value);
        EXPECT_EQ(load(1), "");
        EXPECT_STREQ(activity_name(0), "THERE");
    }
}

TEST_F(ActivitiesTest, ReportsAMissingFile)
{
    // With the variable unset the message tells where to put the file; once it is set, a failed
    // open gives the shorter message.
    EXPECT_EQ(load(0), "ERROR: Couldn't find file activities.txt.\nPlace activities.txt beside studiorip or set "
                       "STUDIORIP_ACT_PATH environment variable.\n");
    set_env("STUDIORIP_ACT_PATH", "nowhere");
    EXPECT_EQ(load(0), "ERROR: Couldn't open file activities.txt.\n");
}

} // namespace
