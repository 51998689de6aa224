// The TELCON connection against the fake server: connecting, the waiting state,
// frames in and out, the malformed-frame rule and the disconnect reasons.
#include "telcon_conn.h"

#include "fake_telcon_server.h"
#include "platform.h"
#include "test_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives a telcon_conn through connecting, waiting, traffic and disconnecting, against
// FakeTelconServer or a bare loopback listener. The Connection fixture gives its Recorder to
// telcon_init as the callbacks' user pointer, so messages and console texts land in vectors that
// the tests compare. The connection advances only inside telcon calls made by the test, mostly
// through pump, on which connect_open, connect_up and deliver are built. Timer tests skip pump and
// pass made-up times instead, so that they need not wait for real seconds.
struct Status {
    int severity;
    std::string text;
};

// Both callbacks append here in the order they are called. A text is stored before on_text runs,
// so an action that drops the connection still leaves the text that set it off on record.
struct Recorder {
    std::vector<Status> status;
    std::vector<std::string> texts;
    std::function<void(const std::string &)> on_text; // optional extra action
};

void record_status(void *user, int severity, const char *text)
{
    ((Recorder *)user)->status.push_back({severity, text});
}

void record_text(void *user, const char *text, int length)
{
    // The length decides what is copied, not a terminator: "a\0b" with length 3 is kept as three
    // bytes.
    Recorder *r = (Recorder *)user;
    r->texts.emplace_back(text, (size_t)length);
    // Calling an empty std::function throws, hence the test for tests that set no action.
    if (r->on_text)
        r->on_text(r->texts.back());
}

class Connection : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(net_startup(), 1);
        // Comes before the server start: when that start fails, TearDown still runs and then
        // resets an initialised connection.
        telcon_init(conn_.get(), &rec_, record_status, record_text);
        ASSERT_TRUE(server_.start());
        // The port is read after start(). The result has the host:port form that the connection
        // uses in its messages.
        address_ = "127.0.0.1:" + std::to_string(server_.port());
    }
    void TearDown() override
    {
        // The callbacks write to rec_, which is declared after conn_ and so destroyed before it.
        // Closing the connection here happens while both still exist.
        telcon_reset(conn_.get());
        server_.stop();
    }

    // Runs the connection the way the modes' loops do until done() or time-out.
    bool pump(const std::function<bool()> &done, int ms = 3000)
    {
        telcon_conn *c = conn_.get();
        int64_t give_up = tick_ms() + ms;
        // done() is tested before the clock, so a condition that already holds succeeds without
        // touching the socket. A done() that stays false turns pump into "run for about ms", which
        // some tests use on purpose.
        while (!done()) {
            int64_t now = tick_ms();
            if (now > give_up)
                return false;
            // Sleeps 10 ms at most, or less when the connection's own deadline is nearer, so a
            // change made by the server is noticed soon.
            int bits = wait_for_events(c->socket, telcon_timeout_ms(c, 10, now), telcon_wants_write(c));
            // The wait may have used up time, so the handlers and timers get a fresh reading.
            now = tick_ms();
            // A non-blocking connect signals its end as writability. Handling that first lets the
            // receive below find the connection already open.
            if (bits & WAIT_WRITABLE)
                telcon_on_writable(c, now);
            if (bits & WAIT_READABLE)
                telcon_receive(c);
            // Runs in every round, also when no event came, because the connect time-out and the
            // waiting notice have no socket event to trigger them.
            telcon_check_timers(c, now);
        }
        return true;
    }
    // The state is looked at once per round. One that is entered and left within a single round is
    // missed, so wait for TELCON_WAITING only while the server has not sent a frame yet.
    bool pump_state(int state, int ms = 3000)
    {
        return pump([&] { return conn_->state == state; }, ms);
    }
    // Ends in TELCON_WAITING: the TCP connection stands, but no frame has arrived.
    void connect_open()
    {
        // Taken before the connect, since the server may count the new client at any moment after
        // it. Comparing with served + 1 also works for a second connect within the same test.
        int served = server_.clients();
        ASSERT_EQ(telcon_connect(conn_.get(), "127.0.0.1", server_.port(), 0, tick_ms()), 1);
        ASSERT_TRUE(pump_state(TELCON_WAITING));
        // Script steps go to the client being served: make sure it is this one.
        ASSERT_TRUE(server_.wait_clients(served + 1, 3000));
    }
    void connect_up()
    {
        connect_open();
        // An empty PRNT frame is enough to leave the waiting state and yields no text, so
        // rec_.texts stays as it was.
        server_.write(fake_prnt(""));
        ASSERT_TRUE(pump_state(TELCON_CONNECTED));
        // Drops the "connected to" message, so tests that start here count only the messages that
        // follow.
        rec_.status.clear();
    }
    // Sends bytes from the server and runs the connection until they are handled:
    // a marker text after them shows when that is (or the connection drops).
    void deliver(const std::string &bytes)
    {
        // Frames are handled in order, so once this text is the last one recorded, all bytes sent
        // before it have been dealt with. A test must not send the same text itself.
        static const std::string marker = "#handled";
        server_.write(bytes + fake_prnt(marker));
        // The disconnected state ends the wait too, because after a drop the marker is never
        // delivered.
        ASSERT_TRUE(pump([&] {
            return conn_->state == TELCON_DISCONNECTED || (!rec_.texts.empty() && rec_.texts.back() == marker);
        }));
        // Takes the marker out again, leaving only the test's own texts. After a drop there may be
        // none to take.
        if (!rec_.texts.empty() && rec_.texts.back() == marker)
            rec_.texts.pop_back();
    }

    std::unique_ptr<telcon_conn> conn_ = std::make_unique<telcon_conn>();
    Recorder rec_;
    FakeTelconServer server_;
    std::string address_;
};

