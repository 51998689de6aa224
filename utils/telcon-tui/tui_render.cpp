// Screen rendering: every row is built as text with SGR attributes, compared with
// what that screen row showed last, and only changed rows are sent; the frame goes
// out in one write inside a synchronized-output block.
#include "tui.h"

#include "utf8_text.h"

#include "ut_utf8.h"

#include <cstdarg>
#include <cstring>

// An attribute value packs three parts: the low four bits are the foreground index, the next four
// the background index, and the flags start at bit 8. An index of 0 keeps the terminal's default
// colour. ATTR_BADGE_ONLINE, 305 or 0x131, is therefore bold with background 3 and foreground 1.
enum {
    ATTR_BOLD = 0x100,
    ATTR_DIM = 0x200,
    ATTR_REVERSE = 0x400,

    ATTR_TIME = 9,
    ATTR_INFO = 7,
    ATTR_ERROR = 258,
    ATTR_WARNING = 260,
    ATTR_NOTE = 3,
    ATTR_ECHO = 256,
    ATTR_BADGE_ONLINE = 305,
    ATTR_BADGE_PENDING = 321,
    ATTR_BADGE_OFFLINE = 296,
    ATTR_BADGE_PLAIN = 256,
    ATTR_STATUS = 1024,
    ATTR_HELP_TITLE = 256,
    ATTR_HELP_KEYS = 263,
    ATTR_HELP_FOOTER = 512,
    ATTR_PROMPT = 256,
    ATTR_FILTER_PROMPT = 260,
    ATTR_LINE_FEED = 512,
};

// Indexes 1 to 8 map to eight consecutive codes from the base and 9 to the bright code: with base
// 30, index 2 gives 31, and index 9 gives 90.
static int colour_sgr(int index, int base, int bright)
{
    return index <= 8 ? base + index - 1 : bright;
}

// Each change is written as a full sequence that starts with a reset, so nothing of the previous
// style survives. With colour on, 305 becomes ESC[0;1;30;42m; with colour off only ESC[0;1m
// remains.
void tui_set_attr(int attributes)
{
    tui_state &t = g_Tui;
    if (attributes == t.current_attributes)
        return;
    t.current_attributes = attributes;
    text_buf_append_str(&t.row, "\x1b[0");
    if (attributes & ATTR_BOLD)
        text_buf_append_str(&t.row, ";1");
    if (attributes & ATTR_DIM)
        text_buf_append_str(&t.row, ";2");
    if (attributes & ATTR_REVERSE)
        text_buf_append_str(&t.row, ";7");
    if (t.colour) {
        int fg = attributes & 15;
        int bg = (attributes >> 4) & 15;
        // Index 0 and the unused values 10 to 15 add no code, which leaves the default colour set
        // by the leading reset.
        if (fg >= 1 && fg <= 9)
            text_buf_printf(&t.row, ";%d", colour_sgr(fg, 30, 90));
        if (bg >= 1 && bg <= 9)
            text_buf_printf(&t.row, ";%d", colour_sgr(bg, 40, 100));
    }
    text_buf_append_str(&t.row, "m");
}

// Appends text to the current row and counts its columns, stopping at the right edge. A wide
// character that would cross the edge ends the text: with 79 of 80 columns used, a two-column
// character is not drawn.
void tui_put_text(const char *text, int length)
{
    tui_state &t = g_Tui;
    int pos = 0;
    while (pos < length) {
        uint32_t cp;
        // The loop depends on the decoder consuming at least one byte whenever some are left.
        int n = (int)Ut_utf8_decode(text + pos, (size_t)(length - pos), &cp);
        if (is_printable_code_point(cp)) {
            // A zero-width code point still fits after the last column: it
            // combines with the character there.
            const int w = code_point_columns(cp);
            if (t.current_column + w > t.columns)
                break;
            // Valid sequences go out as they came; malformed ones as U+FFFD.
            if (cp != 0xFFFD || (n == 3 && std::memcmp(text + pos, "\xEF\xBF\xBD", 3) == 0))
                text_buf_append(&t.row, text + pos, n);
            else
                text_buf_append_code_point(&t.row, cp);
            t.current_column += w;
        }
        pos += n;
    }
}

