// MCP session logic in-process with a synthetic clock: line assembly, the end
// conditions of synchronous calls, pending connects, the poll time-out and the
// log notification. The socket is never opened; tests set the connection state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console_log.h"
#include "mcp_server.h"
#include "platform.h"
#include "telcon_conn.h"

namespace {

// One connection object serves all the tests: SetUp passes it to telcon_init again each time, and
// tests write its state field directly to put the session in the phase they need.
telcon_conn g_conn;

// Drives the session functions the way the server loop would. Send and Call feed client bytes,
// Engine feeds console text, Pass runs the checks at a given time, and Output returns the replies
// written since it was last asked. Time exists only as the numbers passed in, so a test can stand
// exactly on a deadline or one millisecond before it.
class McpSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(console_log_init(&log_), 0);
        // The zeroing has to come before the assignments below, since it would wipe the log and
        // connection pointers.
        memset(&g_mcp, 0, sizeof g_mcp);
        g_mcp.log = &log_;
        g_mcp.connection = &g_conn;
        telcon_init(&g_conn, &g_mcp, mcp_on_status, mcp_on_console_text);
        out_ = tmpfile();
        ASSERT_NE(out_, nullptr);
        // Replies go to a temporary file instead of standard output, so that Output can read them
        // back.
        g_mcp_output = out_;
    }
    void TearDown() override
    {
        // The pointer is cleared before the file is closed, so that it never refers to a closed
        // stream.
        g_mcp_output = nullptr;
        fclose(out_);
        // The line buffer is freed before the memset, which would lose its address. A test that
        // left it null is fine, as free ignores null.
        free(g_mcp.line);
        memset(&g_mcp, 0, sizeof g_mcp);
        console_log_free(&log_);
    }

    // The bytes may hold part of a line or several lines. The time given here is the one that
    // deadlines count from: a wait of 200 ms sent at 1000 ends at 1200.
    void Send(const std::string &bytes, int64_t now) { mcp_read_stdin_lines(bytes.data(), (int)bytes.size(), now); }
    // The arguments are pasted in as raw JSON, so a test can also pass values of the wrong type or
    // an array. The closing LF makes the call run at once.
    void Call(const std::string &tool, const std::string &args, int64_t now, int id = 1)
    {
        Send("{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) +
                 ",\"method\":\"tools/call\",\"params\":{\"name\":\"" + tool + "\",\"arguments\":" + args + "}}\n",
             now);
    }
    // Carries no time: a quiet window starts at the first Pass after the text, not at this call.
    void Engine(const std::string &text) { mcp_on_console_text(&g_mcp, text.data(), (int)text.size()); }
    // One pass of the server loop after its events.
    void Pass(int64_t now)
    {
        // The check runs first because it can add to the log itself, as a connect time-out does,
        // and the notification step then sees that line in the same pass.
        mcp_check_pending(now);
        mcp_notify_log_updated();
    }
    // Output written since the last call.
    std::string Output()
    {
        // The stream is both written and read. C requires a flush or a seek between a write and a
        // read, and the seek back to the end below serves the opposite switch and lets the next
        // reply append.
        fflush(out_);
        long end = ftell(out_);
        std::string s((size_t)(end - read_), '\0');
        fseek(out_, read_, SEEK_SET);
        size_t got = fread(&s[0], 1, s.size(), out_);
        s.resize(got);
        fseek(out_, end, SEEK_SET);
        read_ = end;
        return s;
    }
    // The text comes already quoted and escaped as JSON, while the byte count is that of the raw
    // text: "hello" with its LF counts 6, though the escaped form is longer.
    static std::string SyncReply(int id, const std::string &text_json, int bytes, bool timed_out, bool truncated)
    {
        return "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) +
               ",\"result\":{\"content\":[{\"type\":\"text\",\"text\":" + text_json + "}],\"_meta\":{\"bytes\":" +
               std::to_string(bytes) + ",\"timed_out\":" + (timed_out ? "true" : "false") +
               ",\"truncated\":" + (truncated ? "true" : "false") + "}}}\n";
    }
    // Unlike SyncReply this adds the quotes itself. The isError member appears only for errors and
    // is left out on success, not sent as false.
    static std::string ToolReply(int id, bool error, const std::string &text)
    {
        return "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"result\":{" +
               (error ? "\"isError\":true," : "") + "\"content\":[{\"type\":\"text\",\"text\":\"" + text + "\"}]}}\n";
    }

    console_log log_;
    FILE *out_ = nullptr;
    // Offset in the output file up to which Output has already returned text.
    long read_ = 0;
};

