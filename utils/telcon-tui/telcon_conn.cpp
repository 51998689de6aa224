// The TELCON connection: one non-blocking TCP connection to the engine's remote
// console with fixed 64 KiB send and receive buffers in the record. Frames are
// cut in place in the receive buffer; nothing is allocated per frame.
#include "telcon_conn.h"

#include "platform.h"
#include "utf8_text.h"
#include "ut_string.h"

#include <cstdarg>
#include <cstring>

// Runs the connection as a state machine that the caller's loop drives with its own clock.
// telcon_connect resolves the host, and telcon_connect_next works through the address list until
// an attempt starts. An open connection begins in TELCON_WAITING, and the first whole frame moves
// it to TELCON_CONNECTED. Input goes from telcon_receive through walk_frames to the callbacks,
// while commands are framed into send_buf and drained by telcon_flush. Callbacks may close or
// replace the connection, so code that continues after one checks the state again. telcon_init
// must come first, because connecting starts by tearing down what the record holds.
enum {
    PRNT_TEXT_OFFSET = 40, // header and the 28-byte prefix the terminal ignores
    ADON_NAME_OFFSET = 16,
    CMND_WORD = 212,
};

// Works byte by byte, so neither alignment nor host byte order matters: 0x01 0x2C gives 300.
static uint32_t read_be16(const uint8_t *p)
{
    return (uint32_t)p[0] << 8 | p[1];
}

static void write_be16(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}

static void write_be32(uint8_t *p, uint32_t v)
{
    write_be16(p, v >> 16);
    write_be16(p + 2, v & 0xFFFF);
}

static void set_last_error(telcon_conn *c, const char *text)
{
    Ut_strncpy(c->last_error, text, sizeof c->last_error);
}

void telcon_init(telcon_conn *c, void *user, telcon_status_fn on_status, telcon_text_fn on_text)
{
    std::memset(c, 0, sizeof *c);
    c->socket = SOCKET_NONE;
    c->state = TELCON_DISCONNECTED;
    c->connect_timeout_ms = TELCON_CONNECT_TIMEOUT_MS;
    c->user = user;
    c->on_status = on_status;
    c->on_text = on_text;
}

void telcon_report(telcon_conn *c, int severity, const char *format, ...)
{
    // The message lives in this frame, so a callback that keeps it must copy it.
    char text[512];
    va_list args;
    va_start(args, format);
    Ut_vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (c->on_status)
        c->on_status(c->user, severity, text);
}

void telcon_set_error(telcon_conn *c, int code)
{
    set_last_error(c, system_error_text(code));
}

static void close_socket(telcon_conn *c)
{
    if (c->socket != SOCKET_NONE)
        socket_close(c->socket);
    c->socket = SOCKET_NONE;
}

// next_address points into the owned list, so both pointers are cleared together.
static void free_addresses(telcon_conn *c)
{
    net_free_addresses(c->addresses);
    c->addresses = nullptr;
    c->next_address = nullptr;
}

void telcon_disconnect(telcon_conn *c, const char *reason)
{
    // Decided before the teardown overwrites the state. A null reason or a connection already down
    // makes the call silent, so one loss is not reported twice.
    int report = reason && c->state != TELCON_DISCONNECTED;
    if (report)
        set_last_error(c, reason);
    // Torn down before reporting, so a status callback that reconnects is not undone.
    close_socket(c);
    free_addresses(c);
    c->state = TELCON_DISCONNECTED;
    c->recv_length = 0;
    c->send_length = 0;
    c->server_name[0] = '\0';
    if (report)
        telcon_report(c, TELCON_ERROR, "disconnected from %s: %s", c->display_address, c->last_error);
}

void telcon_reset(telcon_conn *c)
{
    telcon_disconnect(c, nullptr);
}

int telcon_connect(telcon_conn *c, const char *host, int port, int quiet, int64_t now)
{
    // Drops any earlier connection without a report, together with its unsent commands and partial
    // frame.
    telcon_reset(c);
    c->quiet = quiet;
    c->last_error[0] = '\0';
    Ut_strncpy(c->host, host ? host : "", sizeof c->host);
    c->port = port;
    Ut_snprintf(c->display_address, sizeof c->display_address, "%s:%d", c->host, port);

    net_address *list = nullptr;
    int rc = net_resolve(c->host, port, &list);
    if (rc != 0) {
        telcon_set_error(c, rc);
        if (!c->quiet)
            telcon_report(c, TELCON_ERROR, "can't resolve %s: %s", c->host, c->last_error);
        return 0;
    }
    c->addresses = list;
    c->next_address = list;
    return telcon_connect_next(c, now);
}

static void telcon_on_connected(telcon_conn *c, int64_t now)
{
    // The attempt has succeeded, so the untried addresses go; a later loss does not fall back to
    // them.
    free_addresses(c);
    c->state = TELCON_WAITING;
    // deadline changes meaning here, from the connect limit to the time of the waiting notice.
    c->deadline = now + TELCON_WAIT_NOTICE_MS;
    c->waiting_notice_shown = 0;
    c->last_error[0] = '\0';
    telcon_report(c, TELCON_INFO, "connected to %s", c->display_address);
    telcon_flush(c);
}

