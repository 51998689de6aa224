// Test support: the platform-neutral half of ChildProcess.
#include "child_process.h"

#include <chrono>

// Two pump threads collect the child's output, each appending to its own Stream under mutex_ and
// signalling changed_, on which read_line and wait_stderr wait. start must succeed first; until
// then handles_ is null and the calls fail or do nothing. The destructor ends a child still
// running, then joins both pumps before releasing the handles they read through.
ChildProcess::~ChildProcess()
{
    if (!handles_)
        return;
    int code;
    if (!exited_ && !wait_exit(0, &code)) {
        child_terminate(handles_);
        wait_exit(5000, &code);
    }
    close_stdin();
    if (out_thread_.joinable())
        out_thread_.join();
    if (err_thread_.joinable())
        err_thread_.join();
    child_release(handles_);
}

bool ChildProcess::start(const std::string &program, const std::vector<std::string> &args)
{
    handles_ = child_spawn(program, args);
    if (!handles_)
        return false;
    // handles_ is set before the threads start, because pump reads it without the lock.
    out_thread_ = std::thread(&ChildProcess::pump, this, 1);
    err_thread_ = std::thread(&ChildProcess::pump, this, 2);
    return true;
}

void ChildProcess::pump(int which)
{
    char buf[65536];
    Stream &s = which == 1 ? out_ : err_;
    for (;;) {
        // Read outside the lock, since it can block while the child is silent and would shut out
        // the waiting test.
        int n = child_read(handles_, which, buf, sizeof buf);
        std::lock_guard<std::mutex> lock(mutex_);
        if (n <= 0) {
            s.ended = true;
            changed_.notify_all();
            return;
        }
        s.data.append(buf, (size_t)n);
        changed_.notify_all();
    }
}

bool ChildProcess::write(const std::string &bytes)
{
    return handles_ && child_write(handles_, bytes.data(), (int)bytes.size());
}

void ChildProcess::close_stdin()
{
    if (handles_)
        child_close_input(handles_);
}

// From "a\nb" it returns "a" and keeps "b", which stays visible through pending_output even after
// the output ends.
bool ChildProcess::read_line(std::string *line, int timeout_ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    bool got = changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        return out_.data.find('\n') != std::string::npos || out_.ended;
    });
    size_t lf = out_.data.find('\n');
    if (!got || lf == std::string::npos)
        return false;
    line->assign(out_.data, 0, lf);
    out_.data.erase(0, lf + 1);
    return true;
}

std::string ChildProcess::pending_output()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return out_.data;
}

bool ChildProcess::wait_stderr(const std::string &text, int timeout_ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The end of the stream also stops the wait, so the text is searched again, still under the
    // lock.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        return err_.data.find(text) != std::string::npos || err_.ended;
    }) && err_.data.find(text) != std::string::npos;
}

std::string ChildProcess::stderr_text()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return err_.data;
}

bool ChildProcess::wait_exit(int timeout_ms, int *exit_code)
{
    if (!handles_)
        return false;
    if (child_wait(handles_, timeout_ms, exit_code)) {
        // Remembered so that kill and the destructor do not terminate a child whose exit was
        // already seen.
        exited_ = true;
        return true;
    }
    return false;
}

void ChildProcess::kill()
{
    if (handles_ && !exited_)
        child_terminate(handles_);
}
