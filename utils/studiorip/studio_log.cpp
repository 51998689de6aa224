// Log routing, banner and usage text. Owns g_Options and the log buffer.
#include "studio_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Sends messages down one path: log_print formats into the shared s_LogBuffer and hands the result
// to log_puts, which picks the stream by the first six characters. Banner, separator and usage
// text go the same way, so OPT_NO_LOG silences them too. The flags start as zero, which leaves
// logging on until they are set.
StudioOptions g_Options;

static char s_LogBuffer[LOG_BUFFER_SIZE];

void log_puts(const char *text)
{
    if (g_Options.flags & OPT_NO_LOG)
        return;
    if (std::strncmp(text, "ERROR:", 6) == 0) {
        std::fprintf(stderr, "%s\n", text);
        std::fflush(stderr);
    } else {
        std::fprintf(stdout, "%s\n", text);
        // Flushed after every line, so that normal and error lines keep their order when both
        // streams lead to one place.
        std::fflush(stdout);
    }
}

void log_print(const char *fmt, ...)
{
    // Tested here as well as in log_puts, so that a silent run skips the formatting.
    if (g_Options.flags & OPT_NO_LOG)
        return;
    va_list args;
    va_start(args, fmt);
    // A message that does not fit is written cut, as Ut_vsnprintf leaves it.
    Ut_vsnprintf(s_LogBuffer, sizeof(s_LogBuffer), fmt, args);
    va_end(args);
    // Handed on as finished text: a percent sign in a path is not read as a format again.
    log_puts(s_LogBuffer);
}

static const char kDashes[] = "--------------------------------------------------";
// sizeof also counts the terminating zero, hence 51.
static_assert(sizeof(kDashes) == 51, "the separator line is 50 dashes");

void print_banner(void)
{
    log_puts("\nLongrun Studio Model Decompiler 1.2.1");
    log_puts("Written by the Longrun tools team.");
    log_puts(kDashes);
}

void print_separator(void)
{
    log_puts(kDashes);
}

void print_usage(const char *program)
{
    static const char *const kLines[] = {
        "\nnote:",
        "\tby default this decompiler aimed to support extended MDL10 format from Corvane/Delmora/Sablewood.",
        ("\tif you use an old Orikon Engine studio model compiler you may be need to edit .qc-file after "
         "decompilation."),
        "\noptions:",
        "\t-a\tplace files with animations to separate directory.",
        "\t-l\tdo not output logs.",
        "\t-m\tuse Orikon Engine-compatible motion types.",
        "\t-t\tplace texture files to separate directory.",
        "\t-u\tenable UV coords shifting for Quillon's and Kestrel-Coop's studio model compilers.",
        "\t-V\tignore some validation checks for broken models.",
        "\t-v\tshow version.",
        "\t-h\tthis message.",
    };
    log_print("usage: %s [-ahlmtuVv] <source_file>", program);
    log_print("       %s [-ahlmtuVv] <source_file> <target_directory>", program);
    for (const char *line : kLines)
        log_puts(line);
}
