// POSIX backend of the test processes.
#include "test_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a helper program through fork and execv, with two pipes as its standard input and output,
// and lets a test exchange data with it under time limits. The calls share the test_process made
// by tproc_start: a closed input is marked by in = -1 and a reaped child by pid = -1. These marks
// let tproc_free follow any of the other calls without closing or killing twice.
struct test_process {
    pid_t pid;
    int in;
    int out;
};

static std::string own_directory()
{
    char path[4096];
    // readlink adds no terminator, so the string below is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string p(path, (size_t)n);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

test_process *tproc_start(const char *name, const char *const *args)
{
    std::string path = own_directory() + "/" + name;
    std::vector<char *> argv = {(char *)path.c_str()};
    for (const char *const *a = args; a && *a; ++a)
        argv.push_back((char *)*a);
    argv.push_back(nullptr);
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0)
        return nullptr;
    if (pipe(from_child) != 0) {
        close(to_child[0]);
        close(to_child[1]);
        return nullptr;
    }
    // Writing to a child that has ended then fails with an error, which tproc_write reports as 0,
    // instead of killing the test.
    signal(SIGPIPE, SIG_IGN);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        // A write end of its own input left open in the child would keep it from ever seeing end
        // of file.
        close(to_child[0]);
        close(to_child[1]);
        close(from_child[0]);
        close(from_child[1]);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffers copied from the
        // test, and tproc_wait returns 127.
        _exit(127);
    }
    // With the child's output end still open here, tproc_read would never see the end.
    close(to_child[0]);
    close(from_child[1]);
    if (pid < 0) {
        close(to_child[1]);
        close(from_child[0]);
        return nullptr;
    }
    return new test_process{pid, to_child[1], from_child[0]};
}

int tproc_write(test_process *p, const void *data, int length)
{
    const char *bytes = (const char *)data;
    while (length > 0) {
        ssize_t n = write(p->in, bytes, (size_t)length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        bytes += n;
        length -= (int)n;
    }
    return 1;
}

void tproc_close_input(test_process *p)
{
    if (p->in >= 0)
        close(p->in);
    p->in = -1;
}

int tproc_read(test_process *p, void *data, int length, int timeout_ms)
{
    struct pollfd pfd = {p->out, POLLIN, 0};
    if (poll(&pfd, 1, timeout_ms) <= 0)
        return -1;
    ssize_t n = read(p->out, data, (size_t)length);
    // A read error counts as the end of the output.
    return n < 0 ? 0 : (int)n;
}

int tproc_wait(test_process *p, int timeout_ms)
{
    auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    while (p->pid > 0) {
        pid_t done = waitpid(p->pid, &status, WNOHANG);
        if (done == p->pid) {
            // The system may reuse a reaped pid, so it must not be signalled later.
            p->pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() > give_up) {
            kill(p->pid, SIGKILL);
            waitpid(p->pid, nullptr, 0);
            p->pid = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

void tproc_free(test_process *p)
{
    if (!p)
        return;
    if (p->pid > 0) {
        kill(p->pid, SIGKILL);
        waitpid(p->pid, nullptr, 0);
    }
    tproc_close_input(p);
    close(p->out);
    delete p;
}
