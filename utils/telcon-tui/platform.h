// Console, socket, clock and thread layer of telcon-tui. The only header the rest
// of the program sees; platform_win32.cpp (console, Winsock, Windows threads) and
// platform_posix.cpp (termios, BSD sockets, pthreads) implement it side by side.
// Its state is process-wide and, except where a function says otherwise, belongs
// to the main thread.
#pragma once

#include <cstdint>

// ---- keys --------------------------------------------------------------------

enum key_type {
    KEY_CHAR = 1,
    KEY_ENTER = 2,
    KEY_BACKSPACE = 3,
    KEY_DELETE = 4,
    KEY_ESCAPE = 5,
    KEY_UP = 6,
    KEY_DOWN = 7,
    KEY_LEFT = 8,
    KEY_RIGHT = 9,
    KEY_HOME = 10,
    KEY_END = 11,
    KEY_PAGE_UP = 12,
    KEY_PAGE_DOWN = 13,
    KEY_WHEEL_FORWARD = 14,
    KEY_WHEEL_BACKWARD = 15,
    KEY_F1 = 16, // F1..F12 are KEY_F1 + 0..11
    KEY_F12 = 27,
};

enum key_modifier {
    KEY_MOD_SHIFT = 1,
    KEY_MOD_ALT = 2,
    KEY_MOD_CTRL = 4,
};

struct key_event {
    int32_t type;       // key_type
    int32_t modifiers;  // key_modifier bits
    uint32_t code_point; // KEY_CHAR only
};

enum { KEY_QUEUE_CAPACITY = 512, KEY_TAKE_MAX = 64 };

// Appends `repeat` copies (at least one) while the queue has room; the rest are dropped.
void key_queue_push(int type, int modifiers, uint32_t code_point, int repeat);
// Moves up to KEY_TAKE_MAX events out of the queue, oldest first; returns their count.
int key_queue_take(key_event out[KEY_TAKE_MAX]);
int key_queue_count();

// A console key record in the platform-neutral form decode_key_event reads. The
// virtual-key numbers and control-state bits are the Windows console's.
struct key_record {
    int32_t key_down;
    int32_t repeat;
    uint16_t virtual_key;
    uint16_t unit;          // UTF-16 unit of the character, 0 for none
    uint32_t control_state;
};

enum key_record_vk {
    VK_KEY_BACK = 0x08, VK_KEY_RETURN = 0x0D, VK_KEY_ESCAPE = 0x1B,
    VK_KEY_PRIOR = 0x21, VK_KEY_NEXT = 0x22, VK_KEY_END = 0x23, VK_KEY_HOME = 0x24,
    VK_KEY_LEFT = 0x25, VK_KEY_UP = 0x26, VK_KEY_RIGHT = 0x27, VK_KEY_DOWN = 0x28,
    VK_KEY_DELETE = 0x2E, VK_KEY_F1 = 0x70, VK_KEY_F12 = 0x7B,
};

enum key_record_state {
    CTRL_STATE_RIGHT_ALT = 0x01, CTRL_STATE_LEFT_ALT = 0x02,
    CTRL_STATE_RIGHT_CTRL = 0x04, CTRL_STATE_LEFT_CTRL = 0x08,
    CTRL_STATE_SHIFT = 0x10,
};

// key_modifier bits of a control-key state word.
int key_modifiers_of(uint32_t control_state);
// Queues the events of one key record (none for key-up records and dropped characters).
void decode_key_event(const key_record *record);
// Forgets a half-received surrogate pair and empties the queue.
void key_queue_reset();

// ---- console -----------------------------------------------------------------

// Takes the console for the full-screen interface. Returns 0 with its message
// printed on standard error, leaving the console as it was.
int console_setup(int mouse_capture);
// Gives the console back; does nothing when it is not set up. Also runs at exit.
void console_restore();
void console_size(int *columns, int *rows);
void console_write_utf8(const char *text, int length);

// Result bits of read_console_input and wait_for_events.
enum wait_bits {
    WAIT_INPUT = 1,
    WAIT_RESIZE = 2,
    WAIT_QUIT = 4,
    WAIT_READABLE = 8,   // data or closure
    WAIT_WRITABLE = 0x10, // write readiness or connect completion
};

// Moves pending console input into the key queue: WAIT_INPUT when the queue
// holds events, WAIT_RESIZE when the console size changed.
int read_console_input();

