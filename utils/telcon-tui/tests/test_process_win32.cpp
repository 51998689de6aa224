// Windows backend of the test processes.
#include "test_process.h"

#include <windows.h>

#include <string>

// Runs a helper program through CreateProcess, with two anonymous pipes as its standard input and
// output, and lets a test exchange data with it under time limits. The calls share the handles
// that tproc_start stores. tproc_wait and tproc_close_input set theirs to null after closing it,
// and the later calls test for that, so tproc_free can follow them without closing a handle twice.
struct test_process {
    HANDLE process;
    HANDLE in;
    HANDLE out;
};

static std::string own_directory()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    size_t slash = p.find_last_of("\\/");
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

test_process *tproc_start(const char *name, const char *const *args)
{
    std::string path = own_directory() + "\\" + name + ".exe";
    // Each argument quoted; the tests pass none that hold quotes or end in a backslash.
    std::string command = "\"" + path + "\"";
    for (const char *const *a = args; a && *a; ++a)
        command += std::string(" \"") + *a + "\"";

    // Makes all four pipe ends inheritable; the SetHandleInformation calls take this back for the
    // two that stay here. A child holding the write end of its own input would never see end of
    // file.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE child_in_read, child_in_write, child_out_read, child_out_write;
    if (!CreatePipe(&child_in_read, &child_in_write, &inherit, 0))
        return nullptr;
    if (!CreatePipe(&child_out_read, &child_out_write, &inherit, 0)) {
        CloseHandle(child_in_read);
        CloseHandle(child_in_write);
        return nullptr;
    }
    SetHandleInformation(child_in_write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(child_out_read, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = child_in_read;
    si.hStdOutput = child_out_write;
    // STARTF_USESTDHANDLES covers all three streams, so the error output has to be named too; it
    // stays the test's own.
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi;
    BOOL started = CreateProcessA(path.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &si, &pi);
    // While this process held the child's output end, tproc_read could not notice that the child
    // had ended.
    CloseHandle(child_in_read);
    CloseHandle(child_out_write);
    if (!started) {
        CloseHandle(child_in_write);
        CloseHandle(child_out_read);
        return nullptr;
    }
    CloseHandle(pi.hThread);
    return new test_process{pi.hProcess, child_in_write, child_out_read};
}

int tproc_write(test_process *p, const void *data, int length)
{
    const char *bytes = (const char *)data;
    while (length > 0) {
        DWORD written = 0;
        // Zero bytes written counts as failure, otherwise the loop might not end.
        if (!WriteFile(p->in, bytes, (DWORD)length, &written, nullptr) || written == 0)
            return 0;
        bytes += written;
        length -= (int)written;
    }
    return 1;
}

void tproc_close_input(test_process *p)
{
    if (p->in)
        CloseHandle(p->in);
    p->in = nullptr;
}

int tproc_read(test_process *p, void *data, int length, int timeout_ms)
{
    // Anonymous pipes cannot be waited on: poll what they hold.
    ULONGLONG give_up = GetTickCount64() + (ULONGLONG)timeout_ms;
    for (;;) {
        DWORD available = 0;
        // Fails once the child's end is closed and the pipe is empty, so remaining output is still
        // read before 0 reports the end.
        if (!PeekNamedPipe(p->out, nullptr, 0, nullptr, &available, nullptr))
            return 0;
        if (available > 0)
            break;
        // Checked after the peek: even a time-out of 0 returns data that is already there.
        if (GetTickCount64() >= give_up)
            return -1;
        Sleep(5);
    }
    DWORD got = 0;
    if (!ReadFile(p->out, data, (DWORD)length, &got, nullptr))
        return 0;
    return (int)got;
}

int tproc_wait(test_process *p, int timeout_ms)
{
    if (!p->process)
        return -1;
    if (WaitForSingleObject(p->process, (DWORD)timeout_ms) != WAIT_OBJECT_0) {
        TerminateProcess(p->process, 1);
        // TerminateProcess only requests the end; this waits until it has happened.
        WaitForSingleObject(p->process, INFINITE);
        CloseHandle(p->process);
        p->process = nullptr;
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(p->process, &code);
    CloseHandle(p->process);
    p->process = nullptr;
    return (int)code;
}

void tproc_free(test_process *p)
{
    if (!p)
        return;
    // Null when tproc_wait has already closed it.
    if (p->process) {
        TerminateProcess(p->process, 1);
        WaitForSingleObject(p->process, INFINITE);
        CloseHandle(p->process);
    }
    tproc_close_input(p);
    CloseHandle(p->out);
    delete p;
}
