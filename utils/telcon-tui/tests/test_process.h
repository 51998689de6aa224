// Child processes for tests: a program from the test's own directory, started
// with its standard input and output on pipes. The two backends sit side by side.
#pragma once

struct test_process;

// Starts the program `name` (no extension) found beside the running test, with
// the arguments of the null-terminated list (null for none). Null when it
// cannot be started.
test_process *tproc_start(const char *name, const char *const *args);
// 1 when every byte was written.
int tproc_write(test_process *p, const void *data, int length);
void tproc_close_input(test_process *p);
// Bytes read, 0 at the end of its output, -1 on time-out.
int tproc_read(test_process *p, void *data, int length, int timeout_ms);
// The exit code, or -1 when it has not ended within timeout_ms (it is killed then).
int tproc_wait(test_process *p, int timeout_ms);
// Kills the process when it still runs and releases everything.
void tproc_free(test_process *p);