static void put_str(const char *text)
{
    tui_put_text(text, (int)std::strlen(text));
}

// A count of zero or less does nothing, so callers can pass a target column minus the current one
// without checking whether the row is already past it.
void tui_pad(int columns)
{
    tui_state &t = g_Tui;
    int left = t.columns - t.current_column;
    int n = columns < left ? columns : left;
    if (n <= 0)
        return;
    text_buf_append_spaces(&t.row, n);
    t.current_column += n;
}

// Must run before each row is drawn: the column count and attributes kept here are what
// tui_put_text, tui_pad and tui_set_attr work from.
void tui_row_reset()
{
    tui_state &t = g_Tui;
    text_buf_clear(&t.row);
    t.current_column = 0;
    // Every sent row ends with attributes reset, so each row starts from 0.
    t.current_attributes = 0;
}

void tui_row_finish(int screen_row)
{
    tui_state &t = g_Tui;
    // Attributes are reset before the erase, so the rest of the row is cleared in the default
    // style and the next row can start from 0.
    tui_set_attr(0);
    // A full row is not erased: the cursor may still rest on the last column, and the erase would
    // take the character there with it.
    if (t.current_column < t.columns)
        text_buf_append_str(&t.row, "\x1b[K");
    if (screen_row < 0 || screen_row >= t.row_capacity)
        return;
    text_buf *previous = &t.previous_rows[screen_row];
    // The row has no data if its first allocation failed; the empty string gives the comparison a
    // valid pointer.
    const char *row = t.row.data ? t.row.data : "";
    // The comparison covers the escape sequences too, so a row whose text is the same but whose
    // colour changed is sent. A row never stored before has no data and is sent as well.
    if (!t.full_redraw && previous->data && previous->length == t.row.length &&
        std::memcmp(previous->data, row, (size_t)t.row.length) == 0)
        return;
    // Rows count from 0 here and from 1 in the terminal.
    text_buf_printf(&t.output, "\x1b[%d;1H", screen_row + 1);
    text_buf_append(&t.output, row, t.row.length);
    // If the copy cannot be stored, the remembered row stays empty, no longer matches, and the row
    // is sent again in the next frame.
    text_buf_clear(previous);
    text_buf_append(previous, row, t.row.length);
}

// With wanted_row -1 it only counts rows and start and end may be null. Otherwise it stores the
// byte range of that row and may return early, so the result is then not the total. For "abcdefgh"
// at width 5, row 0 is bytes 0 to 5 and row 1 is bytes 5 to 8, end excluded.
int tui_wrap(const char *text, int length, int width, int wanted_row, int *start, int *end)
{
    int rows = 1;
    int row_start = 0;
    int column = 0;
    int pos = 0;
    while (pos < length) {
        uint32_t cp;
        int n = (int)Ut_utf8_decode(text + pos, (size_t)(length - pos), &cp);
        // A zero-width code point stays on the row of the character before it.
        const int w = code_point_columns(cp);
        if (w > 0) {
            // The test for a column above 0 lets a character wider than the whole width take a row
            // of its own instead of leaving an empty row before it.
            if (column + w > width && column > 0) {
                if (wanted_row == rows - 1) {
                    *start = row_start;
                    *end = pos;
                    return rows;
                }
                rows++;
                row_start = pos;
                column = 0;
            }
            column += w;
        }
        pos += n;
    }
    // The last row has no break after it, so it is settled here. A row past the end yields an
    // empty range at the end of the text.
    if (wanted_row >= 0) {
        bool found = wanted_row == rows - 1;
        *start = found ? row_start : length;
        *end = length;
    }
    return rows;
}

// Prefix styles of console lines, the first match wins.
struct line_prefix {
    const char *text;
    int attributes;
};

static const line_prefix kLinePrefixes[] = {
    {"Error:", ATTR_ERROR},
    {"Warning:", ATTR_WARNING},
    {"Note:", ATTR_NOTE},
};

