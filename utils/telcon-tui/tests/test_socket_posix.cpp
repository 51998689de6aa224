// POSIX backend of the test sockets.
#include "test_socket.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

// Returns poll's own result: positive when there is something to read or the peer hung up, 0 on
// time-out, negative on error. A signal is not an error here, the wait is taken up again.
static int wait_readable(int fd, int timeout_ms)
{
    struct pollfd pfd = {fd, POLLIN, 0};
    int n;
    do {
        n = poll(&pfd, 1, timeout_ms);
    } while (n < 0 && errno == EINTR);
    return n;
}

intptr_t tsock_listen(int port, int *bound_port)
{
    // This holds for the whole process: writing to a closed peer then fails with an error instead
    // of killing the test program.
    signal(SIGPIPE, SIG_IGN);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return TSOCK_NONE;
    int one = 1;
    // Lets a test listen again on a port whose earlier connections still linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons((uint16_t)port);
    socklen_t length = sizeof addr;
    // getsockname writes the real address back into addr, which is how a request for port 0 yields
    // the port the kernel picked.
    if (bind(fd, (struct sockaddr *)&addr, sizeof addr) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, (struct sockaddr *)&addr, &length) != 0) {
        close(fd);
        return TSOCK_NONE;
    }
    *bound_port = ntohs(addr.sin_port);
    return fd;
}

intptr_t tsock_accept(intptr_t listener, int timeout_ms)
{
    if (wait_readable((int)listener, timeout_ms) <= 0)
        return TSOCK_NONE;
    int fd = accept((int)listener, nullptr, nullptr);
    if (fd < 0)
        return TSOCK_NONE;
    // A client that stops reading must not hold the server's thread for good.
    struct timeval limit = {5, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return fd;
}

int tsock_send_all(intptr_t s, const void *data, int length)
{
    const char *p = (const char *)data;
    while (length > 0) {
        // send may take part of the data, so p and length move on by what went out.
        ssize_t n = send((int)s, p, (size_t)length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        p += n;
        length -= (int)n;
    }
    return 1;
}

int tsock_recv(intptr_t s, void *data, int length, int timeout_ms)
{
    int ready = wait_readable((int)s, timeout_ms);
    if (ready == 0)
        return -1;
    if (ready < 0)
        return -2;
    ssize_t n = recv((int)s, data, (size_t)length, 0);
    return n < 0 ? -2 : (int)n;
}

void tsock_close(intptr_t s)
{
    if (s != TSOCK_NONE)
        close((int)s);
}

int tsock_unused_port()
{
    // Stays 0 when the listen fails, since tsock_listen sets the port on success alone.
    int port = 0;
    intptr_t s = tsock_listen(0, &port);
    tsock_close(s);
    return port;
}
