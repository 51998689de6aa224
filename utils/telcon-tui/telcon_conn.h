// The one TCP connection to the engine's TELCON remote console: resolving,
// non-blocking connect over each resolved address, the wait for the engine to
// accept the client, CMND frames out and PRNT/ADON frames in. Driven from the
// mode's single-threaded loop; nothing here blocks except name resolution.
#pragma once

#include <cstdint>

struct net_address;

enum telcon_state {
    TELCON_DISCONNECTED = 0,
    TELCON_CONNECTING = 1, // TCP connect in progress
    TELCON_WAITING = 2,    // TCP is up, the engine has not sent a frame yet
    TELCON_CONNECTED = 3,
};

enum {
    TELCON_HEADER_SIZE = 12,
    TELCON_MAX_COMMAND = 4083, // command bytes in one CMND frame (frame at most 4096)
    TELCON_BUFFER_SIZE = 65536,
    TELCON_CONNECT_TIMEOUT_MS = 5000,
    TELCON_WAIT_NOTICE_MS = 2000,
};

enum { TELCON_INFO = 0, TELCON_ERROR = 1 };

// Console text from a PRNT frame; text points into the receive buffer and is
// valid during the call only (not NUL-terminated).
typedef void (*telcon_text_fn)(void *user, const char *text, int length);
// severity TELCON_INFO or TELCON_ERROR; text NUL-terminated.
typedef void (*telcon_status_fn)(void *user, int severity, const char *text);

struct telcon_conn {
    int32_t state;
    intptr_t socket;            // SOCKET_NONE when there is none
    int32_t quiet;              // resolve and connect failures are not reported
    int32_t waiting_notice_shown;
    char host[256];
    int32_t port;
    int32_t connect_timeout_ms;
    net_address *addresses;     // owned; freed when the connect attempt ends
    const net_address *next_address;
    char display_address[96];   // host:port, then the numeric address being tried
    int64_t deadline;           // connect deadline while connecting, notice time while waiting
    char server_name[64];       // from ADON; empty when unknown
    char last_error[128];
    telcon_text_fn on_text;
    telcon_status_fn on_status;
    void *user;
    int32_t recv_length;
    int32_t send_length;
    uint8_t recv_buf[TELCON_BUFFER_SIZE];
    uint8_t send_buf[TELCON_BUFFER_SIZE];
};

void telcon_init(telcon_conn *c, void *user, telcon_status_fn on_status, telcon_text_fn on_text);
// 1 when an attempt is under way (or already done), 0 when it failed at once.
int telcon_connect(telcon_conn *c, const char *host, int port, int quiet, int64_t now);
// Tries the remaining resolved addresses; 0 when none accepted the attempt.
int telcon_connect_next(telcon_conn *c, int64_t now);
void telcon_on_writable(telcon_conn *c, int64_t now);
void telcon_receive(telcon_conn *c);
void telcon_check_timers(telcon_conn *c, int64_t now);
int telcon_timeout_ms(const telcon_conn *c, int timeout, int64_t now);
// 1 when the CMND frame was queued and nothing disconnected while flushing;
// 0 leaves the send buffer as it was (or the connection closed by the flush).
int telcon_send_command(telcon_conn *c, const char *text, int length);
void telcon_flush(telcon_conn *c);
// Closes everything; with a reason (and a connection up) it is reported and kept
// as the last error.
void telcon_disconnect(telcon_conn *c, const char *reason);
void telcon_reset(telcon_conn *c);
void telcon_set_error(telcon_conn *c, int code);
void telcon_report(telcon_conn *c, int severity, const char *format, ...)
    __attribute__((format(gnu_printf, 3, 4)));

const char *telcon_state_name(int state);
int telcon_is_open(const telcon_conn *c);
int telcon_wants_write(const telcon_conn *c);