// Checks what SetUp's telcon_init leaves behind. ConnectTimesOut relies on the 5000 ms default
// seen here.
TEST_F(Connection, InitLeavesItClosed)
{
    EXPECT_EQ(conn_->state, TELCON_DISCONNECTED);
    EXPECT_EQ(conn_->socket, (intptr_t)SOCKET_NONE);
    EXPECT_EQ(conn_->connect_timeout_ms, 5000);
    EXPECT_EQ(telcon_is_open(conn_.get()), 0);
    EXPECT_EQ(telcon_wants_write(conn_.get()), 0);
}

TEST_F(Connection, WaitsForTheFirstFrameThenConnects)
{
    connect_open();
    ASSERT_EQ(rec_.status.size(), 1u);
    EXPECT_EQ(rec_.status[0].severity, TELCON_INFO);
    EXPECT_EQ(rec_.status[0].text, "connected to " + address_);
    EXPECT_STREQ(conn_->display_address, address_.c_str());
    EXPECT_STREQ(conn_->last_error, "");
    EXPECT_EQ(telcon_is_open(conn_.get()), 1);

    // Any complete frame counts as acceptance, even one with an unknown tag, and its payload does
    // not reach the text callback.
    server_.write(fake_frame("XTRA", "ignored"));
    ASSERT_TRUE(pump_state(TELCON_CONNECTED));
    EXPECT_EQ(rec_.status.size(), 1u); // no notice was shown, so no acceptance message
    EXPECT_TRUE(rec_.texts.empty());
}

