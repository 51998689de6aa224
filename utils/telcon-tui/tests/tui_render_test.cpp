/*
 * Checks the terminal's drawing code against the exact bytes it produces, escape sequences
 * included. Frame() gives the output of a whole frame, while single rows are drawn after
 * tui_row_reset and read back with Row(). The tests set the shared state in g_Tui and conn
 * directly (size, filter, scroll offset, cursor) and then draw. The screen is made of output rows,
 * one status row and one input row, so 4 rows leave 2 for output. Columns are checked beside the
 * bytes because wide, combining and dropped characters make the two counts differ.
 */
#include "tui_fixture.h"

#include <string>

namespace {

// Begins a synchronized update, hides the cursor and resets the style. A normal frame ends by
// placing and showing the cursor and then closing the update, so a terminal that supports this
// never shows a half-drawn frame.
const std::string kBegin = "\x1b[?2026h\x1b[?25l\x1b[0m";
// The grey time takes 11 columns with its trailing blank. It has no reset at its end: the style
// after it starts with 0, which clears the grey.
const std::string kTime = "\x1b[0;90m[12:00:00] ";

class Render : public TuiTest {};

std::string Repeat(const std::string &s, int n)
{
    std::string out;
    for (int i = 0; i < n; i++)
        out += s;
    return out;
}

} // namespace

TEST_F(Render, FirstFrameSendsEveryRowThenOnlyChangedOnes)
{
    conn.state = TELCON_CONNECTED;
    Line("hello");
    // Output is aligned to the bottom, so a single line leaves row 1 blank, and that row is still
    // sent in the first frame. The state label takes 8 columns and the rest of the status row 22,
    // which fills all 30. The cursor lands in column 3, after the two columns of the prompt.
    EXPECT_EQ(Frame(), kBegin +
        "\x1b[1;1H\x1b[K" +
        "\x1b[2;1H" + kTime + "\x1b[0mhello\x1b[K" +
        "\x1b[3;1H\x1b[0;1;30;42m ONLINE \x1b[0;7m h:1          F1 help \x1b[0m" +
        "\x1b[4;1H\x1b[0;1m] \x1b[0m\x1b[K" +
        "\x1b[4;3H\x1b[?25h\x1b[?2026l");
    EXPECT_EQ(g_Tui.dirty, 0);
    EXPECT_EQ(g_Tui.full_redraw, 0);

    // With nothing changed, only the frame's start, the cursor position and the frame's end go
    // out.
    EXPECT_EQ(Frame(), kBegin + "\x1b[4;3H\x1b[?25h\x1b[?2026l");

    // The new line pushes "hello" up one row, so both output rows differ from the last frame. The
    // status and input rows are the same and must not be sent again.
    Line("world");
    EXPECT_EQ(Frame(), kBegin +
        "\x1b[1;1H" + kTime + "\x1b[0mhello\x1b[K" +
        "\x1b[2;1H" + kTime + "\x1b[0mworld\x1b[K" +
        "\x1b[4;3H\x1b[?25h\x1b[?2026l");
}

TEST_F(Render, TooSmallScreenAndRepaintAfterEnlarging)
{
    struct Case { int columns, rows; std::string text; };
    // The limits are 20 columns and 4 rows, so 19 columns or 3 rows are each too few. The message
    // itself is clipped to the width: 5 columns show "too s" and 0 columns show nothing.
    const Case kCases[] = {{19, 10, "too small"}, {30, 3, "too small"}, {5, 10, "too s"}, {0, 10, ""}};
    for (const Case &c : kCases) {
        Screen(c.columns, c.rows);
        EXPECT_EQ(Frame(), kBegin + "\x1b[2J\x1b[H" + c.text + "\x1b[?2026l") << c.columns << "x" << c.rows;
        // The flag has to survive these frames: they clear the screen, so the next normal frame
        // cannot rely on any row still being there.
        EXPECT_EQ(g_Tui.full_redraw, 1);
    }
    Screen(30, 4);
    Frame();
    // Going to 19 columns and back gives rows with the same content as the first 30-column frame.
    // Comparing rows alone would send none of them, although the small frame wiped the screen.
    g_Tui.columns = 19;
    Frame();
    g_Tui.columns = 30;
    std::string frame = Frame();
    for (const char *row : {"\x1b[1;1H", "\x1b[2;1H", "\x1b[3;1H", "\x1b[4;1H"})
        EXPECT_NE(frame.find(row), std::string::npos) << row;
}

