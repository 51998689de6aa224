// POSIX backend of the console and socket layer, standing in for the Windows
// console, Winsock and Windows threads on Linux: the terminal in raw mode, one
// poll over the terminal (or the standard-input channel in MCP mode), a
// self-pipe woken by signals and the socket. Owns the process-wide state below.
#include "platform_internal.h"
#include "vt_keys.h"

#include "ut_string.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

// Nothing clears this once it is set, so wait_for_events reports WAIT_QUIT on every later call.
static std::atomic<int> s_quit;
static std::atomic<int> s_resized;
// An end of -1 is not open; wake and wait_for_events test for that before they use the pipe.
static int s_wake[2] = {-1, -1}; // self-pipe: signal handlers -> wait_for_events

static int s_console_active;
static int s_mouse_capture;
static int s_atexit_registered;
static struct termios s_saved_termios;
static int s_columns = 80;
static int s_rows = 24;
static vt_key_parser s_keys;

static int s_mcp;
// Set from a connect that is still in progress until the poll that reports its outcome. The single
// flag follows one connecting socket at a time.
static int s_connect_pending;
static int s_connect_error;
static int s_last_error;

struct plat_lock {
    pthread_mutex_t mutex;
};

// An auto-reset event: a non-blocking pipe that holds a byte while signalled.
struct plat_event {
    int fds[2];
};

// Needs a non-blocking descriptor: the loop ends when the empty pipe makes read return -1. Several
// queued bytes thus count as one wake-up.
static void drain_fd(int fd)
{
    char buffer[64];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
}

// Both ends are non-blocking, so a signal handler can't stall on a full pipe and drain_fd comes to
// an end. Returns 1, or 0 when no pipe could be made.
static int make_pipe(int fds[2])
{
    if (pipe(fds) != 0)
        return 0;
    for (int i = 0; i < 2; ++i) {
        fcntl(fds[i], F_SETFL, fcntl(fds[i], F_GETFL) | O_NONBLOCK);
        fcntl(fds[i], F_SETFD, FD_CLOEXEC);
    }
    return 1;
}

static void close_pipe(int fds[2])
{
    for (int i = 0; i < 2; ++i) {
        if (fds[i] >= 0)
            close(fds[i]);
        fds[i] = -1;
    }
}

static void wake()
{
    // A handler may run between a failed call and the code that reads errno, so the interrupted
    // code must find errno unchanged.
    int saved = errno;
    if (s_wake[1] >= 0) {
        // If the pipe is full the write fails harmlessly, since the bytes already in it will end
        // the next poll.
        ssize_t ignored = write(s_wake[1], "x", 1);
        (void)ignored;
    }
    errno = saved;
}

static void on_quit_signal(int)
{
    // The flag goes up before the byte is written, so a poll woken by that byte finds it set.
    s_quit.exchange(1);
    wake();
}

static void on_resize_signal(int)
{
    s_resized.store(1);
    wake();
}

