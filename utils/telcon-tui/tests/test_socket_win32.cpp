// Winsock backend of the test sockets.
#include "test_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

// Winsock calls fail until WSAStartup has succeeded. The flag is set on success only, so a failed
// start is tried again at the next listen. The other functions take sockets that already exist and
// don't call this.
static void startup()
{
    static bool started;
    if (!started) {
        WSADATA data;
        started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
}

static int wait_readable(SOCKET s, int timeout_ms)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv;
    // select wants seconds and microseconds: 1500 ms becomes 1 s and 500000 us. A negative
    // time-out passes a null pointer instead, which waits without limit as poll does.
    tv.tv_sec = timeout_ms / 1000;
    tv.tv_usec = (timeout_ms % 1000) * 1000;
    // Winsock ignores the first argument, so 0 will do.
    return select(0, &set, nullptr, nullptr, timeout_ms < 0 ? nullptr : &tv);
}

intptr_t tsock_listen(int port, int *bound_port)
{
    startup();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return TSOCK_NONE;
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons((u_short)port);
    int length = sizeof addr;
    // getsockname replaces the port in addr with the bound one, which matters when port is 0.
    if (bind(s, (sockaddr *)&addr, sizeof addr) != 0 || listen(s, 4) != 0 ||
        getsockname(s, (sockaddr *)&addr, &length) != 0) {
        closesocket(s);
        return TSOCK_NONE;
    }
    *bound_port = ntohs(addr.sin_port);
    return (intptr_t)s;
}

intptr_t tsock_accept(intptr_t listener, int timeout_ms)
{
    if (wait_readable((SOCKET)listener, timeout_ms) <= 0)
        return TSOCK_NONE;
    SOCKET s = accept((SOCKET)listener, nullptr, nullptr);
    if (s == INVALID_SOCKET)
        return TSOCK_NONE;
    // A client that stops reading must not hold the server's thread for good.
    DWORD limit_ms = 5000;
    // Winsock takes this limit as a DWORD of milliseconds, not as a timeval.
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, (const char *)&limit_ms, sizeof limit_ms);
    return (intptr_t)s;
}

int tsock_send_all(intptr_t s, const void *data, int length)
{
    const char *p = (const char *)data;
    while (length > 0) {
        int n = send((SOCKET)s, p, length, 0);
        if (n <= 0)
            return 0;
        p += n;
        length -= n;
    }
    return 1;
}

int tsock_recv(intptr_t s, void *data, int length, int timeout_ms)
{
    int ready = wait_readable((SOCKET)s, timeout_ms);
    // The time-out needs its own value because 0 from recv means that the peer closed.
    if (ready == 0)
        return -1;
    if (ready < 0)
        return -2;
    int n = recv((SOCKET)s, (char *)data, length, 0);
    return n < 0 ? -2 : n;
}

void tsock_close(intptr_t s)
{
    if (s != TSOCK_NONE)
        closesocket((SOCKET)s);
}

int tsock_unused_port()
{
    int port = 0;
    intptr_t s = tsock_listen(0, &port);
    tsock_close(s);
    return port;
}
