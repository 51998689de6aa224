// Option scanner. Its state is process-global, as the scan runs once on the
// main thread at start-up; the cluster is the unread rest of an argument
// such as "-abc".
#include "ut_getopt.h"

#include <cstdio>
#include <cstring>

int Ut_optind = 1;
int Ut_optopt;
char *Ut_optarg;
int Ut_optreset;

namespace {

// Points into the argument strings, which must therefore outlive the scan. Empty means that the
// next call starts on the argument at Ut_optind.
const char *g_cluster = "";

const char *program_name(char *const argv[])
{
    return argv[0] ? argv[0] : "";
}

} // namespace

int Ut_getopt(int argc, char *const argv[], const char *optstring)
{
    if (!optstring)
        optstring = "";
    if (Ut_optreset || !*g_cluster) {
        Ut_optreset = 0;
        if (Ut_optind >= argc || !argv[Ut_optind] || argv[Ut_optind][0] != '-') {
            g_cluster = "";
            return -1;
        }
        const char *arg = argv[Ut_optind];
        Ut_optopt = static_cast<unsigned char>(arg[1]);
        // For a lone "-" the cluster stays on the terminator, as arg + 2 would lie past it.
        g_cluster = arg[1] ? arg + 2 : arg + 1;
        if (Ut_optopt == '-' && !*g_cluster) {
            Ut_optind++;
            return -1;
        }
        if (Ut_optopt == '\0') {
            if (!std::strchr(optstring, '-'))
                return -1;
            Ut_optopt = '-';
        }
    } else {
        Ut_optopt = static_cast<unsigned char>(*g_cluster++);
    }

    // ':' marks values in optstring, so it can't be an option letter itself.
    const char *spec = Ut_optopt == ':' ? nullptr : std::strchr(optstring, Ut_optopt);
    if (!spec) {
        // The index moves on only once the cluster is used up: after an unknown x in "-xa", the
        // next call reads a.
        if (!*g_cluster)
            Ut_optind++;
        std::fprintf(stderr, "%s: illegal option -- %c\n", program_name(argv), Ut_optopt);
        return '?';
    }
    if (spec[1] != ':') {
        Ut_optarg = nullptr;
        if (!*g_cluster)
            Ut_optind++;
        return Ut_optopt;
    }
    if (*g_cluster) {
        Ut_optarg = const_cast<char *>(g_cluster);
    } else if (spec[2] == ':') {
        // Tested before the index moves, so an optional value never takes the following argument.
        Ut_optarg = nullptr;
    } else if (++Ut_optind >= argc) {
        // Ut_optind has already reached argc, so the next call returns -1.
        g_cluster = "";
        std::fprintf(stderr, "%s: option requires an argument -- %c\n", program_name(argv),
                     Ut_optopt);
        return '?';
    } else {
        Ut_optarg = argv[Ut_optind];
    }
    Ut_optind++;
    g_cluster = "";
    return Ut_optopt;
}
