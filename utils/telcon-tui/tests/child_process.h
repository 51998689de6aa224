// Test support, shared by the tests of every concern: runs one of the built
// programs as a child with its standard input, output and error on pipes. Two
// reader threads collect the output so a test can wait for a line with a
// time-out and never hang on a silent child. The destructor kills a child that
// is still running.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct child_handles; // platform part: child_process_posix.cpp / child_process_win32.cpp

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // program: a file name beside the test executable (".exe" is added on Windows).
    bool start(const std::string &program, const std::vector<std::string> &args);
    bool write(const std::string &bytes);
    void close_stdin();
    // The next complete standard-output line without its LF; false on time-out
    // or when the output ended first.
    bool read_line(std::string *line, int timeout_ms);
    // Standard-output bytes that are not yet part of a returned line.
    std::string pending_output();
    // Waits until standard error holds the text; false on time-out.
    bool wait_stderr(const std::string &text, int timeout_ms);
    std::string stderr_text();
    // Waits for the exit; false on time-out (the child keeps running).
    bool wait_exit(int timeout_ms, int *exit_code);
    void kill();

private:
    struct Stream {
        std::string data;
        bool ended = false;
    };
    void pump(int which);

    child_handles *handles_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    Stream out_;
    Stream err_;
    std::thread out_thread_;
    std::thread err_thread_;
    bool exited_ = false;
};

// Platform part. which: 1 standard output, 2 standard error.
child_handles *child_spawn(const std::string &program, const std::vector<std::string> &args);
int child_read(child_handles *h, int which, char *buf, int size); // bytes, 0 at the end
bool child_write(child_handles *h, const char *data, int size);
void child_close_input(child_handles *h);
// 1 exited (code stored), 0 still running after the time-out.
int child_wait(child_handles *h, int timeout_ms, int *exit_code);
void child_terminate(child_handles *h);
void child_release(child_handles *h);
