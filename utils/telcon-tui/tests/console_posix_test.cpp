// The POSIX console layer from outside: platform_probe runs in a pseudo-terminal
// (raw mode, keys, resize, signals, restore) and behind pipes (MCP mode's quit
// signal); platform_probe_test covers what both configurations share.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A child process with its output collected from one descriptor.
class Child {
public:
    // Runs on failed assertions too, so a probe that is still alive gets killed and reaped instead
    // of outliving the test.
    ~Child()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
        // In a pseudo-terminal both members hold the same descriptor, which must be closed once.
        if (in_ >= 0 && in_ != out_)
            close(in_);
    }

    // forkpty makes the terminal the child's stdin, stdout and stderr. The parent gets one master
    // descriptor for both directions. The window starts with 24 rows and 80 columns.
    bool start_in_pty(const char *arg)
    {
        struct winsize ws = {24, 80, 0, 0};
        int master = -1;
        pid_ = forkpty(&master, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            execl(PLATFORM_PROBE_PATH, PLATFORM_PROBE_PATH, arg, (char *)nullptr);
            // Ends the forked copy if exec fails, so that it cannot go on running the tests; the
            // parent sees exit code 127.
            _exit(127);
        }
        in_ = out_ = master;
        return pid_ > 0;
    }

    // Redirects stdin and stdout only; stderr remains the test's own. Each side closes the ends it
    // doesn't use, so that end of file can be seen when the other side goes away.
    bool start_with_pipes(const char *arg)
    {
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0)
            return false;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            close(to_child[1]);
            close(from_child[0]);
            execl(PLATFORM_PROBE_PATH, PLATFORM_PROBE_PATH, arg, (char *)nullptr);
            _exit(127);
        }
        close(to_child[0]);
        close(from_child[1]);
        in_ = to_child[1];
        out_ = from_child[0];
        return pid_ > 0;
    }

    // Reads until the output holds `text` (after what earlier waits consumed).
    bool wait_for(const std::string &text, int ms = 3000)
    {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            // The search starts behind the previous match, so successive waits check the order of
            // the output as well as its content.
            size_t at = output_.find(text, seen_);
            if (at != std::string::npos) {
                seen_ = at + text.size();
                return true;
            }
            int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                           give_up - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return false;
            struct pollfd pfd = {out_, POLLIN, 0};
            // A timeout or an interrupted poll goes back to the deadline check, which decides
            // whether to give up.
            if (poll(&pfd, 1, left) <= 0)
                continue;
            char buffer[4096];
            ssize_t n = read(out_, buffer, sizeof buffer);
            // End of file on a pipe, or the error a Linux terminal master reports once the child
            // has closed its side. No more output can come.
            if (n <= 0)
                return output_.find(text, seen_) != std::string::npos;
            output_.append(buffer, (size_t)n);
        }
    }

    void send(const std::string &bytes)
    {
        ASSERT_EQ(write(in_, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    }

    int exit_code()
    {
        int status = 0;
        pid_t done = waitpid(pid_, &status, 0);
        // The pid is free for reuse after waitpid, so it is forgotten here and the destructor
        // won't signal it.
        pid_ = -1;
        // Death by a signal gives -1, which sets it apart from a clean exit with 0.
        return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid() const { return pid_; }
    int fd() const { return out_; }
    const std::string &output() const { return output_; }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string output_;
    size_t seen_ = 0;
};

// Follows one session from start to finish: screen set-up, raw input, decoded keys, a resize and
// the final restore. The waits consume output in order, so their sequence matters.
TEST(PosixConsole, RawKeysResizeAndRestore)
{
    Child child;
    ASSERT_TRUE(child.start_in_pty(""));
    ASSERT_TRUE(child.wait_for("ready")) << child.output();
    EXPECT_NE(child.output().find("\x1b[?1049h\x1b[?7l"), std::string::npos);
    EXPECT_NE(child.output().find("\x1b[?1000h\x1b[?1006h"), std::string::npos);

    struct termios raw;
    // The master descriptor gives access to the settings the probe made on its side of the
    // terminal.
    ASSERT_EQ(tcgetattr(child.fd(), &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);

    child.send("\x03");
    EXPECT_TRUE(child.wait_for("key 1 4 99")); // Ctrl-C is a key, not a signal
    // Three inputs in one write must be split again: cursor up, a mouse wheel report and a
    // two-byte UTF-8 character. C3 A9 decodes to 3 * 64 + 41 = 233.
    child.send("\x1b[A\x1b[<65;3;4M\xC3\xA9");
    EXPECT_TRUE(child.wait_for("key 6 0 0"));
    EXPECT_TRUE(child.wait_for("key 15 0 0"));
    EXPECT_TRUE(child.wait_for("key 1 0 233"));
    child.send("\x1b");
    EXPECT_TRUE(child.wait_for("key 5 0 0")); // a lone Esc, after its time-out

    struct winsize ws = {30, 100, 0, 0};
    // Changing the size makes the kernel send SIGWINCH to the probe. The structure has rows first,
    // while the probe prints columns first.
    ASSERT_EQ(ioctl(child.fd(), TIOCSWINSZ, &ws), 0);
    EXPECT_TRUE(child.wait_for("size 100 30"));

    child.send("q");
    // The modes are undone in the reverse order of set-up, with leaving the alternate screen last.
    EXPECT_TRUE(child.wait_for("\x1b[?1006l\x1b[?1000l\x1b[?7h\x1b[0m\x1b[?25h\x1b[?1049l"));
    EXPECT_EQ(child.exit_code(), 0);
}

TEST(PosixConsole, TerminationSignalIsAQuitRequest)
{
    Child child;
    ASSERT_TRUE(child.start_in_pty("-m"));
    ASSERT_TRUE(child.wait_for("ready"));
    EXPECT_EQ(child.output().find("\x1b[?1000h"), std::string::npos); // -m: no mouse reporting
    kill(child.pid(), SIGTERM);
    EXPECT_TRUE(child.wait_for("quit"));
    EXPECT_TRUE(child.wait_for("\x1b[?1049l"));
    // Exit code 0 shows that the signal was handled; dying from it would give -1.
    EXPECT_EQ(child.exit_code(), 0);
}

TEST(PosixStdin, InterruptIsAQuitRequest)
{
    Child child;
    ASSERT_TRUE(child.start_with_pipes("-M"));
    ASSERT_TRUE(child.wait_for("ready"));
    // The probe's stdin pipe is still open here, so the quit can't come from end of input.
    kill(child.pid(), SIGINT);
    EXPECT_TRUE(child.wait_for("quit"));
    EXPECT_EQ(child.exit_code(), 0);
}

} // namespace
