/*
 * Feeds key events straight into tui_handle_key and checks what they leave in g_Tui, with no
 * terminal and no server. The fixture resets that global state and an offline connection before
 * each test, so a test sets up just the lines, history or window size it needs. Keys go through
 * Press, and the small readers turn the edited lines back into strings. The last test also renders
 * a frame to see where the cursor lands.
 */
#include "tui_fixture.h"

#include <string>
#include <vector>

namespace {

key_event Char(uint32_t cp, int mods = 0) { return key_event{KEY_CHAR, mods, cp}; }
key_event Key(int type, int mods = 0) { return key_event{type, mods, 0}; }
// The event carries the plain letter and the modifier, not the control code a terminal would send.
key_event Ctrl(char letter) { return Char((uint32_t)letter, KEY_MOD_CTRL); }

class Keys : public TuiTest {
protected:
    void Press(const key_event &ev) { tui_handle_key(&ev); }
    // Sends one event per byte, so the text must be ASCII. Wider characters are pressed through
    // Char with their code point.
    void Type(const std::string &text)
    {
        for (char ch : text)
            Press(Char((unsigned char)ch));
    }
    std::string Command() const { return std::string(g_Tui.command_line.text, (size_t)g_Tui.command_line.length); }
    std::string Filter() const { return std::string(g_Tui.filter.text, (size_t)g_Tui.filter.length); }
    void Lines(int n)
    {
        for (int i = 0; i < n; i++)
            Line("line" + std::to_string(i));
    }
    void History(const std::vector<std::string> &commands)
    {
        for (const std::string &c : commands)
            history_add(&g_Tui.history, c.data(), (int)c.size());
        // A position equal to the count means that no entry is being browsed, so the next Up
        // starts at the newest.
        g_Tui.history_position = g_Tui.history.count;
    }
};

} // namespace

TEST_F(Keys, AnyKeyOnlyClosesTheHelpPage)
{
    for (const key_event &ev : {Key(KEY_F1), Char('x'), Ctrl('c'), Key(KEY_PAGE_UP)}) {
        g_Tui.help_shown = 1;
        // Cleared so that the check below proves that this key press asked for a redraw.
        g_Tui.dirty = 0;
        Press(ev);
        EXPECT_EQ(g_Tui.help_shown, 0);
        EXPECT_EQ(g_Tui.dirty, 1);
        // The key is used up by closing the page: x is not typed and Ctrl-C does not quit.
        EXPECT_EQ(Command(), "");
        EXPECT_EQ(g_Tui.quit_requested, 0);
    }
    Press(Key(KEY_F1));
    EXPECT_EQ(g_Tui.help_shown, 1);
}

TEST_F(Keys, CtrlCClearsTheLineThenQuits)
{
    History({"status"});
    Type("map");
    // "map" acts as the prefix and "status" doesn't begin with it, so the line stays as typed.
    Press(Key(KEY_UP));
    EXPECT_EQ(Command(), "map");
    Press(Ctrl('c'));
    EXPECT_EQ(Command(), "");
    EXPECT_EQ(g_Tui.quit_requested, 0);
    EXPECT_EQ(g_Tui.history_position, g_Tui.history.count);
    Press(Ctrl('c'));
    EXPECT_EQ(g_Tui.quit_requested, 1);
}

TEST_F(Keys, CtrlDDeletesOrQuits)
{
    Type("ab");
    // Puts the cursor on the b, which is what Ctrl-D then deletes.
    Press(Key(KEY_LEFT));
    Press(Ctrl('d'));
    EXPECT_EQ(Command(), "a");
    Press(Ctrl('d')); // cursor at the end: nothing
    EXPECT_EQ(Command(), "a");
    EXPECT_EQ(g_Tui.quit_requested, 0);
    Press(Key(KEY_BACKSPACE));
    Press(Ctrl('d'));
    EXPECT_EQ(g_Tui.quit_requested, 1);
}

TEST_F(Keys, EnterWhileOfflineKeepsTheLine)
{
    Lines(30);
    Screen(30, 6);
    g_Tui.scroll_offset = 5;
    Type("status");
    // The fixture's connection has no socket, so nothing can be sent. The line stays, an error
    // line is added, the view returns to the bottom and the history gains no entry.
    Press(Key(KEY_ENTER));
    EXPECT_EQ(Command(), "status");
    EXPECT_EQ(g_Tui.scroll_offset, 0);
    EXPECT_EQ(LineText(g_Tui.lines.count - 1), "-- not connected, the command stays in the input line");
    EXPECT_EQ(scrollback_at(&g_Tui.lines, g_Tui.lines.count - 1)->kind, TUI_KIND_ERROR);
    EXPECT_EQ(g_Tui.history.count, 0);
}