// This text itself begins with "Note:", so an echoed command matches both tests in
// tui_draw_line_row: its first five bytes get the note colour and the rest the echo style.
static const char kCommandEcho[] = "Note: Telcon command: ";

static bool starts_with(const scrollback_line *line, const char *prefix, int n)
{
    return line->length >= n && std::memcmp(line->text, prefix, (size_t)n) == 0;
}

void tui_draw_line_row(int index, int row)
{
    tui_state &t = g_Tui;
    scrollback_line *line = scrollback_at(&t.lines, index);
    int line_attributes = 0;
    int prefix_attributes = 0;
    int prefix_length = 0;
    if (line->kind == TUI_KIND_INFO) {
        line_attributes = ATTR_INFO;
    } else if (line->kind == TUI_KIND_ERROR) {
        line_attributes = ATTR_ERROR;
    } else {
        for (const line_prefix &p : kLinePrefixes) {
            int n = (int)std::strlen(p.text);
            if (starts_with(line, p.text, n)) {
                prefix_attributes = p.attributes;
                prefix_length = n;
                break;
            }
        }
        if (starts_with(line, kCommandEcho, (int)sizeof kCommandEcho - 1))
            line_attributes = ATTR_ECHO;
    }

    int start = 0, end = 0;
    // The width must be the one tui_line_rows counts with, or the row numbers in the row map would
    // point at other text.
    tui_wrap(line->text, line->length, t.columns - TUI_TIME_COLUMNS, row, &start, &end);

    if (row == 0) {
        tui_set_attr(ATTR_TIME);
        put_str("[");
        put_str(line->time);
        put_str("] ");
    }
    // The time "[12:34:56] " already fills the eleven columns and nothing is added. Later wrapped
    // rows get all eleven as indent, and an empty time text is filled up to the same column.
    tui_pad(TUI_TIME_COLUMNS - t.current_column);

    // Wrapped rows that begin after the prefix skip this. Moving start past the styled part keeps
    // it from being drawn a second time below.
    if (start < prefix_length) {
        int prefix_end = end < prefix_length ? end : prefix_length;
        tui_set_attr(prefix_attributes);
        tui_put_text(line->text + start, prefix_end - start);
        start = prefix_end;
    }
    tui_set_attr(line_attributes);
    tui_put_text(line->text + start, end - start);
}

// Fills the map from the bottom up, newest line first, and returns how many rows it filled; with
// little output the entries above those are not set. With an offset of 3, a newest line of 2 rows
// is skipped whole, and a line of 4 rows above it loses its last one and shows rows 0 to 2 at the
// bottom.
int tui_fill_row_map(int rows)
{
    tui_state &t = g_Tui;
    for (;;) {
        int skip = t.scroll_offset > 0 ? t.scroll_offset : 0;
        int filled = 0;
        for (int k = tui_visible_count() - 1; k >= 0 && filled < rows; k--) {
            const int i = tui_visible_line(k);
            scrollback_line *line = scrollback_at(&t.lines, i);
            int line_rows = tui_line_rows(line);
            if (skip >= line_rows) {
                skip -= line_rows;
                continue;
            }
            for (int r = line_rows - 1 - skip; r >= 0 && filled < rows; r--) {
                t.row_map[rows - 1 - filled].line = i;
                t.row_map[rows - 1 - filled].row = r;
                filled++;
            }
            skip = 0;
        }
        // With 8 visible rows, an area of 5 and an offset of 10, the walk ends with skip 2 and
        // nothing filled, so the total is 10 - 2 + 0 = 8 and the offset becomes 3. The next pass
        // then fills the area, or runs with offset 0, and the loop ends.
        if (filled < rows && t.scroll_offset > 0) {
            // Scrolled past the oldest line: the walk saw every visible row, so
            // the offset that shows the oldest row at the top is known at once.
            int total = t.scroll_offset - skip + filled;
            t.scroll_offset = total > rows ? total - rows : 0;
            continue;
        }
        // At the bottom no added line is out of view, so the count in the status line starts over.
        if (t.scroll_offset == 0)
            t.new_lines = 0;
        return filled;
    }
}