TEST_F(McpSessionTest, AssemblesLinesAcrossPiecesAndDropsTrailingCr)
{
    Send("{\"jsonrpc\":\"2.0\",\"id\":1,", 0);
    EXPECT_EQ(Output(), "");
    // This piece ends request 1 with CR LF, holds all of request 2 and starts request 3, so
    // exactly two replies are due.
    Send("\"method\":\"ping\"}\r\n{\"id\":2,\"method\":\"ping\"}\n{\"id\":3", 0);
    EXPECT_EQ(Output(), "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}\n{\"jsonrpc\":\"2.0\",\"id\":2,\"result\":{}}\n");
    // After request 3 is complete, the empty line and the one holding only a CR give no reply, not
    // even a parse error.
    Send(",\"method\":\"ping\"}\n\n\r\n", 0);
    EXPECT_EQ(Output(), "{\"jsonrpc\":\"2.0\",\"id\":3,\"result\":{}}\n");
}

TEST_F(McpSessionTest, DispatchesLineOfExactlyOneMebibyteAndDiscardsLongerOnes)
{
    const std::string head = "{\"id\":7,\"method\":\"ping\",\"pad\":\"";
    // The padding fills what the head and the two closing characters leave, so the line is exactly
    // MCP_LINE_MAX bytes without its LF.
    std::string line = head + std::string((size_t)MCP_LINE_MAX - head.size() - 2, 'x') + "\"}";
    ASSERT_EQ(line.size(), (size_t)MCP_LINE_MAX);
    Send(line.substr(0, 5000), 0);
    Send(line.substr(5000) + "\n", 0);
    EXPECT_EQ(Output(), "{\"jsonrpc\":\"2.0\",\"id\":7,\"result\":{}}\n");

    // One more x before the closing quote keeps the JSON valid, so only the length can be the
    // reason for dropping it. Discarding starts before any LF has arrived and lasts until the next
    // one, after which request 8 is answered normally.
    line.insert(line.end() - 2, 'x');
    Send(line, 0);
    EXPECT_TRUE(g_mcp.line_discarding);
    Send("tail of the same line\n{\"id\":8,\"method\":\"ping\"}\n", 0);
    EXPECT_EQ(Output(), "{\"jsonrpc\":\"2.0\",\"id\":8,\"result\":{}}\n");
    EXPECT_FALSE(g_mcp.line_discarding);
}

TEST_F(McpSessionTest, QuietOutputEndsSyncCallAfterQuietWindow)
{
    g_conn.state = TELCON_CONNECTED;
    Call("telcon_wait", "{\"wait_ms\":2000,\"quiet_ms\":300}", 0);
    EXPECT_EQ(Output(), "");
    Engine("hello");
    // The output is noticed at 100, so the 300 ms of quiet are over at 400; 399 is one too early.
    // The log adds the missing LF, which makes 6 bytes.
    Pass(100);
    Pass(399);
    EXPECT_EQ(Output(), "");
    Pass(400);
    EXPECT_EQ(Output(), SyncReply(1, "\"hello\\n\"", 6, false, false));
    EXPECT_FALSE(g_mcp.sync_pending);
}

TEST_F(McpSessionTest, SilentSyncCallTimesOutWithNothing)
{
    g_conn.state = TELCON_WAITING;
    // A connection still waiting for the engine to accept also takes the call. With no output
    // there is no quiet end, and the call runs to 1000 + 200.
    Call("telcon_wait", "{\"wait_ms\":200}", 1000);
    Pass(1199);
    EXPECT_EQ(Output(), "");
    Pass(1200);
    EXPECT_EQ(Output(), SyncReply(1, "\"\"", 0, true, false));
}

