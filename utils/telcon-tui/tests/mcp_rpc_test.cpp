// telcon-tui -M driven over its standard input and output: exact request lines
// in, exact reply lines out, against the fake TELCON server where a connection
// is needed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "child_process.h"
#include "fake_telcon_server.h"
#include "ut_path.h"

namespace {

// Generous: under Wine a process start alone can take seconds. Standard error
// is a text stream (CR LF on Windows), so notices are matched without line end.
constexpr int kReplyMs = 20000;

// Both arguments are raw JSON spliced in as they stand, so a string id must bring its own quotes:
// Ok("\"x\"", "{}") but Ok("1", "{}"). Tests compare whole lines, which makes key order and the
// absence of spaces part of what is checked.
std::string Ok(const std::string &id, const std::string &result)
{
    return "{\"jsonrpc\":\"2.0\",\"id\":" + id + ",\"result\":" + result + "}";
}

// The message is inserted without escaping, so it must not hold quotes, backslashes or control
// characters. An id of "null" stands for requests whose id is absent or couldn't be read.
std::string Err(const std::string &id, int code, const std::string &message)
{
    return "{\"jsonrpc\":\"2.0\",\"id\":" + id + ",\"error\":{\"code\":" + std::to_string(code) +
           ",\"message\":\"" + message + "\"}}";
}

// The text must already be JSON-escaped by the caller: a log line end is passed as a backslash and
// an n, not as a real line feed, which would never match a one-line reply.
std::string ToolText(const std::string &id, const std::string &text)
{
    return Ok(id, "{\"content\":[{\"type\":\"text\",\"text\":\"" + text + "\"}]}");
}

// A tool that fails still answers with a JSON-RPC result, flagged by isError, while an unknown
// tool or missing params gives a protocol error built by Err. The flag comes before the content,
// and the comparison depends on that order.
std::string ToolError(const std::string &id, const std::string &text)
{
    return Ok(id, "{\"isError\":true,\"content\":[{\"type\":\"text\",\"text\":\"" + text + "\"}]}");
}

// The arguments are raw JSON too, normally an object. No line feed is added here: Ask appends one,
// and tests that write directly to the child must do so themselves.
std::string Call(int id, const std::string &tool, const std::string &args)
{
    return "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) +
           ",\"method\":\"tools/call\",\"params\":{\"name\":\"" + tool + "\",\"arguments\":" + args + "}}";
}

// Each test gets its own fixture object and so its own child process. Connection state, log and
// subscriptions therefore start empty every time, and request ids may repeat between tests.
class McpRpcTest : public ::testing::Test {
protected:
    // Waiting for the startup notice keeps process start time out of the timed checks. A fatal
    // failure here makes GoogleTest skip the test body, so no test talks to a child that didn't
    // start.
    void SetUp() override
    {
        ASSERT_TRUE(child_.start("telcon-tui", {"-M"}));
        ASSERT_TRUE(child_.wait_stderr("[telcon-mcp] starting; idle until telcon_connect tool is called", kReplyMs))
            << child_.stderr_text();
    }

    // Returns the next output line, whichever request it belongs to, so replies that are still
    // outstanding must be considered before calling it. It uses EXPECT because the ASSERT macros
    // can't be used in a function that returns a value.
    std::string Ask(const std::string &line)
    {
        EXPECT_TRUE(child_.write(line + "\n"));
        std::string reply;
        // Requests can run to thousands of characters, so only the first 200 go into the failure
        // message.
        EXPECT_TRUE(child_.read_line(&reply, kReplyMs)) << "no reply to " << line.substr(0, 200);
        return reply;
    }

    // Brings the child to the connected state and consumes the reply. It uses id 1, which is why
    // the tests that call it number their own requests from 2.
    void Connect(FakeTelconServer &server)
    {
        ASSERT_TRUE(server.start());
        // The greeting is what makes the connection count as accepted. Without it the reply would
        // be the longer text about an engine that hasn't accepted yet. It also becomes the first
        // log line, "welcome".
        server.set_greeting(fake_prnt("welcome\n"));
        std::string port = std::to_string(server.port());
        ASSERT_EQ(Ask(Call(1, "telcon_connect", "{\"port\":" + port + "}")),
                  ToolText("1", "connected to 127.0.0.1:" + port));
    }

