// The OS-free parts of the platform layer and the few platform calls a test can
// make without a console: error texts, the clock, the wait and the stdin channel.
#include "platform.h"
#include "platform_internal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct TrimCase {
    const char *text;
    int code;
    const char *expected;
};

TEST(ErrorText, CutsTrailingLineEndsBlanksAndDots)
{
    const TrimCase cases[] = {
        {"Access is denied.\r\n", 5, "Access is denied"},
        {"Connection refused", 111, "Connection refused"},
        {"No such host is known. ", 11001, "No such host is known"},
        {"a.b", 1, "a.b"},
        {"", 10061, "error 10061"},
        {" . .\r\n", 7, "error 7"},
        {"...", -3, "error -3"},
    };
    for (const TrimCase &c : cases) {
        SCOPED_TRACE(c.text);
        char text[256];
        std::strcpy(text, c.text);
        finish_error_text(text, sizeof text, c.code);
        EXPECT_STREQ(text, c.expected);
    }
}

TEST(ErrorText, SystemTextsAreTrimmed)
{
    // Any code the system knows gives a text without a line end or final dot;
    // one it does not know still gives a text.
    for (int code : {1, 2, 13}) {
        std::string text = system_error_text(code);
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.back(), '.');
        EXPECT_NE(text.back(), '\n');
        EXPECT_EQ(text.find('\r'), std::string::npos);
    }
    EXPECT_NE(std::string(system_error_text(987654)), "");
}

TEST(PlatformClock, IsMonotonicMilliseconds)
{
    int64_t a = tick_ms();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    int64_t b = tick_ms();
    EXPECT_GE(b - a, 40); // the Windows tick count moves in steps of up to 16 ms
    EXPECT_LT(b - a, 5000);
}

TEST(PlatformWait, TimesOutWithNothingToWatch)
{
    ASSERT_EQ(net_startup(), 1);
    int64_t start = tick_ms();
    EXPECT_EQ(wait_for_events(SOCKET_NONE, 60, 0), 0);
    EXPECT_GE(tick_ms() - start, 40);
}

class StdinChannel : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(stdin_channel_init(channel_), 1); }
    void TearDown() override
    {
        stdin_channel_free(channel_);
        delete channel_;
    }
    stdin_channel *channel_ = new stdin_channel();
};

TEST_F(StdinChannel, HandsBytesOverInOrderAndReportsTheEnd)
{
    uint8_t out[STDIN_TAKE_MAX];
    EXPECT_EQ(stdin_channel_pending(channel_), 0);
    EXPECT_EQ(stdin_channel_take(channel_, out), 0);

    std::string data(STDIN_TAKE_MAX + 100, 'x');
    data[0] = 'a';
    data.back() = 'z';
    stdin_channel_put(channel_, data.data(), (int)data.size());
    EXPECT_EQ(stdin_channel_pending(channel_), 1);
    ASSERT_EQ(stdin_channel_take(channel_, out), STDIN_TAKE_MAX);
    EXPECT_EQ(out[0], 'a');
    stdin_channel_end(channel_);
    EXPECT_EQ(stdin_channel_pending(channel_), 1);
    ASSERT_EQ(stdin_channel_take(channel_, out), 100);
    EXPECT_EQ(out[99], 'z');
    EXPECT_EQ(stdin_channel_take(channel_, out), -1);
    EXPECT_EQ(stdin_channel_pending(channel_), 1);
}

TEST_F(StdinChannel, ReaderWaitsWhileTheChannelIsFull)
{
    const int total = STDIN_CHANNEL_SIZE + 3 * STDIN_TAKE_MAX + 17;
    std::string data(total, '\0');
    for (int i = 0; i < total; ++i)
        data[i] = (char)(i * 7);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        stdin_channel_put(channel_, data.data(), total);
        stdin_channel_end(channel_);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load()); // the channel holds only 64 KiB

    std::string got;
    uint8_t out[STDIN_TAKE_MAX];
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        int n = stdin_channel_take(channel_, out);
        if (n < 0)
            break;
        got.append((const char *)out, (size_t)n);
        if (n == 0) {
            if (std::chrono::steady_clock::now() > give_up)
                break;
            event_wait(channel_->data_event);
        }
    }
    reader.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(got.size(), data.size());
    EXPECT_TRUE(got == data);
}

// The process's channel stops reporting input once its end has been taken, so
// the MCP loop can go on waiting for a pending call without waking at once.
TEST(ProcessStdin, NothingIsPendingOnceTheEndIsTaken)
{
    ASSERT_EQ(stdin_channel_init(&g_stdin_channel), 1);
    uint8_t out[STDIN_TAKE_MAX];
    stdin_channel_put(&g_stdin_channel, "ab", 2);
    stdin_channel_end(&g_stdin_channel);
    EXPECT_EQ(stdin_pending(), 1);
    EXPECT_EQ(stdin_take(out), 2);
    EXPECT_EQ(stdin_pending(), 1);
    EXPECT_EQ(stdin_take(out), -1);
    EXPECT_EQ(stdin_pending(), 0);
    EXPECT_EQ(stdin_take(out), -1);
    stdin_channel_free(&g_stdin_channel);
}

TEST(PlatformEvents, WakeAWaitingThreadOnce)
{
    plat_event *event = event_create();
    ASSERT_NE(event, nullptr);
    std::atomic<int> woken{0};
    std::thread waiter([&] {
        event_wait(event);
        woken = 1;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(woken.load(), 0);
    event_signal(event);
    waiter.join();
    EXPECT_EQ(woken.load(), 1);
    event_destroy(event);
}

} // namespace
