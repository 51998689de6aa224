// Terminal main loop and output view: owns the one telcon_conn and g_Tui for the
// life of tui_run, reconnects on a timer, turns console text and connection
// messages into timestamped scrollback lines and keeps the scroll position.
#include "tui.h"

#include "utf8_text.h"

#include "ut_path.h"
#include "ut_string.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

tui_state g_Tui;

// 128 KiB of buffers: kept off the stack.
static telcon_conn s_Connection;

enum { SANITIZED_LINE_SIZE = 16384, MESSAGE_SIZE = 1024 };

// "%H:%M:%S" of the local time now, formatted once per second: the flood path
// adds a line per PRNT frame.
static const char *local_time_text()
{
    tui_state &t = g_Tui;
    std::time_t now = std::time(nullptr);
    if ((int64_t)now != t.time_second || !t.time_text[0]) {
        t.time_second = (int64_t)now;
        std::tm *local = now == (std::time_t)-1 ? nullptr : std::localtime(&now);
        if (!local || std::strftime(t.time_text, sizeof t.time_text, "%H:%M:%S", local) == 0)
            t.time_text[0] = '\0';
    }
    return t.time_text;
}

bool tui_line_visible(const scrollback_line *line)
{
    const line_edit &filter = g_Tui.filter;
    return filter.length == 0 || text_find_nocase(line->text, line->length, filter.text, filter.length);
}

int tui_lines_init(int capacity)
{
    tui_state &t = g_Tui;
    if (!scrollback_init(&t.lines, capacity))
        return 0;
    t.filter_slots = (int32_t *)std::malloc(sizeof(int32_t) * (size_t)capacity);
    if (!t.filter_slots) {
        scrollback_free(&t.lines);
        return 0;
    }
    t.filter_valid = 0;
    t.filter_scan_lines = TUI_FILTER_SCAN_LINES;
    return 1;
}

void tui_lines_free()
{
    tui_state &t = g_Tui;
    scrollback_free(&t.lines);
    std::free(t.filter_slots);
    t.filter_slots = nullptr;
    t.filter_valid = 0;
}

void tui_clear_lines()
{
    scrollback_clear(&g_Tui.lines);
    g_Tui.filter_valid = 0;
}

static int slot_of(int index)
{
    const scrollback &sb = g_Tui.lines;
    return (sb.oldest + index) % sb.capacity;
}

// Brings the filter index to the current filter text and scans up to `budget`
// more lines for it, newest first. A changed filter starts the scan again: the
// index then grows towards the oldest line over the next frames.
static void filter_sync(int budget)
{
    tui_state &t = g_Tui;
    if (t.filter.length == 0) {
        t.filter_valid = 0;
        return;
    }
    const int capacity = t.lines.capacity;
    if (!t.filter_valid || t.filter_built.length != t.filter.length ||
        std::memcmp(t.filter_built.text, t.filter.text, (size_t)t.filter.length) != 0) {
        line_edit_set(&t.filter_built, t.filter.text, t.filter.length);
        t.filter_head = 0;
        t.filter_count = 0;
        t.filter_scan_from = t.lines.count;
        t.filter_valid = 1;
    }
    for (; budget > 0 && t.filter_scan_from > 0; budget--) {
        const int index = --t.filter_scan_from;
        if (tui_line_visible(scrollback_at(&t.lines, index))) {
            t.filter_head = (t.filter_head + capacity - 1) % capacity;
            t.filter_slots[t.filter_head] = slot_of(index);
            t.filter_count++;
        }
    }
}

bool tui_filter_pending()
{
    const tui_state &t = g_Tui;
    return t.filter.length > 0 && t.filter_valid && t.filter_scan_from > 0;
}

int tui_visible_count()
{
    tui_state &t = g_Tui;
    if (t.filter.length == 0)
        return t.lines.count;
    filter_sync(t.filter_scan_lines);
    return t.filter_count;
}

int tui_visible_line(int k)
{
    tui_state &t = g_Tui;
    if (t.filter.length == 0)
        return k;
    const int capacity = t.lines.capacity;
    int32_t slot = t.filter_slots[(t.filter_head + k) % capacity];
    return (slot - t.lines.oldest + capacity) % capacity;
}

int tui_line_rows(scrollback_line *line)
{
    const int width = g_Tui.columns - TUI_TIME_COLUMNS;
    if (line->wrap_width != width || width <= 0) {
        // A line no longer in bytes than the width cannot need a second row: no
        // code point takes more columns than bytes.
        line->row_count = line->length <= width ? 1 : tui_wrap(line->text, line->length, width, -1, nullptr, nullptr);
        line->wrap_width = width;
    }
    return line->row_count;
}

// Wrapped rows of the visible lines from the newest back, stopping once `limit`
// is reached: clamping needs no more than that.
static int visible_rows_up_to(int limit)
{
    tui_state &t = g_Tui;
    int total = 0;
    for (int k = tui_visible_count() - 1; k >= 0 && total < limit; k--)
        total += tui_line_rows(scrollback_at(&t.lines, tui_visible_line(k)));
    return total;
}

int tui_total_rows()
{
    return visible_rows_up_to(INT_MAX);
}

