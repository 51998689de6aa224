// Windows backend of the console and socket layer: the console in
// virtual-terminal mode with its input records and control handler, Winsock 2.2
// with one event object for every socket, Windows threads, events and critical
// sections. Owns the process-wide state below.
#include "platform_internal.h"

#include "ut_string.h"
#include "ut_utf8.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
#ifndef DISABLE_NEWLINE_AUTO_RETURN
#define DISABLE_NEWLINE_AUTO_RETURN 0x0008
#endif

static HANDLE s_in = INVALID_HANDLE_VALUE;
static HANDLE s_out = INVALID_HANDLE_VALUE;
static DWORD s_saved_in_mode;
static DWORD s_saved_out_mode;
// An auto-reset event that wakes wait_for_events after a control event; null while it doesn't
// exist.
static HANDLE s_ctrl_event;
// Written on the control handler's thread, so it is accessed through interlocked calls. Nothing
// resets it.
static volatile LONG s_quit;

static int s_winsock_started;
static WSAEVENT s_socket_event = WSA_INVALID_EVENT;
static int s_connect_error;
static int s_last_error;

static int s_columns = 80;
static int s_rows = 24;
static int s_console_active;
static int s_atexit_registered;
// Conversion buffer of console_write_utf8, kept between calls and freed by console_restore. It has
// no lock, so two threads must not write at once.
static wchar_t *s_wide;
static int s_wide_capacity;
static int s_mcp;

struct plat_lock {
    CRITICAL_SECTION section;
};

struct plat_event {
    HANDLE handle;
};

// Windows calls this on a thread of its own. The flag is set before the event, so the woken wait
// finds it; TRUE keeps the default handler from ending the process.
static BOOL WINAPI console_ctrl_handler(DWORD)
{
    InterlockedExchange(&s_quit, 1);
    SetEvent(s_ctrl_event);
    return TRUE;
}

static int create_ctrl_event()
{
    // Reuses an existing event, so console and MCP startup can both call this.
    if (!s_ctrl_event)
        s_ctrl_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return s_ctrl_event != nullptr;
}

// ---- console -----------------------------------------------------------------

int console_setup(int mouse_capture)
{
    s_in = GetStdHandle(STD_INPUT_HANDLE);
    s_out = GetStdHandle(STD_OUTPUT_HANDLE);
    // GetConsoleMode fails on a file or pipe, so this is the test for a real console as well as
    // the saving of both modes.
    if (!GetConsoleMode(s_in, &s_saved_in_mode) || !GetConsoleMode(s_out, &s_saved_out_mode)) {
        std::fputs("telcon-tui: must run in a console window\n", stderr);
        return 0;
    }
    DWORD out_mode = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    // A console may refuse the newline flag alone, so the mode is tried again without it before
    // giving up.
    if (!SetConsoleMode(s_out, out_mode | DISABLE_NEWLINE_AUTO_RETURN) && !SetConsoleMode(s_out, out_mode)) {
        std::fputs("telcon-tui: this console doesn't support VT sequences, Windows 10 or newer is required\n",
                   stderr);
        return 0;
    }
    if (!net_startup()) {
        // The output mode has already been changed here, while the input mode has not.
        SetConsoleMode(s_out, s_saved_out_mode);
        std::fputs("telcon-tui: WSAStartup failed\n", stderr);
        return 0;
    }
    // Processed input, line input and echo off, so Ctrl-C arrives as a key.
    DWORD in_mode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
    // Quick edit would take mouse clicks for text selection, so it is left out under capture;
    // otherwise the user's own setting is kept.
    if (mouse_capture)
        in_mode |= ENABLE_MOUSE_INPUT;
    else
        in_mode |= s_saved_in_mode & ENABLE_QUICK_EDIT_MODE;
    SetConsoleMode(s_in, in_mode);

    // Comes before the handler is installed, because the handler signals this event.
    create_ctrl_event();
    SetConsoleCtrlHandler(console_ctrl_handler, TRUE);
    key_queue_reset();
    // The starting size for the comparison in read_console_input, so that only a later change
    // counts as a resize.
    console_size(&s_columns, &s_rows);
    s_console_active = 1;
    static const char enter[] = "\x1b[?1049h\x1b[?7l";
    // The size of the array includes the terminating zero, which must not be written.
    console_write_utf8(enter, (int)sizeof enter - 1);
    if (!s_atexit_registered) {
        s_atexit_registered = 1;
        std::atexit(console_restore);
    }
    return 1;
}

