// Latency of telcon-tui -M over its pipes (never run by CTest):
//   1. ping round trip, one request at a time: median and 99th percentile;
//   2. 10,000 pipelined pings: total time, every reply in order;
//   3. synchronous calls: how late the reply comes after its end condition (the
//      quiet window after the fake server's output, or the hard limit).
// Build it in a release tree (./build.sh bench) and run build/bench/bin/mcp_bench.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "fake_telcon_server.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// Reads stdout directly (no reader thread) so the figures hold no thread hand-off.
struct Pipe {
    child_handles *h = nullptr;
    std::string buffered;

    bool Line(std::string *line)
    {
        char buf[65536];
        for (;;) {
            size_t lf = buffered.find('\n');
            if (lf != std::string::npos) {
                line->assign(buffered, 0, lf);
                buffered.erase(0, lf + 1);
                return true;
            }
            int n = child_read(h, 1, buf, sizeof buf);
            if (n <= 0)
                return false;
            buffered.append(buf, (size_t)n);
        }
    }
    bool Send(const std::string &s) { return child_write(h, s.data(), (int)s.size()); }
};

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    size_t i = (size_t)(p * (double)(v.size() - 1) + 0.5);
    return v[i];
}

std::string Ping(int id)
{
    return "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"method\":\"ping\"}\n";
}

std::string PingReply(int id)
{
    return "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"result\":{}}";
}

} // namespace

int main()
{
    Pipe p;
    p.h = child_spawn("telcon-tui", {"-M"});
    if (!p.h) {
        std::fprintf(stderr, "mcp_bench: can't start telcon-tui\n");
        return 1;
    }
    std::string line;
    int failures = 0;

    const int kRoundTrips = 20000;
    std::vector<double> rtt;
    rtt.reserve(kRoundTrips);
    for (int i = 0; i < kRoundTrips; i++) {
        auto t0 = Clock::now();
        p.Send(Ping(i));
        if (!p.Line(&line) || line != PingReply(i)) {
            failures++;
            break;
        }
        rtt.push_back(Micros(Clock::now() - t0));
    }
    // The first thousand warm the caches and the scheduler up.
    rtt.erase(rtt.begin(), rtt.begin() + std::min<size_t>(1000, rtt.size()));
    std::printf("ping round trip: median %.1f us, p99 %.1f us, max %.1f us (%zu samples)\n",
                Percentile(rtt, 0.5), Percentile(rtt, 0.99), Percentile(rtt, 1.0), rtt.size());

    const int kPipelined = 10000;
    std::string burst;
    for (int i = 0; i < kPipelined; i++)
        burst += Ping(100000 + i);
    auto t0 = Clock::now();
    std::thread writer([&] { p.Send(burst); });
    int in_order = 0;
    for (int i = 0; i < kPipelined; i++) {
        if (!p.Line(&line))
            break;
        in_order += line == PingReply(100000 + i);
    }
    writer.join();
    double total = Micros(Clock::now() - t0);
    std::printf("%d pipelined pings: %.1f ms total, %.2f us each, %d of %d answered in order\n", kPipelined,
                total / 1000.0, total / kPipelined, in_order, kPipelined);
    failures += in_order != kPipelined;

    FakeTelconServer server;
    if (!server.start()) {
        std::fprintf(stderr, "mcp_bench: fake server can't listen\n");
        return 1;
    }
    server.set_greeting(fake_prnt("ready\n"));
    p.Send("{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"telcon_connect\",\"arguments\":{\"port\":" +
           std::to_string(server.port()) + "}}}\n");
    if (!p.Line(&line) || line.find("connected to") == std::string::npos) {
        std::fprintf(stderr, "mcp_bench: connect failed: %s\n", line.c_str());
        return 1;
    }

    // The fake server echoes a command the moment it arrives, so the time from
    // sending the call to its reply, less the quiet window, bounds how late the
    // reply comes after the last output (it also holds the request's transit).
    server.set_echo(true);
    const int kQuietMs = 50, kCalls = 40;
    std::vector<double> quiet_late, limit_late;
    for (int i = 0; i < kCalls; i++) {
        auto sent = Clock::now();
        p.Send("{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"telcon_exec_sync\",\"arguments\":"
               "{\"command\":\"echo\",\"wait_ms\":5000,\"quiet_ms\":" + std::to_string(kQuietMs) + "}}}\n");
        if (!p.Line(&line) || line.find("\"timed_out\":false") == std::string::npos)
            failures++;
        quiet_late.push_back(Micros(Clock::now() - sent) / 1000.0 - kQuietMs);

        auto start = Clock::now();
        p.Send("{\"id\":4,\"method\":\"tools/call\",\"params\":{\"name\":\"telcon_wait\",\"arguments\":{\"wait_ms\":30}}}\n");
        if (!p.Line(&line) || line.find("\"timed_out\":true") == std::string::npos)
            failures++;
        limit_late.push_back(Micros(Clock::now() - start) / 1000.0 - 30);
    }
    std::printf("sync reply after the quiet window: median %.2f ms, max %.2f ms late (%d calls)\n",
                Percentile(quiet_late, 0.5), Percentile(quiet_late, 1.0), kCalls);
    std::printf("sync reply after the hard limit:   median %.2f ms, max %.2f ms late (%d calls)\n",
                Percentile(limit_late, 0.5), Percentile(limit_late, 1.0), kCalls);

    child_close_input(p.h);
    int code = 0;
    if (!child_wait(p.h, 5000, &code)) {
        child_terminate(p.h);
        child_wait(p.h, 5000, &code);
    }
    child_release(p.h);
    server.stop();
    std::printf("%s\n", failures ? "FAILED" : "ok");
    return failures ? 1 : 0;
}