TEST_F(McpSessionTest, MinimumTimeHoldsTheCallPastQuietAndWaitLimit)
{
    g_conn.state = TELCON_CONNECTED;
    Call("telcon_wait", "{\"wait_ms\":2000,\"quiet_ms\":300,\"min_ms\":10000}", 0);
    // The minimum of 10000 exceeds the wait of 2000 and moves the deadline out. The quiet window
    // has long passed by then, yet the reply says timed_out because the deadline is reached.
    EXPECT_EQ(g_mcp.sync_deadline, 10000);
    Engine("burst\n");
    Pass(500);
    Pass(2000);
    Pass(9999);
    EXPECT_EQ(Output(), "");
    Pass(10000);
    EXPECT_EQ(Output(), SyncReply(1, "\"burst\\n\"", 6, true, false));
}

TEST_F(McpSessionTest, WaitDefaultsWaitOutTheFullWindowEvenWithOutput)
{
    g_conn.state = TELCON_CONNECTED;
    Call("telcon_wait", "{}", 0);
    Engine("x\n");
    // Quiet defaults to the full wait of 5000 ms. Output seen at 10 would be quiet only at 5010,
    // so the deadline at 5000 always comes first.
    Pass(10);
    Pass(4999);
    EXPECT_EQ(Output(), "");
    Pass(5000);
    EXPECT_EQ(Output(), SyncReply(1, "\"x\\n\"", 2, true, false));
}

TEST_F(McpSessionTest, MaxBytesKeepsTheTail)
{
    g_conn.state = TELCON_CONNECTED;
    // Logged before the call starts, so it must not show up in the reply.
    Engine("old line\n");
    Call("telcon_wait", "{\"wait_ms\":50,\"max_bytes\":10}", 0);
    // With the LF this makes 100 bytes, of which the last 10 are the digits 1 to 9 and the LF; the
    // 0 is cut.
    Engine(std::string(89, 'a') + "0123456789");
    Pass(50);
    EXPECT_EQ(Output(), SyncReply(1, "\"123456789\\n\"", 10, true, true));
}

TEST_F(McpSessionTest, OutputBeyondWhatTheLogHoldsIsTruncated)
{
    g_conn.state = TELCON_CONNECTED;
    Call("telcon_wait", "{\"wait_ms\":50,\"max_bytes\":262144}", 0);
    Engine(std::string(300000, 'b'));
    Pass(50);
    std::string reply = Output();
    // Only the metadata is matched, as the text itself is a quarter of a mebibyte of the same
    // letter.
    EXPECT_NE(reply.find("\"_meta\":{\"bytes\":262144,\"timed_out\":true,\"truncated\":true}"), std::string::npos);
}

TEST_F(McpSessionTest, CutNeverStartsInsideACharacter)
{
    g_conn.state = TELCON_CONNECTED;
    Call("telcon_wait", "{\"wait_ms\":50,\"max_bytes\":5}", 0);
    // Seven bytes in all. The last five would begin with the final byte of the first euro sign, so
    // the cut moves forward to the second one and 4 bytes remain.
    Engine("\xe2\x82\xac\xe2\x82\xac"); // two euro signs and the LF the log adds
    Pass(50);
    EXPECT_EQ(Output(), SyncReply(1, "\"\xe2\x82\xac\\n\"", 4, true, true));
}

TEST_F(McpSessionTest, InvalidEngineBytesBecomeReplacementCharacters)
{
    g_conn.state = TELCON_CONNECTED;
    Call("telcon_wait", "{\"wait_ms\":50}", 0);
    // The lead byte C3 is not followed by a continuation byte, so it is replaced alone and the
    // bracket after it survives. The count stays at the 8 raw bytes.
    Engine("bad \xff\xc3(\n");
    Pass(50);
    EXPECT_EQ(Output(), SyncReply(1, "\"bad \\ufffd\\ufffd(\\n\"", 8, true, false));
}

