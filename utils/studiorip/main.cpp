// Program entry: options, banner, then the pipeline of activity names, model
// loading and the writers. Every path out of main closes with the 50-dash line.
#include <cstring>

#include "activities.h"
#include "qc_writer.h"
#include "smd_writer.h"
#include "studio_log.h"
#include "studio_model.h"
#include "texture_writer.h"
#include "ut_getopt.h"
#include "ut_string.h"

enum { EXIT_OK = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };

// Returns the exit code of a run that has scanned its options.
static int run(int argc, char **argv)
{
    int positional = argc - Ut_optind;
    // A third argument is most likely a misplaced option: refuse it rather
    // than write somewhere the user did not ask for.
    if (positional < 1 || positional > 2) {
        print_usage(argv[0]);
        return EXIT_USAGE;
    }
    if (positional == 2) {
        const char *target = argv[Ut_optind + 1];
        if (std::strlen(target) >= STUDIO_PATH_SIZE - 1) {
            log_puts("ERROR: Destination path is too long.");
            return EXIT_FAILED;
        }
        Ut_strncpy(g_Options.target_dir, target, sizeof(g_Options.target_dir));
    }
    if (!load_activities(argv[0]))
        return EXIT_FAILED;
    if (!load_model(argv[Ut_optind]))
        return EXIT_FAILED;
    // Each writer reports its own failures; a failed one ends only itself,
    // and any failure makes the exit code.
    int written = write_qc();
    written &= write_reference_smds();
    written &= write_sequence_smds();
    written &= write_textures();
    log_puts("Done.");
    return written ? EXIT_OK : EXIT_FAILED;
}

int main(int argc, char **argv)
{
    int code = -1;
    int c;
    while (code < 0 && (c = Ut_getopt(argc, argv, "ahlmtuVv")) != -1) {
        switch (c) {
        case 'a': g_Options.flags |= OPT_ANIMS_DIR; break;
        case 'l': g_Options.flags |= OPT_NO_LOG; break;
        case 'm': g_Options.flags |= OPT_ORIKON_MOTION; break;
        case 't': g_Options.flags |= OPT_TEXTURES_DIR; break;
        case 'u': g_Options.flags |= OPT_UV_BY_SIZE; break;
        case 'V': g_Options.flags |= OPT_LAX_SIZE; break;
        case 'v':
            g_Options.flags = 0;
            print_banner();
            code = EXIT_USAGE;
            break;
        default: // -h and unknown letters, which the scanner has reported
            g_Options.flags = 0;
            print_banner();
            print_usage(argv[0]);
            code = EXIT_USAGE;
            break;
        }
    }
    if (code < 0) {
        print_banner();
        code = run(argc, argv);
    }
    print_separator();
    return code;
}
