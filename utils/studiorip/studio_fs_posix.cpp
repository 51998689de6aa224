// File-system backend for POSIX systems.
#include "studio_fs.h"

#include <sys/stat.h>
#include <sys/types.h>

// Each operation is one mkdir, stat or fstat call reduced to 1 or 0; stat follows symbolic links,
// so a link to a directory passes.
int fs_create_directory(const char *path)
{
    return mkdir(path, 0777) == 0;
}

int fs_is_directory(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int fs_file_size(FILE *file, uint64_t *size)
{
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || st.st_size < 0)
        return 0;
    *size = static_cast<uint64_t>(st.st_size);
    return 1;
}
