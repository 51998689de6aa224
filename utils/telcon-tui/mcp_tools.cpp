// The six MCP tools: connect and disconnect, fire-and-forget and synchronous
// command execution, apropos and wait. A synchronous call marks the log's
// appended count and answers with what arrived after it once the output went
// quiet, the minimum time passed, or the hard limit was reached.
#include <cstring>

#include "console_log.h"
#include "mcp_server.h"
#include "telcon_conn.h"
#include "ut_string.h"

// MCP_ARG_TEXT_SIZE bounds the raw argument and the finished console line alike, terminator
// included. MCP_MAX_WAIT_MS caps wait_ms, quiet_ms and min_ms, so a deferred call gets a deadline
// at most 30 seconds after it started.
enum { MCP_ARG_TEXT_SIZE = 4096, MCP_HOST_SIZE = 256, MCP_MAX_WAIT_MS = 30000 };

// Passed on as ready-made JSON, so the quoting and brackets have to balance by hand. The defaults
// and maxima quoted in the descriptions are repeated as literals in mcp_tool_connect and
// mcp_tool_run; change both places together.
static const char kToolList[] =
    "{\"tools\":["
    "{\"name\":\"telcon_connect\",\"description\":\"Open the TELCON TCP connection to an Brumel engine. "
    "Must be called before any other telcon_* tool. The engine permits only one TELCON client at a time, "
    "so disconnect with telcon_disconnect when you are done to let other sessions in. Waits up to wait_ms "
    "for the connect to complete and returns the resulting state.\",\"inputSchema\":{\"type\":\"object\","
    "\"properties\":{\"host\":{\"type\":\"string\",\"description\":\"TELCON host or IP (default "
    "127.0.0.1).\"},\"port\":{\"type\":\"integer\",\"description\":\"TELCON TCP port (default 27000).\"},"
    "\"wait_ms\":{\"type\":\"integer\",\"description\":\"Hard cap on wait for connect to complete "
    "(default 3000, max 30000).\"}}}},"
    "{\"name\":\"telcon_disconnect\",\"description\":\"Close the TELCON TCP connection. Call this when "
    "finished so other sessions can connect; the engine only allows one TELCON client at a time. No-op if "
    "already disconnected.\",\"inputSchema\":{\"type\":\"object\",\"properties\":{}}},"
    "{\"name\":\"telcon_exec\",\"description\":\"Execute a console command on the connected Brumel engine "
    "via TELCON (fire-and-forget). Output appears asynchronously in resource telcon://log. For commands "
    "where you want the immediate response in the tool result, prefer telcon_exec_sync.\","
    "\"inputSchema\":{\"type\":\"object\",\"properties\":{\"command\":{\"type\":\"string\","
    "\"description\":\"Console command to execute (e.g. status, echo hi, map ridgeline).\"}},"
    "\"required\":[\"command\"]}},"
    "{\"name\":\"telcon_exec_sync\",\"description\":\"Execute a console command and wait for the engine "
    "to respond, returning the log delta produced during the wait window. Returns when the log has been "
    "quiet for quiet_ms after producing output, or when wait_ms elapses. Prefer this for interactive "
    "commands like 'status', 'bind w', cvar queries; use telcon_exec for commands that restart the engine "
    "(game change, quit) since the connection drops.\",\"inputSchema\":{\"type\":\"object\","
    "\"properties\":{\"command\":{\"type\":\"string\",\"description\":\"Console command to execute.\"},"
    "\"wait_ms\":{\"type\":\"integer\",\"description\":\"Hard cap on wait time in milliseconds (default "
    "2000, max 30000). Raised to min_ms when min_ms is larger.\"},\"quiet_ms\":{\"type\":\"integer\","
    "\"description\":\"Return early once the log has been quiet this long after producing output "
    "(default 300).\"},\"min_ms\":{\"type\":\"integer\",\"description\":\"Never return before this many "
    "milliseconds have passed (default 0). Set it for commands that emit output in bursts separated by "
    "long gaps, such as map, where the quiet window would otherwise return a half-finished transcript.\"},"
    "\"max_bytes\":{\"type\":\"integer\",\"description\":\"Cap on returned log delta bytes; tail is "
    "preserved (default 16384).\"}},\"required\":[\"command\"]}},"
    "{\"name\":\"telcon_apropos\",\"description\":\"Search Brumel console cvars and commands by substring "
    "against both name and short description. Use BEFORE guessing a cvar/command name (e.g. before "
    "assuming 'mp_gamemode' exists, run apropos 'deathmatch' or 'gamemode' to see what the loaded mod "
    "actually exposes). Returns the engine's raw apropos output.\",\"inputSchema\":{\"type\":\"object\","
    "\"properties\":{\"pattern\":{\"type\":\"string\",\"description\":\"Substring to match against "
    "cvar/command names and their help text.\"},\"wait_ms\":{\"type\":\"integer\",\"description\":\"Hard "
    "cap on wait time in milliseconds (default 2000, max 30000).\"},\"max_bytes\":{\"type\":\"integer\","
    "\"description\":\"Cap on returned bytes; tail is preserved (default 16384).\"}},"
    "\"required\":[\"pattern\"]}},"
    "{\"name\":\"telcon_wait\",\"description\":\"Wait without sending anything and return the log "
    "produced during the wait. Pair it with telcon_exec for commands whose output arrives long after the "
    "command returns, most importantly 'map', which loads for many seconds and prints in bursts. Also the "
    "way to watch for output the engine emits on its own, such as a client connecting or a script "
    "firing.\",\"inputSchema\":{\"type\":\"object\",\"properties\":{\"wait_ms\":{\"type\":\"integer\","
    "\"description\":\"How long to wait in milliseconds (default 5000, max 30000).\"},\"quiet_ms\":"
    "{\"type\":\"integer\",\"description\":\"Return early once the log has been quiet this long after "
    "producing output. Defaults to wait_ms, which never triggers, so by default the full window is waited "
    "out.\"},\"min_ms\":{\"type\":\"integer\",\"description\":\"Never return before this many "
    "milliseconds have passed (default 0).\"},\"max_bytes\":{\"type\":\"integer\",\"description\":\"Cap "
    "on returned log delta bytes; tail is preserved (default 16384).\"}}}}"
    "]}";