TEST_F(McpSessionTest, SecondSyncCallIsRefusedWhileTheFirstCompletes)
{
    g_conn.state = TELCON_CONNECTED;
    Call("telcon_wait", "{\"wait_ms\":100}", 0, 1);
    Call("telcon_wait", "{\"wait_ms\":100}", 10, 2);
    // The refusal answers id 2 at once and leaves the first call's id and deadline as they were.
    EXPECT_EQ(Output(), ToolReply(2, true, "another synchronous call is already in flight"));
    Pass(100);
    EXPECT_EQ(Output(), SyncReply(1, "\"\"", 0, true, false));
}

// The deadline is for a call made at time 0, so it equals the effective wait.
struct ArgCase {
    const char *args;
    int64_t deadline;
};

TEST_F(McpSessionTest, IntegerArgumentsFallBackOrClamp)
{
    // A wrong type, a fraction or a number too large to hold gives the default of 5000, while a
    // readable integer out of range is clamped to 1 or 30000. Arguments that are no object count
    // as absent.
    const ArgCase kCases[] = {
        {"{\"wait_ms\":\"500\"}", 5000},
        {"{\"wait_ms\":99999}", 30000},
        {"{\"wait_ms\":0}", 1},
        {"{\"wait_ms\":-5}", 1},
        {"{\"wait_ms\":1.5}", 5000},
        {"{\"wait_ms\":99999999999999999999}", 5000},
        {"{\"wait_ms\":true}", 5000},
        {"{\"wait_ms\":700,\"min_ms\":900}", 900},
        {"[1,2]", 5000},
    };
    g_conn.state = TELCON_CONNECTED;
    for (const ArgCase &c : kCases) {
        Call("telcon_wait", c.args, 0);
        EXPECT_EQ(g_mcp.sync_deadline, c.deadline) << c.args;
        // Without this the next call would be refused as a second one in flight, and the old
        // deadline would be compared.
        g_mcp.sync_pending = 0;
    }
}

TEST_F(McpSessionTest, ConnectClampsPortAndWait)
{
    ASSERT_TRUE(net_startup());
    Call("telcon_connect", "{\"host\":\"127.0.0.1\",\"port\":0,\"wait_ms\":99999}", 100, 4);
    // The clamped values are read from the connection itself; how the attempt turns out does not
    // matter here.
    EXPECT_EQ(g_conn.port, 1);
    EXPECT_EQ(g_conn.connect_timeout_ms, 30000);
    telcon_reset(&g_conn);
}

TEST_F(McpSessionTest, PendingConnectRefusesConnectAndDisconnect)
{
    g_mcp.connect_pending = 1;
    g_conn.state = TELCON_CONNECTING;
    Call("telcon_connect", "{}", 0, 5);
    Call("telcon_disconnect", "{}", 0, 6);
    EXPECT_EQ(Output(), ToolReply(5, true, "another connect is in progress") +
                            ToolReply(6, true, "connect in progress; wait for it to finish"));
    // The connection outlives the test, so it is not left in the connecting state.
    g_conn.state = TELCON_DISCONNECTED;
}

TEST_F(McpSessionTest, WaitQuietDefaultsToItsWaitTime)
{
    g_conn.state = TELCON_CONNECTED;
    Call("telcon_wait", "{\"wait_ms\":1234}", 0);
    EXPECT_EQ(g_mcp.sync_quiet, 1234);
    EXPECT_EQ(g_mcp.sync_max_bytes, 16384);
}

TEST_F(McpSessionTest, PollTimeoutFollowsPendingDeadlines)
{
    // With nothing pending the loop still wakes once a second.
    EXPECT_EQ(mcp_poll_timeout(0), 1000);
    g_conn.state = TELCON_CONNECTED;
    Call("telcon_wait", "{\"wait_ms\":800,\"quiet_ms\":300,\"min_ms\":100}", 0);
    EXPECT_EQ(mcp_poll_timeout(0), 800);
    Engine("x");
    Pass(50);
    // Output seen at 50 ends the quiet window at 350, which is nearer than the deadline at 800,
    // and the minimum of 100 does not delay it.
    EXPECT_EQ(mcp_poll_timeout(50), 300);
    EXPECT_EQ(mcp_poll_timeout(349), 1);
    g_mcp.sync_pending = 0;
    g_mcp.connect_pending = 1;
    g_mcp.connect_deadline = 2500;
    EXPECT_EQ(mcp_poll_timeout(2000), 500);
    // An overdue deadline gives 0, not a negative number.
    EXPECT_EQ(mcp_poll_timeout(3000), 0);
}