TEST_F(Render, LineStyles)
{
    struct Case { const char *name; std::string text; int kind; std::string row; };
    // A prefix is styled only with its colon, so "Errors here" stays plain. A command echo keeps
    // the green prefix and turns the rest bold. The information and error kinds style the whole
    // text and look for no prefix.
    const Case kCases[] = {
        {"plain", "plain text", TUI_KIND_CONSOLE, kTime + "\x1b[0mplain text"},
        {"warning prefix bold yellow", "Warning: disk", TUI_KIND_CONSOLE, kTime + "\x1b[0;1;33mWarning:\x1b[0m disk"},
        {"error prefix bold red", "Error: x", TUI_KIND_CONSOLE, kTime + "\x1b[0;1;31mError:\x1b[0m x"},
        {"note prefix green", "Note: y", TUI_KIND_CONSOLE, kTime + "\x1b[0;32mNote:\x1b[0m y"},
        {"command echo bold", "Note: Telcon command: status", TUI_KIND_CONSOLE,
         kTime + "\x1b[0;32mNote:\x1b[0;1m Telcon command: status"},
        {"no colon no prefix", "Errors here", TUI_KIND_CONSOLE, kTime + "\x1b[0mErrors here"},
        {"information", "-- hi", TUI_KIND_INFO, kTime + "\x1b[0;36m-- hi"},
        {"error", "-- bad", TUI_KIND_ERROR, kTime + "\x1b[0;1;31m-- bad"},
    };
    // 60 columns less 11 for the time leave 49 for text, so each sample fits on wrap row 0, the
    // only row drawn below.
    Screen(60, 4);
    for (const Case &c : kCases) {
        Line(c.text, c.kind);
        tui_row_reset();
        tui_draw_line_row(g_Tui.lines.count - 1, 0);
        EXPECT_EQ(Row(), c.row) << c.name;
    }
}

TEST_F(Render, ColourOffKeepsBoldDimAndReverseOnly)
{
    g_Tui.colour = 0;
    conn.state = TELCON_CONNECTED;
    tui_row_reset();
    tui_draw_status_line(2);
    // The colour codes 30 and 42 are gone while bold (1) and reverse (7) stay. In the line below,
    // the time loses its grey and the prefix keeps only its bold.
    EXPECT_EQ(Row(), "\x1b[0;1m ONLINE \x1b[0;7m h:1          F1 help ");
    Line("Warning: w");
    tui_row_reset();
    tui_draw_line_row(0, 0);
    EXPECT_EQ(Row(), "\x1b[0m[12:00:00] \x1b[0;1mWarning:\x1b[0m w");
}

TEST_F(Render, LongLinesWrapWithTheTimeOnTheFirstRowOnly)
{
    Screen(80, 10);
    std::string text;
    for (int i = 0; i < 200; i++)
        text += (char)('a' + i % 26);
    Line(text);
    int start = -1, end = -1;
    const int width = 80 - TUI_TIME_COLUMNS;
    // Row -1 asks for the row count alone. At 69 columns a row, 200 characters need 3 rows, the
    // last one holding 62.
    EXPECT_EQ(tui_wrap(text.data(), (int)text.size(), width, -1, &start, &end), 3);
    // Byte ranges with the end excluded; each row starts where the one before it ended, so no
    // character is lost or repeated.
    const int kRanges[3][2] = {{0, 69}, {69, 138}, {138, 200}};
    for (int r = 0; r < 3; r++) {
        tui_wrap(text.data(), (int)text.size(), width, r, &start, &end);
        EXPECT_EQ(start, kRanges[r][0]);
        EXPECT_EQ(end, kRanges[r][1]);
    }
    tui_row_reset();
    tui_draw_line_row(0, 1);
    // A continuation row has 11 blanks in place of the time, so its text lines up with the first
    // row: 11 + 69 = 80 columns.
    EXPECT_EQ(Row(), std::string(11, ' ') + text.substr(69, 69));
    EXPECT_EQ(g_Tui.current_column, 80);
}