void mcp_tools_list(const char *id)
{
    mcp_write_result(id, kToolList);
}

// Out-of-range values are clamped, not refused: a wait_ms of 60000 becomes 30000 and 0 becomes 1.
// A missing or unreadable value yields the fallback, which is returned without being checked
// against the range.
int32_t mcp_arg_int(const json_doc *doc, int arguments, const char *name, int32_t fallback,
                    int32_t minimum, int32_t maximum)
{
    int64_t value;
    if (arguments < 0 || json_get_int64(doc, json_object_get(doc, arguments, name), &value) != 0)
        return fallback;
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    // The clamping above ran in 64 bits, so this cast loses nothing: 4294967297 has already become
    // the maximum instead of wrapping round to 1.
    return (int32_t)value;
}

static void mcp_tool_disconnect(const char *id)
{
    telcon_conn *c = g_mcp.connection;
    // A pending connect still owes its own caller a reply under connect_id, so the connection is
    // not reset underneath it.
    if (g_mcp.connect_pending) {
        mcp_tool_error(id, "connect in progress; wait for it to finish");
    } else if (c->state != TELCON_DISCONNECTED) {
        mcp_on_status(&g_mcp, TELCON_ERROR, "disconnected: tool");
        telcon_reset(c);
        mcp_tool_text(id, "disconnected");
    } else {
        mcp_tool_text(id, "already disconnected");
    }
}

