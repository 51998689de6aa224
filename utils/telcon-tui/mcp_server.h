// MCP server mode (-M): JSON-RPC 2.0 over standard input and output, one message
// per line. One global session, g_mcp, owned by mcp_run for the life of the
// process; everything here runs on the main thread (the standard-input reader
// thread only fills the platform's channel).
#pragma once

#include <cstdint>
#include <cstdio>

#include "json.h"

struct telcon_conn;
struct console_log;

enum {
    MCP_LINE_INITIAL = 4096,
    MCP_LINE_MAX = 1048576,
    MCP_ID_SIZE = 256,
    MCP_IDLE_WAKE_MS = 1000,
};

enum {
    MCP_PARSE_ERROR = -32700,
    MCP_INVALID_REQUEST = -32600,
    MCP_METHOD_NOT_FOUND = -32601,
    MCP_INVALID_PARAMS = -32602,
};

struct mcp_session {
    telcon_conn *connection;
    console_log *log;
    int32_t log_subscribed;
    int32_t log_changed;        // the log or its notices grew during this pass
    char *line;                 // standard-input line being assembled
    int32_t line_length;
    int32_t line_capacity;
    int32_t line_discarding;
    int32_t sync_pending;
    char sync_id[MCP_ID_SIZE];  // request id as JSON text
    int64_t sync_start;         // log bytes appended when the call started
    int64_t sync_deadline;      // ms ticks
    int64_t sync_earliest_end;
    int64_t sync_last_growth;
    int32_t sync_quiet;         // ms
    int32_t sync_max_bytes;
    int32_t connect_pending;
    char connect_id[MCP_ID_SIZE];
    int64_t connect_deadline;
};

extern mcp_session g_mcp;
// Where replies go: standard output, written in binary mode by the platform layer.
extern FILE *g_mcp_output;

// Runs the server until standard input ends (once a deferred call still pending
// has been answered) or a quit request; the exit code.
int mcp_run();

void mcp_on_console_text(void *user, const char *text, int length);
void mcp_on_status(void *user, int severity, const char *text);

void mcp_read_stdin_lines(const char *bytes, int n, int64_t now);
void mcp_dispatch(const char *line, int length, int64_t now);

// The request id as JSON text: a valid JSON number, true, false or null as
// itself, a string of valid UTF-8 as the same JSON string, anything else (or one
// that does not fit in MCP_ID_SIZE) as null.
void mcp_id_text(const json_doc *doc, int index, char out[MCP_ID_SIZE]);

// A reply line: the envelope up to the id, then the rest; the line is written
// (and the buffer freed) unless building it failed for lack of memory.
void mcp_reply_begin(strbuf *sb, const char *id);
void mcp_reply_emit(strbuf *sb);

void mcp_write_result(const char *id, const char *result);
void mcp_write_error(const char *id, int64_t code, const char *message);
void mcp_tool_text(const char *id, const char *text);
void mcp_tool_error(const char *id, const char *text);
void mcp_finish_connect(int success, const char *text);
void mcp_notify_log_updated();

void mcp_check_pending(int64_t now);
int mcp_poll_timeout(int64_t now);

// Start of the text from pos to end with the continuation bytes of a cut
// character skipped, so that a slice of the log never begins inside one.
int32_t mcp_utf8_start(const char *data, int32_t pos, int32_t end);

// Tools (mcp_tools.cpp).
void mcp_tools_list(const char *id);
void mcp_tools_call(const json_doc *doc, const char *id, int params, int64_t now);
int32_t mcp_arg_int(const json_doc *doc, int arguments, const char *name, int32_t fallback,
                    int32_t minimum, int32_t maximum);
void mcp_sync_check(int64_t now);
void mcp_finish_sync(int timed_out);
