// Scrollback ring: entry (oldest + i) mod capacity holds logical line i.
#include "scrollback.h"

#include "ut_string.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// Keeps the newest lines in an entry array allocated once, so a push never moves other entries.
// scrollback_push fills free entries until count reaches capacity, then overwrites the entry at
// oldest and advances oldest. scrollback_at maps logical to physical index for clearing and
// appending alike. scrollback_init must run first, and scrollback_free leaves a zeroed record that
// scrollback_push refuses.
int scrollback_init(scrollback *sb, int capacity)
{
    std::memset(sb, 0, sizeof *sb);
    if (capacity <= 0)
        return 0;
    sb->entries = (scrollback_line *)std::calloc((size_t)capacity, sizeof(scrollback_line));
    if (!sb->entries)
        return 0;
    sb->capacity = capacity;
    return 1;
}

void scrollback_clear(scrollback *sb)
{
    for (int i = 0; i < sb->count; i++) {
        scrollback_line *line = scrollback_at(sb, i);
        std::free(line->text);
        line->text = nullptr;
        line->capacity = 0;
    }
    sb->oldest = 0;
    sb->count = 0;
}

void scrollback_free(scrollback *sb)
{
    scrollback_clear(sb);
    std::free(sb->entries);
    std::memset(sb, 0, sizeof *sb);
}

// Needs a capacity above 0, as the remainder divides by it. With capacity 5 and oldest 3, index 4
// gives 7 % 5 = entry 2.
scrollback_line *scrollback_at(scrollback *sb, int index)
{
    return &sb->entries[(sb->oldest + index) % sb->capacity];
}

scrollback_line *scrollback_push(scrollback *sb, int kind, const char *time, const char *text, int length)
{
    // INT_MAX is refused because length + 1, for the NUL, would overflow.
    if (!sb->entries || length < 0 || length == INT_MAX)
        return nullptr;
    scrollback_line *line;
    char *copy;
    if (sb->count == sb->capacity) {
        // The oldest line's memory takes the new text: as it is when the text
        // fits without wasting much of it, else resized (a failed realloc
        // leaves that line as it was).
        line = &sb->entries[sb->oldest];
        const int need = length + 1;
        copy = line->text;
        // With 300 bytes held, a need of 80 shrinks the block (150 > 144), while a need of 90
        // keeps it (150 > 154 fails).
        if (line->capacity < need || line->capacity / 2 > need + 64) {
            copy = (char *)std::realloc(line->text, (size_t)need);
            if (!copy)
                return nullptr;
            line->capacity = need;
        }
        sb->oldest = sb->oldest + 1 == sb->capacity ? 0 : sb->oldest + 1;
    } else {
        copy = (char *)std::malloc((size_t)length + 1);
        if (!copy)
            return nullptr;
        // Index count is the first free entry, so this must come before count grows.
        line = scrollback_at(sb, sb->count);
        line->capacity = length + 1;
        sb->count++;
    }
    std::memcpy(copy, text, (size_t)length);
    copy[length] = '\0';
    line->text = copy;
    line->length = length;
    line->kind = kind;
    int i = 0;
    for (; time && i < (int)sizeof line->time - 1 && time[i]; i++)
        line->time[i] = time[i];
    line->time[i] = '\0';
    line->wrap_width = 0;
    line->row_count = 1;
    return line;
}
