// Blocking loopback sockets for test support (the fake TELCON server and the
// tests that need a listener): the two backends sit side by side.
#pragma once

#include <cstdint>

enum { TSOCK_NONE = -1 };

// Listens on 127.0.0.1:port (0: any free port) and reports the bound port.
intptr_t tsock_listen(int port, int *bound_port);
// The next client, or TSOCK_NONE when none arrives within timeout_ms.
intptr_t tsock_accept(intptr_t listener, int timeout_ms);
// 1 when every byte went out.
int tsock_send_all(intptr_t s, const void *data, int length);
// Bytes read, 0 when the peer closed, -1 on time-out, -2 on error.
int tsock_recv(intptr_t s, void *data, int length, int timeout_ms);
void tsock_close(intptr_t s);
// A loopback port on which nothing listens (bound, then released).
int tsock_unused_port();