int telcon_connect_next(telcon_conn *c, int64_t now)
{
    while (c->next_address) {
        const net_address *address = c->next_address;
        // Advanced before the attempt, so a failure or a time-out later resumes with the following
        // address instead of repeating this one.
        c->next_address = net_address_next(address);
        net_address_text(address, c->display_address, sizeof c->display_address);

        intptr_t s = socket_create(net_address_family(address));
        if (s == SOCKET_NONE) {
            telcon_set_error(c, socket_last_error());
            continue;
        }
        int length = 0;
        const void *data = net_address_data(address, &length);
        int rc = socket_connect(s, data, length);
        // Both 0 (connected at once) and -1 (still in progress) end the search; another result
        // closes this socket and tries the next address.
        if (rc == 0 || rc == -1) {
            c->socket = s;
            c->state = TELCON_CONNECTING;
            c->deadline = now + c->connect_timeout_ms;
            if (rc == 0)
                telcon_on_connected(c, now);
            return 1;
        }
        // The error is read before socket_close, whose own system call could replace it.
        telcon_set_error(c, socket_last_error());
        socket_close(s);
    }
    free_addresses(c);
    c->state = TELCON_DISCONNECTED;
    // Only the last address tried and its error are named; earlier failures in the list were
    // overwritten.
    if (!c->quiet)
        telcon_report(c, TELCON_ERROR, "can't connect to %s: %s", c->display_address, c->last_error);
    return 0;
}

void telcon_on_writable(telcon_conn *c, int64_t now)
{
    if (c->state == TELCON_CONNECTING) {
        int error = socket_connect_error();
        if (error) {
            telcon_set_error(c, error);
            close_socket(c);
            telcon_connect_next(c, now);
        } else {
            telcon_on_connected(c, now);
        }
    } else if (telcon_is_open(c)) {
        telcon_flush(c);
    }
}

void telcon_check_timers(telcon_conn *c, int64_t now)
{
    // A timed-out attempt only gives up its address; telcon_connect_next starts the following one
    // with a fresh deadline.
    if (c->state == TELCON_CONNECTING && now >= c->deadline) {
        set_last_error(c, "connection timed out");
        close_socket(c);
        telcon_connect_next(c, now);
    } else if (c->state == TELCON_WAITING && !c->waiting_notice_shown && now >= c->deadline) {
        c->waiting_notice_shown = 1;
        telcon_report(c, TELCON_INFO,
                      "waiting for the server to accept the connection, it serves one TELCON "
                      "client at a time");
    }
}

// Shortens the loop's wait so that telcon_check_timers runs on time. With 200 ms left, a time-out
// of 1000 becomes 200, 50 stays 50, and -1 becomes 200. Without a pending deadline the time-out
// passes through unchanged.
int telcon_timeout_ms(const telcon_conn *c, int timeout, int64_t now)
{
    if (c->state != TELCON_CONNECTING && !(c->state == TELCON_WAITING && !c->waiting_notice_shown))
        return timeout;
    int64_t left = c->deadline - now;
    if (left < 0)
        left = 0;
    // A negative time-out waits without limit, so the deadline alone bounds it.
    if (timeout >= 0 && timeout < left)
        return timeout;
    return (int)left;
}

static void deliver_prnt(telcon_conn *c, const uint8_t *frame, int length)
{
    if (length <= PRNT_TEXT_OFFSET || !c->on_text)
        return;
    const char *text = (const char *)frame + PRNT_TEXT_OFFSET;
    int n = length - PRNT_TEXT_OFFSET;
    // Trailing NULs are padding to the callback: a 46-byte frame holding "hi\n" and three NULs
    // delivers 3 bytes. Text of NULs alone is not delivered.
    while (n > 0 && text[n - 1] == '\0')
        --n;
    if (n > 0)
        c->on_text(c->user, text, n);
}

static void take_server_name(telcon_conn *c, const uint8_t *frame, int length)
{
    if (length < ADON_NAME_OFFSET)
        return;
    int declared = (int)read_be16(frame + 14);
    int present = length - ADON_NAME_OFFSET;
    // The smaller value keeps the read inside the frame: a declared 500 in a 36-byte frame yields
    // 20.
    int n = declared < present ? declared : present;
    sanitize_text(c->server_name, (int)sizeof c->server_name, (const char *)frame + ADON_NAME_OFFSET, n);
}

