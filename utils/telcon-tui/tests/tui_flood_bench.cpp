// Flood benchmark of the built telcon-tui (Linux): a TELCON stand-in streams 80-byte
// PRNT lines as fast as the socket takes them while the program runs in a pseudo-
// terminal. Reports the lines per second taken in, the frames per second drawn,
// the program's CPU time per million lines and how fast a typed key shows.
//
//   tui_flood_bench [-t seconds] [-b lines] [-f filter] [telcon-tui path]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Builds a 40-byte header followed by the text. Bytes 8 and 9 hold the length of the whole frame,
// high byte first: 80 bytes of text give 120, stored as 0x00 0x78. The text must stay below 65496
// bytes for the length to fit.
std::string Prnt(const std::string &text)
{
    std::string frame(40, '\0');
    std::memcpy(&frame[0], "PRNT", 4);
    frame[7] = (char)212;
    size_t length = 40 + text.size();
    frame[8] = (char)(length >> 8);
    frame[9] = (char)(length & 0xFF);
    return frame + text;
}

// CPU seconds (user + system) the process has used so far.
double CpuSeconds(pid_t pid)
{
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return 0;
    char buffer[1024];
    size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    // The program's name stands in parentheses and may itself hold spaces or parentheses, so the
    // fields are counted from the last closing one. p + 2 is the state; eleven fields are skipped
    // to reach user and system time.
    const char *p = std::strrchr(buffer, ')');
    unsigned long utime = 0, stime = 0;
    if (p)
        std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    // The kernel reports clock ticks: 250 ticks at 100 per second are 2.5 s.
    return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

// A server for a single client. Start opens the port and the thread, Run fills the socket until
// told to stop, and Lines turns the bytes sent into lines. Start must have succeeded before port
// is of use.
struct Flood {
    int listener = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    std::atomic<long long> bytes{0};
    size_t frame_size = 0;
    std::thread thread;

    bool Start()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The zeroed address asks for any free port, and getsockname then tells which one it is.
        if (listener < 0 || bind(listener, (sockaddr *)&addr, sizeof addr) != 0 || listen(listener, 1) != 0 ||
            getsockname(listener, (sockaddr *)&addr, &len) != 0)
            return false;
        port = ntohs(addr.sin_port);
        thread = std::thread([this] { Run(); });
        return true;
    }

    void Run()
    {
        int client = accept(listener, nullptr, nullptr);
        if (client < 0)
            return;
        std::string block;
        // The block is built once, so that the loop below spends its time on sending alone. Frames
        // of 120 bytes reach 256 KiB after 2185 rounds. The remainder keeps the number at seven
        // digits, within the small buffer.
        for (int i = 0; block.size() < 256 * 1024; i++) {
            char number[16];
            std::snprintf(number, sizeof number, "L %07d ", i % 10000000);
            std::string text = number + std::string("sv_gravity changed, player joined the game, round restarts soon");
            // The number and the sentence make 73 characters, six dots fill them up to 79 and the
            // newline makes 80. Lines relies on all frames having this one size.
            text.resize(79, '.');
            std::string frame = Prnt(text + "\n");
            frame_size = frame.size();
            block += frame;
        }
        while (!stop.load()) {
            ssize_t n = send(client, block.data(), block.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            // Counts what the socket took, which includes data the program has yet to read.
            bytes += n;
        }
        close(client);
    }

    void Stop()
    {
        stop = true;
        // Wakes a thread that still waits in accept. One that is sending comes back when the
        // program reads on or exits, so the keys that quit it are typed before this call.
        shutdown(listener, SHUT_RDWR);
        close(listener);
        if (thread.joinable())
            thread.join();
    }

    long long Lines() const { return frame_size ? bytes.load() / (long long)frame_size : 0; }
};

// Reads the terminal side of the pseudo-terminal, counting frames and keeping the
// tail of the output for the key check.
struct Screen {
    int master = -1;
    std::atomic<bool> stop{false};
    std::atomic<long long> frames{0};
    std::string tail;
    std::atomic<int> shown_keys{0};
    int typed = 0;
    std::thread thread;

    void Start()
    {
        thread = std::thread([this] { Run(); });
    }

    void Run()
    {
        static const std::string kFrameStart = "\x1b[?2026h";
        std::string pending;
        char buffer[65536];
        while (!stop.load()) {
            pollfd pfd = {master, POLLIN, 0};
            // The short wait lets the loop notice stop even when the terminal is silent.
            if (poll(&pfd, 1, 50) <= 0)
                continue;
            ssize_t n = read(master, buffer, sizeof buffer);
            // On Linux the read fails once the program has exited and its side of the terminal is
            // closed.
            if (n <= 0)
                break;
            // Count only marks that end in the new bytes.
            size_t at = pending.size() >= kFrameStart.size() ? pending.size() - kFrameStart.size() + 1 : 0;
            // The mark is 8 bytes long, so the search starts 7 bytes before the new data: with
            // 4096 bytes kept it starts at 4089. A mark split between two reads is found, and one
            // already counted is not counted again.
            pending.append(buffer, (size_t)n);
            while ((at = pending.find(kFrameStart, at)) != std::string::npos) {
                frames++;
                at += kFrameStart.size();
            }
            // The input line holds every key typed so far once they are drawn.
            std::string keys = "\x1b[0m" + std::string((size_t)typed, 'k');
            // After the third key this looks for a colour reset followed by "kkk".
            if (typed > shown_keys.load() && pending.find(keys) != std::string::npos)
                shown_keys = typed;
            // The tail is enough to join sequences split between reads, while a long run does not
            // grow the buffer.
            if (pending.size() > 4096)
                pending.erase(0, pending.size() - 4096);
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    double duration = 5;
    std::string lines = "20000";
    std::string filter;
    std::string program = TELCON_TUI_PATH;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "-t" && i + 1 < argc)
            duration = std::atof(argv[++i]);
        else if (a == "-b" && i + 1 < argc)
            lines = argv[++i];
        else if (a == "-f" && i + 1 < argc)
            filter = argv[++i];
        else
            program = a;
    }

    Flood flood;
    if (!flood.Start()) {
        std::fprintf(stderr, "tui_flood_bench: can't listen on the loopback\n");
        return 1;
    }
    winsize ws = {};
    ws.ws_col = 120;
    ws.ws_row = 40;
    int master = -1;
    std::string address = "127.0.0.1:" + std::to_string(flood.port);
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
        std::fprintf(stderr, "tui_flood_bench: forkpty failed\n");
        return 1;
    }
    if (pid == 0) {
        // Runs in the child, whose standard streams are the new terminal. The _exit is reached
        // only when the program can't be started.
        execl(program.c_str(), program.c_str(), "-b", lines.c_str(), address.c_str(), (char *)nullptr);
        _exit(127);
    }
    Screen screen;
    screen.master = master;
    screen.Start();

    auto type = [&](const std::string &keys) {
        ssize_t n = write(master, keys.data(), keys.size());
        (void)n;
    };
    if (!filter.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Ctrl-F opens the filter, Enter closes it and keeps its text. The pause before gives the
        // program time to take over the terminal.
        type("\x06" + filter + "\r");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // connect and warm up

    // The totals so far are subtracted at the end, so connecting and warming up don't count.
    long long lines0 = flood.Lines(), frames0 = screen.frames.load();
    double cpu0 = CpuSeconds(pid);
    auto start = Clock::now();
    std::vector<double> latencies;
    while (Seconds(Clock::now() - start) < duration) {
        screen.typed++;
        auto typed_at = Clock::now();
        type("k");
        // A key that doesn't show within 2 s is given up and enters the figures as about 2000 ms.
        while (screen.shown_keys.load() < screen.typed && Seconds(Clock::now() - typed_at) < 2)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        latencies.push_back(Seconds(Clock::now() - typed_at) * 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    double elapsed = Seconds(Clock::now() - start);
    long long lines_in = flood.Lines() - lines0;
    long long frames = screen.frames.load() - frames0;
    double cpu = CpuSeconds(pid) - cpu0;

    // Ctrl-U has to come first, because Ctrl-C on a line with text merely clears it.
    type("\x15\x03"); // Ctrl-U, Ctrl-C: empty line, quit
    flood.Stop();
    int status = 0;
    // Allows about 2 s for a normal exit. Once the child is collected here, the waitpid below
    // returns -1 rather than 0, so no signal goes to a pid that is no longer ours.
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // The reader stops after the program has ended. Without it the terminal's buffer could fill up
    // and block the program on its way out.
    screen.stop = true;
    screen.thread.join();
    close(master);

    double worst = 0, sum = 0;
    for (double l : latencies) {
        sum += l;
        worst = l > worst ? l : worst;
    }
    std::printf("scrollback %s lines%s%s, %.1f s\n", lines.c_str(), filter.empty() ? "" : ", filter ",
                filter.c_str(), elapsed);
    std::printf("lines taken in:      %.0f per second\n", (double)lines_in / elapsed);
    std::printf("frames drawn:        %.1f per second\n", (double)frames / elapsed);
    // 1.5 s of CPU time for 3 million lines prints as 0.500 s. With no lines taken in, the
    // division is left out.
    std::printf("CPU per 1M lines:    %.3f s (%.0f%% of one core)\n",
                lines_in ? cpu / ((double)lines_in / 1e6) : 0.0, 100 * cpu / elapsed);
    std::printf("key shown after:     %.1f ms average, %.1f ms worst (%zu keys)\n",
                latencies.empty() ? 0 : sum / (double)latencies.size(), worst, latencies.size());
    return 0;
}