struct help_binding {
    const char *keys;
    const char *description;
};

static const help_binding kHelpBindings[] = {
    {"Enter", "send the command"},
    {"Up, Down", "browse history, matching what is already typed"},
    {"Left, Right", "move the cursor"},
    {"Ctrl-Left, Ctrl-Right", "move by word, also Alt-B and Alt-F"},
    {"Home, End", "line start or end, also Ctrl-A and Ctrl-E"},
    {"Ctrl-W, Alt-Backspace", "delete the previous word"},
    {"Alt-D", "delete the next word"},
    {"Ctrl-U, Ctrl-K", "delete to line start or end"},
    {"PgUp, PgDn", "scroll output by page"},
    {"Shift-Up, Shift-Down", "scroll output by line, the mouse wheel works too"},
    {"Ctrl-Home, Ctrl-End", "jump to the oldest or newest output"},
    {"Ctrl-F", "filter output, Esc clears the filter"},
    {"Ctrl-L", "clear output"},
    {"F5", "reconnect now"},
    {"Ctrl-C, Ctrl-D", "clear the line, quit when it is empty"},
};

// The fifteen bindings take rows 2 to 16, which leaves row 17 blank above the footer. Bindings are
// tested first, so a list of seventeen would reach row 18 and replace the footer.
enum { HELP_FIRST_BINDING_ROW = 2, HELP_FOOTER_ROW = 18 };

void tui_draw_help(int rows)
{
    const int count = (int)(sizeof kHelpBindings / sizeof kHelpBindings[0]);
    int widest = 0;
    for (const help_binding &b : kHelpBindings) {
        int w = text_columns(b.keys, (int)std::strlen(b.keys));
        if (w > widest)
            widest = w;
    }
    // Rows without text are finished too, since that is what erases the output shown there before.
    // A low window simply cuts the list.
    for (int r = 0; r < rows; r++) {
        tui_row_reset();
        int binding = r - HELP_FIRST_BINDING_ROW;
        if (r == 0) {
            tui_set_attr(ATTR_HELP_TITLE);
            put_str(" telcon-tui key bindings");
        } else if (binding >= 0 && binding < count) {
            tui_pad(2);
            tui_set_attr(ATTR_HELP_KEYS);
            put_str(kHelpBindings[binding].keys);
            tui_set_attr(0);
            // Descriptions share one column, four past the widest key text, which starts at column
            // 2. The widest is 21 columns, so they begin at column 27, and "Enter", ending at 7,
            // is followed by 20 blanks.
            tui_pad(widest + 6 - g_Tui.current_column);
            put_str(kHelpBindings[binding].description);
        } else if (r == HELP_FOOTER_ROW) {
            tui_set_attr(ATTR_HELP_FOOTER);
            put_str(" Press any key to close");
        }
        tui_row_finish(r);
    }
}

// Appends to the text already in buf, cut to the buffer.
static void append_format(char *buf, size_t size, const char *fmt, ...) UT_PRINTF_FORMAT(3, 4);

static void append_format(char *buf, size_t size, const char *fmt, ...)
{
    // The buffer must already hold a terminated string, which is why the status line empties its
    // right part before the first append.
    size_t used = std::strlen(buf);
    if (used + 1 >= size)
        return;
    va_list args;
    va_start(args, fmt);
    Ut_vsnprintf(buf + used, size - used, fmt, args);
    va_end(args);
}

