// MCP server loop, protocol methods, resources and reply writers. Replies are
// written at once in request order, except those of telcon_connect and the
// synchronous tools, which mcp_check_pending writes when their condition is met.
#include "mcp_server.h"

#include <cstdlib>
#include <cstring>

#include "console_log.h"
#include "platform.h"
#include "telcon_conn.h"
#include "ut_path.h"
#include "ut_string.h"
#include "ut_utf8.h"

// Serves JSON-RPC requests, one per line, and reports on a connection's console text. mcp_run
// waits for events; mcp_read_stdin_lines joins input into lines, mcp_dispatch parses each one, and
// mcp_method picks the handler that replies through mcp_reply_begin and mcp_reply_emit. Console
// text arrives by callback, gathers in the log and is read back or announced from there. g_mcp
// holds the state these steps share, including the replies still owed, which mcp_check_pending
// looks at in each round of the loop.
mcp_session g_mcp;
// While this is null, replies go to stdout.
FILE *g_mcp_output;

// g_mcp reaches this connection and the log below through pointers that mcp_run sets; other code
// here goes through those pointers.
static telcon_conn g_mcp_connection;
static console_log g_mcp_log;

static const char kMcpVersion[] = "0.1.0";

// Pasted into the reply as it stands, so the text must itself be valid JSON.
static const char kResourceLog[] =
    "{\"uri\":\"telcon://log\",\"name\":\"TELCON console log\",\"description\":\"Live console "
    "output from the connected engine. Subscribe to receive notifications when new lines "
    "arrive.\",\"mimeType\":\"text/plain\"}";
static const char kResourceInfo[] =
    "{\"uri\":\"telcon://info\",\"name\":\"TELCON connection info\",\"description\":\"JSON "
    "snapshot of TELCON connection state and server identity.\",\"mimeType\":\"application/json\"}";

void mcp_reply_emit(strbuf *sb)
{
    // A newline ends each message. The body must hold no raw newline, which json_write_string
    // ensures for the text it escapes.
    strbuf_append_char(sb, '\n');
    // After a failed allocation nothing is sent, since half a message would spoil the stream for
    // the client.
    if (!sb->failed) {
        FILE *out = g_mcp_output ? g_mcp_output : stdout;
        fwrite(sb->data, 1, (size_t)sb->length, out);
        // A piped stream is usually block buffered, and the client would wait for a reply still
        // held in the buffer.
        fflush(out);
    }
    // The buffer is released here in both cases, so callers do not free it themselves.
    strbuf_free(sb);
}

// Leaves the object open after the id; the caller adds the result or error and the closing brace.
// The id must already be JSON text, quotes included, as mcp_id_text makes it.
void mcp_reply_begin(strbuf *sb, const char *id)
{
    strbuf_init(sb);
    strbuf_append_str(sb, "{\"jsonrpc\":\"2.0\",\"id\":");
    strbuf_append_str(sb, id);
}

void mcp_write_result(const char *id, const char *result)
{
    strbuf sb;
    mcp_reply_begin(&sb, id);
    strbuf_append_str(&sb, ",\"result\":");
    // Goes in unescaped, so the result must be finished JSON; plain messages belong in
    // mcp_write_error or the tool functions, which escape them.
    strbuf_append_str(&sb, result);
    strbuf_append_char(&sb, '}');
    mcp_reply_emit(&sb);
}

void mcp_write_error(const char *id, int64_t code, const char *message)
{
    strbuf sb;
    mcp_reply_begin(&sb, id);
    strbuf_append_str(&sb, ",\"error\":{\"code\":");
    json_write_int64(&sb, code);
    strbuf_append_str(&sb, ",\"message\":");
    json_write_cstring(&sb, message);
    strbuf_append_str(&sb, "}}");
    mcp_reply_emit(&sb);
}

