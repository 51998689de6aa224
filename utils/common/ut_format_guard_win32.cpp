// Fault guard for Windows builds. GCC has no __try, so a vectored exception
// handler catches hardware faults raised while a guard is active on the
// faulting thread: it redirects the thread to a trampoline that jumps back to
// the guard's resume point. The formatter holds no locks or SEH frames, so
// abandoning its frames is safe.
#include "ut_format_guard.h"

#include <windows.h>

namespace {

struct Guard {
    void *resume[5]; // __builtin_setjmp buffer
    int active;
};

thread_local Guard t_guard;

int is_fault(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
        return 1;
    default:
        return 0;
    }
}

[[noreturn]] void resume_after_fault(void)
{
    __builtin_longjmp(t_guard.resume, 1);
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS *info)
{
    if (!t_guard.active || !is_fault(info->ExceptionRecord->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    t_guard.active = 0;
    // Leave the handler through the system's normal continue path, then jump
    // from ordinary code; the trampoline gets an aligned stack below the fault.
    CONTEXT *ctx = info->ContextRecord;
    ctx->Esp = (ctx->Esp - 256) & ~static_cast<DWORD>(15);
    ctx->Eip = reinterpret_cast<DWORD>(&resume_after_fault);
    return EXCEPTION_CONTINUE_EXECUTION;
}

void install_handler(void)
{
    static PVOID handle = AddVectoredExceptionHandler(1, on_exception);
    (void)handle;
}

// Kept out of line so that the setjmp frame is this function's own.
__attribute__((noinline)) int run(Ut_formatter formatter, char *dst, size_t size, const char *fmt,
                                  va_list args, int *reported)
{
    if (__builtin_setjmp(t_guard.resume))
        return 0;
    t_guard.active = 1;
    *reported = formatter(dst, size, fmt, args);
    t_guard.active = 0;
    return 1;
}

} // namespace

int ut_run_guarded(Ut_formatter formatter, char *dst, size_t size, const char *fmt, va_list args,
                   int *reported)
{
    install_handler();
    return run(formatter, dst, size, fmt, args, reported);
}