TEST_F(Render, WrapCountsColumnsNotBytes)
{
    const std::string e = "\xC3\xA9";   // one column, two bytes
    const std::string wide = "\xE4\xB8\xAD"; // two columns, three bytes
    const std::string acute = "\xCC\x81";  // combining: no column
    struct Case { std::string text; int width; int rows; };
    // Empty text still takes one row, and control characters take no column. Twenty wide
    // characters are 40 columns, hence 4 rows of 10. With "a" in front of five of them, four end
    // at column 9 and the fifth would need column 11, so it wraps and leaves a column unused.
    const Case kCases[] = {
        {"", 10, 1},
        {Repeat(e, 10), 10, 1},
        {Repeat(e, 11), 10, 2},
        {Repeat(wide, 20), 10, 4},
        {Repeat(wide, 5), 10, 1},
        {"a" + Repeat(wide, 5), 10, 2}, // the fifth would pass column 10
        {Repeat("e" + acute, 10), 10, 1},
        {Repeat("e" + acute, 11), 10, 2},
        {wide + wide, 1, 2},            // a row holds at least one character
        {"abc\x01\x02", 3, 1},
        {"abcd", 1, 4},
    };
    // A caller that needs only the count may pass null for both ends of the range.
    for (const Case &c : kCases)
        EXPECT_EQ(tui_wrap(c.text.data(), (int)c.text.size(), c.width, -1, nullptr, nullptr), c.rows) << c.text;
    std::string text = Repeat(e, 11);
    int start, end;
    tui_wrap(text.data(), (int)text.size(), 10, 1, &start, &end);
    // Offsets are in bytes: ten two-byte characters fill row 0, so row 1 holds bytes 20 to 22.
    EXPECT_EQ(start, 20);
    EXPECT_EQ(end, 22);
    // A combining mark at the edge stays on the row of its base character.
    text = Repeat("e" + acute, 11);
    tui_wrap(text.data(), (int)text.size(), 10, 0, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 30);
}

TEST_F(Render, WideAndCombiningCharactersInOutputRows)
{
    Screen(20, 5); // wrap width 9, 3 output rows
    const std::string wide = "\xE4\xB8\xAD";
    const std::string acute = "\xCC\x81";
    Line(Repeat(wide, 5));              // 10 columns: 4 on the first row, 1 on the next
    Line("cafe" + acute + " ok");       // 7 columns in 10 bytes
    // Four wide characters use 8 of the 9 text columns, and the fifth does not fit in the one
    // left, so it wraps. On the status row, 9 columns of state and 8 of help leave 3 of the 20,
    // which cuts "h:1" to "h:".
    EXPECT_EQ(Frame(), kBegin +
        "\x1b[1;1H" + kTime + "\x1b[0m" + Repeat(wide, 4) + "\x1b[K" +
        "\x1b[2;1H           " + wide + "\x1b[K" +
        "\x1b[3;1H" + kTime + "\x1b[0mcafe" + acute + " ok\x1b[K" +
        "\x1b[4;1H\x1b[0;1;37;41m OFFLINE \x1b[0;7m h:F1 help \x1b[0m" +
        "\x1b[5;1H\x1b[0;1m] \x1b[0m\x1b[K" +
        "\x1b[5;3H\x1b[?25h\x1b[?2026l");
    // Nine columns of text fill the row exactly: no erase to the end of the line.
    Line(Repeat(wide, 4) + "x");
    tui_row_reset();
    tui_draw_line_row(2, 0);
    EXPECT_EQ(Row(), kTime + "\x1b[0m" + Repeat(wide, 4) + "x");
    EXPECT_EQ(g_Tui.current_column, 20);
}

TEST_F(Render, PutTextDropsControlsAndClipsAtTheLastColumn)
{
    Screen(20, 4);
    tui_row_reset();
    // ESC and the two-byte control U+0085 are dropped, and the invalid byte FF becomes U+FFFD, one
    // column wide. The literal is split because a hex escape takes in every hex digit after it,
    // and "b" and "c" are hex digits.
    tui_put_text("a\x1b" "b\xC2\x85" "c\xFF", 7);
    EXPECT_EQ(Row(), "abc\xEF\xBF\xBD");
    EXPECT_EQ(g_Tui.current_column, 4);
    tui_put_text("0123456789012345678901", 22);
    EXPECT_EQ(g_Tui.current_column, 20);
    // Four columns were taken, so 16 of the 22 digits fit. Once the row is full, padding adds
    // nothing either.
    EXPECT_EQ(Row(), "abc\xEF\xBF\xBD" "0123456789012345");
    tui_pad(5);
    EXPECT_EQ(g_Tui.current_column, 20);
}

