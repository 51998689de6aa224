// File-system operations of the decompiler, one backend per platform
// (studio_fs_posix.cpp, studio_fs_win32.cpp).
#pragma once

#include <cstdint>
#include <cstdio>

// Returns 1 when the directory was created, 0 otherwise (it may already exist).
int fs_create_directory(const char *path);
// Returns 1 when path names an existing directory.
int fs_is_directory(const char *path);
// The size of an open file; returns 0 and leaves *size unchanged when it is unknown.
int fs_file_size(FILE *file, uint64_t *size);
