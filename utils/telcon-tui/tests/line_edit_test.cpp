/*
 * Checks the single-line editor and the command history that feeds it. Most editor tests build a
 * line with a given cursor, apply one key or call, and compare text, cursor and result code.
 * Cursors and lengths are byte offsets into UTF-8 text, so one step may move by up to four. The
 * history tests share a fixture holding the history, the edited line, the saved prefix and the
 * browse position, which must be carried together from one history_prev or history_next call to
 * the next.
 */
#include "line_edit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

key_event Char(uint32_t cp, int mods = 0) { return key_event{KEY_CHAR, mods, cp}; }
key_event Key(int type, int mods = 0) { return key_event{type, mods, 0}; }

// With `cursor` at -1 the cursor stays where line_edit_set puts it, at the end of the text. Any
// other value is stored unchecked, so it must be a byte offset within the text and on a character
// boundary.
line_edit Line(const std::string &text, int cursor = -1)
{
    line_edit ed;
    line_edit_set(&ed, text.data(), (int)text.size());
    if (cursor >= 0)
        ed.cursor = cursor;
    return ed;
}

std::string Text(const line_edit &ed) { return std::string(ed.text, (size_t)ed.length); }

} // namespace

TEST(LineEdit, KeysEditAndMove)
{
    // `result` is what line_edit_key returns: 0 for a key it does not handle, 1 for a movement, 2
    // for an edit. An editing key returns 2 even when the text stays as it was, as with backspace
    // at the start.
    struct Case {
        const char *name;
        std::string text;
        int cursor;
        key_event key;
        int result;
        std::string after;
        int cursor_after;
    };
    // Word commands first pass over separators, then over the word. In "map x; status" Alt-B goes
    // from 13 to 7, the start of "status", and Alt-D at 3 removes the blank and the "x", leaving
    // "map; status". Ctrl-D at the end of the line returns 0, unlike the other deleting keys that
    // find nothing to delete.
    const Case kCases[] = {
        {"insert at cursor", "ac", 1, Char('b'), 2, "abc", 2},
        {"shift does not change a character", "", 0, Char('A', KEY_MOD_SHIFT), 2, "A", 1},
        {"tab becomes blank", "ab", 1, Char('\t'), 2, "a b", 2},
        {"line feed kept on the command line", "ab", 1, Char('\n'), 2, "a\nb", 2},
        {"control ignored", "ab", 1, Char(0x07), 2, "ab", 1},
        {"C1 control ignored", "ab", 1, Char(0x85), 2, "ab", 1},
        {"surrogate ignored", "ab", 1, Char(0xD800), 2, "ab", 1},
        {"backspace over 4-byte character", "a\xF0\x9F\x98\x80", 5, Key(KEY_BACKSPACE), 2, "a", 1},
        {"backspace at start", "ab", 0, Key(KEY_BACKSPACE), 2, "ab", 0},
        {"left over 4-byte character", "a\xF0\x9F\x98\x80", 5, Key(KEY_LEFT), 1, "a\xF0\x9F\x98\x80", 1},
        {"right over 2-byte character", "\xC3\xA9x", 0, Key(KEY_RIGHT), 1, "\xC3\xA9x", 2},
        {"delete at cursor", "a\xC3\xA9x", 1, Key(KEY_DELETE), 2, "ax", 1},
        {"home", "abc", 2, Key(KEY_HOME), 1, "abc", 0},
        {"ctrl-end moves like end", "abc", 0, Key(KEY_END, KEY_MOD_CTRL), 1, "abc", 3},
        {"ctrl-a", "abc", 2, Char('a', KEY_MOD_CTRL), 1, "abc", 0},
        {"ctrl-e", "abc", 0, Char('e', KEY_MOD_CTRL), 1, "abc", 3},
        {"ctrl-d deletes next", "abc", 1, Char('d', KEY_MOD_CTRL), 2, "ac", 1},
        {"ctrl-d at end not handled", "abc", 3, Char('d', KEY_MOD_CTRL), 0, "abc", 3},
        {"ctrl-k", "abcd", 1, Char('k', KEY_MOD_CTRL), 2, "a", 1},
        {"ctrl-u", "abcd", 3, Char('u', KEY_MOD_CTRL), 2, "d", 0},
        {"ctrl-u at start still an edit", "ab", 0, Char('u', KEY_MOD_CTRL), 2, "ab", 0},
        {"other ctrl letter not handled", "ab", 1, Char('x', KEY_MOD_CTRL), 0, "ab", 1},
        {"alt-b", "map x; status", 13, Char('b', KEY_MOD_ALT), 1, "map x; status", 7},
        {"alt-f", "map x; status", 0, Char('f', KEY_MOD_ALT), 1, "map x; status", 3},
        {"alt-d", "map x; status", 3, Char('d', KEY_MOD_ALT), 2, "map; status", 3},
        {"other alt letter not handled", "ab", 1, Char('q', KEY_MOD_ALT), 0, "ab", 1},
        {"alt-backspace deletes word", "say hello", 9, Key(KEY_BACKSPACE, KEY_MOD_ALT), 2, "say ", 4},
        {"ctrl-delete deletes to word end", "say hello", 3, Key(KEY_DELETE, KEY_MOD_CTRL), 2, "say", 3},
        {"ctrl-left", "say hello", 9, Key(KEY_LEFT, KEY_MOD_CTRL), 1, "say hello", 4},
        {"alt-right", "say hello", 0, Key(KEY_RIGHT, KEY_MOD_ALT), 1, "say hello", 3},
        {"up not handled", "ab", 1, Key(KEY_UP), 0, "ab", 1},
        {"enter not handled", "ab", 1, Key(KEY_ENTER), 0, "ab", 1},
    };
    for (const Case &c : kCases) {
        line_edit ed = Line(c.text, c.cursor);
        // The last argument 1 keeps line feeds in the text; 0 turns them into blanks.
        EXPECT_EQ(line_edit_key(&ed, &c.key, 1), c.result) << c.name;
        EXPECT_EQ(Text(ed), c.after) << c.name;
        EXPECT_EQ(ed.cursor, c.cursor_after) << c.name;
        // The text must stay terminated after each key, including those that shorten it.
        EXPECT_EQ(ed.text[ed.length], '\0') << c.name;
    }
}

