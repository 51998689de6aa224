/*
 * Tests the state behind the screen: how text becomes scrollback lines, how the scroll offset
 * follows arriving lines, and which lines a filter leaves visible. Text goes in through
 * tui_add_text, tui_add_line or tui_add_message, and the results are read from g_Tui. The filter
 * tests compare the index behind tui_visible_count and tui_visible_line with a plain walk over the
 * scrollback. Calling tui_visible_count is part of the work, since it carries an unfinished filter
 * scan further.
 */
#include "tui_fixture.h"

#include <string>
#include <vector>

namespace {

class View : public TuiTest {};

} // namespace

TEST_F(View, TextIsCutIntoLinesAtEachLineFeed)
{
    struct Case { std::string text; int lines; std::string last; };
    // A line feed ends a line, so one at the very end opens no empty line after it. Tabs are
    // expanded to the next multiple of 8, control characters are dropped and an invalid byte
    // becomes U+FFFD. A line holds at most 16383 bytes; the rest of a longer one is dropped and
    // not carried into a second line.
    const Case kCases[] = {
        {"one", 1, "one"},
        {"one\n", 1, "one"},
        {"one\ntwo", 2, "two"},
        {"one\n\ntwo\n", 3, "two"},
        {"\n", 1, ""},
        {"tab\there", 1, "tab     here"},
        {"\n\n", 2, ""},
        {"a\xC3\xA9\nb", 2, "b"},
        {"caf\xC3\xA9", 1, "caf\xC3\xA9"},
        {"x\x01y\nz\n", 2, "z"},
        {"one\n\x1b[1mbold", 2, "[1mbold"},
        {"ok\nbad \xFF", 2, "bad \xEF\xBF\xBD"},
        {std::string(16383, 'w') + "\n", 1, std::string(16383, 'w')},
        {std::string(20000, 'w'), 1, std::string(16383, 'w')},
    };
    for (const Case &c : kCases) {
        tui_clear_lines();
        tui_add_text(TUI_KIND_CONSOLE, c.text.data(), (int)c.text.size());
        // Stops the test on a wrong count, because the next check uses the count as an index.
        ASSERT_EQ(g_Tui.lines.count, c.lines) << c.text;
        EXPECT_EQ(LineText(c.lines - 1), c.last) << c.text;
    }
    tui_clear_lines();
    tui_add_text(TUI_KIND_CONSOLE, "one\n\ntwo", 8);
    EXPECT_EQ(LineText(1), "");
}

TEST_F(View, LinesCarryKindAndLocalTime)
{
    g_Tui.dirty = 0;
    tui_add_message(TUI_KIND_INFO, "connected to %s", "127.0.0.1:27000");
    scrollback_line *line = scrollback_at(&g_Tui.lines, 0);
    EXPECT_STREQ(line->text, "-- connected to 127.0.0.1:27000");
    EXPECT_EQ(line->kind, TUI_KIND_INFO);
    // The time comes from the clock, so only its hh:mm:ss shape can be checked.
    ASSERT_EQ(std::strlen(line->time), 8u);
    EXPECT_EQ(line->time[2], ':');
    EXPECT_EQ(line->time[5], ':');
    EXPECT_EQ(g_Tui.dirty, 1);
}

TEST_F(View, MessagesAreCutAt1020Bytes)
{
    tui_add_message(TUI_KIND_ERROR, "%s", std::string(3000, 'e').c_str());
    // The "-- " in front takes 3 bytes, which with 1020 of message makes 1023.
    EXPECT_EQ(scrollback_at(&g_Tui.lines, 0)->length, 1023);
}

TEST_F(View, ScrolledViewStaysStillWhileLinesArrive)
{
    Screen(20, 6); // wrap width 9, 4 output rows
    for (int i = 0; i < 10; i++)
        tui_add_line(TUI_KIND_CONSOLE, "x", 1);
    tui_scroll(2);
    ASSERT_EQ(g_Tui.scroll_offset, 2);
    tui_fill_row_map(4);
    tui_row_ref before = g_Tui.row_map[0];

    tui_add_line(TUI_KIND_CONSOLE, "0123456789ab", 12); // two rows
    // The offset counts wrapped rows and grows by the 2 rows of the new line, while new_lines
    // counts lines and grows by 1. Without that shift the same offset from the bottom would show
    // later rows.
    EXPECT_EQ(g_Tui.scroll_offset, 4);
    EXPECT_EQ(g_Tui.new_lines, 1);
    tui_fill_row_map(4);
    EXPECT_EQ(g_Tui.row_map[0].line, before.line);
    EXPECT_EQ(g_Tui.row_map[0].row, before.row);

    // Lines the filter hides move nothing.
    line_edit_set(&g_Tui.filter, "zz", 2);
    tui_add_line(TUI_KIND_CONSOLE, "hidden", 6);
    EXPECT_EQ(g_Tui.scroll_offset, 4);
    EXPECT_EQ(g_Tui.new_lines, 1);
}

TEST_F(View, FollowingViewTakesNoOffset)
{
    tui_add_line(TUI_KIND_CONSOLE, "a", 1);
    EXPECT_EQ(g_Tui.scroll_offset, 0);
    EXPECT_EQ(g_Tui.new_lines, 0);
}

TEST_F(View, TotalRowsCountVisibleLinesWithCachedWidths)
{
    Screen(20, 6);
    tui_add_line(TUI_KIND_CONSOLE, "abcdefghijkl", 12); // 2 rows at width 9
    tui_add_line(TUI_KIND_CONSOLE, "xyz", 3);
    EXPECT_EQ(tui_total_rows(), 3);
    EXPECT_EQ(scrollback_at(&g_Tui.lines, 0)->wrap_width, 9);
    // Each line keeps its row count together with the width it was made for. A different width has
    // to make it count again: 12 characters at width 4 take 3 rows, plus 1 for "xyz".
    g_Tui.columns = 15; // width 4
    EXPECT_EQ(tui_total_rows(), 4);
    line_edit_set(&g_Tui.filter, "XY", 2);
    EXPECT_EQ(tui_total_rows(), 1);
}