TEST_F(Connection, WaitingNoticeAndAcceptance)
{
    connect_open();
    // While waiting, deadline holds the time at which the notice is due. The times passed below
    // are set around it, so the test does not sleep.
    int64_t notice_at = conn_->deadline;
    // The result is the smaller of the caller's limit and the time left: 300 ms left gives 300
    // under a limit of 1000 but 100 under a limit of 100. A deadline 5 ms past gives 0, not -5,
    // and a limit of -1 means none, so the 300 left count.
    EXPECT_EQ(telcon_timeout_ms(conn_.get(), 1000, notice_at - 300), 300);
    EXPECT_EQ(telcon_timeout_ms(conn_.get(), 100, notice_at - 300), 100);
    EXPECT_EQ(telcon_timeout_ms(conn_.get(), 1000, notice_at + 5), 0);
    EXPECT_EQ(telcon_timeout_ms(conn_.get(), -1, notice_at - 300), 300);

    // One millisecond early does nothing; the exact due time already shows the notice.
    telcon_check_timers(conn_.get(), notice_at - 1);
    EXPECT_EQ(conn_->waiting_notice_shown, 0);
    telcon_check_timers(conn_.get(), notice_at);
    ASSERT_EQ(rec_.status.size(), 2u);
    EXPECT_EQ(rec_.status[1].text,
              "waiting for the server to accept the connection, it serves one TELCON client at a time");
    // The notice appears once, and waiting has no time-out: 5 seconds later there is no second
    // message and the state is unchanged.
    telcon_check_timers(conn_.get(), notice_at + 5000);
    EXPECT_EQ(rec_.status.size(), 2u);
    EXPECT_EQ(conn_->state, TELCON_WAITING);
    // With the notice shown no deadline is left, so the same time that gave 0 above now gives the
    // caller's full 1000.
    EXPECT_EQ(telcon_timeout_ms(conn_.get(), 1000, notice_at + 5), 1000);

    server_.write(fake_prnt("hello\n"));
    ASSERT_TRUE(pump_state(TELCON_CONNECTED));
    // The acceptance message is the third one. It appears only because the notice came first;
    // WaitsForTheFirstFrameThenConnects shows the case without it.
    ASSERT_EQ(rec_.status.size(), 3u);
    EXPECT_EQ(rec_.status[2].severity, TELCON_INFO);
    EXPECT_EQ(rec_.status[2].text, "the server accepted the connection");
    ASSERT_TRUE(pump([&] { return rec_.texts.size() == 1; }));
    EXPECT_EQ(rec_.texts[0], "hello\n");
}

// texts lists the expected callback calls in order; an empty list means the frame must cause none.
struct PrntCase {
    const char *name;
    std::string frame;
    std::vector<std::string> texts;
};

TEST_F(Connection, DeliversConsoleText)
{
    connect_up();
    // Console text starts at byte 40 of a frame: a 12-byte header plus these 28 bytes. None of
    // them is NUL, so any that slipped into a text would show in the comparison.
    const std::string prefix(28, '\x07');
    const PrntCase cases[] = {
        {"40 bytes: no text", fake_frame("PRNT", prefix), {}},
        {"41 bytes", fake_frame("PRNT", prefix + "x"), {"x"}},
        {"trailing NULs cut", fake_frame("PRNT", prefix + std::string("ab\0\0\0", 5)), {"ab"}},
        {"all NUL", fake_frame("PRNT", prefix + std::string(4, '\0')), {}},
        {"inner NUL kept", fake_frame("PRNT", prefix + std::string("a\0b", 3)), {std::string("a\0b", 3)}},
        {"short PRNT", fake_frame("PRNT", "tiny"), {}},
        {"other tags skipped", fake_frame("ZZZZ", "PRNT-looking payload") + fake_prnt("after"), {"after"}},
        {"two frames in one write", fake_prnt("one\n") + fake_prnt("two\n"), {"one\n", "two\n"}},
        {"header only", fake_frame("PRNT", ""), {}},
    };
    for (const PrntCase &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one connection, so the texts of the previous case have to go first.
        rec_.texts.clear();
        deliver(c.frame);
        EXPECT_EQ(rec_.texts, c.texts);
        EXPECT_EQ(conn_->state, TELCON_CONNECTED);
        // Bytes left in the buffer would be taken for the start of the next case's frame.
        EXPECT_EQ(conn_->recv_length, 0);
    }
}

TEST_F(Connection, FrameSplitAcrossWritesIsHandledOnceComplete)
{
    connect_up();
    std::string frame = fake_prnt("split text\n");
    // The cuts fall after byte 5, inside the 12-byte header, and after byte 35, still before the
    // text at byte 40. The pauses are there so that the pieces arrive in separate reads.
    server_.write(frame.substr(0, 5));
    server_.pause(60);
    server_.write(frame.substr(5, 30));
    server_.pause(60);
    server_.write(frame.substr(35));
    ASSERT_TRUE(pump([&] { return !rec_.texts.empty(); }));
    EXPECT_EQ(rec_.texts, std::vector<std::string>{"split text\n"});
    EXPECT_EQ(conn_->recv_length, 0);
}

// A null server_name means the loop does not compare the name for that case.
struct AdonCase {
    const char *name;
    std::string frame;
    const char *server_name;
};