TEST_F(Keys, EmptyEnterOnlyScrollsToTheBottom)
{
    Lines(30);
    g_Tui.scroll_offset = 5;
    Press(Key(KEY_ENTER));
    EXPECT_EQ(g_Tui.scroll_offset, 0);
    // No notice about the missing connection is added, because there was nothing to send.
    EXPECT_EQ(g_Tui.lines.count, 30);
}

TEST_F(Keys, PlainUpBrowsesHistoryAndModifiedUpScrolls)
{
    Lines(30);
    Screen(30, 6);
    History({"status", "map"});
    Press(Key(KEY_UP, KEY_MOD_SHIFT));
    EXPECT_EQ(g_Tui.scroll_offset, 1);
    EXPECT_EQ(Command(), "");
    Press(Key(KEY_UP));
    EXPECT_EQ(Command(), "map");
    // Ctrl-P and Ctrl-N walk the same history as the plain arrows. A Down past the newest entry
    // gives back the line from before, here an empty one.
    Press(Ctrl('p'));
    EXPECT_EQ(Command(), "status");
    Press(Ctrl('n'));
    EXPECT_EQ(Command(), "map");
    Press(Key(KEY_DOWN));
    EXPECT_EQ(Command(), "");
    Press(Key(KEY_DOWN, KEY_MOD_CTRL));
    EXPECT_EQ(g_Tui.scroll_offset, 0);
}

TEST_F(Keys, TypingStartsANewHistorySearch)
{
    History({"map a", "map b", "status"});
    Press(Key(KEY_UP));
    EXPECT_EQ(Command(), "status");
    // Changing the line ends the browsing that stood at "status". The next Up searches from the
    // newest entry for the new prefix and finds "map b".
    Press(Ctrl('u'));
    Type("map");
    EXPECT_EQ(g_Tui.history_position, g_Tui.history.count);
    Press(Key(KEY_UP));
    EXPECT_EQ(Command(), "map b");
}

TEST_F(Keys, ScrollKeysAreClamped)
{
    Lines(30);
    Screen(30, 6); // 4 output rows, page 3
    struct Case { key_event key; int offset; };
    // The steps build on each other: 3, then 3 more for the wheel, then 1 make 7. The top is 30
    // lines less 4 visible rows, 26, and a further page up stays there. Down again, 26 - 3 - 3 =
    // 20, and below the bottom it stays at 0.
    const Case kCases[] = {
        {Key(KEY_PAGE_UP), 3},
        {Key(KEY_WHEEL_FORWARD), 6},
        {Key(KEY_UP, KEY_MOD_ALT), 7},
        {Key(KEY_HOME, KEY_MOD_CTRL), 26},
        {Key(KEY_PAGE_UP), 26},
        {Key(KEY_WHEEL_BACKWARD), 23},
        {Key(KEY_PAGE_DOWN), 20},
        {Key(KEY_END, KEY_MOD_CTRL), 0},
        {Key(KEY_PAGE_DOWN), 0},
    };
    for (const Case &c : kCases) {
        Press(c.key);
        EXPECT_EQ(g_Tui.scroll_offset, c.offset) << c.key.type;
    }
    // Home and End without ctrl edit the line instead.
    Type("abc");
    Press(Key(KEY_HOME));
    EXPECT_EQ(g_Tui.command_line.cursor, 0);
    EXPECT_EQ(g_Tui.scroll_offset, 0);
}

TEST_F(Keys, FilterModeEditsTheFilter)
{
    Lines(30);
    Press(Ctrl('f'));
    EXPECT_EQ(g_Tui.input_mode, TUI_MODE_FILTER);
    Type("line1");
    // A newline becomes a space, so the filter remains a single line.
    Press(Char('\n'));
    EXPECT_EQ(Filter(), "line1 ");
    Press(Key(KEY_BACKSPACE));
    Press(Key(KEY_UP)); // no history in filter mode
    EXPECT_EQ(Filter(), "line1");
    EXPECT_EQ(Command(), "");
    g_Tui.scroll_offset = 2;
    // A changed filter selects other lines, so the view goes back to the bottom.
    Press(Char('2'));
    EXPECT_EQ(g_Tui.scroll_offset, 0);
    Press(Key(KEY_ENTER));
    EXPECT_EQ(g_Tui.input_mode, TUI_MODE_COMMAND);
    EXPECT_EQ(Filter(), "line12");
    Press(Ctrl('f'));
    // While the filter is edited, Ctrl-C drops it and returns to the command line, and does not
    // quit. A second Ctrl-F also leaves this mode.
    Press(Ctrl('c'));
    EXPECT_EQ(g_Tui.input_mode, TUI_MODE_COMMAND);
    EXPECT_EQ(Filter(), "");
    EXPECT_EQ(g_Tui.quit_requested, 0);
    Press(Ctrl('f'));
    Press(Ctrl('f'));
    EXPECT_EQ(g_Tui.input_mode, TUI_MODE_COMMAND);
}