void console_restore()
{
    if (!s_console_active)
        return;
    static const char leave[] = "\x1b[?7h\x1b[0m\x1b[?25h\x1b[?1049l";
    // Sent while virtual-terminal mode is still on; under the restored mode the console might
    // print the sequences as text.
    console_write_utf8(leave, (int)sizeof leave - 1);
    s_console_active = 0;
    SetConsoleMode(s_in, s_saved_in_mode);
    SetConsoleMode(s_out, s_saved_out_mode);
    // The handler goes before the event is closed, so it can't signal a closed handle.
    SetConsoleCtrlHandler(console_ctrl_handler, FALSE);
    net_cleanup();
    if (s_ctrl_event)
        CloseHandle(s_ctrl_event);
    s_ctrl_event = nullptr;
    std::free(s_wide);
    // Pointer and capacity are reset together, so a later write allocates a new buffer instead of
    // using the freed one.
    s_wide = nullptr;
    s_wide_capacity = 0;
}

void console_size(int *columns, int *rows)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    // Measures the visible window, not the whole scroll buffer. Its edges are inclusive: Left 0
    // and Right 119 make 120 columns.
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
        *columns = info.srWindow.Right - info.srWindow.Left + 1;
        *rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    } else {
        *columns = 80;
        *rows = 24;
    }
}

void console_write_utf8(const char *text, int length)
{
    if (length <= 0)
        return;
    // This first call only counts UTF-16 units, which differ from bytes: a 3-byte euro sign is one
    // unit, a 4-byte emoji two.
    int needed = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
    if (needed <= 0)
        return;
    if (needed > s_wide_capacity) {
        // The result goes to a temporary, so when memory runs out the old buffer is still owned
        // and usable and only this text is dropped.
        wchar_t *grown = (wchar_t *)std::realloc(s_wide, sizeof(wchar_t) * (size_t)needed);
        if (!grown)
            return;
        s_wide = grown;
        s_wide_capacity = needed;
    }
    int units = MultiByteToWideChar(CP_UTF8, 0, text, length, s_wide, s_wide_capacity);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    int done = 0;
    // A call may write only part of the text, so the loop goes on from there. Stopping at 0
    // written prevents an endless loop.
    while (done < units) {
        DWORD written = 0;
        if (!WriteConsoleW(out, s_wide + done, (DWORD)(units - done), &written, nullptr) || written == 0)
            return;
        done += (int)written;
    }
}

int read_console_input()
{
    int bits = 0;
    while (key_queue_count() < KEY_QUEUE_CAPACITY) {
        DWORD pending = 0;
        // ReadConsoleInputW blocks when there are no records, so the count is checked first.
        if (!GetNumberOfConsoleInputEvents(s_in, &pending) || pending == 0)
            break;
        INPUT_RECORD records[128];
        DWORD got = 0;
        if (!ReadConsoleInputW(s_in, records, 128, &got) || got == 0)
            break;
        for (DWORD i = 0; i < got; ++i) {
            const INPUT_RECORD &r = records[i];
            if (r.EventType == KEY_EVENT) {
                const KEY_EVENT_RECORD &k = r.Event.KeyEvent;
                key_record record = {k.bKeyDown ? 1 : 0, k.wRepeatCount, k.wVirtualKeyCode,
                                     (uint16_t)k.uChar.UnicodeChar, (uint32_t)k.dwControlKeyState};
                // Releases are passed on as well as presses; the record's first field tells them
                // apart.
                decode_key_event(&record);
            } else if (r.EventType == MOUSE_EVENT && (r.Event.MouseEvent.dwEventFlags & MOUSE_WHEELED)) {
                // The wheel distance is the signed high word, hence the cast: 0xFF88 becomes -120,
                // a turn towards the user.
                short delta = (short)HIWORD(r.Event.MouseEvent.dwButtonState);
                key_queue_push(delta > 0 ? KEY_WHEEL_FORWARD : KEY_WHEEL_BACKWARD,
                               key_modifiers_of(r.Event.MouseEvent.dwControlKeyState), 0, 1);
            } else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                bits |= WAIT_RESIZE;
            }
        }
    }
    int columns, rows;
    // Also finds a window size change for which no record arrived.
    console_size(&columns, &rows);
    if (columns != s_columns || rows != s_rows) {
        s_columns = columns;
        s_rows = rows;
        bits |= WAIT_RESIZE;
    }
    if (key_queue_count() > 0)
        bits |= WAIT_INPUT;
    return bits;
}