void tui_clamp_scroll()
{
    tui_state &t = g_Tui;
    if (t.scroll_offset > 0) {
        // A window of fewer than three rows has no output area: no negative
        // area, so the sums below stay within int.
        const int area = t.rows > 2 ? t.rows - 2 : 0;
        const int needed = t.scroll_offset > INT_MAX - area ? INT_MAX : t.scroll_offset + area;
        const int total = visible_rows_up_to(needed);
        if (total < needed)
            t.scroll_offset = total - area;
    }
    if (t.scroll_offset <= 0) {
        t.scroll_offset = 0;
        t.new_lines = 0;
    }
}

void tui_scroll(int delta)
{
    tui_state &t = g_Tui;
    long long offset = (long long)t.scroll_offset + delta;
    t.scroll_offset = offset > INT_MAX ? INT_MAX : offset < INT_MIN ? INT_MIN : (int)offset;
    tui_clamp_scroll();
}

void tui_scroll_to_bottom()
{
    g_Tui.scroll_offset = 0;
    g_Tui.new_lines = 0;
}

// Adds a line whose text is already what sanitize_text would make of it.
static void add_clean_line(int kind, const char *clean, int n)
{
    tui_state &t = g_Tui;
    // Also drops the index once the filter is empty: the lines added meanwhile
    // would otherwise join it unfiltered and show when the same text returns.
    filter_sync(0);
    const bool evicts = t.lines.count == t.lines.capacity;
    const int32_t evicted_slot = t.lines.oldest;
    scrollback_line *line = scrollback_push(&t.lines, kind, local_time_text(), clean, n);
    if (!line)
        return;
    const bool visible = tui_line_visible(line);
    if (t.filter_valid) {
        // The evicted line was logical 0: either not scanned yet, or the index's
        // oldest entry when it passed the filter.
        if (evicts && t.filter_scan_from > 0) {
            t.filter_scan_from--;
        } else if (evicts && t.filter_count > 0 && t.filter_slots[t.filter_head] == evicted_slot) {
            t.filter_head = (t.filter_head + 1) % t.lines.capacity;
            t.filter_count--;
        }
        if (visible)
            t.filter_slots[(t.filter_head + t.filter_count++) % t.lines.capacity] = slot_of(t.lines.count - 1);
    }
    // Keep the rows in view still while scrolled: new rows push the offset up.
    if (t.scroll_offset > 0 && visible) {
        int rows = tui_line_rows(line);
        t.scroll_offset = t.scroll_offset > INT_MAX - rows ? INT_MAX : t.scroll_offset + rows;
        t.new_lines++;
    }
    t.dirty = 1;
}

void tui_add_line(int kind, const char *text, int length)
{
    // Printable ASCII short enough not to be cut comes out of the cleaning as
    // it went in.
    if (length < SANITIZED_LINE_SIZE && printable_ascii_span(text, length) == length) {
        add_clean_line(kind, text, length);
        return;
    }
    static char clean[SANITIZED_LINE_SIZE];
    add_clean_line(kind, clean, sanitize_text(clean, sizeof clean, text, length));
}

void tui_add_text(int kind, const char *text, int length)
{
    int start = 0;
    while (start < length) {
        // A line of printable ASCII, the bulk of console text, is found and
        // checked in one pass: its run of printable bytes ends at the line feed.
        const int run = printable_ascii_span(text + start, length - start);
        int end = start + run;
        if (end < length && text[end] != '\n') {
            const char *lf = (const char *)std::memchr(text + end, '\n', (size_t)(length - end));
            end = lf ? (int)(lf - text) : length;
            tui_add_line(kind, text + start, end - start);
        } else if (run < SANITIZED_LINE_SIZE) {
            add_clean_line(kind, text + start, run);
        } else {
            tui_add_line(kind, text + start, run);
        }
        start = end + 1;
    }
}

void tui_add_message(int kind, const char *format, ...)
{
    char message[MESSAGE_SIZE];
    std::memcpy(message, "-- ", 3);
    va_list args;
    va_start(args, format);
    Ut_vsnprintf(message + 3, sizeof message - 3, format, args);
    va_end(args);
    tui_add_line(kind, message, (int)std::strlen(message));
}

void tui_free_screen()
{
    tui_state &t = g_Tui;
    for (int i = 0; i < t.row_capacity; i++)
        text_buf_free(&t.previous_rows[i]);
    std::free(t.previous_rows);
    std::free(t.row_map);
    t.previous_rows = nullptr;
    t.row_map = nullptr;
    t.row_capacity = 0;
}

void tui_set_screen_rows(int rows)
{
    tui_state &t = g_Tui;
    tui_free_screen();
    t.rows = rows;
    if (rows <= 0)
        return;
    t.row_map = (tui_row_ref *)std::calloc((size_t)rows, sizeof(tui_row_ref));
    t.previous_rows = (text_buf *)std::calloc((size_t)rows, sizeof(text_buf));
    if (!t.row_map || !t.previous_rows) {
        std::free(t.row_map);
        std::free(t.previous_rows);
        t.row_map = nullptr;
        t.previous_rows = nullptr;
        t.rows = 0;
        return;
    }
    t.row_capacity = rows;
}

