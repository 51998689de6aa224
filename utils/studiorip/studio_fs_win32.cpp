// File-system backend for Windows (the C runtime's ANSI path functions).
#include "studio_fs.h"

#include "studio_log.h"

#include <cstring>

#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

int fs_create_directory(const char *path)
{
    return _mkdir(path) == 0;
}

int fs_is_directory(const char *path)
{
    // A bare drive ("C:") does not stat; its root stands for it.
    char drive_root[4] = {path[0], ':', '\\', '\0'};
    if (path[0] != '\0' && path[1] == ':' && path[2] == '\0')
        path = drive_root;
    // The runtime's stat refuses "dir/" for an existing directory: drop the
    // final separators, keeping a root ("/", "C:/") whole.
    char trimmed[STUDIO_PATH_SIZE];
    size_t length = std::strlen(path);
    if (length > 1 && length < sizeof(trimmed) && (path[length - 1] == '/' || path[length - 1] == '\\')) {
        std::memcpy(trimmed, path, length + 1);
        while (length > 1 && (trimmed[length - 1] == '/' || trimmed[length - 1] == '\\') &&
               !(length == 3 && trimmed[1] == ':'))
            trimmed[--length] = '\0';
        path = trimmed;
    }
    struct _stati64 st;
    return _stati64(path, &st) == 0 && (st.st_mode & _S_IFDIR) != 0;
}

int fs_file_size(FILE *file, uint64_t *size)
{
    struct _stati64 st;
    if (_fstati64(_fileno(file), &st) != 0 || st.st_size < 0)
        return 0;
    *size = static_cast<uint64_t>(st.st_size);
    return 1;
}