TEST_F(McpSessionTest, PendingConnectSettles)
{
    struct Case {
        int state;
        int64_t now;
        std::string reply;
        // Differs from the starting state only where an unfinished connect runs out of time; a
        // connection that waits for the engine is kept.
        int state_after;
    };
    const std::string accepted_later =
        "connected to h:9, but the engine hasn't accepted the connection yet: it serves one TELCON client at a "
        "time and another one is probably attached. Commands are queued until it accepts, telcon_disconnect "
        "gives up.";
    const Case kCases[] = {
        {TELCON_CONNECTED, 0, ToolReply(5, false, "connected to h:9"), TELCON_CONNECTED},
        {TELCON_DISCONNECTED, 0, ToolReply(5, true, "boom"), TELCON_DISCONNECTED},
        {TELCON_WAITING, 99, "", TELCON_WAITING},
        {TELCON_WAITING, 100, ToolReply(5, false, accepted_later), TELCON_WAITING},
        {TELCON_CONNECTING, 99, "", TELCON_CONNECTING},
        {TELCON_CONNECTING, 100, ToolReply(5, true, "connect timeout"), TELCON_DISCONNECTED},
    };
    for (const Case &c : kCases) {
        g_mcp.connect_pending = 1;
        strcpy(g_mcp.connect_id, "5");
        g_mcp.connect_deadline = 100;
        strcpy(g_conn.host, "h");
        g_conn.port = 9;
        strcpy(g_conn.last_error, "boom");
        g_conn.state = c.state;
        Pass(c.now);
        EXPECT_EQ(Output(), c.reply) << c.state << " at " << c.now;
        // An empty reply in the table means the connect has not settled, so it must still be
        // pending.
        EXPECT_EQ(g_mcp.connect_pending, c.reply.empty()) << c.state;
        EXPECT_EQ(g_conn.state, c.state_after);
    }
    // Across all six cases only the connect time-out writes to the log.
    std::string held(log_.data, (size_t)log_.used);
    EXPECT_EQ(held, "[telcon-mcp] disconnected: connect timeout\n");
}

TEST_F(McpSessionTest, SubscribedClientGetsOneNotificationPerPass)
{
    const std::string note =
        "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/resources/updated\",\"params\":{\"uri\":\"telcon://log\"}}\n";
    // Logged before the subscription, so it must not cause a notification afterwards.
    Engine("unsubscribed\n");
    Pass(0);
    EXPECT_EQ(Output(), "");
    Send("{\"id\":1,\"method\":\"resources/subscribe\",\"params\":{\"uri\":\"telcon://log\"}}\n", 0);
    EXPECT_EQ(Output(), "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}\n");
    Pass(0);
    EXPECT_EQ(Output(), "");
    Engine("one");
    Engine("two\n");
    Pass(1);
    EXPECT_EQ(Output(), note);
    Pass(2);
    EXPECT_EQ(Output(), "");
    // An error status is written to the log and so notifies, while the info status below leaves
    // the log alone.
    mcp_on_status(&g_mcp, TELCON_ERROR, "disconnected from x: y");
    Pass(3);
    EXPECT_EQ(Output(), note);
    mcp_on_status(&g_mcp, TELCON_INFO, "connected to x");
    Pass(4);
    EXPECT_EQ(Output(), "");
    Send("{\"id\":2,\"method\":\"resources/unsubscribe\",\"params\":{\"uri\":\"telcon://log\"}}\n", 0);
    // Throws away the reply to the unsubscribe request, so that the next check sees only what the
    // pass writes.
    Output();
    Engine("three\n");
    Pass(5);
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(std::string(log_.data, (size_t)log_.used),
              "unsubscribed\none\ntwo\n[telcon-mcp] disconnected from x: y\nthree\n");
}

} // namespace
