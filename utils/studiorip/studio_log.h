// Run options and log output of the decompiler. g_Options lives for the whole
// run: main sets it from the command line, the loader settles its target
// directory, every writer reads it. Every message of the program goes through
// log_print or log_puts.
#pragma once

#include "ut_string.h"

enum {
    OPT_ORIKON_MOTION = 0x1, // -m: the second reading of motion-type bits 0x200..0x4000
    OPT_UV_BY_SIZE = 0x2,    // -u: texture coordinates divided by the size, not size - 1
    OPT_NO_LOG = 0x4,        // -l: no log output at all
    OPT_LAX_SIZE = 0x8,      // -V: a file size unlike the header's length only warns
    OPT_ANIMS_DIR = 0x10,    // -a: sequence SMDs go into "anims/"
    OPT_TEXTURES_DIR = 0x20, // -t: textures go into "textures/"
};

inline constexpr int STUDIO_PATH_SIZE = 1024;
inline constexpr int LOG_BUFFER_SIZE = 2048;

struct StudioOptions {
    unsigned flags;
    // Empty, or (once the loader has run) ending in '/'.
    char target_dir[STUDIO_PATH_SIZE];
};

extern StudioOptions g_Options;

// A text that begins with "ERROR:" goes to standard error, every other to
// standard output, each followed by a newline; nothing at all with -l.
// log_print cuts a longer message to LOG_BUFFER_SIZE - 1 characters.
void log_print(const char *fmt, ...) UT_PRINTF_FORMAT(1, 2);
void log_puts(const char *text);

void print_banner(void);
// The 50-dash line that closes the banner and every run.
void print_separator(void);
void print_usage(const char *program);
