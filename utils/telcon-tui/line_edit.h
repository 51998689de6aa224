// The terminal's bounded UTF-8 line editor (the command line and the filter
// field) and the in-memory command history browsed by prefix.
#pragma once

#include "platform.h"

enum { LINE_EDIT_MAX = 4083 };

struct line_edit {
    char text[LINE_EDIT_MAX + 1]; // always NUL-terminated
    int length;                   // bytes
    int cursor;                   // byte index on a code point boundary
};

enum { HISTORY_CAPACITY = 1000 };

struct command_history {
    char **entries; // owned copies, oldest first
    int count;
    int capacity;
};

void line_edit_clear(line_edit *ed);
// Copies at most LINE_EDIT_MAX bytes; the cursor goes to the end.
void line_edit_set(line_edit *ed, const char *text, int length);
// Returns 0 and changes nothing when the line would pass LINE_EDIT_MAX bytes.
int line_edit_insert(line_edit *ed, const char *bytes, int n);
void line_edit_delete_range(line_edit *ed, int from, int to);
// Returns what line_edit_key reports for a character: 2 in every case.
int line_edit_insert_code_point(line_edit *ed, uint32_t cp, int line_feeds);
int line_edit_word_left(const line_edit *ed, int pos);
int line_edit_word_right(const line_edit *ed, int pos);
// 0 not handled, 1 cursor moved, 2 text changed or the key was taken as an edit.
int line_edit_key(line_edit *ed, const key_event *ev, int line_feeds);

// Returns 0 when the entry array cannot be allocated.
int history_init(command_history *h);
void history_free(command_history *h);
void history_add(command_history *h, const char *text, int length);
// Browsing: *position is an index into the history, h->count when not browsing;
// prefix holds what was typed when browsing began.
void history_prev(command_history *h, line_edit *line, line_edit *prefix, int *position);
void history_next(command_history *h, line_edit *line, line_edit *prefix, int *position);