TEST(LineEdit, FilterFieldTurnsLineFeedsIntoBlanks)
{
    line_edit ed = Line("ab", 1);
    key_event lf = Char('\n');
    EXPECT_EQ(line_edit_key(&ed, &lf, 0), 2);
    EXPECT_EQ(Text(ed), "a b");
}

// The first Ctrl-W removes "status". The second starts behind "; ", so it removes those separators
// together with the "x" before them and stops at the blank after "map".
TEST(LineEdit, CtrlWDeletesWordsThenSeparators)
{
    line_edit ed = Line("map x; status");
    key_event w = Char('w', KEY_MOD_CTRL);
    line_edit_key(&ed, &w, 1);
    EXPECT_EQ(Text(ed), "map x; ");
    line_edit_key(&ed, &w, 1);
    EXPECT_EQ(Text(ed), "map ");
    EXPECT_EQ(ed.cursor, 4);
}

TEST(LineEdit, InsertStopsAtTheLengthLimit)
{
    const char euro[] = "\xE2\x82\xAC";
    // The limit is 4083 bytes, so 2 are free here and the 3-byte euro sign is refused whole rather
    // than cut. The key still counts as an edit and returns 2.
    line_edit ed = Line(std::string(4081, 'x'));
    EXPECT_EQ(line_edit_insert(&ed, euro, 3), 0);
    EXPECT_EQ(ed.length, 4081);
    key_event ch = Char(0x20AC);
    EXPECT_EQ(line_edit_key(&ed, &ch, 1), 2);
    EXPECT_EQ(ed.length, 4081);

    // 4080 + 3 fills the line exactly, and the terminator goes into the byte after the limit.
    ed = Line(std::string(4080, 'x'));
    EXPECT_EQ(line_edit_insert(&ed, euro, 3), 1);
    EXPECT_EQ(ed.length, LINE_EDIT_MAX);
    EXPECT_EQ(ed.text[LINE_EDIT_MAX], '\0');

    // Setting a longer text cuts it to the limit instead of refusing it, and the cursor ends up
    // behind the last byte kept.
    ed = Line(std::string(5000, 'y'));
    EXPECT_EQ(ed.length, LINE_EDIT_MAX);
    EXPECT_EQ(ed.cursor, LINE_EDIT_MAX);
}

