#include "tui_fixture.h"

#include <string>

namespace {

const std::string kBegin = "\x1b[?2026h\x1b[?25l\x1b[0m";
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
    EXPECT_EQ(Frame(), kBegin +
        "\x1b[1;1H\x1b[K" +
        "\x1b[2;1H" + kTime + "\x1b[0mhello\x1b[K" +
        "\x1b[3;1H\x1b[0;1;30;42m ONLINE \x1b[0;7m h:1          F1 help \x1b[0m" +
        "\x1b[4;1H\x1b[0;1m] \x1b[0m\x1b[K" +
        "\x1b[4;3H\x1b[?25h\x1b[?2026l");
    EXPECT_EQ(g_Tui.dirty, 0);
    EXPECT_EQ(g_Tui.full_redraw, 0);

    EXPECT_EQ(Frame(), kBegin + "\x1b[4;3H\x1b[?25h\x1b[?2026l");

    Line("world");
    EXPECT_EQ(Frame(), kBegin +
        "\x1b[1;1H" + kTime + "\x1b[0mhello\x1b[K" +
        "\x1b[2;1H" + kTime + "\x1b[0mworld\x1b[K" +
        "\x1b[4;3H\x1b[?25h\x1b[?2026l");
}

TEST_F(Render, TooSmallScreenAndRepaintAfterEnlarging)
{
    struct Case { int columns, rows; std::string text; };
    const Case kCases[] = {{19, 10, "too small"}, {30, 3, "too small"}, {5, 10, "too s"}, {0, 10, ""}};
    for (const Case &c : kCases) {
        Screen(c.columns, c.rows);
        EXPECT_EQ(Frame(), kBegin + "\x1b[2J\x1b[H" + c.text + "\x1b[?2026l") << c.columns << "x" << c.rows;
        EXPECT_EQ(g_Tui.full_redraw, 1);
    }
    Screen(30, 4);
    Frame();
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
    EXPECT_EQ(tui_wrap(text.data(), (int)text.size(), width, -1, &start, &end), 3);
    const int kRanges[3][2] = {{0, 69}, {69, 138}, {138, 200}};
    for (int r = 0; r < 3; r++) {
        tui_wrap(text.data(), (int)text.size(), width, r, &start, &end);
        EXPECT_EQ(start, kRanges[r][0]);
        EXPECT_EQ(end, kRanges[r][1]);
    }
    tui_row_reset();
    tui_draw_line_row(0, 1);
    EXPECT_EQ(Row(), std::string(11, ' ') + text.substr(69, 69));
    EXPECT_EQ(g_Tui.current_column, 80);
}

TEST_F(Render, WrapCountsCodePointsNotBytes)
{
    const std::string e = "\xC3\xA9";   // one column, two bytes
    const std::string wide = "\xE4\xB8\xAD"; // drawn two columns wide, counted as one
    struct Case { std::string text; int width; int rows; };
    const Case kCases[] = {
        {"", 10, 1},
        {Repeat(e, 10), 10, 1},
        {Repeat(e, 11), 10, 2},
        {Repeat(wide, 20), 10, 2},
        {"abc\x01\x02", 3, 1},
        {"abcd", 1, 4},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(tui_wrap(c.text.data(), (int)c.text.size(), c.width, -1, nullptr, nullptr), c.rows) << c.text;
    std::string text = Repeat(e, 11);
    int start, end;
    tui_wrap(text.data(), (int)text.size(), 10, 1, &start, &end);
    EXPECT_EQ(start, 20);
    EXPECT_EQ(end, 22);
}

TEST_F(Render, PutTextDropsControlsAndClipsAtTheLastColumn)
{
    Screen(20, 4);
    tui_row_reset();
    tui_put_text("a\x1b" "b\xC2\x85" "c\xFF", 7);
    EXPECT_EQ(Row(), "abc\xEF\xBF\xBD");
    EXPECT_EQ(g_Tui.current_column, 4);
    tui_put_text("0123456789012345678901", 22);
    EXPECT_EQ(g_Tui.current_column, 20);
    EXPECT_EQ(Row(), "abc\xEF\xBF\xBD" "0123456789012345");
    tui_pad(5);
    EXPECT_EQ(g_Tui.current_column, 20);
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
    const std::string offline = "\x1b[0;1;37;41m OFFLINE \x1b[0;7m";
    const std::string online = "\x1b[0;1;30;42m ONLINE \x1b[0;7m";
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
        EXPECT_EQ(g_Tui.current_column, c.columns) << c.name;
    }
}

TEST_F(Render, InputLineScrollsToKeepTheCursorVisible)
{
    Screen(20, 4); // 17 visible columns after "] "
    std::string text = "abcdefghijklmnopqrstuvwxyz";
    line_edit_set(&g_Tui.command_line, text.data(), (int)text.size());
    tui_row_reset();
    EXPECT_EQ(tui_draw_input_line(3), 18);
    EXPECT_EQ(g_Tui.input_scroll, 10);
    EXPECT_EQ(Row(), "\x1b[0;1m] \x1b[0mklmnopqrstuvwxyz");

    g_Tui.command_line.cursor = 3;
    tui_row_reset();
    EXPECT_EQ(tui_draw_input_line(3), 2);
    EXPECT_EQ(g_Tui.input_scroll, 3);
    EXPECT_EQ(Row(), "\x1b[0;1m] \x1b[0mdefghijklmnopqrst");
}

TEST_F(Render, InputLineShowsLineFeedsAndTheFilterPrompt)
{
    line_edit_set(&g_Tui.command_line, "a\nb", 3);
    tui_row_reset();
    EXPECT_EQ(tui_draw_input_line(3), 5);
    EXPECT_EQ(Row(), "\x1b[0;1m] \x1b[0ma\x1b[0;2m\xE2\x86\xB5\x1b[0mb");

    tui_set_input_mode(TUI_MODE_FILTER);
    line_edit_set(&g_Tui.filter, "\xC3\xA9t\xC3\xA9", 5);
    tui_row_reset();
    EXPECT_EQ(tui_draw_input_line(3), 11);
    EXPECT_EQ(Row(), "\x1b[0;1;33mfilter: \x1b[0m\xC3\xA9t\xC3\xA9");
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
    EXPECT_NE(frame.find("\x1b[3;1H  \x1b[0;1;36mEnter\x1b[0m" + std::string(20, ' ') + "send the command\x1b[K"),
              std::string::npos);
    EXPECT_NE(frame.find("\x1b[17;1H  \x1b[0;1;36mCtrl-C, Ctrl-D\x1b[0m" + std::string(11, ' ') + "clear the line, quit when it is empty\x1b[K"),
              std::string::npos);
    EXPECT_NE(frame.find("\x1b[19;1H\x1b[0;2m Press any key to close\x1b[0m\x1b[K"), std::string::npos);
    EXPECT_NE(frame.find("\x1b[22;1H\x1b[K"), std::string::npos);
}