static void mcp_write_tool_result(const char *id, int is_error, const char *text)
{
    strbuf sb;
    mcp_reply_begin(&sb, id);
    // A failed tool still answers with a JSON-RPC result, marked by isError. Protocol faults use
    // mcp_write_error instead.
    strbuf_append_str(&sb, is_error ? ",\"result\":{\"isError\":true,\"content\":[{\"type\":\"text\",\"text\":"
                                    : ",\"result\":{\"content\":[{\"type\":\"text\",\"text\":");
    json_write_cstring(&sb, text);
    strbuf_append_str(&sb, "}]}}");
    mcp_reply_emit(&sb);
}

void mcp_tool_text(const char *id, const char *text)
{
    mcp_write_tool_result(id, 0, text);
}

void mcp_tool_error(const char *id, const char *text)
{
    mcp_write_tool_result(id, 1, text);
}

void mcp_finish_connect(int success, const char *text)
{
    // The request's own id text is gone by now, so the reply uses the copy in the session.
    // Clearing the flag afterwards keeps the next round from answering twice.
    mcp_write_tool_result(g_mcp.connect_id, !success, text);
    g_mcp.connect_pending = 0;
}

void mcp_notify_log_updated()
{
    // The flag gathers all text of one loop round into one notification.
    if (g_mcp.log_changed && g_mcp.log_subscribed) {
        strbuf sb;
        strbuf_init(&sb);
        strbuf_append_str(&sb, "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/resources/updated\","
                               "\"params\":{\"uri\":\"telcon://log\"}}");
        mcp_reply_emit(&sb);
    }
    // Cleared even without a subscriber, so that a later subscription is not told about old text.
    g_mcp.log_changed = 0;
}

void mcp_on_console_text(void *user, const char *text, int length)
{
    mcp_session *s = (mcp_session *)user;
    if (length <= 0)
        return;
    console_log_append(s->log, text, length);
    // Text without a final newline gets one, so the next message starts on its own line in the
    // log.
    if (text[length - 1] != '\n')
        console_log_append(s->log, "\n", 1);
    s->log_changed = 1;
}

void mcp_on_status(void *user, int severity, const char *text)
{
    mcp_session *s = (mcp_session *)user;
    char line[600];
    Ut_snprintf(line, sizeof line, "[telcon-mcp] %s\n", text);
    // Notices go to stderr because stdout carries the protocol. Errors are added to the log as
    // well, where a client can read them.
    fputs(line, stderr);
    if (severity == TELCON_ERROR) {
        console_log_append_str(s->log, line);
        s->log_changed = 1;
    }
}

int32_t mcp_utf8_start(const char *data, int32_t pos, int32_t end)
{
    // Continuation bytes have the top bits 10, and a UTF-8 character has at most three. If the
    // text begins with the last two bytes of a three-byte character, the position moves on by 2;
    // the bound keeps broken data from being skipped at length.
    for (int k = 0; k < 3 && pos < end && ((unsigned char)data[pos] & 0xC0) == 0x80; k++)
        pos++;
    return pos;
}

// A JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
static int mcp_is_json_number(const char *s, int n)
{
    int i = 0;
    if (i < n && s[i] == '-')
        i++;
    if (i >= n)
        return 0;
    // A leading zero stands alone: for 012 the index stops after the 0 and the final test fails.
    if (s[i] == '0') {
        i++;
    } else if (s[i] >= '1' && s[i] <= '9') {
        while (i < n && s[i] >= '0' && s[i] <= '9')
            i++;
    } else {
        return 0;
    }
    if (i < n && s[i] == '.') {
        int digits = ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9')
            i++;
        // A point needs at least one digit after it, so 1. is refused.
        if (i == digits)
            return 0;
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        i++;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            i++;
        int digits = i;
        while (i < n && s[i] >= '0' && s[i] <= '9')
            i++;
        if (i == digits)
            return 0;
    }
    // Anything left over makes it no number. This catches primitives such as 1:2, which the
    // tokenizer lets through.
    return i == n;
}

