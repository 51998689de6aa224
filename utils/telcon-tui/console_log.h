// The MCP server's console log: a fixed buffer holding the newest engine output,
// whole old lines dropped first, with two 64-bit counters so that a caller can
// find what arrived after a given point even once old bytes are gone.
#pragma once

#include <cstdint>

enum { CONSOLE_LOG_CAPACITY = 262144 };

struct console_log {
    char *data;         // owned
    int32_t capacity;
    int32_t used;       // bytes held from the start of data
    uint64_t appended;  // every byte ever appended
    uint64_t evicted;   // every byte ever dropped; appended - evicted == used
};

// Returns 0, or -1 with the log left empty and without data when the buffer
// cannot be allocated.
int console_log_init(console_log *log);
void console_log_free(console_log *log);
void console_log_append(console_log *log, const char *text, int32_t length);
void console_log_append_str(console_log *log, const char *text);
// Drops n bytes from the front (all of them when n >= used) as evicted.
void console_log_consume(console_log *log, int32_t n);