TEST_F(View, ClampLimitsTheOffsetToTheOldestRow)
{
    Screen(30, 6);
    for (int i = 0; i < 10; i++)
        tui_add_line(TUI_KIND_CONSOLE, "x", 1);
    tui_scroll(100);
    // Ten rows less the 4 on screen leave 6 to scroll; reaching the bottom again also clears the
    // new-line count.
    EXPECT_EQ(g_Tui.scroll_offset, 6);
    g_Tui.new_lines = 3;
    tui_scroll(-100);
    EXPECT_EQ(g_Tui.scroll_offset, 0);
    EXPECT_EQ(g_Tui.new_lines, 0);
    // Two steps of 2^30 add up to one more than a 32-bit int can hold, so the offset must be
    // clamped in each call.
    tui_scroll(1 << 30);
    tui_scroll(1 << 30);
    EXPECT_EQ(g_Tui.scroll_offset, 6);
}

TEST_F(View, StatusKeyChangeMarksTheScreenDirty)
{
    g_Tui.dirty = 0;
    tui_update_status_key();
    // Disconnected without a retry gives key 0, a real value, so the key has to start out as
    // something else for this first update to mark the screen.
    EXPECT_EQ(g_Tui.status_key, 0);
    EXPECT_EQ(g_Tui.dirty, 1);
    g_Tui.dirty = 0;
    tui_update_status_key();
    EXPECT_EQ(g_Tui.dirty, 0);
    g_Tui.retrying = 1;
    tui_update_status_key();
    EXPECT_EQ(g_Tui.status_key, 8);
    EXPECT_EQ(g_Tui.dirty, 1);
}

namespace {

// The visible lines as the view walks them, and as a walk over every line finds them.
std::vector<int> IndexedLines()
{
    std::vector<int> lines;
    // Use this only once the scan is finished: each call of tui_visible_count may scan further,
    // and older matches go in front and shift what k refers to.
    for (int k = 0; k < tui_visible_count(); k++)
        lines.push_back(tui_visible_line(k));
    return lines;
}

std::vector<int> MatchingLines()
{
    std::vector<int> lines;
    for (int i = 0; i < g_Tui.lines.count; i++)
        if (tui_line_visible(scrollback_at(&g_Tui.lines, i)))
            lines.push_back(i);
    return lines;
}

} // namespace

TEST_F(View, FilterIndexFollowsEditsArrivalsAndEviction)
{
    auto add = [](int from, int to) {
        for (int i = from; i < to; i++) {
            std::string text = (i % 3 == 0 ? "Even " : "odd ") + std::to_string(i);
            tui_add_line(TUI_KIND_CONSOLE, text.data(), (int)text.size());
        }
    };
    auto filter = [](const char *text) { line_edit_set(&g_Tui.filter, text, (int)std::strlen(text)); };
    add(0, 150); // the ring of 100 keeps lines 50..149
    // The steps narrow the filter, change its case, widen it, swap it for an unrelated one and
    // empty it, so an index carried over wrongly from the step before would show.
    const char *kSteps[] = {"e", "ev", "EVEN", "eve", "d 1", "", "d 1", "7"};
    for (const char *step : kSteps) {
        filter(step);
        EXPECT_EQ(IndexedLines(), MatchingLines()) << step;
        add(150, 190); // evicts while the filter holds
        EXPECT_EQ(IndexedLines(), MatchingLines()) << step;
    }
    filter("odd");
    // Builds the index for "odd" first, so that clearing the lines has something to discard.
    tui_visible_count();
    tui_clear_lines();
    EXPECT_EQ(tui_visible_count(), 0);
    add(0, 10);
    EXPECT_EQ(IndexedLines(), MatchingLines());
    // Of 0 to 9, the multiples of 3 (0, 3, 6, 9) get the other word, which leaves 6.
    EXPECT_EQ(IndexedLines().size(), 6u);
}

TEST_F(View, NewFilterIsScannedNewestFirstOverSeveralFrames)
{
    auto add = [](int from, int to) {
        for (int i = from; i < to; i++) {
            std::string text = (i % 2 ? "odd " : "even ") + std::to_string(i);
            tui_add_line(TUI_KIND_CONSOLE, text.data(), (int)text.size());
        }
    };
    add(0, 100);
    g_Tui.filter_scan_lines = 30;
    line_edit_set(&g_Tui.filter, "odd", 3);
    EXPECT_EQ(tui_visible_count(), 15);
    EXPECT_TRUE(tui_filter_pending());
    EXPECT_EQ(tui_visible_line(0), 71);
    add(100, 120); // evicts unscanned lines
    EXPECT_EQ(tui_visible_count(), 40);
    EXPECT_EQ(tui_visible_count(), 50);
    EXPECT_FALSE(tui_filter_pending());
    EXPECT_EQ(IndexedLines(), MatchingLines());

    // A frame drawn while the scan is under way asks for the next one.
    line_edit_set(&g_Tui.filter, "even", 4);
    tui_render();
    EXPECT_EQ(g_Tui.dirty, 1);
    // At 30 lines a share, the 100 lines take four frames (30, 30, 30 and 10), and the last one
    // leaves nothing to redraw.
    tui_render();
    tui_render();
    tui_render();
    EXPECT_EQ(g_Tui.dirty, 0);
    EXPECT_EQ(IndexedLines(), MatchingLines());
}