// Strict UTF-8: a reply must stay valid UTF-8 for the client to take it.
static int mcp_is_utf8(const char *s, int n)
{
    int i = 0;
    while (i < n) {
        if ((unsigned char)s[i] < 0x80) {
            i++;
            continue;
        }
        uint32_t cp;
        size_t used = Ut_utf8_decode(s + i, (size_t)(n - i), &cp);
        // U+FFFD counts as an error unless the source really holds its three bytes, the same test
        // as in json_write_string.
        if (cp == 0xFFFD && !(used == 3 && memcmp(s + i, "\xEF\xBF\xBD", 3) == 0))
            return 0;
        i += (int)used;
    }
    return 1;
}

void mcp_id_text(const json_doc *doc, int index, char out[MCP_ID_SIZE])
{
    // The fallback for each case not copied below: a missing id, a container, an invalid
    // primitive, or one too long for the buffer.
    strcpy(out, "null");
    if (index < 0 || index >= doc->count)
        return;
    const json_token *t = &doc->tokens[index];
    const char *s = doc->text + t->start;
    int n = t->end - t->start;
    if (t->type == JSON_PRIMITIVE) {
        // Only valid JSON is echoed, and never a number cut short.
        int word = (n == 4 && (!memcmp(s, "true", 4) || !memcmp(s, "null", 4))) ||
                   (n == 5 && !memcmp(s, "false", 5));
        if ((word || mcp_is_json_number(s, n)) && n < MCP_ID_SIZE) {
            memcpy(out, s, (size_t)n);
            out[n] = '\0';
        }
    } else if (t->type == JSON_STRING && n + 2 < MCP_ID_SIZE && mcp_is_utf8(s, n)) {
        // The tokenizer checked the escapes and controls, so with valid UTF-8
        // this is a valid JSON string body.
        out[0] = '"';
        // Copied with its escapes as sent, so the client gets its own id back. The size test above
        // left room for two quotes and the NUL.
        memcpy(out + 1, s, (size_t)n);
        out[n + 1] = '"';
        out[n + 2] = '\0';
    }
}

static void mcp_initialize(const char *id)
{
    char result[512];
    char version[64];
    Ut_snprintf(version, sizeof version, "%s+build.%d", kMcpVersion, Ut_build_number());
    // The version goes in without escaping, so it must hold no quote or backslash.
    Ut_snprintf(result, sizeof result,
                "{\"protocolVersion\":\"2025-06-18\",\"serverInfo\":{\"name\":\"brum-telcon-mcp\","
                "\"version\":\"%s\"},\"capabilities\":{\"tools\":{\"listChanged\":false},"
                "\"resources\":{\"subscribe\":true,\"listChanged\":false}}}",
                version);
    mcp_write_result(id, result);
}

// Returns the index of params.uri as a string token, or -1 with the error written.
static int mcp_resource_uri(const json_doc *doc, const char *id, int params)
{
    if (params < 0) {
        mcp_write_error(id, MCP_INVALID_PARAMS, "missing params");
        return -1;
    }
    int uri = json_object_get(doc, params, "uri");
    // Params that are not an object end here too, since json_object_get returns -1 for them.
    if (uri < 0) {
        mcp_write_error(id, MCP_INVALID_PARAMS, "missing params.uri");
        return -1;
    }
    // A uri that is not a string matches neither name and is refused as unknown.
    if (!json_token_equals(doc, uri, "telcon://log") && !json_token_equals(doc, uri, "telcon://info")) {
        mcp_write_error(id, MCP_INVALID_PARAMS, "unknown resource uri");
        return -1;
    }
    return uri;
}

static void mcp_read_log(const char *id)
{
    const console_log *log = g_mcp.log;
    int32_t start = mcp_utf8_start(log->data, 0, log->used);
    strbuf sb;
    mcp_reply_begin(&sb, id);
    strbuf_append_str(&sb, ",\"result\":{\"contents\":[{\"uri\":\"telcon://log\",\"mimeType\":\"text/plain\",\"text\":");
    json_write_string(&sb, log->data + start, log->used - start);
    strbuf_append_str(&sb, "}]}}");
    mcp_reply_emit(&sb);
}