TEST_F(Keys, EscapeInCommandModeClearsTheFilter)
{
    // Sets a filter without entering its mode, as if it had been confirmed earlier. Escape must
    // drop it and leave the typed command alone.
    line_edit_set(&g_Tui.filter, "map", 3);
    Type("say");
    g_Tui.scroll_offset = 1;
    Press(Key(KEY_ESCAPE));
    EXPECT_EQ(Filter(), "");
    EXPECT_EQ(g_Tui.scroll_offset, 0);
    EXPECT_EQ(Command(), "say");
}

TEST_F(Keys, CtrlLClearsTheOutput)
{
    Lines(30);
    g_Tui.scroll_offset = 2;
    g_Tui.full_redraw = 0;
    Press(Ctrl('l'));
    EXPECT_EQ(g_Tui.lines.count, 0);
    EXPECT_EQ(g_Tui.scroll_offset, 0);
    EXPECT_EQ(g_Tui.full_redraw, 1);
}

TEST_F(Keys, F5RequestsAReconnect)
{
    // Relies on the function keys having consecutive values, so F1 + 4 is F5.
    Press(Key(KEY_F1 + 4));
    EXPECT_EQ(g_Tui.reconnect_requested, 1);
}

TEST_F(Keys, ScrollKeysOnWindowsWithoutAnOutputArea)
{
    // Fewer than three rows leave no output area; the offset is then limited to
    // every row there is. The page is one row.
    struct Case { int rows; int top; };
    // With three rows one is left for output, so the top offset is 30 - 1 = 29. With fewer the
    // limit is all 30.
    const Case kWindows[] = {{0, 30}, {1, 30}, {2, 30}, {3, 29}};
    for (const Case &w : kWindows) {
        tui_clear_lines();
        Lines(30);
        Screen(30, w.rows);
        tui_scroll_to_bottom();
        struct Step { key_event key; int offset; };
        // The wheel moves three rows whatever the page size: 2 + 3 = 5 going up, top - 3 coming
        // down. A page then takes off one more.
        const Step kSteps[] = {
            {Key(KEY_PAGE_UP), 1},
            {Key(KEY_UP, KEY_MOD_SHIFT), 2},
            {Key(KEY_WHEEL_FORWARD), 5},
            {Key(KEY_HOME, KEY_MOD_CTRL), w.top},
            {Key(KEY_PAGE_UP), w.top},
            {Key(KEY_WHEEL_BACKWARD), w.top - 3},
            {Key(KEY_PAGE_DOWN), w.top - 4},
            {Key(KEY_END, KEY_MOD_CTRL), 0},
        };
        for (const Step &s : kSteps) {
            Press(s.key);
            EXPECT_EQ(g_Tui.scroll_offset, s.offset) << w.rows << " rows, key " << s.key.type;
        }
    }
}

TEST_F(Keys, CursorFollowsTheColumnsOfWhatIsTyped)
{
    // Screen 30x4: the input line is row 4 and its text starts at column 3.
    struct Step { key_event key; std::string command; const char *cursor; };
    // Wide characters move the cursor by two columns, 3 to 5 to 7, and the e by one to 8. The
    // combining accent takes no column, so stepping left over it stays at 8. Backspace at column 5
    // removes the first character and puts the cursor at 3. End then gives 3 + 2 + 1 = 6.
    const Step kSteps[] = {
        {Char(0x4E2D), "\xE4\xB8\xAD", "\x1b[4;5H"},
        {Char(0x6587), "\xE4\xB8\xAD\xE6\x96\x87", "\x1b[4;7H"},
        {Char('e'), "\xE4\xB8\xAD\xE6\x96\x87" "e", "\x1b[4;8H"},
        {Char(0x301), "\xE4\xB8\xAD\xE6\x96\x87" "e\xCC\x81", "\x1b[4;8H"},
        {Key(KEY_LEFT), "\xE4\xB8\xAD\xE6\x96\x87" "e\xCC\x81", "\x1b[4;8H"},
        {Key(KEY_LEFT), "\xE4\xB8\xAD\xE6\x96\x87" "e\xCC\x81", "\x1b[4;7H"},
        {Key(KEY_LEFT), "\xE4\xB8\xAD\xE6\x96\x87" "e\xCC\x81", "\x1b[4;5H"},
        {Key(KEY_BACKSPACE), "\xE6\x96\x87" "e\xCC\x81", "\x1b[4;3H"},
        {Key(KEY_END), "\xE6\x96\x87" "e\xCC\x81", "\x1b[4;6H"},
    };
    for (const Step &s : kSteps) {
        Press(s.key);
        EXPECT_EQ(Command(), s.command);
        std::string frame = Frame();
        // The position must come right before the sequence that shows the cursor, so a move made
        // while drawing rows does not count.
        EXPECT_NE(frame.find(std::string(s.cursor) + "\x1b[?25h"), std::string::npos) << s.cursor << " in " << frame;
    }
}
