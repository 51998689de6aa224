// Activity name table: private copies of the lines of activities.txt, owned
// here and kept until the process ends.
#include "activities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "studio_log.h"
#include "ut_path.h"
#include "ut_string.h"

static char **s_Names;
static int s_Count;

enum { ACTIVITY_LINE_SIZE = 256 };

// Reads the next entry: at most ACTIVITY_LINE_SIZE - 1 characters of a line,
// without its line break. Returns 0 at the end of the file.
static int read_entry(FILE *file, char *line)
{
    int length = 0;
    int c = EOF;
    while (length < ACTIVITY_LINE_SIZE - 1 && (c = std::getc(file)) != EOF) {
        line[length++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    if (length == 0)
        return 0;
    if (length == ACTIVITY_LINE_SIZE - 1 && c != '\n') {
        // A line of exactly the buffer's length: its own line break must not
        // become an empty entry of its own and shift every later number.
        int next = std::getc(file);
        if (next == '\r') {
            int after = std::getc(file);
            if (after != '\n') {
                if (after != EOF)
                    std::ungetc(after, file);
                std::ungetc(next, file);
            }
        } else if (next != '\n' && next != EOF) {
            std::ungetc(next, file);
        }
    }
    line[length] = '\0';
    line[std::strcspn(line, "\r\n")] = '\0';
    return 1;
}

// Appends a copy of name; returns 0 when memory runs out (the table is unchanged).
static int add_entry(const char *name)
{
    char **grown = static_cast<char **>(std::realloc(s_Names, sizeof(char *) * (s_Count + 1)));
    if (!grown)
        return 0;
    s_Names = grown;
    size_t size = std::strlen(name) + 1;
    char *copy = static_cast<char *>(std::malloc(size));
    if (!copy)
        return 0;
    std::memcpy(copy, name, size);
    s_Names[s_Count++] = copy;
    return 1;
}

// Empties the table, so that a load always starts from nothing.
static void clear_entries(void)
{
    for (int i = 0; i < s_Count; ++i)
        std::free(s_Names[i]);
    std::free(s_Names);
    s_Names = nullptr;
    s_Count = 0;
}

int load_activities(const char *program)
{
    clear_entries();
    FILE *file = std::fopen("activities.txt", "rb");
    if (!file) {
        const char *dir = std::getenv("STUDIORIP_ACT_PATH");
        if (!dir) {
            log_print("ERROR: Couldn't find file activities.txt.\nPlace activities.txt beside %s or set "
                      "STUDIORIP_ACT_PATH environment variable.",
                      program);
            return 0;
        }
        char path[STUDIO_PATH_SIZE];
        // Cut to 1022 characters, which leaves room for the slash.
        Ut_strncpy(path, dir, sizeof(path) - 1);
        Ut_add_slash(path);
        Ut_strncat(path, "activities.txt", sizeof(path));
        file = std::fopen(path, "rb");
        if (!file) {
            log_puts("ERROR: Couldn't open file activities.txt.");
            return 0;
        }
    }
    char line[ACTIVITY_LINE_SIZE];
    while (read_entry(file, line)) {
        if (!add_entry(line)) {
            std::fclose(file);
            log_puts("ERROR: Couldn't allocate memory for activities strings.");
            return 0;
        }
    }
    std::fclose(file);
    return 1;
}

const char *activity_name(int index)
{
    if (index < 0 || index >= s_Count)
        return nullptr;
    return s_Names[index];
}

int activity_count(void)
{
    return s_Count;
}