// Handles the complete frames at the buffer start and keeps the incomplete rest.
// Returns 0 when the connection went down meanwhile (its buffer is cleared then).
static int walk_frames(telcon_conn *c)
{
    int at = 0;
    while (c->recv_length - at >= TELCON_HEADER_SIZE) {
        const uint8_t *frame = c->recv_buf + at;
        int length = (int)read_be16(frame + 8);
        // The length counts the header, so less than 12 is impossible. A length of 0 would also
        // leave the loop at the same place forever.
        if (length < TELCON_HEADER_SIZE) {
            telcon_disconnect(c, "malformed frame");
            return 0;
        }
        if (length > c->recv_length - at)
            break;
        // A first frame of whatever type counts as acceptance, and is then handled below like the
        // others. Unknown types are skipped by their length.
        if (c->state == TELCON_WAITING) {
            c->state = TELCON_CONNECTED;
            if (c->waiting_notice_shown)
                telcon_report(c, TELCON_INFO, "the server accepted the connection");
        }
        if (c->state == TELCON_CONNECTED) {
            if (std::memcmp(frame, "PRNT", 4) == 0)
                deliver_prnt(c, frame, length);
            else if (std::memcmp(frame, "ADON", 4) == 0)
                take_server_name(c, frame, length);
        }
        // A callback may have closed or replaced the connection: what the buffer
        // held is gone with it.
        if (c->state != TELCON_CONNECTED)
            return 0;
        at += length;
    }
    // After 300 bytes with whole frames of 100 and 150, the last 50 move to the front, where the
    // next read appends to them. The ranges can overlap, hence memmove.
    std::memmove(c->recv_buf, c->recv_buf + at, (size_t)(c->recv_length - at));
    c->recv_length -= at;
    return 1;
}

void telcon_receive(telcon_conn *c)
{
    // At most eight reads per call, so a steady stream cannot hold up the rest of the loop.
    for (int reads = 0; reads < 8 && telcon_is_open(c); ++reads) {
        // A 16-bit frame length is at most 65535, one below the buffer size, so the longest frame
        // fits and walk_frames leaves room for another read.
        if (c->recv_length >= TELCON_BUFFER_SIZE) {
            telcon_disconnect(c, "receive buffer overflow");
            return;
        }
        int n = socket_recv(c->socket, c->recv_buf + c->recv_length,
                            TELCON_BUFFER_SIZE - c->recv_length);
        if (n == -1)
            return;
        if (n == 0) {
            telcon_disconnect(c, "server closed the connection");
            return;
        }
        if (n < 0) {
            telcon_disconnect(c, system_error_text(socket_last_error()));
            return;
        }
        c->recv_length += n;
        if (!walk_frames(c))
            return;
    }
}

int telcon_send_command(telcon_conn *c, const char *text, int length)
{
    if (!telcon_is_open(c) || !text || length < 0 || length > TELCON_MAX_COMMAND)
        return 0;
    // The total covers header, text and closing NUL: "help" makes 12 + 4 + 1 = 17, and the longest
    // command makes 4096.
    int frame_length = TELCON_HEADER_SIZE + length + 1;
    // Refused whole when it does not fit, since part of a frame would upset the framing of what
    // follows.
    if (c->send_length + frame_length > TELCON_BUFFER_SIZE)
        return 0;
    uint8_t *frame = c->send_buf + c->send_length;
    std::memcpy(frame, "CMND", 4);
    write_be32(frame + 4, CMND_WORD);
    write_be16(frame + 8, (uint32_t)frame_length);
    write_be16(frame + 10, 0);
    std::memcpy(frame + TELCON_HEADER_SIZE, text, (size_t)length);
    frame[TELCON_HEADER_SIZE + length] = 0;
    c->send_length += frame_length;
    telcon_flush(c);
    // The flush may have lost the connection, and the command with it.
    return telcon_is_open(c);
}

void telcon_flush(telcon_conn *c)
{
    if (!telcon_is_open(c) || c->socket == SOCKET_NONE)
        return;
    int sent = 0;
    while (sent < c->send_length) {
        int n = socket_send(c->socket, c->send_buf + sent, c->send_length - sent);
        // The socket takes no more for now; the unsent rest moves to the front and
        // telcon_wants_write keeps asking for writability.
        if (n == -1 || n == 0)
            break;
        if (n < 0) {
            telcon_disconnect(c, system_error_text(socket_last_error()));
            return;
        }
        sent += n;
    }
    std::memmove(c->send_buf, c->send_buf + sent, (size_t)(c->send_length - sent));
    c->send_length -= sent;
}

const char *telcon_state_name(int state)
{
    switch (state) {
    case TELCON_DISCONNECTED: return "disconnected";
    case TELCON_CONNECTING: return "connecting";
    case TELCON_WAITING: return "waiting";
    case TELCON_CONNECTED: return "connected";
    default: return "unknown";
    }
}

// Waiting counts as open because TCP is already up: commands may be sent and input must be read
// before the engine's first frame.
int telcon_is_open(const telcon_conn *c)
{
    return c->state == TELCON_WAITING || c->state == TELCON_CONNECTED;
}

// A pending connect signals its end through writability. An open socket is nearly always writable,
// so asking with nothing queued would make the loop spin.
int telcon_wants_write(const telcon_conn *c)
{
    return c->state == TELCON_CONNECTING || (telcon_is_open(c) && c->send_length > 0);
}