static void set_handler(int sig, void (*handler)(int))
{
    struct sigaction sa;
    // Zeroed flags leave SA_RESTART off: a signal makes a blocking read or write fail with EINTR,
    // which is why the loops here retry.
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

// The console control events of this platform: the signals that ask a program to end.
static int install_quit_signals()
{
    // The pipe must exist before a handler can write to it; one that is already open is kept.
    if (s_wake[0] < 0 && !make_pipe(s_wake))
        return 0;
    set_handler(SIGINT, on_quit_signal);
    set_handler(SIGTERM, on_quit_signal);
    set_handler(SIGHUP, on_quit_signal);
    return 1;
}

static void remove_signals()
{
    set_handler(SIGINT, SIG_DFL);
    set_handler(SIGTERM, SIG_DFL);
    set_handler(SIGHUP, SIG_DFL);
    set_handler(SIGWINCH, SIG_DFL);
    // Closed last, when no handler is left that could write to a closed or reused descriptor.
    close_pipe(s_wake);
}

static void write_all(int fd, const char *text, size_t length)
{
    // A write may take only part of the text: after 5 of 12 bytes, text moves on by 5 and 7
    // remain. Any error but EINTR drops the rest silently.
    while (length > 0) {
        ssize_t n = write(fd, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= (size_t)n;
    }
}

// ---- console -----------------------------------------------------------------

int console_setup(int mouse_capture)
{
    // tcgetattr also fills the saved settings, before anything has been changed, so this failure
    // leaves the terminal as it was.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) ||
        tcgetattr(STDIN_FILENO, &s_saved_termios) != 0) {
        std::fputs("telcon-tui: must run in a console window\n", stderr);
        return 0;
    }
    net_startup();

    // Raw input: no line editing, no echo, no signals from keys, so Ctrl-C
    // arrives as a key; output processing stays as the terminal had it.
    struct termios raw = s_saved_termios;
    // With ICRNL off, Enter arrives as a carriage return; with IXON off, Ctrl-S and Ctrl-Q arrive
    // as keys instead of stopping output.
    raw.c_iflag &= ~(tcflag_t)(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON);
    raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    // A read waits for at least one byte and has no timer, so input_ready must come first where
    // blocking is not wanted.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // The terminal may already be raw when the signal setup fails, so the saved settings are put
    // back on either failure.
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0 || !install_quit_signals()) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &s_saved_termios);
        std::fputs("telcon-tui: must run in a console window\n", stderr);
        return 0;
    }
    set_handler(SIGWINCH, on_resize_signal);

    vt_keys_init(&s_keys);
    key_queue_reset();
    // The starting size for the comparison in read_console_input; without it the first call could
    // report a resize that never happened.
    console_size(&s_columns, &s_rows);
    s_mouse_capture = mouse_capture;
    s_console_active = 1;
    // Switches to the alternate screen and turns automatic wrapping off, so text in the last
    // column doesn't move to the next row.
    static const char enter[] = "\x1b[?1049h\x1b[?7l";
    write_all(STDOUT_FILENO, enter, sizeof enter - 1);
    if (mouse_capture) {
        static const char mouse_on[] = "\x1b[?1000h\x1b[?1006h";
        write_all(STDOUT_FILENO, mouse_on, sizeof mouse_on - 1);
    }
    // Registered once even if the console is set up again; console_restore does nothing when the
    // console is no longer active.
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
    s_console_active = 0;
    if (s_mouse_capture) {
        static const char mouse_off[] = "\x1b[?1006l\x1b[?1000l";
        write_all(STDOUT_FILENO, mouse_off, sizeof mouse_off - 1);
    }
    // Wrapping, plain attributes and the cursor come back before the switch to the main screen,
    // where the user's earlier output is.
    static const char leave[] = "\x1b[?7h\x1b[0m\x1b[?25h\x1b[?1049l";
    write_all(STDOUT_FILENO, leave, sizeof leave - 1);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &s_saved_termios);
    // The handlers stay until the terminal is restored, so a signal in between can't kill the
    // process and leave it in raw mode.
    remove_signals();
}

void console_size(int *columns, int *rows)
{
    struct winsize ws;
    // A terminal that doesn't know its size may report 0, which is handled like a failed call.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        *columns = ws.ws_col;
        *rows = ws.ws_row;
    } else {
        *columns = 80;
        *rows = 24;
    }
}

void console_write_utf8(const char *text, int length)
{
    if (length <= 0)
        return;
    write_all(STDOUT_FILENO, text, (size_t)length);
}

static int input_ready()
{
    struct pollfd pfd = {STDIN_FILENO, POLLIN, 0};
    // A hang-up or error also counts as ready, so the read that follows can discover the end of
    // the terminal.
    return poll(&pfd, 1, 0) > 0;
}