TEST(LineEdit, DeleteRangeMovesTheCursor)
{
    struct Case { int cursor, from, to; std::string after; int cursor_after; };
    // A cursor behind the range moves back by its length, 5 - 2 = 3; one inside it lands on
    // `from`. A range reaching past the end (7 of 6 bytes) is ignored as a whole, not clipped.
    const Case kCases[] = {
        {5, 1, 3, "adef", 3},  // after the range
        {2, 1, 3, "adef", 1},  // inside it
        {0, 1, 3, "adef", 0},  // before it
        {2, 3, 3, "abcdef", 2}, // empty range
        {2, 4, 7, "abcdef", 2}, // past the end
    };
    for (const Case &c : kCases) {
        line_edit ed = Line("abcdef", c.cursor);
        line_edit_delete_range(&ed, c.from, c.to);
        EXPECT_EQ(Text(ed), c.after);
        EXPECT_EQ(ed.cursor, c.cursor_after);
    }
}

// `position` is the index of the entry shown; when it equals history.count, nothing is being
// browsed and the line is the user's own. `prefix` keeps the typed text that the search matches
// and that is restored at the end.
class History : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(history_init(&history), 1);
        line_edit_clear(&line);
        line_edit_clear(&prefix);
    }
    void TearDown() override { history_free(&history); }
    void Add(const std::string &s) { history_add(&history, s.data(), (int)s.size()); }
    // Stands for the user typing `s`. The position has to return to the end, or the next Prev()
    // would continue an earlier search with its old prefix.
    void Type(const std::string &s)
    {
        line = Line(s);
        position = history.count;
    }
    std::string Prev()
    {
        history_prev(&history, &line, &prefix, &position);
        return Text(line);
    }
    std::string Next()
    {
        history_next(&history, &line, &prefix, &position);
        return Text(line);
    }

    command_history history;
    line_edit line, prefix;
    int position = 0;
};

// The entries are 0 "map a", 1 "status", 2 "map b", 3 "map c", 4 "map b". Going back from 5 visits
// 4, 3, 2 and 0, as "status" does not begin with "ma". Going forward past entry 4 brings back "ma"
// with the cursor at its end.
TEST_F(History, PrefixSearchVisitsMatchesNewestFirstAndRestoresThePrefix)
{
    for (const char *s : {"map a", "status", "map b", "map c", "map b"})
        Add(s);
    Type("ma");
    EXPECT_EQ(Prev(), "map b");
    EXPECT_EQ(Prev(), "map c");
    EXPECT_EQ(Prev(), "map b"); // index 2, differs from "map c"
    EXPECT_EQ(Prev(), "map a");
    EXPECT_EQ(Prev(), "map a"); // nothing older
    EXPECT_EQ(position, 0);
    EXPECT_EQ(Next(), "map b");
    EXPECT_EQ(Next(), "map c");
    EXPECT_EQ(Next(), "map b");
    EXPECT_EQ(Next(), "ma");
    EXPECT_EQ(position, history.count);
    EXPECT_EQ(line.cursor, 2);
    EXPECT_EQ(Next(), "ma"); // not browsing: nothing happens
}

// Entry 1 matches the prefix but equals the line already shown, so stopping there would look as if
// the key did nothing. The search goes on to entry 0.
TEST_F(History, SkipsEntriesEqualToTheCurrentLine)
{
    Add("map a");
    Add("ma");
    Type("ma");
    EXPECT_EQ(Prev(), "map a");
    EXPECT_EQ(position, 0);
}

// Only a repeat of the newest entry is dropped: "status", "map", "status" remain, because the last
// one follows a different command.
TEST_F(History, EmptyAndRepeatedCommandsAreNotAdded)
{
    Add("");
    Add("status");
    Add("status");
    Add("map");
    Add("status");
    EXPECT_EQ(history.count, 3);
}

TEST_F(History, ThousandAndFirstCommandDropsTheOldest)
{
    // The commands are cmd0 to cmd1000. Adding the last one pushes out cmd0, and entries[0] is
    // still the oldest, so the rest have moved down by one.
    for (int i = 0; i < 1001; i++)
        Add("cmd" + std::to_string(i));
    ASSERT_EQ(history.count, HISTORY_CAPACITY);
    EXPECT_STREQ(history.entries[0], "cmd1");
    EXPECT_STREQ(history.entries[999], "cmd1000");
}

// A command may be longer than the line can hold. Loading it must respect the editor's limit and
// leave the cursor at the end of the cut text.
TEST_F(History, LoadedEntryIsCutToTheLineLimit)
{
    Add(std::string(5000, 'z'));
    Type("");
    EXPECT_EQ(Prev().size(), (size_t)LINE_EDIT_MAX);
    EXPECT_EQ(line.cursor, LINE_EDIT_MAX);
}
