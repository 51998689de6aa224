// The fake_telcon program the way end-to-end tests use it: it reports its port,
// greets each client with the server name and text, and echoes commands.
#include "child_process.h"
#include "fake_telcon_server.h"
#include "platform.h"
#include "telcon_conn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Passed as the `user` pointer of telcon_init, so on_text can reach it without a global.
struct Seen {
    std::string text;
};

// Appends by `length` and accumulates over calls, so the test does not depend on how the text is
// split up.
void on_text(void *user, const char *text, int length)
{
    ((Seen *)user)->text.append(text, (size_t)length);
}

TEST(FakeTelconProgram, GreetsAndEchoes)
{
    ASSERT_EQ(net_startup(), 1);
    ChildProcess server;
    ASSERT_TRUE(server.start("fake_telcon", {"-t", "20", "-n", "Fake Name", "-d", "10"}));
    std::string line;
    ASSERT_TRUE(server.read_line(&line, 10000)) << server.stderr_text();
    ASSERT_EQ(line.rfind("listening on 127.0.0.1:", 0), 0u) << line;
    int port = std::atoi(line.c_str() + 23);

    Seen seen;
    auto c = std::make_unique<telcon_conn>();
    telcon_init(c.get(), &seen, nullptr, on_text);
    ASSERT_EQ(telcon_connect(c.get(), "127.0.0.1", port, 0, tick_ms()), 1);
    bool sent = false;
    int64_t end = tick_ms() + 10000;
    // Ends when the echo is in or after 10 seconds; a time-out is reported by the text comparison
    // below.
    while (seen.text.find("> status\n") == std::string::npos && tick_ms() < end) {
        int bits = wait_for_events(c->socket, telcon_timeout_ms(c.get(), 20, tick_ms()), telcon_wants_write(c.get()));
        if (bits & WAIT_WRITABLE)
            telcon_on_writable(c.get(), tick_ms());
        if (bits & WAIT_READABLE)
            telcon_receive(c.get());
        // `sent` stays false unless the send returns 1, so a refused send is tried again on the
        // next pass.
        if (!sent && c->state == TELCON_CONNECTED)
            sent = telcon_send_command(c.get(), "status", 6) == 1;
    }
    // Comparing the whole text also checks the order and that the command was echoed once.
    EXPECT_EQ(seen.text, "fake telcon ready\n> status\n");
    EXPECT_STREQ(c->server_name, "Fake Name");
    telcon_reset(c.get());
}

} // namespace