void tui_draw_status_line(int screen_row)
{
    tui_state &t = g_Tui;
    const telcon_conn *c = t.connection;
    const char *badge = " OFFLINE ";
    int badge_attributes = ATTR_BADGE_OFFLINE;
    if (c->state == TELCON_CONNECTING || c->state == TELCON_WAITING) {
        badge = c->state == TELCON_CONNECTING ? " CONNECTING " : " WAITING ";
        badge_attributes = ATTR_BADGE_PENDING;
    } else if (c->state == TELCON_CONNECTED) {
        badge = " ONLINE ";
        badge_attributes = ATTR_BADGE_ONLINE;
    }
    // The plain badge is only bold, so without colour the state is told by the badge text alone.
    if (!t.colour)
        badge_attributes = ATTR_BADGE_PLAIN;

    char left[512];
    Ut_snprintf(left, sizeof left, " %s", t.display_address ? t.display_address : "");
    if (c->state == TELCON_DISCONNECTED) {
        if (c->last_error[0])
            append_format(left, sizeof left, " \xC2\xB7 %s", c->last_error);
        append_format(left, sizeof left, t.retrying ? " \xC2\xB7 retrying" : " \xC2\xB7 F5 to connect");
    }

    char right[256];
    right[0] = '\0';
    if (t.filter.length > 0)
        append_format(right, sizeof right, "filter: %s  ", t.filter.text);
    if (t.scroll_offset > 0) {
        if (t.new_lines > 0)
            append_format(right, sizeof right, "\xE2\x86\x93 %d new  ", t.new_lines);
        else
            append_format(right, sizeof right, "scrolled  ");
    }
    append_format(right, sizeof right, "F1 help ");

    tui_set_attr(badge_attributes);
    put_str(badge);
    tui_set_attr(ATTR_STATUS);
    int room = t.columns - t.current_column;
    int right_length = (int)std::strlen(right);
    int right_columns = text_columns(right, right_length);
    // The right part is shown whole or not at all; when it does not fit, its columns go to the
    // left part.
    if (right_columns > room) {
        right_columns = 0;
        right_length = 0;
    }
    int left_length = (int)std::strlen(left);
    // The left part is cut to what the other two leave: at 80 columns, the online badge and "F1
    // help " take 8 each and leave 64.
    tui_put_text(left, text_prefix_bytes(left, left_length, room - right_columns));
    // The padding is written in the status style, so the reversed bar spans the full width and the
    // right part ends at the edge.
    tui_pad(t.columns - right_columns - t.current_column);
    tui_put_text(right, right_length);
}

// Columns of a code point in the input line: a line feed shows as one, a
// character that is not drawn as none (-1).
static int input_columns(uint32_t cp)
{
    if (cp == '\n')
        return 1;
    // The -1 keeps undrawn characters apart from zero-width ones, which take no column but are
    // still drawn.
    return is_printable_code_point(cp) ? code_point_columns(cp) : -1;
}

