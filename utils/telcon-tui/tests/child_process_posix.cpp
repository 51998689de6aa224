// Test support: ChildProcess on POSIX (fork and exec, pipes, waitpid).
#include "child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts a helper program from the test binary's own directory, with its stdin, stdout and stderr
// connected to pipes, and reports how it ended. child_spawn creates the handle that the other
// functions share, and child_release closes its pipes and deletes it. The mutex guards the input
// descriptor, so a write and a close of the input cannot overlap. Once child_wait has reaped the
// process, the stored code answers later waits and child_terminate sends no signal.
struct child_handles {
    pid_t pid = -1;
    int in = -1;
    int out = -1;
    int err = -1;
    bool reaped = false;
    int code = -1;
    std::mutex lock;
};

static std::string own_directory()
{
    // readlink adds no terminator, so one byte stays free for it. "/a/b/test" becomes "/a/b".
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    path[n] = '\0';
    std::string s(path);
    return s.substr(0, s.rfind('/'));
}

child_handles *child_spawn(const std::string &program, const std::vector<std::string> &args)
{
    // Process-wide setting: a write to a child that has gone then fails with EPIPE instead of
    // killing the test.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    // Close-on-exec keeps the parent's pipe ends out of the program. dup2 clears the flag on its
    // copies, so 0, 1 and 2 survive.
    if (pipe2(in, O_CLOEXEC) != 0)
        return nullptr;
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return nullptr;
    std::string path = own_directory() + "/" + program;
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return nullptr;
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        execv(path.c_str(), argv.data());
        // A failed exec shows up as exit code 127, not as a null handle. _exit skips the exit
        // handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    // While the parent still held the write ends, reading out or err would not reach end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    child_handles *h = new child_handles;
    h->pid = pid;
    h->in = in[1];
    h->out = out[0];
    h->err = err[0];
    return h;
}

int child_read(child_handles *h, int which, char *buf, int size)
{
    for (;;) {
        ssize_t n = read(which == 1 ? h->out : h->err, buf, (size_t)size);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file and a read error both give 0, so a reading loop ends on either.
        return n < 0 ? 0 : (int)n;
    }
}

bool child_write(child_handles *h, const char *data, int size)
{
    std::lock_guard<std::mutex> g(h->lock);
    while (size > 0 && h->in >= 0) {
        ssize_t n = write(h->in, data, (size_t)size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= (int)n;
    }
    return size == 0;
}

void child_close_input(child_handles *h)
{
    std::lock_guard<std::mutex> g(h->lock);
    if (h->in >= 0)
        close(h->in);
    h->in = -1;
}

int child_wait(child_handles *h, int timeout_ms, int *exit_code)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!h->reaped) {
        int status;
        pid_t r = waitpid(h->pid, &status, WNOHANG);
        if (r == h->pid) {
            h->reaped = true;
            // Death by a signal maps to 128 plus its number, so SIGKILL gives 137.
            h->code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // The deadline is checked after waitpid, so a timeout of 0 still polls once.
        if (std::chrono::steady_clock::now() >= until)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    *exit_code = h->code;
    return 1;
}

void child_terminate(child_handles *h)
{
    // After reaping, the pid may belong to another process.
    if (!h->reaped)
        ::kill(h->pid, SIGKILL);
}

void child_release(child_handles *h)
{
    child_close_input(h);
    close(h->out);
    close(h->err);
    delete h;
}
