// Names and directories of the writers' output; see output_files.h.
#include "output_files.h"

#include "studio_model.h"
#include "ut_string.h"

void script_safe_name(char *dst, const char *field, size_t field_size)
{
    if (field_size == 0)
        return;
    size_t length = Ut_strnlen(field, field_size - 1);
    for (size_t i = 0; i < length; ++i) {
        char c = field[i];
        if (c == '"')
            c = '\'';
        else if (c == '\r' || c == '\n')
            c = ' ';
        else if (c == '/' && i > 0 && field[i - 1] == '*')
            c = '_';
        dst[i] = c;
    }
    dst[length] = '\0';
}

int make_output_directory(const char *dir)
{
    char path[STUDIO_PATH_SIZE];
    size_t length = Ut_strncpy(path, dir, sizeof(path));
    if (length >= sizeof(path))
        return 0;
    // A lone slash becomes empty here and counts as success, with nothing to create.
    if (length > 0 && (path[length - 1] == '/' || path[length - 1] == '\\'))
        path[--length] = '\0';
    return length == 0 || make_directory(path);
}

int close_output_file(FILE *file)
{
    // Asked before fclose, after which the stream may not be used.
    const bool failed = std::ferror(file) != 0;
    return (std::fclose(file) == 0) && !failed;
}
