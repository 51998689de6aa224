// Shared between the platform backends and the OS-free platform code only; the
// rest of the program uses platform.h.
#pragma once

#include "platform.h"

// The process's standard-input channel (MCP mode).
extern stdin_channel g_stdin_channel;

// Body of the standard-input reader thread: hands everything read_some returns
// to g_stdin_channel until it returns 0 or less, then marks the input ended.
void stdin_reader_loop(int (*read_some)(void *buffer, int size));
