// Line editor keys (emacs-like) over a byte cursor that always sits on a code
// point boundary, and the command history with its prefix search.
#include "line_edit.h"

#include "utf8_text.h"

#include "ut_utf8.h"

#include <cstdlib>
#include <cstring>

// Edits one bounded line in place and recalls earlier lines. line_edit_key takes a key, finds a
// target position with the word or code point helpers and hands it to move_cursor or delete_to;
// plain characters go to line_edit_insert_code_point. The edits keep the closing NUL in place,
// because the history functions compare the line as a C string. They load entries through
// line_edit_set, while the caller keeps the position and the prefix between calls.
void line_edit_clear(line_edit *ed)
{
    ed->text[0] = '\0';
    ed->length = 0;
    ed->cursor = 0;
}

void line_edit_set(line_edit *ed, const char *text, int length)
{
    if (length > LINE_EDIT_MAX)
        length = LINE_EDIT_MAX;
    if (length < 0)
        length = 0;
    // The source may be the editor's own text, so the copy has to allow overlap.
    std::memmove(ed->text, text, (size_t)length);
    ed->text[length] = '\0';
    ed->length = length;
    ed->cursor = length;
}

int line_edit_insert(line_edit *ed, const char *bytes, int n)
{
    if (n < 0 || ed->length + n > LINE_EDIT_MAX)
        return 0;
    // The extra byte carries the NUL along. Inserting b into "ac" at cursor 1 moves "c" and the
    // NUL one place right before b is copied in.
    std::memmove(ed->text + ed->cursor + n, ed->text + ed->cursor, (size_t)(ed->length - ed->cursor + 1));
    std::memcpy(ed->text + ed->cursor, bytes, (size_t)n);
    ed->length += n;
    ed->cursor += n;
    return 1;
}

void line_edit_delete_range(line_edit *ed, int from, int to)
{
    // Empty or reversed ranges change nothing, so a delete at either end of the line needs no
    // check by the caller.
    if (from < 0 || !(from < to && to <= ed->length))
        return;
    std::memmove(ed->text + from, ed->text + to, (size_t)(ed->length - to + 1));
    ed->length -= to - from;
    // Keeps the cursor on the same text. After deleting 2 to 5, a cursor at 7 moves to 4, one at 3
    // falls back to 2, and one at 1 stays.
    if (ed->cursor >= to)
        ed->cursor -= to - from;
    else if (ed->cursor > from)
        ed->cursor = from;
}

int line_edit_insert_code_point(line_edit *ed, uint32_t cp, int line_feeds)
{
    if (cp == '\t' || (cp == '\n' && !line_feeds))
        cp = ' ';
    if (cp != '\n' && !is_printable_code_point(cp))
        return 2;
    char bytes[4];
    // A character that would overfill the line is dropped, and the key still counts as taken.
    line_edit_insert(ed, bytes, Ut_utf8_encode(bytes, cp));
    return 2;
}

static bool is_word_separator(char c)
{
    // The separators are ASCII, and such bytes do not occur inside a longer UTF-8 sequence, so
    // scanning byte by byte still stops on code point boundaries.
    return c == ' ' || c == '\n' || c == ';';
}

int line_edit_word_left(const line_edit *ed, int pos)
{
    // Separators next to the cursor go first, then the word. In "ab cd; " from position 7 this
    // passes back to 5, then to 3, the start of cd.
    while (pos > 0 && is_word_separator(ed->text[pos - 1]))
        pos--;
    while (pos > 0 && !is_word_separator(ed->text[pos - 1]))
        pos--;
    return pos;
}

int line_edit_word_right(const line_edit *ed, int pos)
{
    while (pos < ed->length && is_word_separator(ed->text[pos]))
        pos++;
    while (pos < ed->length && !is_word_separator(ed->text[pos]))
        pos++;
    return pos;
}

static int next_position(const line_edit *ed)
{
    return (int)Ut_utf8_next(ed->text, (size_t)ed->length, (size_t)ed->cursor);
}

static int prev_position(const line_edit *ed)
{
    return (int)Ut_utf8_prev(ed->text, (size_t)ed->cursor);
}

static int move_cursor(line_edit *ed, int pos)
{
    ed->cursor = pos;
    return 1;
}

static int delete_to(line_edit *ed, int pos)
{
    // The target may lie on either side of the cursor; the range needs its lower end first.
    if (pos < ed->cursor)
        line_edit_delete_range(ed, pos, ed->cursor);
    else
        line_edit_delete_range(ed, ed->cursor, pos);
    return 2;
}

static int ctrl_letter(line_edit *ed, uint32_t letter)
{
    switch (letter) {
    case 'a': return move_cursor(ed, 0);
    case 'e': return move_cursor(ed, ed->length);
    // At the end of the line Ctrl-D is reported as not handled, unlike the other deletes, so the
    // caller can give it another meaning.
    case 'd': return ed->cursor < ed->length ? delete_to(ed, next_position(ed)) : 0;
    case 'k': return delete_to(ed, ed->length);
    case 'u': return delete_to(ed, 0);
    case 'w': return delete_to(ed, line_edit_word_left(ed, ed->cursor));
    default: return 0;
    }
}

