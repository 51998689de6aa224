// Test support: ChildProcess on Windows (CreateProcess with piped handles).
#include "child_process.h"

#include <windows.h>

// Windows counterpart of the POSIX child process helper: it runs a program from the test's own
// directory with three redirected streams. child_spawn builds one quoted command line and returns
// a handle block that child_release later closes and deletes. Reads take no lock, while writing
// and closing the input share the mutex, so the handle cannot be closed in the middle of a write.
// The process handle stays open until release, so the exit code can be asked for repeatedly.
struct child_handles {
    HANDLE process = nullptr;
    HANDLE in = nullptr;
    HANDLE out = nullptr;
    HANDLE err = nullptr;
    std::mutex lock;
};

static std::string own_directory()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path that doesn't fit is truncated and the return value equals the buffer size, so that
    // counts as failure too.
    if (n == 0 || n >= sizeof path)
        return ".";
    std::string s(path, n);
    return s.substr(0, s.find_last_of("\\/"));
}

// Quotes one argument the way the C runtime splits a command line.
static std::string quote_argument(const std::string &a)
{
    // An empty argument needs quotes, otherwise it would vanish from the command line.
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos)
        return a;
    std::string q = "\"";
    int slashes = 0;
    for (char c : a) {
        if (c == '\\') {
            slashes++;
            continue;
        }
        // Backslashes are special only in front of a quote. One backslash before a quote becomes
        // three, two for the backslash and one for the quote, while a\b inside quotes stays as it
        // is.
        q.append((size_t)(c == '"' ? slashes * 2 + 1 : slashes), '\\');
        slashes = 0;
        q += c;
    }
    // Trailing backslashes are doubled so that the last one doesn't escape the closing quote.
    q.append((size_t)slashes * 2, '\\');
    return q + "\"";
}

child_handles *child_spawn(const std::string &program, const std::vector<std::string> &args)
{
    // TRUE makes both ends of each pipe inheritable, which the child's ends need.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE in_r, in_w, out_r, out_w, err_r, err_w;
    if (!CreatePipe(&in_r, &in_w, &sa, 0))
        return nullptr;
    if (!CreatePipe(&out_r, &out_w, &sa, 0) || !CreatePipe(&err_r, &err_w, &sa, 0))
        return nullptr;
    // The parent's ends must not be inherited: a child holding the write end of its own stdin
    // would not see it close.
    SetHandleInformation(in_w, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_r, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_r, HANDLE_FLAG_INHERIT, 0);
    std::string path = own_directory() + "\\" + program + ".exe";
    std::string line = quote_argument(path);
    for (const std::string &a : args) {
        line += ' ';
        line += quote_argument(a);
    }
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in_r;
    si.hStdOutput = out_w;
    si.hStdError = err_w;
    PROCESS_INFORMATION pi = {};
    // The command line goes in as a writable buffer, hence &line[0]. Handle inheritance has to be
    // TRUE for the redirected streams.
    BOOL ok = CreateProcessA(path.c_str(), &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                             nullptr, &si, &pi);
    // The child has its own copies by now. Keeping these open would hide the end of its output
    // from child_read.
    CloseHandle(in_r);
    CloseHandle(out_w);
    CloseHandle(err_w);
    if (!ok) {
        CloseHandle(in_w);
        CloseHandle(out_r);
        CloseHandle(err_r);
        return nullptr;
    }
    CloseHandle(pi.hThread);
    child_handles *h = new child_handles;
    h->process = pi.hProcess;
    h->in = in_w;
    h->out = out_r;
    h->err = err_r;
    return h;
}

int child_read(child_handles *h, int which, char *buf, int size)
{
    DWORD n = 0;
    // ReadFile fails with a broken pipe once the writers are gone, so end of output and errors
    // both return 0.
    if (!ReadFile(which == 1 ? h->out : h->err, buf, (DWORD)size, &n, nullptr))
        return 0;
    return (int)n;
}

bool child_write(child_handles *h, const char *data, int size)
{
    std::lock_guard<std::mutex> g(h->lock);
    while (size > 0 && h->in) {
        DWORD n = 0;
        if (!WriteFile(h->in, data, (DWORD)size, &n, nullptr) || n == 0)
            return false;
        data += n;
        size -= (int)n;
    }
    return size == 0;
}

void child_close_input(child_handles *h)
{
    std::lock_guard<std::mutex> g(h->lock);
    if (h->in)
        CloseHandle(h->in);
    h->in = nullptr;
}

int child_wait(child_handles *h, int timeout_ms, int *exit_code)
{
    // A timeout and a failed wait both return 0 and leave exit_code untouched.
    if (WaitForSingleObject(h->process, (DWORD)timeout_ms) != WAIT_OBJECT_0)
        return 0;
    DWORD code = 0;
    GetExitCodeProcess(h->process, &code);
    *exit_code = (int)code;
    return 1;
}

void child_terminate(child_handles *h)
{
    // 137 equals 128 + 9, the code the POSIX version reports after SIGKILL.
    TerminateProcess(h->process, 137);
}

void child_release(child_handles *h)
{
    child_close_input(h);
    CloseHandle(h->out);
    CloseHandle(h->err);
    // Closing the handle doesn't end the process, it only gives up access to it.
    CloseHandle(h->process);
    delete h;
}