TEST_F(Render, PutTextGivesCharactersTheirColumns)
{
    Screen(20, 4);
    const std::string wide = "\xEF\xBC\xA1"; // full-width A
    struct Case { const char *name; std::string before, text, row; int column; };
    // A wide character at column 19 of 20 ends the text: the "x" after it is not put into the free
    // column, which would show text with a gap in it. A combining mark needs no column, so it
    // still joins its base character on a full row, while the "z" after it is dropped.
    const Case kCases[] = {
        {"wide takes two", "", wide + "b", wide + "b", 3},
        {"combining takes none", "", "e\xCC\x81\xE2\x80\x8B" "f", "e\xCC\x81\xE2\x80\x8B" "f", 2},
        {"wide that would pass the edge stops", std::string(19, '.'), wide + "x", std::string(19, '.'), 19},
        {"wide that ends on the edge fits", std::string(18, '.'), wide, std::string(18, '.') + wide, 20},
        {"mark after the last column combines", std::string(20, '.'), "\xCC\x81" "z", std::string(20, '.') + "\xCC\x81", 20},
        {"emoji", "", "\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!", 3},
    };
    for (const Case &c : kCases) {
        tui_row_reset();
        tui_put_text(c.before.data(), (int)c.before.size());
        tui_put_text(c.text.data(), (int)c.text.size());
        EXPECT_EQ(Row(), c.row) << c.name;
        EXPECT_EQ(g_Tui.current_column, c.column) << c.name;
    }
}

TEST_F(Render, StatusLineTexts)
{
    struct Case {
        const char *name;
        int state;
        const char *error;
        int retrying;
        const char *filter;
        int offset, new_lines;
        int columns;
        std::string row;
    };
    // The state label is coloured and the rest of the row is in reverse video.
    const std::string offline = "\x1b[0;1;37;41m OFFLINE \x1b[0;7m";
    const std::string online = "\x1b[0;1;30;42m ONLINE \x1b[0;7m";
    // The right part, with filter, scroll state and help, is kept whole or dropped whole; the left
    // part is cut to make room for it. The long filter makes a right part of 41 columns where 22
    // are free, so it goes and blanks fill the row. In the last case 14 columns remain for the
    // left part: 7 before the error and 6 for three wide characters, with one blank where the
    // fourth would not fit.
    const Case kCases[] = {
        {"offline retrying", TELCON_DISCONNECTED, "refused", 1, "", 0, 0, 44,
         offline + " h:1 \xC2\xB7 refused \xC2\xB7 retrying  F1 help "},
        {"offline no error", TELCON_DISCONNECTED, "", 0, "", 0, 0, 40,
         offline + " h:1 \xC2\xB7 F5 to connect   F1 help "},
        {"connecting hides the error", TELCON_CONNECTING, "old", 0, "", 0, 0, 30,
         "\x1b[0;1;30;43m CONNECTING \x1b[0;7m h:1      F1 help "},
        {"waiting", TELCON_WAITING, "", 0, "", 0, 0, 30,
         "\x1b[0;1;30;43m WAITING \x1b[0;7m h:1         F1 help "},
        {"filter and new lines", TELCON_CONNECTED, "", 0, "map", 3, 2, 50,
         online + " h:1        filter: map  \xE2\x86\x93 2 new  F1 help "},
        {"scrolled", TELCON_CONNECTED, "", 0, "", 3, 0, 34,
         online + " h:1    scrolled  F1 help "},
        {"left text cut", TELCON_DISCONNECTED, "a long error text", 0, "", 0, 0, 30,
         offline + " h:1 \xC2\xB7 a longF1 help "},
        {"right text dropped", TELCON_CONNECTED, "", 0, "a-very-long-filter-text", 0, 0, 30,
         online + " h:1" + std::string(18, ' ')},
        {"wide filter text", TELCON_CONNECTED, "", 0, "\xE5\x9C\xB0\xE5\x9B\xBE", 0, 0, 36,
         online + " h:1  filter: \xE5\x9C\xB0\xE5\x9B\xBE  F1 help "},
        {"wide error cut before a character that would not fit", TELCON_DISCONNECTED,
         "\xE6\x8B\x92\xE7\xBB\x9D\xE8\xBF\x9E\xE6\x8E\xA5", 0, "", 0, 0, 31,
         offline + " h:1 \xC2\xB7 \xE6\x8B\x92\xE7\xBB\x9D\xE8\xBF\x9E F1 help "},
    };
    for (const Case &c : kCases) {
        conn.state = c.state;
        std::strcpy(conn.last_error, c.error);
        g_Tui.retrying = c.retrying;
        line_edit_set(&g_Tui.filter, c.filter, (int)std::strlen(c.filter));
        g_Tui.scroll_offset = c.offset;
        g_Tui.new_lines = c.new_lines;
        g_Tui.columns = c.columns;
        tui_row_reset();
        tui_draw_status_line(2);
        EXPECT_EQ(Row(), c.row) << c.name;
        // Blanks fill the row to its last column, so the reverse video reaches across the whole
        // screen.
        EXPECT_EQ(g_Tui.current_column, c.columns) << c.name;
    }
}