void tui_on_resize()
{
    tui_state &t = g_Tui;
    int columns = 80, rows = 24;
    console_size(&columns, &rows);
    t.columns = columns;
    if (rows != t.rows || !t.previous_rows)
        tui_set_screen_rows(rows);
    t.full_redraw = 1;
    t.dirty = 1;
    tui_clamp_scroll();
}

void tui_update_status_key()
{
    tui_state &t = g_Tui;
    int key = t.retrying * 8 + t.connection->state;
    if (key != t.status_key) {
        t.status_key = key;
        t.dirty = 1;
    }
}

static void on_console_text(void *user, const char *text, int length)
{
    tui_add_text(TUI_KIND_CONSOLE, text, length);
}

static void on_status(void *user, int severity, const char *text)
{
    tui_add_message(severity == TELCON_ERROR ? TUI_KIND_ERROR : TUI_KIND_INFO, "%s", text);
}

static void tui_release()
{
    tui_state &t = g_Tui;
    tui_lines_free();
    history_free(&t.history);
    tui_free_screen();
    text_buf_free(&t.output);
    text_buf_free(&t.row);
}

// Queues the -e commands on a connection that just opened; a command too long
// for a frame or one the send buffer cannot take any more is skipped.
static void send_startup_commands(const run_config *cfg)
{
    for (int i = 0; i < cfg->startup_command_count; i++) {
        const char *command = cfg->startup_commands[i];
        size_t length = std::strlen(command);
        if (length <= TELCON_MAX_COMMAND)
            telcon_send_command(g_Tui.connection, command, (int)length);
    }
}

// Milliseconds until `when`, never negative, never above `limit`.
static int ms_until(int64_t when, int64_t now, int limit)
{
    int64_t left = when - now;
    if (left < 0)
        return 0;
    return left < limit ? (int)left : limit;
}

int tui_run(const run_config *cfg)
{
    tui_state &t = g_Tui;
    std::memset(&t, 0, sizeof t);
    t.connection = &s_Connection;
    t.display_address = cfg->display;
    t.colour = cfg->colour;
    t.status_key = -1;
    t.dirty = 1;

    if (!tui_lines_init(cfg->scrollback_lines) || !history_init(&t.history)) {
        std::fputs("telcon-tui: out of memory\n", stderr);
        tui_release();
        return 1;
    }
    telcon_init(t.connection, &t, on_status, on_console_text);
    if (!console_setup(cfg->mouse_capture)) {
        tui_release();
        return 1;
    }
    tui_on_resize();
    tui_add_message(TUI_KIND_INFO, "telcon-tui build %d, press F1 for key bindings", Ut_build_number());

    telcon_conn *c = t.connection;
    int64_t now = tick_ms();
    bool connect_pending = true;
    int64_t next_connect = now;
    int quiet = 0;
    bool startup_sent = false;
    int64_t last_draw = 0;

    while (!t.quit_requested) {
        now = tick_ms();
        if (t.reconnect_requested) {
            t.reconnect_requested = 0;
            telcon_reset(c);
            connect_pending = true;
            next_connect = now;
            quiet = 0;
        }
        if (c->state == TELCON_DISCONNECTED && connect_pending && now >= next_connect) {
            connect_pending = false;
            telcon_connect(c, cfg->host, cfg->port, quiet, now);
            quiet = 1;
        }
        telcon_check_timers(c, now);
        if (telcon_is_open(c)) {
            if (!startup_sent) {
                send_startup_commands(cfg);
                startup_sent = true;
                quiet = 0;
            }
        } else {
            startup_sent = false;
        }
        if (c->state == TELCON_DISCONNECTED) {
            if (!connect_pending && cfg->reconnect_delay > 0) {
                next_connect = now + cfg->reconnect_delay;
                connect_pending = true;
            }
            t.retrying = connect_pending;
        } else {
            t.retrying = 0;
        }
        tui_update_status_key();

        if (t.dirty && now - last_draw >= TUI_FRAME_MS) {
            tui_render();
            last_draw = now;
        }

        int timeout = t.dirty ? ms_until(last_draw + TUI_FRAME_MS, now, TUI_FRAME_MS) : TUI_IDLE_WAIT_MS;
        if (connect_pending)
            timeout = ms_until(next_connect, now, timeout);
        timeout = telcon_timeout_ms(c, timeout, now);

        int events = wait_for_events(c->socket, timeout, telcon_wants_write(c));
        now = tick_ms();
        if (events & WAIT_QUIT)
            break;
        if (events & WAIT_RESIZE)
            tui_on_resize();
        if (events & WAIT_WRITABLE)
            telcon_on_writable(c, now);
        if (events & WAIT_READABLE)
            telcon_receive(c);
        if (events & WAIT_INPUT) {
            key_event keys[KEY_TAKE_MAX];
            int n;
            while ((n = key_queue_take(keys)) > 0)
                for (int i = 0; i < n; i++)
                    tui_handle_key(&keys[i]);
        }
    }

    telcon_reset(c);
    console_restore();
    tui_release();
    return 0;
}