static void mcp_read_info(const char *id)
{
    const telcon_conn *c = g_mcp.connection;
    // The snapshot is built apart because the reply carries it as a string: json_write_string
    // escapes it a second time, so {"host" becomes {\"host\".
    strbuf info;
    strbuf_init(&info);
    strbuf_append_str(&info, "{\"host\":");
    json_write_cstring(&info, c->host);
    strbuf_append_str(&info, ",\"port\":");
    json_write_int64(&info, c->port);
    strbuf_append_str(&info, ",\"state\":");
    json_write_cstring(&info, telcon_state_name(c->state));
    strbuf_append_str(&info, ",\"server_name\":");
    json_write_cstring(&info, c->server_name);
    strbuf_append_str(&info, ",\"log_bytes_appended\":");
    json_write_int64(&info, (int64_t)g_mcp.log->appended);
    strbuf_append_str(&info, ",\"log_bytes_evicted\":");
    json_write_int64(&info, (int64_t)g_mcp.log->evicted);
    strbuf_append_str(&info, ",\"last_error\":");
    json_write_cstring(&info, c->last_error);
    strbuf_append_char(&info, '}');

    strbuf sb;
    mcp_reply_begin(&sb, id);
    strbuf_append_str(&sb, ",\"result\":{\"contents\":[{\"uri\":\"telcon://info\",\"mimeType\":\"application/json\",\"text\":");
    // After a failed allocation the snapshot may be cut short or have no data at all, so an empty
    // object takes its place.
    if (info.failed)
        json_write_cstring(&sb, "{}");
    else
        json_write_string(&sb, info.data, info.length);
    strbuf_append_str(&sb, "}]}}");
    strbuf_free(&info);
    mcp_reply_emit(&sb);
}

static void mcp_method(const json_doc *doc, int method, const char *id, int params, int64_t now)
{
    if (json_token_equals(doc, method, "initialize")) {
        mcp_initialize(id);
    } else if (json_token_equals(doc, method, "ping")) {
        mcp_write_result(id, "{}");
    } else if (json_token_equals(doc, method, "tools/list")) {
        mcp_tools_list(id);
    } else if (json_token_equals(doc, method, "tools/call")) {
        mcp_tools_call(doc, id, params, now);
    } else if (json_token_equals(doc, method, "resources/list")) {
        strbuf sb;
        mcp_reply_begin(&sb, id);
        strbuf_append_str(&sb, ",\"result\":{\"resources\":[");
        strbuf_append_str(&sb, kResourceLog);
        strbuf_append_char(&sb, ',');
        strbuf_append_str(&sb, kResourceInfo);
        strbuf_append_str(&sb, "]}}");
        mcp_reply_emit(&sb);
    } else if (json_token_equals(doc, method, "resources/read")) {
        int uri = mcp_resource_uri(doc, id, params);
        // mcp_resource_uri has already sent the error; going on would answer the same id twice.
        if (uri < 0)
            return;
        if (json_token_equals(doc, uri, "telcon://log"))
            mcp_read_log(id);
        else
            mcp_read_info(id);
    } else if (json_token_equals(doc, method, "resources/subscribe") ||
               json_token_equals(doc, method, "resources/unsubscribe")) {
        int uri = mcp_resource_uri(doc, id, params);
        if (uri < 0)
            return;
        if (json_token_equals(doc, uri, "telcon://log"))
            g_mcp.log_subscribed = json_token_equals(doc, method, "resources/subscribe");
        mcp_write_result(id, "{}");
    } else {
        mcp_write_error(id, MCP_METHOD_NOT_FOUND, "method not found");
    }
}

