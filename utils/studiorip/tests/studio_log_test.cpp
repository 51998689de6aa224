// Log routing: error lines to standard error, the rest to standard output,
// nothing with -l, long messages cut to the buffer.
#include <gtest/gtest.h>

#include "studio_log.h"

namespace {

struct Captured {
    std::string out, err;
};

// Resets g_Options before and after f, so the flags of one test can't leak into the next. Both
// streams are captured around f alone and handed back apart, which lets a test tell where a line
// went.
template <class F>
Captured capture(unsigned flags, F f)
{
    g_Options = StudioOptions{};
    g_Options.flags = flags;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    Captured c{testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    g_Options = StudioOptions{};
    return c;
}

TEST(Log, RoutesErrorLinesToStandardError)
{
    Captured c = capture(0, [] {
        log_puts("WARNING: careful");
        log_print("ERROR: bad %d", 7);
        // Without the colon this line is not an error line and lands on standard output.
        log_puts("ERROR");
        log_print("%s", "progress");
    });
    EXPECT_EQ(c.out, "WARNING: careful\nERROR\nprogress\n");
    EXPECT_EQ(c.err, "ERROR: bad 7\n");
}

TEST(Log, SilentOptionWritesNothing)
{
    Captured c = capture(OPT_NO_LOG, [] {
        log_puts("ERROR: hidden");
        log_print("shown? %d", 1);
        print_banner();
    });
    EXPECT_EQ(c.out, "");
    EXPECT_EQ(c.err, "");
}

TEST(Log, CutsLongMessagesToTheBuffer)
{
    std::string text(2500, 'x');
    Captured c = capture(0, [&] { log_print("%s", text.c_str()); });
    // The newline comes on top of the 2047 characters that survive, so it isn't lost in the cut.
    EXPECT_EQ(c.out, std::string(2047, 'x') + "\n");
}

TEST(Log, BannerEndsWithTheDashLine)
{
    Captured c = capture(0, [] { print_banner(); });
    std::string dashes(50, '-');
    // 39 is the 37 characters of the title plus the newline on either side of it.
    EXPECT_EQ(c.out.compare(0, 39, "\nLongrun Studio Model Decompiler 1.2.1\n"), 0);
    EXPECT_EQ(c.out.substr(c.out.size() - 51), dashes + "\n");
    EXPECT_EQ(std::count(c.out.begin(), c.out.end(), '\n'), 4);
}

} // namespace