// Write readiness (FD_WRITE) is edge-triggered here, so want_write is not needed.
int wait_for_events(intptr_t socket, int timeout_ms, int)
{
    // Keys and input already taken in signal no handle, so the wait must not sleep over them.
    if (key_queue_count() > 0 || (s_mcp && stdin_pending()))
        timeout_ms = 0;
    HANDLE handles[3];
    DWORD count = 0;
    // In MCP mode the reader thread consumes standard input, so its event is waited on instead of
    // the input handle.
    if (s_mcp && g_stdin_channel.data_event)
        handles[count++] = g_stdin_channel.data_event->handle;
    else if (s_console_active)
        handles[count++] = s_in;
    if (s_ctrl_event)
        handles[count++] = s_ctrl_event;
    // The same event serves whichever socket is open, so it is added only when the caller has one.
    if (socket != SOCKET_NONE && s_socket_event != WSA_INVALID_EVENT)
        handles[count++] = s_socket_event;
    DWORD wait = timeout_ms < 0 ? INFINITE : (DWORD)timeout_ms;
    // The result isn't used: it would name only one handle although several may be signalled, so
    // each source is checked below. The call doesn't accept a count of 0, hence the Sleep.
    if (count > 0)
        WaitForMultipleObjects(count, handles, FALSE, wait);
    else if (timeout_ms >= 0)
        Sleep(wait);

    int bits = 0;
    if (s_mcp) {
        if (stdin_pending())
            bits |= WAIT_INPUT;
    } else if (s_console_active) {
        bits |= read_console_input();
    }
    // Exchanging 0 for 0 changes nothing; it is an atomic read of the flag.
    if (InterlockedCompareExchange(&s_quit, 0, 0))
        bits |= WAIT_QUIT;
    if (socket != SOCKET_NONE && s_socket_event != WSA_INVALID_EVENT) {
        WSANETWORKEVENTS events;
        // Fetches the recorded events and resets both the record and the event object in one step.
        // Without it the event would stay signalled and later waits would return at once.
        if (WSAEnumNetworkEvents((SOCKET)socket, s_socket_event, &events) == 0) {
            // A close counts as readable, so that the next socket_recv returns the end of the
            // stream or the error.
            if (events.lNetworkEvents & (FD_READ | FD_CLOSE))
                bits |= WAIT_READABLE;
            // The code is 0 when the connection was made, otherwise the reason it failed.
            if (events.lNetworkEvents & FD_CONNECT)
                s_connect_error = events.iErrorCode[FD_CONNECT_BIT];
            // A finished connect is reported as writable whether it worked or not;
            // socket_connect_error tells which.
            if (events.lNetworkEvents & (FD_WRITE | FD_CONNECT))
                bits |= WAIT_WRITABLE;
        }
    }
    return bits;
}

// ---- clock and errors ----------------------------------------------------------

int64_t tick_ms()
{
    // The 64-bit counter doesn't wrap after about 49.7 days as the 32-bit one does.
    return (int64_t)GetTickCount64();
}

const char *system_error_text(int code)
{
    static char text[256];
    wchar_t wide[256];
    // Some system messages contain placeholders such as %1; without the ignore flag they would
    // call for arguments that aren't given here.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             (DWORD)code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), wide, 256, nullptr);
    // An unknown code gives n = 0 and leaves an empty text for finish_error_text.
    text[0] = '\0';
    if (n > 0)
        Ut_utf16_to_utf8(text, sizeof text, (const uint16_t *)wide, n);
    finish_error_text(text, sizeof text, code);
    return text;
}

// ---- sockets -----------------------------------------------------------------