TEST_F(Connection, TakesTheServerName)
{
    connect_up();
    // The order matters. The 70-character name is cut to 63, and the 15-byte frame after it (12 +
    // 3) must leave that name alone; the check after the loop covers both. In the tab case "a"
    // fills column 0 and the tab runs to column 8, which makes seven spaces.
    const AdonCase cases[] = {
        {"plain", fake_adon("Brumel Server"), "Brumel Server"},
        {"declared longer than the frame", fake_adon("short", 200), "short"},
        {"declared shorter", fake_adon("abcdef", 3), "abc"},
        {"controls dropped, tabs expanded", fake_adon("a\tb\x01\x1b[1m"), "a       b[1m"},
        {"cut to the field", fake_adon(std::string(70, 'n')), nullptr},
        {"15-byte frame ignored", fake_frame("ADON", std::string(3, '\0')), nullptr},
    };
    for (const AdonCase &c : cases) {
        SCOPED_TRACE(c.name);
        deliver(c.frame);
        if (c.server_name) {
            EXPECT_STREQ(conn_->server_name, c.server_name);
        }
    }
    EXPECT_EQ(std::string(conn_->server_name), std::string(63, 'n'));
    EXPECT_EQ(conn_->state, TELCON_CONNECTED);
}

TEST_F(Connection, MalformedLengthDisconnects)
{
    connect_up();
    // The declared length of 11 is less than the 12-byte header, so the start of the next frame
    // can't be found. The frame before it is still delivered, the one after it is not, and deliver
    // returns through its disconnected condition.
    deliver(fake_prnt("before\n") + fake_frame("PRNT", "", 11) + fake_prnt("never\n"));
    EXPECT_EQ(rec_.texts, std::vector<std::string>{"before\n"});
    EXPECT_EQ(conn_->state, TELCON_DISCONNECTED);
    EXPECT_STREQ(conn_->last_error, "malformed frame");
    ASSERT_EQ(rec_.status.size(), 1u);
    EXPECT_EQ(rec_.status[0].severity, TELCON_ERROR);
    EXPECT_EQ(rec_.status[0].text, "disconnected from " + address_ + ": malformed frame");
    // The rest of the input is discarded with the connection, so a later connect does not start
    // with old bytes.
    EXPECT_EQ(conn_->recv_length, 0);
    EXPECT_EQ(conn_->socket, (intptr_t)SOCKET_NONE);
}

TEST_F(Connection, IncompleteFrameWaitsForMore)
{
    connect_up();
    std::string frame = fake_prnt("later");
    // Everything but the last byte of the frame.
    int held = (int)frame.size() - 1;
    server_.write(frame.substr(0, (size_t)held));
    // Waiting for the exact count shows that the bytes have arrived and are being held. Without
    // it, the empty texts below could just mean that nothing had come yet.
    ASSERT_TRUE(pump([&] { return conn_->recv_length == held; }));
    EXPECT_TRUE(rec_.texts.empty());
    server_.write(frame.substr((size_t)held));
    ASSERT_TRUE(pump([&] { return !rec_.texts.empty(); }));
    EXPECT_EQ(rec_.texts, std::vector<std::string>{"later"});
    EXPECT_EQ(conn_->recv_length, 0);
}

TEST_F(Connection, CallbackThatDropsTheConnectionEndsTheWalk)
{
    connect_up();
    // Runs inside telcon_receive, while it is still walking through the received frames.
    rec_.on_text = [&](const std::string &) { telcon_disconnect(conn_.get(), "dropped by the user"); };
    deliver(fake_prnt("first") + fake_prnt("second") + fake_prnt("third"));
    // All frames went out in one write, yet nothing after the first may be delivered. The zero
    // recv_length shows that the walk did not put its unread rest back after the disconnect had
    // emptied the buffer.
    EXPECT_EQ(rec_.texts, std::vector<std::string>{"first"});
    EXPECT_EQ(conn_->state, TELCON_DISCONNECTED);
    EXPECT_EQ(conn_->recv_length, 0);
    ASSERT_EQ(rec_.status.size(), 1u);
    EXPECT_EQ(rec_.status[0].text, "disconnected from " + address_ + ": dropped by the user");
}