void mcp_dispatch(const char *line, int length, int64_t now)
{
    // Input with CRLF line ends still carries its CR here.
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n'))
        length--;
    if (length == 0)
        return;
    // The tokens live on the stack and point into the line, so nothing that outlasts this call,
    // such as a deferred reply, may keep them.
    json_token tokens[JSON_MAX_TOKENS];
    int count = json_tokenize(line, length, tokens);
    // Lines of spaces give a count of 0 and fail here, as does a top-level array. The id is
    // unknown at this point, so the error carries null.
    if (count <= 0 || tokens[0].type != JSON_OBJECT) {
        fputs("[mcp] parse error on input line\n", stderr);
        mcp_write_error("null", MCP_PARSE_ERROR, "parse error");
        return;
    }
    json_doc doc = {line, length, tokens, count};
    int method = json_object_get(&doc, 0, "method");
    int id_index = json_object_get(&doc, 0, "id");
    int params = json_object_get(&doc, 0, "params");
    char id[MCP_ID_SIZE];
    mcp_id_text(&doc, id_index, id);
    if (method < 0) {
        mcp_write_error(id, MCP_INVALID_REQUEST, "missing method");
        return;
    }
    // A message without an id is a notification: it gets no reply, and its method is not run. An
    // explicit null id has a token and is answered.
    if (id_index < 0)
        return;
    mcp_method(&doc, method, id, params, now);
}

void mcp_read_stdin_lines(const char *bytes, int n, int64_t now)
{
    mcp_session *s = &g_mcp;
    int pos = 0;
    while (pos < n) {
        const char *lf = (const char *)memchr(bytes + pos, '\n', (size_t)(n - pos));
        // The piece runs up to the newline or to the end of the input. A line may arrive over
        // several calls, and s->line keeps the part read so far.
        int piece = lf ? (int)(lf - (bytes + pos)) : n - pos;
        if (!s->line_discarding && piece > 0) {
            // Compares with the room left instead of adding, so the sum cannot overflow.
            if (piece > MCP_LINE_MAX - s->line_length) {
                fprintf(stderr, "[telcon-mcp] stdin line exceeded %d bytes, discarding\n", MCP_LINE_MAX);
                // Stays set until the newline, so the rest of the long line is skipped and not
                // taken for a new request.
                s->line_discarding = 1;
            } else {
                int32_t need = s->line_length + piece;
                // The buffer is kept from line to line and grows by doubling, so most lines need
                // no allocation.
                int32_t cap = s->line_capacity ? s->line_capacity : MCP_LINE_INITIAL;
                while (cap < need)
                    cap *= 2;
                if (cap != s->line_capacity) {
                    char *p = (char *)realloc(s->line, (size_t)cap);
                    // On failure s->line still points to the old block, which later lines can go
                    // on using.
                    if (!p) {
                        fputs("[telcon-mcp] out of memory, discarding stdin line\n", stderr);
                        s->line_discarding = 1;
                    } else {
                        s->line = p;
                        s->line_capacity = cap;
                    }
                }
                if (!s->line_discarding) {
                    memcpy(s->line + s->line_length, bytes + pos, (size_t)piece);
                    s->line_length += piece;
                }
            }
        }
        pos += piece;
        // Without a newline the line is unfinished and waits for the next call.
        if (!lf)
            break;
        pos++;
        // A discarded line gets no reply. An empty one may come with a null buffer, which
        // mcp_dispatch does not read at length 0.
        if (!s->line_discarding)
            mcp_dispatch(s->line, s->line_length, now);
        s->line_length = 0;
        s->line_discarding = 0;
    }
}

void mcp_check_pending(int64_t now)
{
    mcp_session *s = &g_mcp;
    telcon_conn *c = s->connection;
    if (s->connect_pending) {
        char text[512];
        // The state is looked at before the deadline, so a connection made in the same round as
        // the deadline counts as a success.
        if (c->state == TELCON_CONNECTED) {
            Ut_snprintf(text, sizeof text, "connected to %s:%d", c->host, c->port);
            mcp_finish_connect(1, text);
        } else if (c->state == TELCON_DISCONNECTED) {
            mcp_finish_connect(0, c->last_error);
        } else if (now >= s->connect_deadline) {
            // Being queued at the engine is reported as success and the connection is kept; other
            // unfinished states are reset and reported as a timeout.
            if (c->state == TELCON_WAITING) {
                Ut_snprintf(text, sizeof text,
                            "connected to %s:%d, but the engine hasn't accepted the connection yet: it "
                            "serves one TELCON client at a time and another one is probably attached. "
                            "Commands are queued until it accepts, telcon_disconnect gives up.",
                            c->host, c->port);
                mcp_finish_connect(1, text);
            } else {
                mcp_on_status(s, TELCON_ERROR, "disconnected: connect timeout");
                telcon_reset(c);
                mcp_finish_connect(0, "connect timeout");
            }
        }
    }
    if (s->sync_pending)
        mcp_sync_check(now);
}

