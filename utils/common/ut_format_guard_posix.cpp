// Fault guard for POSIX builds: no structured exceptions to catch, so the
// formatter runs directly and a fault ends the process as it would anyway.
#include "ut_format_guard.h"

int ut_run_guarded(Ut_formatter formatter, char *dst, size_t size, const char *fmt, va_list args,
                   int *reported)
{
    *reported = formatter(dst, size, fmt, args);
    return 1;
}