TEST_F(Connection, ServerCloseDisconnects)
{
    connect_up();
    server_.close_client();
    ASSERT_TRUE(pump_state(TELCON_DISCONNECTED));
    // An orderly close carries no system error, so the reason is a fixed text that can be compared
    // whole.
    EXPECT_STREQ(conn_->last_error, "server closed the connection");
    ASSERT_EQ(rec_.status.size(), 1u);
    EXPECT_EQ(rec_.status[0].text, "disconnected from " + address_ + ": server closed the connection");
    EXPECT_STREQ(conn_->server_name, "");
}

TEST_F(Connection, IdleConnectionLetsTheWaitSleep)
{
    connect_up();
    pump([] { return false; }, 50); // take what the connect left signalled
    ASSERT_EQ(telcon_wants_write(conn_.get()), 0);
    int64_t start = tick_ms();
    // The idle socket has room to send, so asking for writability here would end the wait at once
    // and a caller's loop would spin.
    EXPECT_EQ(wait_for_events(conn_->socket, 100, telcon_wants_write(conn_.get())), 0);
    EXPECT_GE(tick_ms() - start, 80); // a writable socket nobody writes to does not wake it
}

TEST_F(Connection, SendsCommandFrames)
{
    connect_open(); // commands go out while the engine has not answered yet
    EXPECT_EQ(telcon_send_command(conn_.get(), "status", 6), 1);
    std::string got;
    // No pump comes before this: a small frame is sent from within telcon_send_command itself.
    ASSERT_TRUE(server_.next_command(&got, 3000));
    EXPECT_EQ(got, "status");
    EXPECT_EQ(server_.bad_frames(), 0);

    std::string longest(TELCON_MAX_COMMAND, 'c');
    EXPECT_EQ(telcon_send_command(conn_.get(), longest.data(), (int)longest.size()), 1);
    // The socket may take only part of a long frame; pump sends what is left in the buffer.
    ASSERT_TRUE(pump([&] { return conn_->send_length == 0; }));
    ASSERT_TRUE(server_.next_command(&got, 3000));
    EXPECT_EQ(got, longest);
    EXPECT_EQ(server_.bad_frames(), 0);

    // One byte over the limit and a negative length are both refused. Nothing is queued, and the
    // 100 ms wait below confirms that nothing reached the server.
    std::string too_long(TELCON_MAX_COMMAND + 1, 'c');
    EXPECT_EQ(telcon_send_command(conn_.get(), too_long.data(), (int)too_long.size()), 0);
    EXPECT_EQ(telcon_send_command(conn_.get(), "x", -1), 0);
    EXPECT_EQ(conn_->send_length, 0);
    EXPECT_FALSE(server_.next_command(&got, 100));
}

TEST_F(Connection, CommandFrameLayout)
{
    // Bytes as they go on the wire, caught by a bare listener.
    int port = 0;
    // The system completes the handshake for a listening socket, so a single thread can connect
    // first and accept afterwards.
    intptr_t listener = tsock_listen(0, &port);
    ASSERT_NE(listener, (intptr_t)TSOCK_NONE);
    ASSERT_EQ(telcon_connect(conn_.get(), "127.0.0.1", port, 0, tick_ms()), 1);
    intptr_t peer = tsock_accept(listener, 3000);
    ASSERT_NE(peer, (intptr_t)TSOCK_NONE);
    ASSERT_TRUE(pump_state(TELCON_WAITING));
    EXPECT_EQ(telcon_send_command(conn_.get(), "map x", 5), 1);
    char bytes[64];
    int n = 0;
    // TCP may hand over the frame in pieces. 18 bytes are the 12-byte header, the 5 of "map x" and
    // a closing NUL.
    while (n < 18) {
        int got = tsock_recv(peer, bytes + n, (int)sizeof bytes - n, 3000);
        ASSERT_GT(got, 0);
        n += got;
    }
    // The 0x12 in the header is 18, the length of the whole frame with header and NUL included.
    // The explicit 18 is needed because the literal holds NULs and would otherwise end after
    // "CMND". Comparing all n bytes also catches extra ones.
    EXPECT_EQ(std::string(bytes, (size_t)n), std::string("CMND\0\0\0\xD4\0\x12\0\0map x\0", 18));
    telcon_reset(conn_.get());
    tsock_close(peer);
    tsock_close(listener);
}