TEST_F(Render, InputLineScrollsToKeepTheCursorVisible)
{
    Screen(20, 4); // 17 visible columns after "] "
    std::string text = "abcdefghijklmnopqrstuvwxyz";
    line_edit_set(&g_Tui.command_line, text.data(), (int)text.size());
    tui_row_reset();
    // The cursor is after the 26th letter and needs a cell of its own, so the scroll is 26 - 17 +
    // 1 = 10. It is drawn at 2 + 16 = 18, counted from 0.
    EXPECT_EQ(tui_draw_input_line(3), 18);
    EXPECT_EQ(g_Tui.input_scroll, 10);
    EXPECT_EQ(Row(), "\x1b[0;1m] \x1b[0mklmnopqrstuvwxyz");

    g_Tui.command_line.cursor = 3;
    tui_row_reset();
    EXPECT_EQ(tui_draw_input_line(3), 2);
    // Moving left of the view scrolls only as far as the cursor, which then sits right after the
    // prompt.
    EXPECT_EQ(g_Tui.input_scroll, 3);
    EXPECT_EQ(Row(), "\x1b[0;1m] \x1b[0mdefghijklmnopqrst");
}

TEST_F(Render, InputLineShowsLineFeedsAndTheFilterPrompt)
{
    line_edit_set(&g_Tui.command_line, "a\nb", 3);
    tui_row_reset();
    // A line feed shows as one dim arrow, so the cursor is at 2 + 3 = 5. In filter mode the prompt
    // takes 8 columns and the text 3, although it is 5 bytes long.
    EXPECT_EQ(tui_draw_input_line(3), 5);
    EXPECT_EQ(Row(), "\x1b[0;1m] \x1b[0ma\x1b[0;2m\xE2\x86\xB5\x1b[0mb");

    tui_set_input_mode(TUI_MODE_FILTER);
    line_edit_set(&g_Tui.filter, "\xC3\xA9t\xC3\xA9", 5);
    tui_row_reset();
    EXPECT_EQ(tui_draw_input_line(3), 11);
    EXPECT_EQ(Row(), "\x1b[0;1;33mfilter: \x1b[0m\xC3\xA9t\xC3\xA9");
}