// Replies at once only when the attempt is refused or cannot start. Otherwise it leaves without a
// reply, having stored the id and a deadline in g_mcp for the deferred answer.
static void mcp_tool_connect(const json_doc *doc, const char *id, int args, int64_t now)
{
    telcon_conn *c = g_mcp.connection;
    if (g_mcp.connect_pending) {
        mcp_tool_error(id, "another connect is in progress");
        return;
    }
    if (c->state != TELCON_DISCONNECTED) {
        mcp_tool_error(id, "already connected; call telcon_disconnect first");
        return;
    }
    char host[MCP_HOST_SIZE];
    // An absent host, or absent arguments, selects the loopback default, but a host that is
    // present and cannot be read as a string is an error. The numeric arguments are more lenient
    // and fall back to their defaults.
    int host_index = args >= 0 ? json_object_get(doc, args, "host") : -1;
    if (host_index < 0)
        Ut_strncpy(host, "127.0.0.1", sizeof host);
    else if (json_get_string(doc, host_index, host, sizeof host) < 0) {
        mcp_tool_error(id, "invalid host string");
        return;
    }
    int port = mcp_arg_int(doc, args, "port", 27000, 1, 65535);
    int wait_ms = mcp_arg_int(doc, args, "wait_ms", 3000, 1, MCP_MAX_WAIT_MS);
    // The connection's own time-out and connect_deadline below come from the same wait_ms, so the
    // two limits agree.
    c->connect_timeout_ms = wait_ms;
    // On failure connect_pending is still 0, so this error is the call's single reply and a new
    // connect may be tried at once.
    if (!telcon_connect(c, host, port, 0, now)) {
        mcp_tool_error(id, c->last_error);
        return;
    }
    g_mcp.connect_pending = 1;
    // The id is copied because the reply is written after this call has returned. An id made by
    // mcp_id_text fits, as both buffers hold MCP_ID_SIZE bytes.
    Ut_strncpy(g_mcp.connect_id, id, sizeof g_mcp.connect_id);
    g_mcp.connect_deadline = now + wait_ms;
}

// The variants handled by mcp_tool_run. TOOL_EXEC alone is answered immediately after sending;
// TOOL_WAIT alone sends nothing and needs no command.
enum { TOOL_EXEC, TOOL_EXEC_SYNC, TOOL_APROPOS, TOOL_WAIT };

// Reads the command of an exec tool or builds apropos's; 0 with the error written.
static int mcp_tool_command(const json_doc *doc, const char *id, int args, int tool, char *command,
                            int *length)
{
    const char *key = tool == TOOL_APROPOS ? "pattern" : "command";
    int index = args >= 0 ? json_object_get(doc, args, key) : -1;
    if (index < 0) {
        mcp_tool_error(id, tool == TOOL_APROPOS ? "missing arguments.pattern" : "missing arguments.command");
        return 0;
    }
    if (tool != TOOL_APROPOS) {
        *length = json_get_string(doc, index, command, MCP_ARG_TEXT_SIZE);
        if (*length < 0) {
            mcp_tool_error(id, "invalid command string");
            return 0;
        }
        // A command goes through as given, line breaks and ';' included; only a pattern is checked
        // for them below.
        return 1;
    }
    char pattern[MCP_ARG_TEXT_SIZE];
    int n = json_get_string(doc, index, pattern, sizeof pattern);
    if (n < 0) {
        mcp_tool_error(id, "invalid pattern string");
        return 0;
    }
    // The console splits commands at line breaks and ';': none may smuggle in a second one.
    for (int i = 0; i < n; i++) {
        if (pattern[i] == '\n' || pattern[i] == '\r' || pattern[i] == ';') {
            mcp_tool_error(id, "pattern contains forbidden character");
            return 0;
        }
    }
    *length = Ut_snprintf(command, MCP_ARG_TEXT_SIZE, "apropos %s", pattern);
    // The prefix "apropos " takes 8 bytes and the terminator one, which leaves 4087 of the 4096
    // for the pattern. A negative length is taken to mean that the text did not fit.
    if (*length < 0) {
        mcp_tool_error(id, "apropos pattern too long");
        return 0;
    }
    return 1;
}