static int alt_letter(line_edit *ed, uint32_t letter)
{
    switch (letter) {
    case 'b': return move_cursor(ed, line_edit_word_left(ed, ed->cursor));
    case 'f': return move_cursor(ed, line_edit_word_right(ed, ed->cursor));
    case 'd': return delete_to(ed, line_edit_word_right(ed, ed->cursor));
    default: return 0;
    }
}

int line_edit_key(line_edit *ed, const key_event *ev, int line_feeds)
{
    // Either modifier turns the arrows, Backspace and Delete from single characters to whole
    // words.
    const int word = ev->modifiers & (KEY_MOD_ALT | KEY_MOD_CTRL);
    switch (ev->type) {
    case KEY_CHAR:
        // Ctrl is tested before Alt, so an event carrying both is treated as a Ctrl letter.
        if (ev->modifiers & KEY_MOD_CTRL)
            return ctrl_letter(ed, ev->code_point);
        if (ev->modifiers & KEY_MOD_ALT)
            return alt_letter(ed, ev->code_point);
        return line_edit_insert_code_point(ed, ev->code_point, line_feeds);
    case KEY_BACKSPACE:
        return delete_to(ed, word ? line_edit_word_left(ed, ed->cursor) : prev_position(ed));
    case KEY_DELETE:
        return delete_to(ed, word ? line_edit_word_right(ed, ed->cursor) : next_position(ed));
    case KEY_LEFT:
        return move_cursor(ed, word ? line_edit_word_left(ed, ed->cursor) : prev_position(ed));
    case KEY_RIGHT:
        return move_cursor(ed, word ? line_edit_word_right(ed, ed->cursor) : next_position(ed));
    case KEY_HOME:
        return move_cursor(ed, 0);
    case KEY_END:
        return move_cursor(ed, ed->length);
    default:
        return 0;
    }
}

int history_init(command_history *h)
{
    h->count = 0;
    h->entries = (char **)std::calloc(HISTORY_CAPACITY, sizeof(char *));
    // Without the array, history_add returns early and the count stays 0, so editing goes on
    // without history.
    h->capacity = h->entries ? HISTORY_CAPACITY : 0;
    return h->entries != nullptr;
}

void history_free(command_history *h)
{
    for (int i = 0; i < h->count; i++)
        std::free(h->entries[i]);
    std::free(h->entries);
    h->entries = nullptr;
    h->count = 0;
    h->capacity = 0;
}

void history_add(command_history *h, const char *text, int length)
{
    if (length <= 0 || !h->entries)
        return;
    if (h->count > 0) {
        const char *newest = h->entries[h->count - 1];
        // Compares with the newest entry alone; the same line may appear again further back.
        if ((int)std::strlen(newest) == length && std::memcmp(newest, text, (size_t)length) == 0)
            return;
    }
    // The copy is made before the oldest entry is dropped, so a failed allocation loses nothing.
    char *copy = (char *)std::malloc((size_t)length + 1);
    if (!copy)
        return;
    std::memcpy(copy, text, (size_t)length);
    copy[length] = '\0';
    if (h->count == h->capacity) {
        std::free(h->entries[0]);
        // The remaining entries move down one index, so a browsing position kept across this call
        // refers to the next newer entry.
        std::memmove(h->entries, h->entries + 1, sizeof(char *) * (size_t)(h->count - 1));
        h->count--;
    }
    h->entries[h->count++] = copy;
}

// An entry the search may stop at: it starts with the prefix and would change the line.
static bool history_matches(const char *entry, const line_edit *line, const line_edit *prefix)
{
    return std::strncmp(entry, prefix->text, (size_t)prefix->length) == 0 && std::strcmp(entry, line->text) != 0;
}

static void history_load(command_history *h, line_edit *line, int *position, int index)
{
    *position = index;
    line_edit_set(line, h->entries[index], (int)std::strlen(h->entries[index]));
}

void history_prev(command_history *h, line_edit *line, line_edit *prefix, int *position)
{
    // Browsing starts here: the typed text is saved as the prefix, and later steps keep matching
    // it rather than the recalled line.
    if (*position >= h->count) {
        *position = h->count;
        line_edit_set(prefix, line->text, line->length);
    }
    // With entries sv_a, map, sv_b and the prefix sv, the first call loads sv_b and the second
    // sv_a. With no older match, line and position stay as they are.
    for (int i = *position - 1; i >= 0; i--) {
        if (history_matches(h->entries[i], line, prefix)) {
            history_load(h, line, position, i);
            return;
        }
    }
}

void history_next(command_history *h, line_edit *line, line_edit *prefix, int *position)
{
    if (*position >= h->count)
        return;
    for (int i = *position + 1; i < h->count; i++) {
        if (history_matches(h->entries[i], line, prefix)) {
            history_load(h, line, position, i);
            return;
        }
    }
    *position = h->count;
    // Past the newest match the typed text comes back, and the position again says that browsing
    // is over.
    line_edit_set(line, prefix->text, prefix->length);
}