static int64_t mcp_min(int64_t a, int64_t b)
{
    return a < b ? a : b;
}

int mcp_poll_timeout(int64_t now)
{
    const mcp_session *s = &g_mcp;
    // The wait is the shortest of the idle wake and the times at which an owed reply could fall
    // due.
    int64_t t = MCP_IDLE_WAKE_MS;
    if (s->connect_pending)
        t = mcp_min(t, s->connect_deadline - now);
    if (s->sync_pending) {
        t = mcp_min(t, s->sync_deadline - now);
        // Once output has arrived, the call can end after a quiet spell, but not before its
        // earliest end. With now 1000, last growth 900, quiet 300 and earliest end 1100, the wait
        // is at most 200.
        if ((int64_t)s->log->appended > s->sync_start) {
            int64_t quiet_end = s->sync_last_growth + s->sync_quiet;
            t = mcp_min(t, (quiet_end > s->sync_earliest_end ? quiet_end : s->sync_earliest_end) - now);
        }
    }
    // A deadline already past gives 0, so the loop goes on at once.
    return t < 0 ? 0 : (int)t;
}

int mcp_run()
{
    mcp_session *s = &g_mcp;
    // Notices must show as they happen; some runtimes buffer a piped stderr.
    setvbuf(stderr, nullptr, _IONBF, 0);
    // Success is 0 here, while mcp_platform_start below returns nonzero for it.
    if (console_log_init(&g_mcp_log) != 0) {
        fputs("[telcon-mcp] failed to allocate log buffer\n", stderr);
        return 1;
    }
    // Clears the session before the pointers are set. telcon_init comes last because its callbacks
    // use s->log.
    memset(s, 0, sizeof *s);
    s->connection = &g_mcp_connection;
    s->log = &g_mcp_log;
    telcon_init(s->connection, s, mcp_on_status, mcp_on_console_text);
    if (!mcp_platform_start()) {
        console_log_free(&g_mcp_log);
        return 1;
    }
    fputs("[telcon-mcp] starting; idle until telcon_connect tool is called\n", stderr);
    telcon_conn *c = s->connection;
    int input_ended = 0;
    for (;;) {
        int64_t now = tick_ms();
        int timeout = telcon_timeout_ms(c, mcp_poll_timeout(now), now);
        int bits = wait_for_events(c->socket, timeout, telcon_wants_write(c));
        // Read again, since the wait may have taken long and the deadlines are judged against the
        // present time.
        now = tick_ms();
        if (bits & WAIT_QUIT)
            break;
        if (bits & WAIT_WRITABLE)
            telcon_on_writable(c, now);
        if (bits & WAIT_READABLE)
            telcon_receive(c);
        if (bits & WAIT_INPUT) {
            char piece[STDIN_TAKE_MAX];
            // Takes input until none is left. A negative count marks its end, while 0 means
            // nothing more for now.
            for (;;) {
                int n = stdin_take(piece);
                if (n < 0)
                    input_ended = 1;
                if (n <= 0)
                    break;
                mcp_read_stdin_lines(piece, n, now);
            }
        }
        // The order matters: timers may change the connection state, mcp_check_pending then
        // answers in the same round, and the notification comes last to cover text logged by both.
        telcon_check_timers(c, now);
        mcp_check_pending(now);
        mcp_notify_log_updated();
        // A deferred reply still owed is written before the exit: the call ends
        // by its own conditions, at the latest at its deadline.
        if (input_ended && !s->sync_pending && !s->connect_pending) {
            fputs("[telcon-mcp] stdin closed; exiting\n", stderr);
            break;
        }
    }
    // The connection's callbacks write to the log, so it is reset before the log is freed.
    telcon_reset(c);
    free(s->line);
    s->line = nullptr;
    console_log_free(&g_mcp_log);
    return 0;
}
