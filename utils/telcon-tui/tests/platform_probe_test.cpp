// The platform layer from outside, behind pipes: MCP mode's standard input
// (reader thread, channel and wait as in the built program) and the terminal
// mode's refusal to run without a console.
#include "test_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

TEST(ProbeConsole, RefusesToRunWithoutOne)
{
    const char *args[] = {"-m", nullptr};
    test_process *probe = tproc_start("platform_probe", args);
    ASSERT_NE(probe, nullptr);
    tproc_close_input(probe);
    EXPECT_EQ(tproc_wait(probe, 10000), 1);
    tproc_free(probe);
}

class ProbeStdin : public testing::Test {
protected:
    void SetUp() override
    {
        const char *args[] = {"-M", nullptr};
        probe_ = tproc_start("platform_probe", args);
        ASSERT_NE(probe_, nullptr);
        ASSERT_TRUE(read_until("ready\n"));
    }
    void TearDown() override { tproc_free(probe_); }

    bool read_until(const std::string &text, int ms = 10000)
    {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (output_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > give_up)
                return false;
            char buffer[1024];
            int n = tproc_read(probe_, buffer, (int)sizeof buffer, 100);
            if (n == 0)
                return output_.find(text) != std::string::npos;
            if (n > 0)
                output_.append(buffer, (size_t)n);
        }
        return true;
    }

    long bytes_reported() const
    {
        long total = 0;
        for (size_t at = output_.find("data "); at != std::string::npos; at = output_.find("data ", at + 1))
            total += std::atol(output_.c_str() + at + 5);
        return total;
    }

    test_process *probe_ = nullptr;
    std::string output_;
};

TEST_F(ProbeStdin, HandsEverythingOverThenEnds)
{
    // More than the 64 KiB channel, so the reader has to wait for the main thread.
    std::string data(200000, 'x');
    ASSERT_EQ(tproc_write(probe_, data.data(), (int)data.size()), 1);
    tproc_close_input(probe_);
    ASSERT_TRUE(read_until("end\n")) << output_;
    EXPECT_EQ(bytes_reported(), 200000);
    EXPECT_EQ(output_.find('\r'), std::string::npos); // standard output is binary
    EXPECT_EQ(tproc_wait(probe_, 10000), 0);
}

TEST_F(ProbeStdin, EndsAtOnceOnEmptyInput)
{
    tproc_close_input(probe_);
    ASSERT_TRUE(read_until("end\n")) << output_;
    EXPECT_EQ(bytes_reported(), 0);
    EXPECT_EQ(tproc_wait(probe_, 10000), 0);
}

} // namespace