// Sleeps until console input (in MCP mode: standard-input data), a quit request,
// socket activity or the time-out (ms; negative waits without limit). Pass
// telcon_wants_write() as want_write: write readiness is only watched for then,
// so a level-triggered backend does not spin on an idle writable socket.
int wait_for_events(intptr_t socket, int timeout_ms, int want_write);

// ---- clock and errors ----------------------------------------------------------

// Monotonic milliseconds (the system tick count); deadlines are absolute values of it.
int64_t tick_ms();

// Text of a system, socket or resolver error code in a static 256-byte buffer,
// overwritten by the next call; "error N" when the system has no text.
const char *system_error_text(int code);
// Cuts trailing CR, LF, blanks and dots from text in place; writes "error N"
// (with code) when nothing is left.
void finish_error_text(char *text, int size, int code);

// ---- sockets -----------------------------------------------------------------

enum { SOCKET_NONE = -1 };

// Readies the socket layer (Winsock 2.2 and the socket event on Windows, SIGPIPE
// ignored on POSIX). Idempotent; 0 on failure, with nothing printed.
int net_startup();
void net_cleanup();

// One resolved address of a resolver result (opaque).
struct net_address;
// Resolves host and port for a TCP stream socket of any family. Returns 0 and the
// list, or a resolver error code (for system_error_text) and no list.
int net_resolve(const char *host, int port, net_address **list);
void net_free_addresses(net_address *list);
const net_address *net_address_next(const net_address *address);
int net_address_family(const net_address *address);
const void *net_address_data(const net_address *address, int *length);
// Numeric "host:port", "[host]:port" for IPv6, "?" when it cannot be formatted.
void net_address_text(const net_address *address, char *text, int size);

// A non-blocking TCP socket bound to the socket event, or SOCKET_NONE.
intptr_t socket_create(int family);
void socket_close(intptr_t socket);
// 0 connected, -1 in progress (completion comes as WAIT_WRITABLE), -2 failed.
int socket_connect(intptr_t socket, const void *address, int length);
// Error code of the last connect completion seen by wait_for_events; 0 = none.
int socket_connect_error();
// Bytes moved, -1 would block, -2 error (socket_last_error has the code).
int socket_send(intptr_t socket, const void *data, int length);
int socket_recv(intptr_t socket, void *data, int length);
int socket_last_error();

// ---- threads, events, locks ------------------------------------------------------

struct plat_lock;
struct plat_event; // auto-reset

plat_lock *lock_create();
void lock_destroy(plat_lock *lock);
void lock_enter(plat_lock *lock);
void lock_leave(plat_lock *lock);

plat_event *event_create();
void event_destroy(plat_event *event);
void event_signal(plat_event *event);
// Waits without limit until signalled; the signal is consumed.
void event_wait(plat_event *event);

// Starts a detached thread; 1 or 0.
int thread_start(void (*entry)(void *), void *arg);

// ---- MCP mode standard input -------------------------------------------------------

enum { STDIN_CHANNEL_SIZE = 65536, STDIN_TAKE_MAX = 4096 };

// Bytes read from standard input by the reader thread, handed to the main thread.
struct stdin_channel {
    uint8_t data[STDIN_CHANNEL_SIZE];
    int32_t used;
    int32_t ended;
    plat_lock *lock;
    plat_event *data_event;  // reader -> main
    plat_event *space_event; // main -> reader
};

// 1, or 0 with its objects released.
int stdin_channel_init(stdin_channel *channel);
void stdin_channel_free(stdin_channel *channel);
// Hands all n bytes over, waiting for space while the channel is full.
void stdin_channel_put(stdin_channel *channel, const void *data, int n);
void stdin_channel_end(stdin_channel *channel);
// Bytes taken (at most STDIN_TAKE_MAX), 0 when empty, -1 when empty and ended.
int stdin_channel_take(stdin_channel *channel, void *out);
// Data is held or the input has ended.
int stdin_channel_pending(stdin_channel *channel);

// Readies MCP mode: sockets, binary standard output, the quit request and the
// standard-input reader thread. Returns 0 with its message printed.
int mcp_platform_start();
// The process's channel, filled by the reader thread in MCP mode. Once stdin_take
// has returned the end (-1), stdin_pending reports nothing more.
int stdin_take(void *out);
int stdin_pending();