// Every check comes before the send, so a call refused by one of them has put nothing on the
// connection. After a successful send, TOOL_EXEC replies here, while the other tools fill the
// sync_ fields and leave the reply to mcp_finish_sync.
static void mcp_tool_run(const json_doc *doc, const char *id, int args, int tool, int64_t now)
{
    mcp_session *s = &g_mcp;
    telcon_conn *c = s->connection;
    char command[MCP_ARG_TEXT_SIZE];
    int length = 0;
    if (tool != TOOL_WAIT && !mcp_tool_command(doc, id, args, tool, command, &length))
        return;
    if (!telcon_is_open(c)) {
        mcp_tool_error(id, "not connected to TELCON server; command dropped");
        return;
    }
    if (length > TELCON_MAX_COMMAND) {
        mcp_tool_error(id, "command too long");
        return;
    }
    int wait_ms = 0, quiet_ms = 0, min_ms = 0, max_bytes = 0;
    if (tool != TOOL_EXEC) {
        // There is one set of sync_ fields; a second call would overwrite sync_id and leave the
        // first request unanswered. TOOL_EXEC skips this test, so it can run during a synchronous
        // call, and its output then lands in that call's result.
        if (s->sync_pending) {
            mcp_tool_error(id, "another synchronous call is already in flight");
            return;
        }
        wait_ms = mcp_arg_int(doc, args, "wait_ms", tool == TOOL_WAIT ? 5000 : 2000, 1, MCP_MAX_WAIT_MS);
        // For TOOL_WAIT the quiet time defaults to the already clamped wait_ms, so silence cannot
        // end the call before its deadline does.
        quiet_ms = mcp_arg_int(doc, args, "quiet_ms", tool == TOOL_WAIT ? wait_ms : 300, 0, MCP_MAX_WAIT_MS);
        min_ms = mcp_arg_int(doc, args, "min_ms", 0, 0, MCP_MAX_WAIT_MS);
        // Asking for more than the log can hold is pointless, hence the capacity as the upper
        // limit.
        max_bytes = mcp_arg_int(doc, args, "max_bytes", 16384, 1, CONSOLE_LOG_CAPACITY);
    }
    // Taken before the send, so that text appended while sending already counts as output of this
    // call.
    int64_t start = (int64_t)s->log->appended;
    if (tool != TOOL_WAIT && !telcon_send_command(c, command, length)) {
        mcp_tool_error(id, "send failed");
        return;
    }
    if (tool == TOOL_EXEC) {
        char text[96];
        Ut_snprintf(text, sizeof text, "queued %d bytes; watch resource telcon://log for output", length);
        mcp_tool_text(id, text);
        return;
    }
    s->sync_pending = 1;
    Ut_strncpy(s->sync_id, id, sizeof s->sync_id);
    s->sync_start = start;
    s->sync_last_growth = now;
    // The deadline is never earlier than the minimum time: wait_ms 2000 with min_ms 5000 gives a
    // deadline of now + 5000. Otherwise the hard limit would end the call before min_ms had
    // passed.
    s->sync_deadline = now + (wait_ms > min_ms ? wait_ms : min_ms);
    s->sync_earliest_end = now + min_ms;
    s->sync_quiet = quiet_ms;
    s->sync_max_bytes = max_bytes;
}