TEST_F(Render, InputLinePlacesWideAndCombiningCharacters)
{
    Screen(20, 4); // 17 visible columns after "] "
    const std::string wide = "\xE4\xB8\xAD";
    struct Case { const char *name; std::string text; int cursor; int scroll_before; int scroll, column; std::string shown; };
    // The cursor is a byte offset, while the scroll and the returned position are columns. In the
    // last case byte 25 is the ninth wide character, on columns 17 and 18. Keeping both in a
    // 17-column view takes a scroll of 18 - 17 + 1 = 2, and the cursor is drawn at 2 + 17 - 2 =
    // 17.
    const Case kCases[] = {
        {"wide", wide + wide, 6, 0, 0, 6, wide + wide},
        {"combining", "e\xCC\x81", 3, 0, 0, 3, "e\xCC\x81"},
        {"scrolled right by columns", Repeat(wide, 9), 27, 0, 2, 18, Repeat(wide, 8)},
        {"back at the start", Repeat(wide, 9), 0, 2, 0, 2, Repeat(wide, 8)},
        // The cursor on a wide character keeps it whole in view; the one cut by
        // the left edge shows its visible half as a blank.
        {"cut at the left edge", "a" + Repeat(wide, 9), 25, 0, 2, 17, " " + Repeat(wide, 8)},
    };
    for (const Case &c : kCases) {
        line_edit_set(&g_Tui.command_line, c.text.data(), (int)c.text.size());
        g_Tui.command_line.cursor = c.cursor;
        g_Tui.input_scroll = c.scroll_before;
        tui_row_reset();
        EXPECT_EQ(tui_draw_input_line(3), c.column) << c.name;
        EXPECT_EQ(g_Tui.input_scroll, c.scroll) << c.name;
        EXPECT_EQ(Row(), "\x1b[0;1m] \x1b[0m" + c.shown) << c.name;
    }
}

TEST_F(Render, RowMapStopsScrollingAtTheOldestLine)
{
    Screen(30, 6); // 4 output rows
    for (int i = 0; i < 6; i++)
        Line("line" + std::to_string(i));
    g_Tui.scroll_offset = 1;
    EXPECT_EQ(tui_fill_row_map(4), 4);
    EXPECT_EQ(g_Tui.row_map[0].line, 1);
    EXPECT_EQ(g_Tui.row_map[3].line, 4);

    g_Tui.scroll_offset = 50;
    g_Tui.new_lines = 3;
    EXPECT_EQ(tui_fill_row_map(4), 4);
    // Filling the map also clamps the offset: 6 rows less 4 on screen allow at most 2. The count
    // of new lines stays while the view is scrolled and is reset only at offset 0.
    EXPECT_EQ(g_Tui.scroll_offset, 2);
    EXPECT_EQ(g_Tui.row_map[0].line, 0);
    EXPECT_EQ(g_Tui.new_lines, 3);

    g_Tui.scroll_offset = 0;
    EXPECT_EQ(tui_fill_row_map(4), 4);
    EXPECT_EQ(g_Tui.new_lines, 0);
}

TEST_F(Render, RowMapSkipsFilteredLinesAndHoldsEveryRowOfALine)
{
    Screen(20, 6); // wrap width 9
    Line("short");
    Line("hidden");
    Line("0123456789abc"); // two rows
    line_edit_set(&g_Tui.filter, "S", 1);
    // The filter ignores case, so "S" finds "short" and nothing else; the return value is the
    // number of rows filled.
    EXPECT_EQ(tui_fill_row_map(4), 1);
    line_edit_set(&g_Tui.filter, "", 0);
    EXPECT_EQ(tui_fill_row_map(4), 4);
    const tui_row_ref kExpected[] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(g_Tui.row_map[i].line, kExpected[i].line);
        EXPECT_EQ(g_Tui.row_map[i].row, kExpected[i].row);
    }
}

TEST_F(Render, HelpPageCoversTheOutputArea)
{
    Screen(80, 24);
    g_Tui.help_shown = 1;
    std::string frame = Frame();
    EXPECT_NE(frame.find("\x1b[1;1H\x1b[0;1m telcon-tui key bindings\x1b[0m\x1b[K"), std::string::npos);
    // Key names are padded so that each description starts after 27 columns: 2 + 5 + 20 here, and
    // 2 + 14 + 11 for the longer name below.
    EXPECT_NE(frame.find("\x1b[3;1H  \x1b[0;1;36mEnter\x1b[0m" + std::string(20, ' ') + "send the command\x1b[K"),
              std::string::npos);
    EXPECT_NE(frame.find("\x1b[17;1H  \x1b[0;1;36mCtrl-C, Ctrl-D\x1b[0m" + std::string(11, ' ') + "clear the line, quit when it is empty\x1b[K"),
              std::string::npos);
    EXPECT_NE(frame.find("\x1b[19;1H\x1b[0;2m Press any key to close\x1b[0m\x1b[K"), std::string::npos);
    // Row 22 is the last output row on a 24-row screen. It has to be cleared too, or old output
    // would show below the help.
    EXPECT_NE(frame.find("\x1b[22;1H\x1b[K"), std::string::npos);
}
