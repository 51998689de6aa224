// Internal to the utility library: the fault guard that Ut_vsnprintf runs the
// system formatter under, split out so that tests can hand in a formatter that
// fails or faults. Backends: ut_format_guard_win32.cpp, ut_format_guard_posix.cpp.
#pragma once

#include <cstdarg>
#include <cstddef>

// C99 counted formatter: writes at most size bytes including a terminator and
// returns the full length, or a negative value on a formatting error.
typedef int (*Ut_formatter)(char *dst, size_t size, const char *fmt, va_list args);

// Runs the formatter under the platform's fault guard. Returns 1 and stores the
// formatter's report in *reported, or 0 when the formatter faulted.
int ut_run_guarded(Ut_formatter formatter, char *dst, size_t size, const char *fmt, va_list args,
                   int *reported);

// Ut_vsnprintf over the given formatter.
int ut_vsnprintf_with(Ut_formatter formatter, char *dst, size_t size, const char *fmt,
                      va_list args);