    // Servers are locals of the test bodies, so they are destroyed before this member and the
    // child may still be running when its server goes away.
    ChildProcess child_;
};

// The request is a C string and therefore can't contain a zero byte, but it can hold the invalid
// UTF-8 some rows need. The reply is a std::string because the helpers build it at run time.
struct Exchange {
    const char *request;
    std::string reply;
};

// All rows run against one child with no server. None of them opens a connection, which is what
// keeps the log empty for request 14 and the state "disconnected" for request 15.
TEST_F(McpRpcTest, AnswersProtocolRequestsExactly)
{
    // This JSON object travels inside a JSON string, so its quotes are escaped once for the wire
    // and once more for C++. The client sees a backslash and a quote, and gets the plain object
    // after decoding the text.
    const std::string info_disconnected =
        "{\\\"host\\\":\\\"\\\",\\\"port\\\":0,\\\"state\\\":\\\"disconnected\\\",\\\"server_name\\\":\\\"\\\","
        "\\\"log_bytes_appended\\\":0,\\\"log_bytes_evicted\\\":0,\\\"last_error\\\":\\\"\\\"}";
    // Valid scalar ids come back byte for byte: -2.5e3 isn't rewritten as -2500 and an escape
    // stays an escape. Ids with broken UTF-8 (stray byte, overlong form, surrogate, cut sequence,
    // value above U+10FFFF), malformed scalars, objects and arrays become null, yet the ping is
    // still answered. The tool rows also fix the order of checks: a command of {} is refused as
    // invalid before the connection is looked at, while 5 passes as a command and fails only for
    // want of a connection.
    const Exchange kExchanges[] = {
        {"{\"jsonrpc\":\"2.0\",\"id\":\"x\",\"method\":\"ping\"}", Ok("\"x\"", "{}")},
        {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\",\"params\":{}}", Ok("1", "{}")},
        {"{\"id\":-2.5e3,\"method\":\"ping\"}", Ok("-2.5e3", "{}")},
        {"{\"id\":true,\"method\":\"ping\"}", Ok("true", "{}")},
        {"{\"id\":null,\"method\":\"ping\"}", Ok("null", "{}")},
        {"{\"id\":\"a\\\"b\\u00e9\",\"method\":\"ping\"}", Ok("\"a\\\"b\\u00e9\"", "{}")},
        {"{\"id\":\"\xE2\x82\xAC\xEF\xBF\xBD\",\"method\":\"ping\"}", Ok("\"\xE2\x82\xAC\xEF\xBF\xBD\"", "{}")},
        {"{\"id\":\"a\xFF\",\"method\":\"ping\"}", Ok("null", "{}")},
        {"{\"id\":\"\xC0\x80\",\"method\":\"ping\"}", Ok("null", "{}")},
        {"{\"id\":\"\xED\xA0\x80\",\"method\":\"ping\"}", Ok("null", "{}")},
        {"{\"id\":\"\xE2\x82\",\"method\":\"ping\"}", Ok("null", "{}")},
        {"{\"id\":\"\xF4\x90\x80\x80\",\"method\":\"ping\"}", Ok("null", "{}")},
        {"{\"id\":tru,\"method\":\"ping\"}", Ok("null", "{}")},
        {"{\"id\":1e5x,\"method\":\"ping\"}", Ok("null", "{}")},
        {"{\"id\":0123,\"method\":\"ping\"}", Ok("null", "{}")},
        {"{\"id\":{\"a\":1},\"method\":\"ping\"}", Ok("null", "{}")},
        {"{\"id\":[1],\"method\":\"ping\"}", Ok("null", "{}")},
        {"{\"id\":4,\"method\":\"no/such\"}", Err("4", -32601, "method not found")},
        {"{\"id\":5,\"method\":5}", Err("5", -32601, "method not found")},
        {"{\"id\":6}", Err("6", -32600, "missing method")},
        {"{\"jsonrpc\":\"2.0\"}", Err("null", -32600, "missing method")},
        {"{\"id\":7,\"method\":", Err("null", -32700, "parse error")},
        {"[{\"id\":8,\"method\":\"ping\"}]", Err("null", -32700, "parse error")},
        {"42", Err("null", -32700, "parse error")},
        {"   ", Err("null", -32700, "parse error")},
        {"{\"id\":9,\"method\":\"ping\"}}", Err("null", -32700, "parse error")},
        {"{\"id\":10,\"method\":\"resources/list\"}",
         Ok("10", "{\"resources\":[{\"uri\":\"telcon://log\",\"name\":\"TELCON console log\",\"description\":"
                  "\"Live console output from the connected engine. Subscribe to receive notifications when new "
                  "lines arrive.\",\"mimeType\":\"text/plain\"},{\"uri\":\"telcon://info\",\"name\":\"TELCON "
                  "connection info\",\"description\":\"JSON snapshot of TELCON connection state and server "
                  "identity.\",\"mimeType\":\"application/json\"}]}")},
        {"{\"id\":11,\"method\":\"resources/read\"}", Err("11", -32602, "missing params")},
        {"{\"id\":12,\"method\":\"resources/read\",\"params\":{}}", Err("12", -32602, "missing params.uri")},
        {"{\"id\":13,\"method\":\"resources/read\",\"params\":{\"uri\":\"telcon://x\"}}",
         Err("13", -32602, "unknown resource uri")},
        {"{\"id\":14,\"method\":\"resources/read\",\"params\":{\"uri\":\"telcon://log\"}}",
         Ok("14", "{\"contents\":[{\"uri\":\"telcon://log\",\"mimeType\":\"text/plain\",\"text\":\"\"}]}")},
        {"{\"id\":15,\"method\":\"resources/read\",\"params\":{\"uri\":\"telcon://info\"}}",
         Ok("15", "{\"contents\":[{\"uri\":\"telcon://info\",\"mimeType\":\"application/json\",\"text\":\"" +
                      info_disconnected + "\"}]}")},
        {"{\"id\":16,\"method\":\"resources/subscribe\",\"params\":{\"uri\":\"telcon://info\"}}", Ok("16", "{}")},
        {"{\"id\":17,\"method\":\"resources/unsubscribe\",\"params\":{\"uri\":5}}",
         Err("17", -32602, "unknown resource uri")},
        {"{\"id\":18,\"method\":\"tools/call\"}", Err("18", -32602, "missing params")},
        {"{\"id\":19,\"method\":\"tools/call\",\"params\":{\"name\":\"nope\"}}", Err("19", -32602, "unknown tool")},
        {"{\"id\":20,\"method\":\"tools/call\",\"params\":{\"name\":\"telcon_disconnect\"}}",
         ToolText("20", "already disconnected")},
        {"{\"id\":21,\"method\":\"tools/call\",\"params\":{\"name\":\"telcon_exec\",\"arguments\":{}}}",
         ToolError("21", "missing arguments.command")},
        {"{\"id\":22,\"method\":\"tools/call\",\"params\":{\"name\":\"telcon_exec\",\"arguments\":{\"command\":{}}}}",
         ToolError("22", "invalid command string")},
        {"{\"id\":23,\"method\":\"tools/call\",\"params\":{\"name\":\"telcon_exec\",\"arguments\":{\"command\":5}}}",
         ToolError("23", "not connected to TELCON server; command dropped")},
        {"{\"id\":24,\"method\":\"tools/call\",\"params\":{\"name\":\"telcon_apropos\",\"arguments\":\"x\"}}",
         ToolError("24", "missing arguments.pattern")},
        {"{\"id\":25,\"method\":\"tools/call\",\"params\":{\"name\":\"telcon_apropos\",\"arguments\":{\"pattern\":[]}}}",
         ToolError("25", "invalid pattern string")},
        {"{\"id\":26,\"method\":\"tools/call\",\"params\":{\"name\":\"telcon_apropos\",\"arguments\":{\"pattern\":\"a;quit\"}}}",
         ToolError("26", "pattern contains forbidden character")},
        {"{\"id\":27,\"method\":\"tools/call\",\"params\":{\"name\":\"telcon_apropos\",\"arguments\":{\"pattern\":\"a\\nb\"}}}",
         ToolError("27", "pattern contains forbidden character")},
        {"{\"id\":28,\"method\":\"tools/call\",\"params\":{\"name\":\"telcon_wait\"}}",
         ToolError("28", "not connected to TELCON server; command dropped")},
        {"{\"id\":29,\"method\":\"tools/call\",\"params\":{\"name\":\"telcon_connect\",\"arguments\":{\"host\":{}}}}",
         ToolError("29", "invalid host string")},
    };
    // Every row must yield exactly one line. A missing or extra one would shift the replies of all
    // rows after it, so the first mismatch in a failing run is the one to look at.
    for (const Exchange &e : kExchanges)
        EXPECT_EQ(Ask(e.request), e.reply) << e.request;
}

// The build number is taken from the same program tree at run time, so the expected version string
// doesn't need editing for each build.
TEST_F(McpRpcTest, InitializeReportsProtocolAndBuild)
{
    EXPECT_EQ(Ask("{\"jsonrpc\":\"2.0\",\"id\":0,\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"2025-06-18\"}}"),
              Ok("0", "{\"protocolVersion\":\"2025-06-18\",\"serverInfo\":{\"name\":\"brum-telcon-mcp\",\"version\":\"0.1.0+build." +
                          std::to_string(Ut_build_number()) +
                          "\"},\"capabilities\":{\"tools\":{\"listChanged\":false},\"resources\":{\"subscribe\":true,"
                          "\"listChanged\":false}}}"));
}

TEST_F(McpRpcTest, ListsTheSixToolsInOrder)
{
    std::string reply = Ask("{\"id\":1,\"method\":\"tools/list\"}");
    // rfind with position 0 can match only at the start, which makes this a prefix test. It pins
    // the envelope and the first tool without spelling out the descriptions and schemas.
    ASSERT_EQ(reply.rfind("{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"tools\":[{\"name\":\"telcon_connect\",", 0), 0u);
    size_t at = 0;
    for (const char *name : {"telcon_connect", "telcon_disconnect", "telcon_exec", "telcon_exec_sync",
                             "telcon_apropos", "telcon_wait"}) {
        // The opening brace limits matches to the start of an object, and the closing quote keeps
        // "telcon_exec" from matching "telcon_exec_sync".
        size_t found = reply.find(std::string("{\"name\":\"") + name + "\"", at);
        ASSERT_NE(found, std::string::npos) << name;
        // The next search starts behind this match, so a tool listed earlier than its predecessor
        // isn't found and the test fails. That is how the order is checked.
        at = found + 1;
    }
}

// Silence is shown without waiting for a timeout: all the lines that must stay unanswered are sent
// first, then a ping with id 2. Had any of them produced output, Ask would read that line instead.
TEST_F(McpRpcTest, NotificationsBlankLinesAndOverlongLinesGetNoReply)
{
    const std::string head = "{\"id\":3,\"method\":\"ping\",\"pad\":\"";
    // The line is one byte over the limit: head, then 1048576 - head - 1 letters, then 2 closing
    // characters make 1048577 bytes. It is a well-formed ping with id 3, so it would be answered
    // if its length were accepted.
    std::string overlong = head + std::string((size_t)1048576 - head.size() - 1, 'x') + "\"}";
    child_.write("{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n");
    // Without an id even a real tool call is a notification and gets no reply.
    child_.write("{\"method\":\"tools/call\",\"params\":{\"name\":\"telcon_disconnect\"}}\n");
    // One empty line and one holding just a carriage return, as a sender with CR LF line ends
    // would produce. Neither may count as a parse error.
    child_.write("\n\r\n");
    child_.write(overlong + "\n");
    EXPECT_EQ(Ask("{\"id\":2,\"method\":\"ping\"}"), Ok("2", "{}"));
    EXPECT_TRUE(child_.wait_stderr("[telcon-mcp] stdin line exceeded 1048576 bytes, discarding", kReplyMs));
    // This comes last because malformed JSON, unlike the lines above, is answered with an error,
    // which would get in the way of the ping's reply.
    child_.write("{\"bad\n");
    EXPECT_TRUE(child_.wait_stderr("[mcp] parse error on input line", kReplyMs));
}

// The request is well-formed JSON and is refused for its size alone: 130 members, a0 to a129, give
// 130 keys and 130 values. The error carries a null id although the request has id 1, since
// nothing is taken from a line that fails to parse.
TEST_F(McpRpcTest, TooManyTokensIsAParseError)
{
    std::string args = "{";
    for (int i = 0; i < 130; i++)
        args += (i ? ",\"a" : "\"a") + std::to_string(i) + "\":1";
    args += "}";
    EXPECT_EQ(Ask(Call(1, "telcon_exec", args)), Err("null", -32700, "parse error"));
}

// The second ping has no line feed, so it is an incomplete line and must be dropped at end of
// input, not answered.
TEST_F(McpRpcTest, EndOfInputEndsTheServerAfterEveryCompleteLine)
{
    child_.write("{\"id\":1,\"method\":\"ping\"}\n{\"id\":2,\"method\":\"ping\"}");
    child_.close_stdin();
    std::string line;
    ASSERT_TRUE(child_.read_line(&line, kReplyMs));
    EXPECT_EQ(line, Ok("1", "{}"));
    // Starting from -1 means that an exit code that was never filled in can't pass for success.
    int code = -1;
    ASSERT_TRUE(child_.wait_exit(kReplyMs, &code));
    EXPECT_EQ(code, 0);
    // The process has already ended, so a short wait is enough to show that no second reply
    // exists. The next check also catches output that lacks a line end.
    EXPECT_FALSE(child_.read_line(&line, 100));
    EXPECT_EQ(child_.pending_output(), "");
    EXPECT_NE(child_.stderr_text().find("[telcon-mcp] stdin closed; exiting"), std::string::npos);
}

TEST_F(McpRpcTest, ConnectRunsAndDisconnects)
{
    FakeTelconServer server;
    Connect(server);
    std::string port = std::to_string(server.port());
    EXPECT_EQ(Ask(Call(2, "telcon_connect", "{\"port\":" + port + "}")),
              ToolError("2", "already connected; call telcon_disconnect first"));

    // The count covers the command text alone: "status" is 6 bytes. The reply says the command is
    // queued, so its arrival is checked separately on the server side.
    EXPECT_EQ(Ask(Call(3, "telcon_exec", "{\"command\":\"status\"}")),
              ToolText("3", "queued 6 bytes; watch resource telcon://log for output"));
    std::string received;
    ASSERT_TRUE(server.next_command(&received, kReplyMs));
    EXPECT_EQ(received, "status");

    // 4083 bytes is the longest command accepted, and it must reach the server uncut. One byte
    // more is refused as a tool error, and the connection stays usable for the requests that
    // follow.
    EXPECT_EQ(Ask(Call(4, "telcon_exec", "{\"command\":\"" + std::string(4083, 'e') + "\"}")),
              ToolText("4", "queued 4083 bytes; watch resource telcon://log for output"));
    ASSERT_TRUE(server.next_command(&received, kReplyMs));
    EXPECT_EQ(received, std::string(4083, 'e'));
    EXPECT_EQ(Ask(Call(5, "telcon_exec", "{\"command\":\"" + std::string(4084, 'e') + "\"}")),
              ToolError("5", "command too long"));

    // The server doesn't echo in this test, so the log holds just the greeting. Commands sent by
    // the client don't appear in it.
    std::string log = Ask("{\"id\":6,\"method\":\"resources/read\",\"params\":{\"uri\":\"telcon://log\"}}");
    EXPECT_EQ(log, Ok("6", "{\"contents\":[{\"uri\":\"telcon://log\",\"mimeType\":\"text/plain\",\"text\":\"welcome\\n\"}]}"));
    // Only the host, port and state are matched, which leaves the other fields, such as the log
    // byte counters, free to vary.
    std::string info = Ask("{\"id\":7,\"method\":\"resources/read\",\"params\":{\"uri\":\"telcon://info\"}}");
    EXPECT_NE(info.find("\\\"host\\\":\\\"127.0.0.1\\\",\\\"port\\\":" + port + ",\\\"state\\\":\\\"connected\\\""),
              std::string::npos)
        << info;

    EXPECT_EQ(Ask(Call(8, "telcon_disconnect", "{}")), ToolText("8", "disconnected"));
    // Disconnecting twice is not an error: the second call gives an ordinary text result.
    EXPECT_EQ(Ask(Call(9, "telcon_disconnect", "{}")), ToolText("9", "already disconnected"));
    EXPECT_EQ(Ask(Call(10, "telcon_exec", "{\"command\":\"status\"}")),
              ToolError("10", "not connected to TELCON server; command dropped"));
    // The log outlives the connection, and the disconnect itself is recorded as a line after the
    // earlier output.
    log = Ask("{\"id\":11,\"method\":\"resources/read\",\"params\":{\"uri\":\"telcon://log\"}}");
    EXPECT_NE(log.find("welcome\\n[telcon-mcp] disconnected: tool\\n"), std::string::npos) << log;
}

// No greeting is set, so the connection opens but is never accepted. After wait_ms the call
// answers with a plain result rather than an error, since the attempt goes on.
TEST_F(McpRpcTest, ConnectToServerThatNeverAnswersReportsQueuedState)
{
    FakeTelconServer server;
    ASSERT_TRUE(server.start());
    std::string port = std::to_string(server.port());
    std::string reply = Ask(Call(1, "telcon_connect", "{\"port\":" + port + ",\"wait_ms\":300}"));
    EXPECT_EQ(reply, ToolText("1", "connected to 127.0.0.1:" + port +
                                       ", but the engine hasn't accepted the connection yet: it serves one TELCON "
                                       "client at a time and another one is probably attached. Commands are queued "
                                       "until it accepts, telcon_disconnect gives up."));
    // A connection still waiting for acceptance already occupies the single slot, so a second
    // connect is refused until telcon_disconnect is called.
    EXPECT_EQ(Ask(Call(2, "telcon_connect", "{\"port\":" + port + "}")),
              ToolError("2", "already connected; call telcon_disconnect first"));
}

TEST_F(McpRpcTest, ConnectFailureIsAToolError)
{
    FakeTelconServer server;
    ASSERT_TRUE(server.start());
    std::string port = std::to_string(server.port());
    // Starting and then stopping the server yields a port number that was just usable and on which
    // it no longer listens.
    server.stop();
    std::string reply = Ask(Call(1, "telcon_connect", "{\"port\":" + port + ",\"wait_ms\":2000}"));
    // Only the envelope and the error flag are compared, not the wording of the error text. The
    // notice on standard error must name the address that was tried.
    EXPECT_EQ(reply.rfind("{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"isError\":true,", 0), 0u) << reply;
    EXPECT_TRUE(child_.wait_stderr("[telcon-mcp] can't connect to 127.0.0.1:" + port, kReplyMs));
}

TEST_F(McpRpcTest, SyncExecReturnsTheResponseOnceQuiet)
{
    FakeTelconServer server;
    server.set_echo(true);
    Connect(server);
    auto start = std::chrono::steady_clock::now();
    // The server echoes "> ", the command and a line feed, so "echo hi" gives 2 + 7 + 1 = 10
    // bytes. The greeting isn't included: the text covers only output that came after the call
    // began.
    EXPECT_EQ(Ask(Call(2, "telcon_exec_sync", "{\"command\":\"echo hi\",\"quiet_ms\":100}")),
              Ok("2", "{\"content\":[{\"type\":\"text\",\"text\":\"> echo hi\\n\"}],\"_meta\":{\"bytes\":10,"
                      "\"timed_out\":false,\"truncated\":false}}"));
    // The elapsed time, together with timed_out being false, shows that the 100 ms quiet window
    // ended the call.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));

    // The tool puts "apropos " before the pattern, as the echo shows: 2 + 11 + 1 = 14 bytes.
    EXPECT_EQ(Ask(Call(3, "telcon_apropos", "{\"pattern\":\"sv_\",\"quiet_ms\":50}")),
              Ok("3", "{\"content\":[{\"type\":\"text\",\"text\":\"> apropos sv_\\n\"}],\"_meta\":{\"bytes\":14,"
                      "\"timed_out\":false,\"truncated\":false}}"));

    // Written without reading a reply, so the call is still pending when the next one arrives. Its
    // echo "> x\n" is 4 bytes against a max_bytes of 3.
    child_.write(Call(4, "telcon_exec_sync", "{\"command\":\"x\",\"wait_ms\":3000,\"max_bytes\":3}") + "\n");
    // The refusal is sent at once and so overtakes the reply to call 4, which is read afterwards.
    EXPECT_EQ(Ask(Call(5, "telcon_wait", "{}")), ToolError("5", "another synchronous call is already in flight"));
    std::string reply;
    ASSERT_TRUE(child_.read_line(&reply, kReplyMs));
    // Truncation drops the oldest bytes and keeps the last 3: the space, the x and the line feed.
    // The bytes field gives the size kept, not the 4 received.
    EXPECT_EQ(reply, Ok("4", "{\"content\":[{\"type\":\"text\",\"text\":\" x\\n\"}],\"_meta\":{\"bytes\":3,"
                             "\"timed_out\":false,\"truncated\":true}}"));
}

// The quiet window ends a call only after some output, so silence runs to the 200 ms limit. The
// result is an empty text with timed_out set, not a tool error.
TEST_F(McpRpcTest, SyncCallWithoutOutputTimesOut)
{
    FakeTelconServer server;
    Connect(server);
    EXPECT_EQ(Ask(Call(2, "telcon_exec_sync", "{\"command\":\"quiet\",\"wait_ms\":200}")),
              Ok("2", "{\"content\":[{\"type\":\"text\",\"text\":\"\"}],\"_meta\":{\"bytes\":0,"
                      "\"timed_out\":true,\"truncated\":false}}"));
}

TEST_F(McpRpcTest, DroppedConnectionNoticeEndsUpInTheSyncText)
{
    FakeTelconServer server;
    Connect(server);
    child_.write(Call(2, "telcon_wait", "{\"wait_ms\":10000,\"quiet_ms\":200}") + "\n");
    // Replies keep request order: once the ping is answered the wait is pending.
    EXPECT_EQ(Ask("{\"id\":3,\"method\":\"ping\"}"), Ok("3", "{}"));
    // The byte 0xFF is never valid in UTF-8, so it tests how raw console output is made fit for
    // JSON. Closing the client right after it lets the text and the disconnect notice fall into
    // the same 200 ms quiet window.
    server.write(fake_prnt("bye \xff\n"));
    server.close_client();
    const std::string notice =
        "[telcon-mcp] disconnected from 127.0.0.1:" + std::to_string(server.port()) + ": server closed the connection";
    std::string reply;
    ASSERT_TRUE(child_.read_line(&reply, kReplyMs));
    // The stray byte is shown as U+FFFD, but bytes counts the log as received: "bye ", 0xFF and a
    // line feed are 6, then the notice and its line feed. The dropped connection doesn't turn the
    // wait into an error.
    EXPECT_EQ(reply, Ok("2", "{\"content\":[{\"type\":\"text\",\"text\":\"bye \\ufffd\\n" + notice +
                             "\\n\"}],\"_meta\":{\"bytes\":" + std::to_string(6 + notice.size() + 1) +
                             ",\"timed_out\":false,\"truncated\":false}}"));
}

TEST_F(McpRpcTest, SubscribedLogChangesAreNotified)
{
    FakeTelconServer server;
    Connect(server);
    // Subscribing after the connection is up keeps the greeting from causing a notification, so
    // the next output line can come only from the two prints below.
    EXPECT_EQ(Ask("{\"id\":2,\"method\":\"resources/subscribe\",\"params\":{\"uri\":\"telcon://log\"}}"), Ok("2", "{}"));
    server.write(fake_prnt("one\n") + fake_prnt("two\n"));
    std::string line;
    ASSERT_TRUE(child_.read_line(&line, kReplyMs));
    // The notification has no id and carries only the uri. A client has to fetch the new text with
    // resources/read.
    EXPECT_EQ(line, "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/resources/updated\",\"params\":{\"uri\":\"telcon://log\"}}");
}

// End of input with a deferred call pending: the call still ends by its own
// conditions and its reply is written before the exit.
class McpInputEndTest : public McpRpcTest {
protected:
    // Closes standard input right after the request and expects its reply, the
    // exit and the notice, in that order; returns the milliseconds to the reply.
    long long CloseAfter(const std::string &request, const std::string &reply)
    {
        // The clock starts before the request is written, so the result includes its transit
        // through the pipe and can only overstate the call's own duration.
        auto start = std::chrono::steady_clock::now();
        child_.write(request + "\n");
        child_.close_stdin();
        std::string line;
        EXPECT_TRUE(child_.read_line(&line, kReplyMs)) << request;
        long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(line, reply);
        int code = -1;
        EXPECT_TRUE(child_.wait_exit(kReplyMs, &code));
        EXPECT_EQ(code, 0);
        // Nothing may follow the deferred reply, which also rules out a second answer to the same
        // request during shutdown.
        EXPECT_FALSE(child_.read_line(&line, 100));
        EXPECT_NE(child_.stderr_text().find("[telcon-mcp] stdin closed; exiting"), std::string::npos);
        return ms;
    }
};

TEST_F(McpInputEndTest, SyncCallEndsOnceQuiet)
{
    FakeTelconServer server;
    server.set_echo(true);
    Connect(server);
    // The limit of 20000 ms is far beyond the 100 ms quiet window, and timed_out must be false, so
    // neither the limit nor the end of input may be what finishes the call.
    CloseAfter(Call(2, "telcon_exec_sync", "{\"command\":\"echo hi\",\"wait_ms\":20000,\"quiet_ms\":100}"),
               Ok("2", "{\"content\":[{\"type\":\"text\",\"text\":\"> echo hi\\n\"}],\"_meta\":{\"bytes\":10,"
                       "\"timed_out\":false,\"truncated\":false}}"));
}

TEST_F(McpInputEndTest, SyncCallEndsAtItsTimeLimit)
{
    FakeTelconServer server;
    Connect(server);
    // With no output only the 600 ms limit can end the wait. If closing the input cut it short,
    // the reply would come almost at once and fall below the lower bound checked next.
    long long ms = CloseAfter(Call(2, "telcon_wait", "{\"wait_ms\":600}"),
                              Ok("2", "{\"content\":[{\"type\":\"text\",\"text\":\"\"}],\"_meta\":{\"bytes\":0,"
                                      "\"timed_out\":true,\"truncated\":false}}"));
    EXPECT_GE(ms, 500); // the tick clock moves in steps (16 ms on Windows)
}

TEST_F(McpInputEndTest, PendingConnectSettles)
{
    FakeTelconServer server; // accepts but never greets: the connection stays waiting
    ASSERT_TRUE(server.start());
    std::string port = std::to_string(server.port());
    // The connect reply is deferred as well: it must still wait out its 300 ms and report the
    // unaccepted connection before the process exits.
    CloseAfter(Call(1, "telcon_connect", "{\"port\":" + port + ",\"wait_ms\":300}"),
               ToolText("1", "connected to 127.0.0.1:" + port +
                                 ", but the engine hasn't accepted the connection yet: it serves one TELCON "
                                 "client at a time and another one is probably attached. Commands are queued "
                                 "until it accepts, telcon_disconnect gives up."));
}

} // namespace
