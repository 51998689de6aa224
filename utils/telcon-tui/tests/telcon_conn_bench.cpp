// Receive throughput of the connection: blocks of PRNT frames from the fake
// server over loopback, cut in place and handed to the console-text callback.
// CPU time is the connection's own; the wall time follows the fake server's pace.
#include "fake_telcon_server.h"
#include "platform.h"
#include "telcon_conn.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct Counter {
    long frames = 0;
    long bytes = 0;
};

void count_text(void *user, const char *, int length)
{
    Counter *c = (Counter *)user;
    ++c->frames;
    c->bytes += length;
}

void BM_ReceivePrntFrames(benchmark::State &state)
{
    const int frames_per_block = 1000;
    const int text_bytes = (int)state.range(0);
    net_startup();
    FakeTelconServer server;
    server.start();
    std::string line((size_t)text_bytes, 't');
    line.back() = '\n';
    const std::string frame = fake_prnt(line);
    std::string block;
    for (int i = 0; i < frames_per_block; ++i)
        block += frame;

    Counter counter;
    auto c = std::make_unique<telcon_conn>();
    telcon_init(c.get(), &counter, nullptr, count_text);
    telcon_connect(c.get(), "127.0.0.1", server.port(), 1, tick_ms());
    server.write(fake_prnt("hello\n"));
    while (c->state != TELCON_CONNECTED && c->state != TELCON_DISCONNECTED) {
        int bits = wait_for_events(c->socket, 100, telcon_wants_write(c.get()));
        if (bits & WAIT_WRITABLE)
            telcon_on_writable(c.get(), tick_ms());
        if (bits & WAIT_READABLE)
            telcon_receive(c.get());
    }
    for (auto _ : state) {
        long target = counter.frames + frames_per_block;
        server.write(block);
        while (counter.frames < target && c->state == TELCON_CONNECTED) {
            if (wait_for_events(c->socket, 100, 0) & WAIT_READABLE)
                telcon_receive(c.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * frames_per_block);
    state.SetBytesProcessed(state.iterations() * (int64_t)block.size());
    telcon_reset(c.get());
}

} // namespace

BENCHMARK(BM_ReceivePrntFrames)->Arg(80)->Arg(1000);
BENCHMARK_MAIN();
