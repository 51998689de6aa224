// The terminal's output history: a ring of owned lines. A full ring frees its
// oldest line to take a new one; logical index 0 is always the oldest line.
#pragma once

struct scrollback_line {
    char *text;      // owned, NUL-terminated
    int length;      // bytes
    int kind;        // 0 console text, 1 terminal information, 2 terminal error
    char time[9];    // "%H:%M:%S"
    int wrap_width;  // width the row count was computed for; 0 = not computed
    int row_count;
    int capacity;    // bytes allocated for text
};

struct scrollback {
    scrollback_line *entries; // owned, capacity entries
    int capacity;
    int oldest;
    int count;
};

// Returns 0 and leaves the ring empty when the entry array cannot be allocated.
int scrollback_init(scrollback *sb, int capacity);
void scrollback_clear(scrollback *sb);
void scrollback_free(scrollback *sb);
scrollback_line *scrollback_at(scrollback *sb, int index);
// Returns the new line, or null (ring unchanged) when the copy cannot be allocated.
scrollback_line *scrollback_push(scrollback *sb, int kind, const char *time, const char *text, int length);