// Missing params and an unknown tool name are answered as JSON-RPC errors; failures inside a tool
// go through mcp_tool_error instead.
void mcp_tools_call(const json_doc *doc, const char *id, int params, int64_t now)
{
    if (params < 0) {
        mcp_write_error(id, MCP_INVALID_PARAMS, "missing params");
        return;
    }
    int name = json_object_get(doc, params, "name");
    int args = json_object_get(doc, params, "arguments");
    // Arguments that are not an object count as absent: tools that need a command or pattern
    // report it missing, the others run on their defaults.
    if (args >= 0 && doc->tokens[args].type != JSON_OBJECT)
        args = -1;
    if (json_token_equals(doc, name, "telcon_connect"))
        mcp_tool_connect(doc, id, args, now);
    else if (json_token_equals(doc, name, "telcon_disconnect"))
        mcp_tool_disconnect(id);
    else if (json_token_equals(doc, name, "telcon_exec"))
        mcp_tool_run(doc, id, args, TOOL_EXEC, now);
    else if (json_token_equals(doc, name, "telcon_exec_sync"))
        mcp_tool_run(doc, id, args, TOOL_EXEC_SYNC, now);
    else if (json_token_equals(doc, name, "telcon_apropos"))
        mcp_tool_run(doc, id, args, TOOL_APROPOS, now);
    else if (json_token_equals(doc, name, "telcon_wait"))
        mcp_tool_run(doc, id, args, TOOL_WAIT, now);
    else
        mcp_write_error(id, MCP_INVALID_PARAMS, "unknown tool");
}

// Does not test sync_pending itself, so call it only while a synchronous call is pending;
// otherwise it could answer an old id again.
void mcp_sync_check(int64_t now)
{
    mcp_session *s = &g_mcp;
    // The flag also covers the log's notices, so a new notice restarts the quiet period as well.
    if (s->log_changed)
        s->sync_last_growth = now;
    int output_came = (int64_t)s->log->appended > s->sync_start;
    int timed_out = now >= s->sync_deadline;
    // With quiet_ms 300 and output at 100 and 450 ms, the call ends at the first check from 750 ms
    // on; with min_ms 2000 it holds until 2000. Without any output only the deadline ends it, so a
    // slow first line is not mistaken for silence.
    int quiet = output_came && now - s->sync_last_growth >= s->sync_quiet && now >= s->sync_earliest_end;
    if (timed_out || quiet)
        mcp_finish_sync(timed_out);
}

void mcp_finish_sync(int timed_out)
{
    mcp_session *s = &g_mcp;
    const console_log *log = s->log;
    int truncated = 0;
    // The appended count keeps growing while the log retains only its last used bytes, so the
    // difference can exceed what is still there. The result is then cut to the retained text and
    // marked truncated.
    int64_t n = (int64_t)log->appended - s->sync_start;
    if (n > log->used) {
        n = log->used;
        truncated = 1;
    }
    if (n > s->sync_max_bytes) {
        n = s->sync_max_bytes;
        truncated = 1;
    }
    // Counting back from the end keeps the newest text: with 50000 bytes used and n at 16384, the
    // slice starts at 33616, or slightly later if that falls inside a character. With no output n
    // is 0 and the text is empty.
    int32_t start = mcp_utf8_start(log->data, log->used - (int32_t)n, log->used);
    strbuf sb;
    mcp_reply_begin(&sb, s->sync_id);
    strbuf_append_str(&sb, ",\"result\":{\"content\":[{\"type\":\"text\",\"text\":");
    json_write_string(&sb, log->data + start, log->used - start);
    strbuf_append_str(&sb, "}],\"_meta\":{\"bytes\":");
    // Counts log bytes after the start was adjusted, before JSON escaping, so it can be a little
    // below max_bytes even when truncated is true.
    json_write_int64(&sb, log->used - start);
    strbuf_append_str(&sb, ",\"timed_out\":");
    json_write_bool(&sb, timed_out);
    strbuf_append_str(&sb, ",\"truncated\":");
    json_write_bool(&sb, truncated);
    strbuf_append_str(&sb, "}}}");
    mcp_reply_emit(&sb);
    // Frees the single slot; until then further synchronous calls are refused.
    s->sync_pending = 0;
}