TEST_F(Connection, BacklogGoesOutWhenThePeerReadsAgain)
{
    int port = 0;
    intptr_t listener = tsock_listen(0, &port);
    ASSERT_NE(listener, (intptr_t)TSOCK_NONE);
    ASSERT_EQ(telcon_connect(conn_.get(), "127.0.0.1", port, 0, tick_ms()), 1);
    intptr_t peer = tsock_accept(listener, 3000);
    ASSERT_NE(peer, (intptr_t)TSOCK_NONE);
    ASSERT_TRUE(pump_state(TELCON_WAITING));

    // The peer reads nothing until the socket and then the send buffer are full.
    auto command = [](int i) { return std::to_string(i) + std::string(3000, 'k'); };
    int queued = 0;
    // The bound keeps the loop finite should no command ever be refused.
    while (queued < 20000) {
        std::string text = command(queued);
        // The first refusal means that the frame no longer fits. It is not counted, so it must not
        // show up at the peer either.
        if (!telcon_send_command(conn_.get(), text.data(), (int)text.size()))
            break;
        ++queued;
    }
    ASSERT_LT(queued, 20000);
    EXPECT_EQ(conn_->state, TELCON_WAITING);
    // A frame here has at most 13 + 5 + 3000 = 3018 bytes, so when one is refused, less than 4096
    // bytes of the buffer are free. A full buffer is no error, and the connection stays open.
    EXPECT_GT(conn_->send_length, TELCON_BUFFER_SIZE - 4096);

    std::string got;
    size_t expected = 0;
    // 13 is the 12-byte header plus the closing NUL; command 0 takes 13 + 3001 = 3014 bytes.
    for (int i = 0; i < queued; ++i)
        expected += 13 + command(i).size();
    int64_t give_up = tick_ms() + 20000;
    // Reading and pumping take turns: each read makes room in the socket, and pump then moves more
    // of the send buffer into it.
    while (got.size() < expected && tick_ms() < give_up) {
        char buffer[65536];
        int n = tsock_recv(peer, buffer, (int)sizeof buffer, 1);
        if (n > 0)
            got.append(buffer, (size_t)n);
        pump([] { return false; }, 1);
    }
    // The exact size shows that no frame was lost and that no part of the refused one was sent.
    ASSERT_EQ(got.size(), expected);
    EXPECT_EQ(conn_->send_length, 0);
    size_t at = 0;
    for (int i = 0; i < queued; ++i) {
        std::string text = command(i);
        // Each command starts with its own number, so this walk also proves the order. The text
        // begins 12 bytes into the frame and is compared together with its NUL.
        ASSERT_EQ(got.compare(at, 4, "CMND"), 0) << i;
        ASSERT_EQ(got.compare(at + 12, text.size() + 1, text + std::string(1, '\0')), 0) << i;
        at += 13 + text.size();
    }
    telcon_reset(conn_.get());
    tsock_close(peer);
    tsock_close(listener);
}

TEST_F(Connection, RefusesCommandsWhileNotOpen)
{
    EXPECT_EQ(telcon_send_command(conn_.get(), "status", 6), 0);
    ASSERT_EQ(telcon_connect(conn_.get(), "127.0.0.1", server_.port(), 0, tick_ms()), 1);
    // A loopback connect may finish within the call, so the connecting state is checked only when
    // it is really there.
    if (conn_->state == TELCON_CONNECTING) {
        EXPECT_EQ(telcon_send_command(conn_.get(), "status", 6), 0);
        EXPECT_EQ(telcon_wants_write(conn_.get()), 1);
    }
    EXPECT_EQ(conn_->send_length, 0);
}

TEST_F(Connection, FullSendBufferRefusesAndKeepsItsContent)
{
    connect_open();
    // Fill the buffer directly, as if the socket had stopped taking bytes.
    conn_->send_length = TELCON_BUFFER_SIZE - 13;
    // The frame needs 12 + 1 + 1 = 14 bytes and 13 are free: one byte short, so it is refused
    // whole.
    EXPECT_EQ(telcon_send_command(conn_.get(), "x", 1), 0);
    EXPECT_EQ(conn_->send_length, TELCON_BUFFER_SIZE - 13);
    // The test never wrote those bytes; the count goes back to 0 so that they are not sent.
    conn_->send_length = 0;
}