int net_startup()
{
    // Winsock counts its startups and net_cleanup undoes one, so repeated calls must not start it
    // again.
    if (!s_winsock_started) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            return 0;
        s_winsock_started = 1;
    }
    if (s_socket_event == WSA_INVALID_EVENT) {
        s_socket_event = WSACreateEvent();
        if (s_socket_event == WSA_INVALID_EVENT)
            return 0;
    }
    return 1;
}

void net_cleanup()
{
    // The event is closed while Winsock is still running. Resetting both variables lets
    // net_startup begin afresh.
    if (s_socket_event != WSA_INVALID_EVENT)
        WSACloseEvent(s_socket_event);
    s_socket_event = WSA_INVALID_EVENT;
    if (s_winsock_started)
        WSACleanup();
    s_winsock_started = 0;
}

// Blocks until the resolver answers. On 0 the caller owns the list and frees it with
// net_free_addresses; on failure the list is null.
int net_resolve(const char *host, int port, net_address **list)
{
    char service[16];
    Ut_snprintf(service, sizeof service, "%d", port);
    struct addrinfo hints;
    ZeroMemory(&hints, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    struct addrinfo *result = nullptr;
    *list = nullptr;
    int rc = getaddrinfo(host, service, &hints, &result);
    if (rc != 0)
        return rc;
    *list = (net_address *)result;
    return 0;
}

void net_free_addresses(net_address *list)
{
    if (list)
        freeaddrinfo((struct addrinfo *)list);
}

const net_address *net_address_next(const net_address *address)
{
    // net_address is only another name for addrinfo, so the casts need no conversion. The last
    // entry gives null.
    return (const net_address *)((const struct addrinfo *)address)->ai_next;
}

int net_address_family(const net_address *address)
{
    return ((const struct addrinfo *)address)->ai_family;
}

const void *net_address_data(const net_address *address, int *length)
{
    const struct addrinfo *ai = (const struct addrinfo *)address;
    *length = (int)ai->ai_addrlen;
    // Points into the list, so it must not be used after the list is freed.
    return ai->ai_addr;
}

void net_address_text(const net_address *address, char *text, int size)
{
    const struct addrinfo *ai = (const struct addrinfo *)address;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    // The numeric flags avoid a name lookup; if the call fails the text is a question mark.
    if (getnameinfo(ai->ai_addr, (socklen_t)ai->ai_addrlen, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        Ut_strncpy(text, "?", (size_t)size);
        return;
    }
    Ut_snprintf(text, (size_t)size, ai->ai_family == AF_INET6 ? "[%s]:%s" : "%s:%s", host, service);
}

intptr_t socket_create(int family)
{
    s_connect_error = 0;
    SOCKET s = socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        s_last_error = WSAGetLastError();
        return SOCKET_NONE;
    }
    // Clears a signal left by an earlier socket, which would wake the next wait for nothing.
    // net_startup must have created the event.
    WSAResetEvent(s_socket_event);
    // Binding the socket to the event also makes it non-blocking.
    if (WSAEventSelect(s, s_socket_event, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE) != 0) {
        s_last_error = WSAGetLastError();
        // The error is saved first, because closesocket may replace the value WSAGetLastError
        // returns.
        closesocket(s);
        return SOCKET_NONE;
    }
    BOOL one = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, (const char *)&one, sizeof one);
    return (intptr_t)s;
}

void socket_close(intptr_t socket)
{
    if (socket != SOCKET_NONE)
        closesocket((SOCKET)socket);
}

int socket_connect(intptr_t socket, const void *address, int length)
{
    if (connect((SOCKET)socket, (const struct sockaddr *)address, length) == 0)
        return 0;
    int error = WSAGetLastError();
    // The normal answer of a non-blocking connect; the outcome arrives later as FD_CONNECT in
    // wait_for_events.
    if (error == WSAEWOULDBLOCK)
        return -1;
    s_last_error = error;
    return -2;
}

int socket_connect_error()
{
    return s_connect_error;
}

// The byte count of a send or receive; -1 when it would block, -2 (keeping the
// error) when it failed.
static int transfer_result(int n)
{
    // A receive of 0 passes through here and means that the peer has closed its side.
    if (n != SOCKET_ERROR)
        return n;
    int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK)
        return -1;
    s_last_error = error;
    return -2;
}

