// Full-screen terminal mode: the one tui_state (g_Tui) behind the main loop, the
// output view, rendering and key dispatch. Everything here runs on the main
// thread; the state lives from tui_run's start to its end.
#pragma once

#include "line_edit.h"
#include "platform.h"
#include "run_config.h"
#include "scrollback.h"
#include "telcon_conn.h"
#include "text_buf.h"
#include "ut_string.h"

#include <cstdint>

enum { TUI_KIND_CONSOLE = 0, TUI_KIND_INFO = 1, TUI_KIND_ERROR = 2 };
enum { TUI_MODE_COMMAND = 0, TUI_MODE_FILTER = 1 };
enum {
    TUI_TIME_COLUMNS = 11,   // "[HH:MM:SS] "
    TUI_FRAME_MS = 16,       // at most one draw per period
    TUI_IDLE_WAIT_MS = 1000,
    TUI_MIN_COLUMNS = 20,
    TUI_MIN_ROWS = 4,
    TUI_FILTER_SCAN_LINES = 200000, // about 8 ms of filter matching
};

struct tui_row_ref {
    int32_t line; // logical scrollback index
    int32_t row;  // wrapped row within the line
};

// Receives each finished frame; console_write_utf8 unless a test puts its own.
typedef void (*tui_write_fn)(const char *text, int length);

struct tui_state {
    telcon_conn *connection;
    scrollback lines;
    command_history history;
    const char *display_address;
    int32_t input_mode;
    line_edit command_line;
    line_edit history_prefix;
    int32_t history_position;
    line_edit filter;
    int32_t colour;
    int32_t help_shown;
    int32_t quit_requested;
    int32_t reconnect_requested;
    int32_t retrying;
    int32_t dirty;
    int32_t full_redraw;
    int32_t columns, rows;
    int32_t scroll_offset;
    int32_t new_lines;
    int32_t input_scroll;
    int32_t status_key;
    tui_row_ref *row_map;    // one per screen row
    text_buf *previous_rows; // one per screen row
    text_buf output;
    text_buf row;
    int32_t current_attributes;
    int32_t current_column;

    int32_t row_capacity; // screen rows the two arrays above hold
    // Ring slots of the lines that pass the filter, oldest first: kept up to date
    // line by line while a filter is set, so that a frame never walks the lines
    // the filter hides. A new filter text is scanned from the newest line back,
    // filter_scan_lines lines per frame; lines below filter_scan_from are not
    // scanned yet. filter_built is the filter text the index holds.
    int32_t *filter_slots; // scrollback capacity entries
    int32_t filter_head;
    int32_t filter_count;
    int32_t filter_valid;
    int32_t filter_scan_from;
    int32_t filter_scan_lines;
    line_edit filter_built;
    tui_write_fn write;
    // Wall-clock second the cached time text was formatted for.
    int64_t time_second;
    char time_text[9];
};

extern tui_state g_Tui;

// The terminal mode; returns the process exit code.
int tui_run(const run_config *cfg);

// Output view.
// The scrollback ring and its filter index; 0 when the memory cannot be had.
int tui_lines_init(int capacity);
void tui_lines_free();
// Ctrl-L: frees every line.
void tui_clear_lines();
// Visible lines, oldest first: their count and the scrollback index of the k-th.
// Counting also scans the next filter_scan_lines lines for a new filter.
int tui_visible_count();
int tui_visible_line(int k);
// The filter index has lines left to scan; the frame must be drawn again.
bool tui_filter_pending();
void tui_add_text(int kind, const char *text, int length);
void tui_add_message(int kind, const char *format, ...) UT_PRINTF_FORMAT(2, 3);
void tui_add_line(int kind, const char *text, int length);
bool tui_line_visible(const scrollback_line *line);
int tui_line_rows(scrollback_line *line);
int tui_total_rows();
void tui_clamp_scroll();
void tui_scroll(int delta);
void tui_scroll_to_bottom();
void tui_on_resize();
void tui_update_status_key();
// Screen rows: allocates the row map and previous rows for `rows` rows; on failure
// the row count becomes 0.
void tui_set_screen_rows(int rows);
void tui_free_screen();

// Rendering.
void tui_render();
void tui_set_attr(int attributes);
void tui_put_text(const char *text, int length);
void tui_pad(int columns);
void tui_row_reset();
void tui_row_finish(int screen_row);
int tui_wrap(const char *text, int length, int width, int wanted_row, int *start, int *end);
void tui_draw_line_row(int line, int row);
int tui_fill_row_map(int rows);
void tui_draw_help(int rows);
void tui_draw_status_line(int screen_row);
int tui_draw_input_line(int screen_row);

// Keys.
void tui_handle_key(const key_event *ev);
void tui_command_key(const key_event *ev);
void tui_filter_key(const key_event *ev);
void tui_send_input();
void tui_set_input_mode(int mode);
bool tui_is_ctrl_char(const key_event *ev, char letter);
