// Scrollback ring: entry (oldest + i) mod capacity holds logical line i.
#include "scrollback.h"

#include "ut_string.h"

#include <cstdlib>
#include <cstring>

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

scrollback_line *scrollback_at(scrollback *sb, int index)
{
    return &sb->entries[(sb->oldest + index) % sb->capacity];
}

scrollback_line *scrollback_push(scrollback *sb, int kind, const char *time, const char *text, int length)
{
    if (!sb->entries || length < 0)
        return nullptr;
    scrollback_line *line;
    char *copy;
    if (sb->count == sb->capacity) {
        // The oldest line's memory takes the new text; a failed realloc leaves
        // that line as it was.
        line = &sb->entries[sb->oldest];
        copy = (char *)std::realloc(line->text, (size_t)length + 1);
        if (!copy)
            return nullptr;
        sb->oldest = sb->oldest + 1 == sb->capacity ? 0 : sb->oldest + 1;
    } else {
        copy = (char *)std::malloc((size_t)length + 1);
        if (!copy)
            return nullptr;
        line = scrollback_at(sb, sb->count);
        sb->count++;
    }
    std::memcpy(copy, text, (size_t)length);
    copy[length] = '\0';
    line->text = copy;
    line->length = length;
    line->kind = kind;
    Ut_strncpy(line->time, time ? time : "", sizeof line->time);
    line->wrap_width = 0;
    line->row_count = 1;
    return line;
}
