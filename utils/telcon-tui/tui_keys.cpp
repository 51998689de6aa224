// Key dispatch: view keys that work in both input modes, then the command line
// (send, history) or the filter field; editing itself is the line editor's.
#include "tui.h"

// SCROLL_TO_TOP only has to exceed the number of wrapped rows: tui_scroll adds it without overflow
// and the clamp brings the offset back to the oldest row.
enum { WHEEL_ROWS = 3, SCROLL_TO_TOP = 1 << 30, TUI_KEY_F5 = KEY_F1 + 4 };

// The letter must equal the code point, so callers pass lower case. Shift or Alt held together
// with Ctrl does not prevent a match.
bool tui_is_ctrl_char(const key_event *ev, char letter)
{
    return ev->type == KEY_CHAR && (ev->modifiers & KEY_MOD_CTRL) && ev->code_point == (uint32_t)letter;
}

void tui_set_input_mode(int mode)
{
    g_Tui.input_mode = mode;
    // Both input fields share this scroll, so the old field's value means nothing for the new one;
    // tui_draw_input_line moves it to the cursor again.
    g_Tui.input_scroll = 0;
}

// Handles the keys that act on the view in every mode; false for the others.
static bool view_key(const key_event *ev)
{
    tui_state &t = g_Tui;
    // Status and input line take two rows, and one more row stays in view as overlap between
    // pages: 24 rows give a page of 21. Tiny windows still scroll by one.
    const int page = t.rows - 3 > 1 ? t.rows - 3 : 1;
    const bool modified = (ev->modifiers & (KEY_MOD_SHIFT | KEY_MOD_ALT | KEY_MOD_CTRL)) != 0;
    const bool ctrl = (ev->modifiers & KEY_MOD_CTRL) != 0;
    if (tui_is_ctrl_char(ev, 'f')) {
        tui_set_input_mode(t.input_mode == TUI_MODE_FILTER ? TUI_MODE_COMMAND : TUI_MODE_FILTER);
        return true;
    }
    if (tui_is_ctrl_char(ev, 'l')) {
        tui_clear_lines();
        tui_scroll_to_bottom();
        t.full_redraw = 1;
        return true;
    }
    switch (ev->type) {
    case KEY_UP:
    case KEY_DOWN:
        // Plain Up and Down are left to the input field, where the command line uses them for
        // history. Home and End without Ctrl are passed on in the same way.
        if (!modified)
            return false;
        tui_scroll(ev->type == KEY_UP ? 1 : -1);
        return true;
    case KEY_HOME:
        if (!ctrl)
            return false;
        tui_scroll(SCROLL_TO_TOP);
        return true;
    case KEY_END:
        if (!ctrl)
            return false;
        tui_scroll_to_bottom();
        return true;
    case KEY_PAGE_UP:
        tui_scroll(page);
        return true;
    case KEY_PAGE_DOWN:
        tui_scroll(-page);
        return true;
    case KEY_WHEEL_FORWARD:
        tui_scroll(WHEEL_ROWS);
        return true;
    case KEY_WHEEL_BACKWARD:
        tui_scroll(-WHEEL_ROWS);
        return true;
    case KEY_F1:
        t.help_shown = 1;
        return true;
    case TUI_KEY_F5:
        // Only a request: tui_run resets the connection and connects at the start of its next
        // pass.
        t.reconnect_requested = 1;
        return true;
    default:
        return false;
    }
}

void tui_handle_key(const key_event *ev)
{
    tui_state &t = g_Tui;
    t.dirty = 1;
    // The key that closes the help is used up here, so Ctrl-C on the help screen neither clears
    // the line nor quits.
    if (t.help_shown) {
        t.help_shown = 0;
        return;
    }
    if (view_key(ev))
        return;
    if (t.input_mode == TUI_MODE_FILTER)
        tui_filter_key(ev);
    else
        tui_command_key(ev);
}

// Ctrl-C and Ctrl-D on an empty line quit; either way the line ends up empty and
// history browsing stops.
static void clear_or_quit()
{
    tui_state &t = g_Tui;
    // tui_run tests the flag at the top of its loop, so keys already queued behind this one are
    // still handled.
    if (t.command_line.length == 0)
        t.quit_requested = 1;
    line_edit_clear(&t.command_line);
    // A position equal to the count lies past the last entry and means that no history entry is
    // selected.
    t.history_position = t.history.count;
}

void tui_command_key(const key_event *ev)
{
    tui_state &t = g_Tui;
    if (ev->type == KEY_ENTER) {
        tui_send_input();
    } else if (ev->type == KEY_UP || tui_is_ctrl_char(ev, 'p')) {
        history_prev(&t.history, &t.command_line, &t.history_prefix, &t.history_position);
    } else if (ev->type == KEY_DOWN || tui_is_ctrl_char(ev, 'n')) {
        history_next(&t.history, &t.command_line, &t.history_prefix, &t.history_position);
    } else if (tui_is_ctrl_char(ev, 'c')) {
        // Ctrl-C acts on any line, while Ctrl-D is taken only on an empty one; with text present
        // it goes on to the line editor.
        clear_or_quit();
    } else if (tui_is_ctrl_char(ev, 'd') && t.command_line.length == 0) {
        clear_or_quit();
    } else if (ev->type == KEY_ESCAPE) {
        // In command mode Escape drops the filter but leaves the typed command alone.
        line_edit_clear(&t.filter);
        tui_scroll_to_bottom();
    } else if (line_edit_key(&t.command_line, ev, 1) == 2) {
        t.history_position = t.history.count;
    }
}

void tui_send_input()
{
    tui_state &t = g_Tui;
    // This comes before the empty check, so Enter on an empty line still returns to the newest
    // output.
    tui_scroll_to_bottom();
    if (t.command_line.length == 0)
        return;
    // The line is cleared and enters the history only once the connection has accepted it; a
    // refused command stays ready for another Enter.
    if (telcon_is_open(t.connection) &&
        telcon_send_command(t.connection, t.command_line.text, t.command_line.length)) {
        history_add(&t.history, t.command_line.text, t.command_line.length);
        t.history_position = t.history.count;
        line_edit_clear(&t.command_line);
        return;
    }
    // A flush that dropped the connection also refuses; the line stays either way.
    if (!telcon_is_open(t.connection))
        tui_add_message(TUI_KIND_ERROR, "not connected, the command stays in the input line");
    else
        tui_add_message(TUI_KIND_ERROR, "send buffer is full, try again");
}

void tui_filter_key(const key_event *ev)
{
    tui_state &t = g_Tui;
    if (ev->type == KEY_ENTER) {
        // Enter leaves the field with the filter still in force, whereas Escape and Ctrl-C clear
        // it as well.
        tui_set_input_mode(TUI_MODE_COMMAND);
    } else if (ev->type == KEY_ESCAPE || tui_is_ctrl_char(ev, 'c')) {
        line_edit_clear(&t.filter);
        tui_scroll_to_bottom();
        tui_set_input_mode(TUI_MODE_COMMAND);
    } else if (line_edit_key(&t.filter, ev, 0) == 2) {
        // The scroll offset counts rows of the lines that pass the filter, so under another filter
        // text the old offset would point at unrelated rows.
        tui_scroll_to_bottom();
    }
}