TEST_F(Connection, CommandLostWithTheConnectionIsNotReportedSent)
{
    connect_up();
    server_.close_client();
    // Waits for the server to carry out the close; the sleep after it gives the close time to
    // reach this side.
    ASSERT_TRUE(server_.wait_idle(3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Without reading, the client learns of the close only when a send fails.
    int results[50];
    int attempts = 0;
    // The first send after the peer's close usually succeeds and only provokes a reset, which
    // makes a later one fail. Hence repeated attempts, 20 ms apart.
    for (; attempts < 50 && telcon_is_open(conn_.get()); ++attempts) {
        results[attempts] = telcon_send_command(conn_.get(), "status", 6);
        // The result must match the state after the call: 1 while the connection is open, 0 from
        // the very call that finds it lost.
        EXPECT_EQ(results[attempts], telcon_is_open(conn_.get()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_LT(attempts, 50);
    EXPECT_EQ(results[attempts - 1], 0);
    EXPECT_EQ(conn_->state, TELCON_DISCONNECTED);
    EXPECT_STRNE(conn_->last_error, "");
    ASSERT_FALSE(rec_.status.empty());
    // rfind with position 0 tests for a prefix. The reason behind it comes from the system and
    // varies.
    EXPECT_EQ(rec_.status.back().text.rfind("disconnected from " + address_ + ": ", 0), 0u);
}

TEST_F(Connection, RefusedConnectIsReported)
{
    int port = tsock_unused_port();
    std::string where = "127.0.0.1:" + std::to_string(port);
    // The result is not checked, because a refusal may show up within the call or later in pump.
    telcon_connect(conn_.get(), "127.0.0.1", port, 0, tick_ms());
    ASSERT_TRUE(pump_state(TELCON_DISCONNECTED));
    ASSERT_EQ(rec_.status.size(), 1u);
    EXPECT_EQ(rec_.status[0].severity, TELCON_ERROR);
    EXPECT_EQ(rec_.status[0].text.rfind("can't connect to " + where + ": ", 0), 0u) << rec_.status[0].text;
    EXPECT_STRNE(conn_->last_error, "");
    EXPECT_EQ(rec_.status[0].text, "can't connect to " + where + ": " + conn_->last_error);
    // The list of resolved addresses is released once no address is left to try.
    EXPECT_EQ(conn_->addresses, nullptr);
}

TEST_F(Connection, QuietConnectReportsNothing)
{
    int port = tsock_unused_port();
    // The fourth argument is 1 here: the failure is kept in last_error but not sent to the status
    // callback.
    telcon_connect(conn_.get(), "127.0.0.1", port, 1, tick_ms());
    ASSERT_TRUE(pump_state(TELCON_DISCONNECTED));
    EXPECT_TRUE(rec_.status.empty());
    EXPECT_STRNE(conn_->last_error, "");
}

TEST_F(Connection, UnresolvableHost)
{
    // A label over 63 characters fails inside the resolver, without a query.
    std::string host = std::string(70, 'q') + ".invalid";
    // Resolving happens within the call, so failure is known on return and no pump is needed.
    EXPECT_EQ(telcon_connect(conn_.get(), host.c_str(), 27000, 1, tick_ms()), 0);
    EXPECT_EQ(conn_->state, TELCON_DISCONNECTED);
    EXPECT_STRNE(conn_->last_error, "");
    EXPECT_TRUE(rec_.status.empty());

    EXPECT_EQ(telcon_connect(conn_.get(), host.c_str(), 27000, 0, tick_ms()), 0);
    ASSERT_EQ(rec_.status.size(), 1u);
    EXPECT_EQ(rec_.status[0].text, "can't resolve " + host + ": " + conn_->last_error);
}

TEST_F(Connection, ConnectTimesOut)
{
    int64_t start = tick_ms();
    ASSERT_EQ(telcon_connect(conn_.get(), "127.0.0.1", server_.port(), 0, start), 1);
    if (conn_->state != TELCON_CONNECTING)
        GTEST_SKIP() << "the connect completed at once";
    // The caller would wait 60000 ms, but the default connect time-out leaves 5000.
    EXPECT_EQ(telcon_timeout_ms(conn_.get(), 60000, start), 5000);
    // The server is listening, yet without a pump the connection never notices that the connect
    // succeeded. It holds at 4999 ms and gives up at exactly 5000.
    telcon_check_timers(conn_.get(), start + 4999);
    EXPECT_EQ(conn_->state, TELCON_CONNECTING);
    telcon_check_timers(conn_.get(), start + 5000);
    EXPECT_EQ(conn_->state, TELCON_DISCONNECTED);
    EXPECT_STREQ(conn_->last_error, "connection timed out");
    ASSERT_EQ(rec_.status.size(), 1u);
    EXPECT_EQ(rec_.status[0].text, "can't connect to " + address_ + ": connection timed out");
}

TEST_F(Connection, TriesEachResolvedAddress)
{
    // localhost may resolve to ::1 before 127.0.0.1; the server listens on the latter.
    ASSERT_EQ(telcon_connect(conn_.get(), "localhost", server_.port(), 1, tick_ms()), 1);
    ASSERT_TRUE(pump_state(TELCON_WAITING));
    // Shows the numeric address that answered, not the name that was asked for.
    EXPECT_STREQ(conn_->display_address, address_.c_str());
}

TEST_F(Connection, Ipv6AddressesAreBracketed)
{
    int port = tsock_unused_port();
    telcon_connect(conn_.get(), "::1", port, 0, tick_ms());
    ASSERT_TRUE(pump_state(TELCON_DISCONNECTED));
    ASSERT_EQ(rec_.status.size(), 1u);
    // The brackets keep the colons of the address apart from the one before the port. Only the
    // part up to the reason is compared, since a host without IPv6 fails with a different error.
    EXPECT_EQ(rec_.status[0].text.rfind("can't connect to [::1]:" + std::to_string(port) + ": ", 0), 0u)
        << rec_.status[0].text;
}

TEST_F(Connection, DisconnectWithoutReasonIsSilentAndKeepsTheError)
{
    connect_up();
    telcon_disconnect(conn_.get(), "first");
    EXPECT_EQ(rec_.status.size(), 1u);
    // The same object connects again without a new telcon_init, and connect_up clears the message
    // of the first disconnect.
    connect_up();
    // telcon_reset closes an open connection without a message, unlike telcon_disconnect with a
    // reason above.
    telcon_reset(conn_.get());
    EXPECT_TRUE(rec_.status.empty());
    EXPECT_EQ(conn_->state, TELCON_DISCONNECTED);
    telcon_disconnect(conn_.get(), "again");
    EXPECT_TRUE(rec_.status.empty()); // already down: nothing to report
}

TEST(TelconState, Names)
{
    EXPECT_STREQ(telcon_state_name(0), "disconnected");
    EXPECT_STREQ(telcon_state_name(1), "connecting");
    EXPECT_STREQ(telcon_state_name(2), "waiting");
    EXPECT_STREQ(telcon_state_name(3), "connected");
    // Numbers on either side of 0 to 3 get a name too, so callers can print a state without
    // checking it.
    EXPECT_STREQ(telcon_state_name(4), "unknown");
    EXPECT_STREQ(telcon_state_name(-1), "unknown");
}

TEST(TelconReport, CutsLongTexts)
{
    Recorder rec;
    auto c = std::make_unique<telcon_conn>();
    telcon_init(c.get(), &rec, record_status, record_text);
    telcon_report(c.get(), TELCON_ERROR, "%s", std::string(600, 'r').c_str());
    ASSERT_EQ(rec.status.size(), 1u);
    // 600 characters come out as 511, which with the NUL makes 512 bytes.
    EXPECT_EQ(rec.status[0].text, std::string(511, 'r'));
    // Null callbacks are allowed: the report is dropped.
    telcon_init(c.get(), nullptr, nullptr, nullptr);
    telcon_report(c.get(), TELCON_INFO, "nobody listens");
}

} // namespace