int socket_send(intptr_t socket, const void *data, int length)
{
    // May accept fewer bytes than asked. After a -1, FD_WRITE reports when there is room again.
    return transfer_result(send((SOCKET)socket, (const char *)data, length, 0));
}

int socket_recv(intptr_t socket, void *data, int length)
{
    // Each receive re-arms FD_READ, so data left in the socket signals the event again.
    return transfer_result(recv((SOCKET)socket, (char *)data, length, 0));
}

int socket_last_error()
{
    return s_last_error;
}

// ---- threads, events, locks ------------------------------------------------------

plat_lock *lock_create()
{
    plat_lock *lock = (plat_lock *)std::malloc(sizeof(plat_lock));
    if (lock)
        InitializeCriticalSection(&lock->section);
    return lock;
}

void lock_destroy(plat_lock *lock)
{
    // No thread may hold the lock or be waiting for it at this point.
    DeleteCriticalSection(&lock->section);
    std::free(lock);
}

void lock_enter(plat_lock *lock)
{
    EnterCriticalSection(&lock->section);
}

void lock_leave(plat_lock *lock)
{
    LeaveCriticalSection(&lock->section);
}

plat_event *event_create()
{
    plat_event *event = (plat_event *)std::malloc(sizeof(plat_event));
    if (!event)
        return nullptr;
    // Auto-reset and initially unsignalled: one wait uses up the signal, and several signals
    // before it count as one.
    event->handle = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!event->handle) {
        std::free(event);
        return nullptr;
    }
    return event;
}

void event_destroy(plat_event *event)
{
    CloseHandle(event->handle);
    std::free(event);
}

void event_signal(plat_event *event)
{
    SetEvent(event->handle);
}

void event_wait(plat_event *event)
{
    WaitForSingleObject(event->handle, INFINITE);
}

struct thread_start_args {
    void (*entry)(void *);
    void *arg;
};

static DWORD WINAPI thread_main(LPVOID p)
{
    thread_start_args args = *(thread_start_args *)p;
    // The new thread owns the block and frees it before entry runs, which may last as long as the
    // program.
    std::free(p);
    args.entry(args.arg);
    return 0;
}

int thread_start(void (*entry)(void *), void *arg)
{
    thread_start_args *args = (thread_start_args *)std::malloc(sizeof(thread_start_args));
    if (!args)
        return 0;
    args->entry = entry;
    args->arg = arg;
    HANDLE thread = CreateThread(nullptr, 0, thread_main, args, 0, nullptr);
    if (!thread) {
        // No thread was created to take over the block, so it is freed here.
        std::free(args);
        return 0;
    }
    // Gives up only the handle; the thread runs on and nothing waits for its end.
    CloseHandle(thread);
    return 1;
}

// ---- MCP mode --------------------------------------------------------------------

static int read_stdin(void *buffer, int size)
{
    DWORD got = 0;
    // A pipe closed by its writer makes ReadFile fail; the -1 ends stdin_reader_loop just as 0
    // does.
    if (!ReadFile(s_in, buffer, (DWORD)size, &got, nullptr))
        return -1;
    return (int)got;
}

static void stdin_reader_thread(void *)
{
    stdin_reader_loop(read_stdin);
}

int mcp_platform_start()
{
    if (!net_startup()) {
        std::fputs("telcon-tui: WSAStartup failed\n", stderr);
        return 0;
    }
    // In text mode the C runtime would turn each newline written to stdout into a carriage return
    // and a newline.
    _setmode(_fileno(stdout), _O_BINARY);
    s_mcp = 1;
    // Set before the reader thread starts, because read_stdin reads from this handle.
    s_in = GetStdHandle(STD_INPUT_HANDLE);
    if (!create_ctrl_event() || !stdin_channel_init(&g_stdin_channel)) {
        std::fputs("telcon-tui: can't start the stdin reader thread\n", stderr);
        return 0;
    }
    // Installed once the event exists, since the handler signals it.
    SetConsoleCtrlHandler(console_ctrl_handler, TRUE);
    if (!thread_start(stdin_reader_thread, nullptr)) {
        std::fputs("telcon-tui: can't start the stdin reader thread\n", stderr);
        return 0;
    }
    return 1;
}
