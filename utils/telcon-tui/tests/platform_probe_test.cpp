// The platform layer from outside, behind pipes: MCP mode's standard input
// (reader thread, channel and wait as in the built program) and the terminal
// mode's refusal to run without a console.
#include "child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Generous: under Wine a process start alone can take seconds. Standard error
// is a text stream (CR LF on Windows), so its message is matched without line end.
constexpr int kProbeMs = 10000;

TEST(ProbeConsole, RefusesToRunWithoutOne)
{
    ChildProcess probe;
    ASSERT_TRUE(probe.start("platform_probe", {"-m"}));
    probe.close_stdin();
    int code = -1;
    ASSERT_TRUE(probe.wait_exit(kProbeMs, &code));
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(probe.wait_stderr("telcon-tui: must run in a console window", kProbeMs))
        << probe.stderr_text();
}

class ProbeStdin : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(probe_.start("platform_probe", {"-M"}));
        std::string line;
        ASSERT_TRUE(probe_.read_line(&line, kProbeMs)) << probe_.stderr_text();
        ASSERT_EQ(line, "ready");
    }

    // Sums the "data N" lines up to the closing "end"; -1 when that line does
    // not come or another one does.
    long bytes_until_end()
    {
        long total = 0;
        std::string line;
        while (probe_.read_line(&line, kProbeMs)) {
            // Standard output is binary: no CR before the LF.
            if (line == "end")
                return total;
            if (line.rfind("data ", 0) != 0 || line.find('\r') != std::string::npos) {
                ADD_FAILURE() << "unexpected line '" << line << "'";
                return -1;
            }
            total += std::atol(line.c_str() + 5);
        }
        ADD_FAILURE() << "no end line; standard error: " << probe_.stderr_text();
        return -1;
    }

    ChildProcess probe_;
};

TEST_F(ProbeStdin, HandsEverythingOverThenEnds)
{
    // More than the 64 KiB channel, so the reader has to wait for the main thread.
    ASSERT_TRUE(probe_.write(std::string(200000, 'x')));
    probe_.close_stdin();
    EXPECT_EQ(bytes_until_end(), 200000);
    int code = -1;
    ASSERT_TRUE(probe_.wait_exit(kProbeMs, &code));
    EXPECT_EQ(code, 0);
}

TEST_F(ProbeStdin, EndsAtOnceOnEmptyInput)
{
    probe_.close_stdin();
    EXPECT_EQ(bytes_until_end(), 0);
    int code = -1;
    ASSERT_TRUE(probe_.wait_exit(kProbeMs, &code));
    EXPECT_EQ(code, 0);
}

} // namespace