int read_console_input()
{
    int bits = 0;
    int64_t now = tick_ms();
    // When the key queue is full, unread bytes stay with the terminal for a later call.
    while (key_queue_count() < KEY_QUEUE_CAPACITY && input_ready()) {
        uint8_t buffer[128];
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The terminal is gone: nothing will ever arrive, so end the program
            // rather than poll a dead descriptor forever.
            s_quit.exchange(1);
            break;
        }
        vt_keys_feed(&s_keys, buffer, (int)n, now);
    }
    vt_keys_expire(&s_keys, now);
    // Reading and clearing in one step keeps a resize signal that arrives at the same moment from
    // being lost.
    if (s_resized.exchange(0))
        bits |= WAIT_RESIZE;
    int columns, rows;
    console_size(&columns, &rows);
    // Catches a size change even if no signal was seen, and stores the new size so that it is
    // reported once.
    if (columns != s_columns || rows != s_rows) {
        s_columns = columns;
        s_rows = rows;
        bits |= WAIT_RESIZE;
    }
    // Tests the queue rather than this call's reads, so keys left from an earlier call are
    // reported too.
    if (key_queue_count() > 0)
        bits |= WAIT_INPUT;
    return bits;
}

// Returns the WAIT_ bits of everything that is ready, or 0 on a plain timeout. A negative
// timeout_ms waits without limit.
int wait_for_events(intptr_t socket, int timeout_ms, int want_write)
{
    // Keys and input already queued don't make a descriptor readable, so a normal wait would sleep
    // over them. With 0 the other sources are still checked.
    if (key_queue_count() > 0 || (s_mcp && stdin_pending()))
        timeout_ms = 0;
    if (s_console_active) {
        // The parser's deadline can only shorten the wait: with 30 ms left, a timeout of 1000 or
        // -1 becomes 30, while one of 10 stays.
        int esc = vt_keys_timeout(&s_keys, tick_ms());
        if (esc >= 0 && (timeout_ms < 0 || esc < timeout_ms))
            timeout_ms = esc;
    }

    struct pollfd fds[3];
    int count = 0;
    int input_at = -1, wake_at = -1, socket_at = -1;
    // In MCP mode the reader thread consumes standard input, so the channel's event pipe is
    // watched instead of the descriptor itself.
    if (s_mcp && g_stdin_channel.data_event) {
        input_at = count;
        fds[count++] = {g_stdin_channel.data_event->fds[0], POLLIN, 0};
    } else if (s_console_active) {
        input_at = count;
        fds[count++] = {STDIN_FILENO, POLLIN, 0};
    }
    if (s_wake[0] >= 0) {
        wake_at = count;
        fds[count++] = {s_wake[0], POLLIN, 0};
    }
    if (socket >= 0) {
        socket_at = count;
        short events = POLLIN;
        // Asked for only when needed: an idle connected socket is nearly always writable and would
        // end every poll at once.
        if (want_write || s_connect_pending)
            events |= POLLOUT;
        fds[count++] = {(int)socket, events, 0};
    }
    // A poll interrupted by a signal leaves every revents 0; the signal's flag is read below.
    poll(fds, (nfds_t)count, timeout_ms < 0 ? -1 : timeout_ms);
    // Drained before the flags are read, so a signal that comes later leaves a fresh byte for the
    // next poll.
    if (wake_at >= 0 && fds[wake_at].revents)
        drain_fd(s_wake[0]);

    int bits = 0;
    if (s_mcp) {
        // Drained before stdin_pending is asked; in the other order, a signal arriving between the
        // two steps could be thrown away.
        if (input_at >= 0 && fds[input_at].revents)
            drain_fd(fds[input_at].fd);
        if (stdin_pending())
            bits |= WAIT_INPUT;
    } else if (s_console_active) {
        bits |= read_console_input();
    }
    if (s_quit.load())
        bits |= WAIT_QUIT;
    if (socket_at >= 0) {
        short revents = fds[socket_at].revents;
        // Hang-ups and errors count as readable, so that the next socket_recv returns the end of
        // the stream or the error.
        if (revents & (POLLIN | POLLHUP | POLLERR))
            bits |= WAIT_READABLE;
        if (s_connect_pending && (revents & (POLLOUT | POLLHUP | POLLERR))) {
            int error = 0;
            socklen_t length = sizeof error;
            // Becoming writable doesn't tell success from failure; SO_ERROR holds the result of
            // the connect, 0 for success.
            if (getsockopt((int)socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
            // A hang-up with no stored error must not pass for a connection, so it gets an error
            // code of its own.
            if (error == 0 && !(revents & POLLOUT))
                error = ECONNREFUSED;
            s_connect_error = error;
            s_connect_pending = 0;
            // Reported for a failed connect too; socket_connect_error tells the two apart.
            bits |= WAIT_WRITABLE;
        } else if (revents & POLLOUT) {
            bits |= WAIT_WRITABLE;
        }
    }
    return bits;
}

// ---- clock and errors ----------------------------------------------------------

int64_t tick_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Monotonic time isn't moved by clock changes. For example, 2 s and 345678901 ns give 2345.
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

const char *system_error_text(int code)
{
    // One buffer serves every call, so the text is valid only until the next one.
    static char text[256];
    // Resolver failures are the resolver's own negative codes.
    if (code < 0) {
        Ut_strncpy(text, gai_strerror(code), sizeof text);
    } else {
        char buffer[256];
        // g++ builds with _GNU_SOURCE: this strerror_r returns the text, which
        // may be a static one instead of the buffer.
        const char *message = strerror_r(code, buffer, sizeof buffer);
        Ut_strncpy(text, message ? message : "", sizeof text);
    }
    finish_error_text(text, sizeof text, code);
    return text;
}

// ---- sockets -----------------------------------------------------------------

int net_startup()
{
    // Process-wide: writing to a pipe whose reader has gone then fails with EPIPE instead of
    // ending the program.
    signal(SIGPIPE, SIG_IGN);
    return 1;
}

void net_cleanup()
{
}

// Blocks until the resolver answers. On 0 the caller owns the list and frees it with
// net_free_addresses; on failure the list is null.
int net_resolve(const char *host, int port, net_address **list)
{
    char service[16];
    Ut_snprintf(service, sizeof service, "%d", port);
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    struct addrinfo *result = nullptr;
    *list = nullptr;
    int rc = getaddrinfo(host, service, &hints, &result);
    // Here the real reason is in errno; EIO stands in for an errno of 0, which would read as
    // success.
    if (rc == EAI_SYSTEM)
        return errno ? errno : EIO;
    if (rc != 0)
        return rc; // glibc's resolver codes are negative, apart from errno values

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
    return (const net_address *)((const struct addrinfo *)address)->ai_next;
}

int net_address_family(const net_address *address)
{
    return ((const struct addrinfo *)address)->ai_family;
}

const void *net_address_data(const net_address *address, int *length)
{
    // The returned pointer leads into the list and is valid until the list is freed.
    const struct addrinfo *ai = (const struct addrinfo *)address;
    *length = (int)ai->ai_addrlen;
    return ai->ai_addr;
}

void net_address_text(const net_address *address, char *text, int size)
{
    const struct addrinfo *ai = (const struct addrinfo *)address;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    // The numeric flags avoid a name lookup. The brackets below keep the colons of an IPv6 address
    // apart from the port.
    if (getnameinfo(ai->ai_addr, ai->ai_addrlen, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        Ut_strncpy(text, "?", (size_t)size);
        return;
    }
    Ut_snprintf(text, (size_t)size, ai->ai_family == AF_INET6 ? "[%s]:%s" : "%s:%s", host,
                service);
}

intptr_t socket_create(int family)
{
    // Clears what an earlier attempt left, so its result can't be taken for this socket's.
    s_connect_pending = 0;
    s_connect_error = 0;
    int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        s_last_error = errno;
        return SOCKET_NONE;
    }
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        s_last_error = errno;
        close(fd);
        return SOCKET_NONE;
    }
    int one = 1;
    // Small writes go out without being held back to be merged. A failure is ignored because the
    // socket works without it.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void socket_close(intptr_t socket)
{
    if (socket >= 0)
        close((int)socket);
    s_connect_pending = 0;
}

int socket_connect(intptr_t socket, const void *address, int length)
{
    if (connect((int)socket, (const struct sockaddr *)address, (socklen_t)length) == 0)
        return 0;
    // An interrupted connect carries on in the background, so it is awaited like one in progress.
    if (errno == EINPROGRESS || errno == EINTR) {
        s_connect_pending = 1;
        return -1;
    }
    s_last_error = errno;
    return -2;
}

int socket_connect_error()
{
    return s_connect_error;
}

// The byte count of a send or receive; -1 when it would block, -2 (keeping the
// error) when it failed.
static int transfer_result(ssize_t n)
{
    // A receive of 0 passes through here and means that the peer has closed its side.
    if (n >= 0)
        return (int)n;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return -1;
    s_last_error = errno;
    return -2;
}

int socket_send(intptr_t socket, const void *data, int length)
{
    return transfer_result(send((int)socket, data, (size_t)length, MSG_NOSIGNAL));
}

int socket_recv(intptr_t socket, void *data, int length)
{
    return transfer_result(recv((int)socket, data, (size_t)length, 0));
}

int socket_last_error()
{
    return s_last_error;
}

// ---- threads, events, locks ------------------------------------------------------

plat_lock *lock_create()
{
    plat_lock *lock = (plat_lock *)std::malloc(sizeof(plat_lock));
    if (lock && pthread_mutex_init(&lock->mutex, nullptr) != 0) {
        std::free(lock);
        return nullptr;
    }
    return lock;
}

void lock_destroy(plat_lock *lock)
{
    pthread_mutex_destroy(&lock->mutex);
    std::free(lock);
}

void lock_enter(plat_lock *lock)
{
    // The default mutex isn't recursive, so a thread must not enter a lock it already holds.
    pthread_mutex_lock(&lock->mutex);
}

void lock_leave(plat_lock *lock)
{
    pthread_mutex_unlock(&lock->mutex);
}

plat_event *event_create()
{
    plat_event *event = (plat_event *)std::malloc(sizeof(plat_event));
    if (event && !make_pipe(event->fds)) {
        std::free(event);
        return nullptr;
    }
    return event;
}

void event_destroy(plat_event *event)
{
    close_pipe(event->fds);
    std::free(event);
}

void event_signal(plat_event *event)
{
    // A full pipe is signalled already.
    ssize_t ignored = write(event->fds[1], "x", 1);
    (void)ignored;
}

void event_wait(plat_event *event)
{
    struct pollfd pfd = {event->fds[0], POLLIN, 0};
    // A signal makes poll return -1, so the wait starts again.
    while (poll(&pfd, 1, -1) <= 0) {
    }
    // Emptying the pipe is the auto-reset: several signals before a wait release it once.
    drain_fd(event->fds[0]);
}

struct thread_start_args {
    void (*entry)(void *);
    void *arg;
};

static void *thread_main(void *p)
{
    thread_start_args args = *(thread_start_args *)p;
    // The new thread owns the block and frees it before entry runs, which may last as long as the
    // program.
    std::free(p);
    args.entry(args.arg);
    return nullptr;
}

int thread_start(void (*entry)(void *), void *arg)
{
    thread_start_args *args = (thread_start_args *)std::malloc(sizeof(thread_start_args));
    if (!args)
        return 0;
    args->entry = entry;
    args->arg = arg;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, thread_main, args) != 0) {
        // No thread was created to take over the block, so it is freed here.
        std::free(args);
        return 0;
    }
    pthread_detach(thread);
    return 1;
}

// ---- MCP mode --------------------------------------------------------------------

static int read_stdin(void *buffer, int size)
{
    for (;;) {
        ssize_t n = read(STDIN_FILENO, buffer, (size_t)size);
        if (n < 0 && errno == EINTR)
            continue;
        // Both 0 at the end of input and -1 on an error end stdin_reader_loop.
        return (int)n;
    }
}

static void stdin_reader_thread(void *)
{
    stdin_reader_loop(read_stdin);
}

int mcp_platform_start()
{
    net_startup();
    s_mcp = 1;
    // The order matters: the channel must be ready before the thread that fills it starts.
    if (!install_quit_signals() || !stdin_channel_init(&g_stdin_channel) ||
        !thread_start(stdin_reader_thread, nullptr)) {
        std::fputs("telcon-tui: can't start the stdin reader thread\n", stderr);
        return 0;
    }
    return 1;
}