// Draws the prompt and the part of the active field around the cursor, and returns the cursor's
// column counted from 0. The horizontal scroll is kept between frames and moves only when the
// cursor would leave the visible part.
int tui_draw_input_line(int screen_row)
{
    tui_state &t = g_Tui;
    const bool filter_mode = t.input_mode == TUI_MODE_FILTER;
    const char *prompt = filter_mode ? "filter: " : "] ";
    const line_edit *field = filter_mode ? &t.filter : &t.command_line;
    tui_set_attr(filter_mode ? ATTR_FILTER_PROMPT : ATTR_PROMPT);
    put_str(prompt);
    tui_set_attr(0);
    const int prompt_columns = t.current_column;
    // One column at the right stays free: at 80 columns the command prompt takes 2 and leaves 77
    // for text.
    const int visible = t.columns - (prompt_columns + 1);

    // Cursor column: the columns of the text before the cursor.
    int k = 0;
    for (int pos = 0; pos < field->cursor;) {
        uint32_t cp;
        pos += (int)Ut_utf8_decode(field->text + pos, (size_t)(field->cursor - pos), &cp);
        const int w = input_columns(cp);
        if (w > 0)
            k += w;
    }
    // The cell under the cursor is one column, or the wide character there whole.
    int under = 1;
    if (field->cursor < field->length) {
        uint32_t cp;
        Ut_utf8_decode(field->text + field->cursor, (size_t)(field->length - field->cursor), &cp);
        under = input_columns(cp) > 1 && visible > 1 ? input_columns(cp) : 1;
    }
    // With 77 visible columns and no scroll, a cursor at column 77 moves the scroll to 1 and lands
    // on the last visible cell. A cursor left of the scroll pulls it back to the cursor.
    if (k < t.input_scroll)
        t.input_scroll = k;
    else if (k + under > t.input_scroll + visible)
        t.input_scroll = k + under - visible;

    // Draws what lies in the columns from the input scroll on, V of them.
    int column = 0;
    for (int pos = 0; pos < field->length;) {
        uint32_t cp;
        int n = (int)Ut_utf8_decode(field->text + pos, (size_t)(field->length - pos), &cp);
        const int w = input_columns(cp);
        if (w >= 0) {
            if (column + w > t.input_scroll + visible)
                break;
            // A zero-width character exactly at the left edge is left out, because the character
            // it combines with is scrolled out of view.
            if (column > t.input_scroll || (column == t.input_scroll && w > 0)) {
                if (cp == '\n') {
                    tui_set_attr(ATTR_LINE_FEED);
                    // The sign takes the one column that input_columns counts for a line feed, so
                    // a command of several lines stays on one screen row and the cursor column
                    // agrees.
                    put_str("\xE2\x86\xB5");
                    tui_set_attr(0);
                } else {
                    tui_put_text(field->text + pos, n);
                }
            } else if (column + w > t.input_scroll) {
                // A wide character cut by the left edge: its visible half is blank.
                tui_pad(column + w - t.input_scroll);
            }
            // Columns are measured from the start of the field, so characters hidden to the left
            // count as well.
            column += w;
        }
        pos += n;
    }
    return prompt_columns + k - t.input_scroll;
}

void tui_render()
{
    tui_state &t = g_Tui;
    text_buf_clear(&t.output);
    text_buf_append_str(&t.output, "\x1b[?2026h\x1b[?25l\x1b[0m");
    // Matches the reset just written to the frame.
    t.current_attributes = 0;
    const int rows = t.rows;
    // The capacity check keeps the row map and remembered rows within bounds. When they could not
    // be allocated the row count is 0, and the short notice is drawn instead.
    if (t.columns >= TUI_MIN_COLUMNS && rows >= TUI_MIN_ROWS && rows <= t.row_capacity) {
        const int area = rows - 2;
        if (t.help_shown) {
            tui_draw_help(area);
        } else {
            // This runs before the status line is drawn because it may correct the scroll offset
            // and clear the count of new lines, both shown there.
            int filled = tui_fill_row_map(area);
            for (int r = 0; r < area; r++) {
                tui_row_reset();
                // Output shorter than the area sits at its bottom, and the rows above are finished
                // blank.
                if (r >= area - filled)
                    tui_draw_line_row(t.row_map[r].line, t.row_map[r].row);
                tui_row_finish(r);
            }
        }
        tui_row_reset();
        tui_draw_status_line(rows - 2);
        tui_row_finish(rows - 2);
        tui_row_reset();
        int cursor = tui_draw_input_line(rows - 1);
        tui_row_finish(rows - 1);
        // Sending rows moves the cursor, so it is placed and shown only after the last one, just
        // before the synchronized block ends.
        text_buf_printf(&t.output, "\x1b[%d;%dH\x1b[?25h\x1b[?2026l", rows, cursor + 1);
        t.full_redraw = 0;
    } else {
        text_buf_append_str(&t.output, "\x1b[2J\x1b[H");
        // The notice is nine one-column characters, cut to the window so that it does not wrap.
        int n = t.columns < 9 ? (t.columns > 0 ? t.columns : 0) : 9;
        text_buf_append(&t.output, "too small", n);
        text_buf_append_str(&t.output, "\x1b[?2026l");
        // The screen was cleared behind the remembered rows, so the next normal frame must send
        // every row whether or not it seems unchanged.
        t.full_redraw = 1;
    }
    (t.write ? t.write : console_write_utf8)(t.output.data, t.output.length);
    // A filter scan still under way continues in the next frame.
    t.dirty = !t.help_shown && tui_filter_pending();
}
