// The loaded model: the main file, the textures file and the sequence-group
// files, each read whole into one buffer that lives until the process ends.
// load_model fills g_Model once and checks every record the writers reach, so
// that a record read through studio_read at a validated place always succeeds.
#pragma once

#include <cstddef>

#include "studio_format.h"
#include "studio_log.h"

struct StudioFile {
    unsigned char *data;
    size_t size; // the file system's size of the file
    char path[STUDIO_PATH_SIZE];
};

struct StudioModel {
    StudioFile main; // StudioHeader at offset 0
    // The file whose header lists the textures: the main file itself, or the
    // textures file when the main header's texture count is 0. Texture data and
    // skin table offsets are relative to it.
    StudioFile textures;
    StudioHeader header;         // the main header, hit box count as checked
    StudioHeader texture_header; // the header of textures
    // group_count entries (at least 1): groups[0] is the main file, groups[i]
    // the whole group file i. Sequence animation offsets are relative to them.
    StudioFile *groups;
    int group_count;
    char base_name[STUDIO_PATH_SIZE]; // the model file's name without directory and extension
};

extern StudioModel g_Model;

// Loads, checks and repairs the model at path into g_Model and settles
// g_Options.target_dir. Returns 0 after printing one "ERROR:" line.
int load_model(const char *path);
// A new malloc'd buffer with the whole file and its size; null when the file
// cannot be opened, sized, read or the buffer allocated.
unsigned char *read_whole_file(const char *path, size_t *size);
// Returns 1 when path was created or already is a directory, else 0.
int make_directory(const char *path);
