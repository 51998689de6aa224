// Command line of telcon-tui: options, the server address, the usage and version
// texts and every command-line error message. Messages go to standard error
// behind argv[0]; -h and -v end the process here with exit code 0.
#include "run_config.h"

#include "telcon_conn.h"
#include "ut_getopt.h"
#include "ut_path.h"
#include "ut_string.h"

#include <cstdlib>
#include <cstring>

// Fills a run_config in a fixed order: defaults first, then the options through Ut_getopt, then at
// most one positional address, and last the display text built from the final host and port. The
// small parsers return 1 or 0 and write their results only on success, so a rejected text leaves
// the earlier setting alone. The first failure prints its message and ends the parse with 0.
enum { RUN_HOST_MAX = 255 };

static const char *const k_default_program = "telcon-tui";

// The defaults filled in for the address, -r and -b come from the same RUN_DEFAULT constants that
// parse_command_line starts from, so changing one changes both.
void print_usage(FILE *out, const char *program)
{
    std::fprintf(out,
                 "Usage: %s [-nm] [-p port] [-r ms] [-e command]... [-b lines] [host[:port]]\n"
                 "       %s -M\n"
                 "\n"
                 "Terminal client for the Brumel KVRT remote console (TELCON).\n"
                 "Enable it in the engine with \"telcon_enable 1\", it listens on telcon_address,\n"
                 "127.0.0.1:27000 by default, and serves one client at a time.\n"
                 "\n"
                 "  host[:port]  server address, IPv6 goes in brackets: [::1]:27000 (default: %s:%d)\n"
                 "  -p PORT      server port when the address doesn't have one\n"
                 "  -r MS        reconnect delay in milliseconds, 0 disables reconnecting (default: %d)\n"
                 "  -e CMD       send CMD every time the connection is up, can be repeated\n"
                 "  -b LINES     scrollback size in lines (default: %d)\n"
                 "  -n           no colors, also implied by the NO_COLOR environment variable\n"
                 "  -m           don't capture the mouse, keeps the terminal's own text selection\n"
                 "  -M           run as an MCP server speaking JSON-RPC on stdin and stdout instead\n"
                 "               of the TUI, the connection is opened by the telcon_connect tool\n"
                 "  -v           print version and exit\n"
                 "  -h           print this help and exit\n"
                 "\n"
                 "Press F1 inside for key bindings.\n",
                 program, program, RUN_DEFAULT_HOST, (int)RUN_DEFAULT_PORT,
                 (int)RUN_DEFAULT_RECONNECT_MS, (int)RUN_DEFAULT_SCROLLBACK);
}

// Accepts one optional sign and then digits up to the end of the text, within min and max
// inclusive. Blanks are not skipped, so "", "+", " 5" and "5x" all fail.
int parse_int_option(const char *text, int min, int max, int *result)
{
    if (!text)
        return 0;
    const char *p = text;
    int negative = 0;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return 0;
    // Accumulated in 64 bits and capped, so a long digit run cannot overflow.
    int64_t value = 0;
    // Digits past the cap are still consumed, so the end-of-text test below stays valid.
    // "99999999999" stops growing at 9999999999, which is already beyond any int and fails the
    // range test.
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (value <= INT64_C(0x7fffffff) + 1)
            value = value * 10 + (*p - '0');
    }
    if (*p != '\0')
        return 0;
    if (negative)
        value = -value;
    // Compared while still 64 bits wide; after this test the narrowing to int loses nothing.
    if (value < min || value > max)
        return 0;
    *result = (int)value;
    return 1;
}

// A port text: a whole decimal number 1..65535.
static int parse_port(const char *text, int *port)
{
    return parse_int_option(text, 1, 65535, port);
}

// length excludes the terminator, so the longest host, 255 characters, fills the array exactly.
// Rejecting length 0 is what makes "[]" and ":27000" invalid addresses.
static int copy_host(char host[256], const char *text, size_t length)
{
    if (length < 1 || length > RUN_HOST_MAX)
        return 0;
    std::memcpy(host, text, length);
    host[length] = '\0';
    return 1;
}

// Leaves *port untouched when the address has none, so the caller presets it with the fallback.
// "[::1]:27000" gives host "::1" and port 27000.
int parse_host_port(const char *text, char host[256], int *port)
{
    if (!text)
        return 0;
    if (text[0] == '[') {
        const char *close = std::strchr(text + 1, ']');
        if (!close)
            return 0;
        const char *rest = close + 1;
        if (*rest != '\0' && *rest != ':')
            return 0;
        // The port is checked before the host is copied, so a bad port changes neither output.
        int value = 0;
        if (*rest == ':' && !parse_port(rest + 1, &value))
            return 0;
        if (!copy_host(host, text + 1, (size_t)(close - (text + 1))))
            return 0;
        if (*rest == ':')
            *port = value;
        return 1;
    }
    // Only a single colon separates host from port; "::1" has a second one and falls through.
    // "host:" fails here, because an empty port text is not a number.
    const char *colon = std::strchr(text, ':');
    if (colon && !std::strchr(colon + 1, ':')) {
        int value = 0;
        if (!parse_port(colon + 1, &value))
            return 0;
        if (!copy_host(host, text, (size_t)(colon - text)))
            return 0;
        *port = value;
        return 1;
    }
    // No colon, or an unbracketed IPv6 literal: all of it is the host.
    return copy_host(host, text, std::strlen(text));
}

static void print_version()
{
    std::printf("telcon-tui build %d, commit %s, branch %s\n", Ut_build_number(),
                Ut_build_commit(), Ut_build_branch());
}

// Returns 0 so that the option loop can report and fail in one statement.
static int invalid_value(const char *program, int letter, const char *value)
{
    std::fprintf(stderr, "%s: invalid -%c value '%s'\n", program, letter, value);
    return 0;
}

// Does not return: -h and -v act as soon as they are scanned, and later arguments are never looked
// at.
static void exit_after(FILE *out)
{
    std::fflush(out);
    std::exit(0);
}

// Returns 1 with cfg complete, or 0 once a message is printed. The -e texts are kept as pointers
// into argv, which must outlive cfg.
int parse_command_line(run_config *cfg, int argc, char **argv)
{
    std::memset(cfg, 0, sizeof *cfg);
    std::strcpy(cfg->host, RUN_DEFAULT_HOST);
    cfg->port = RUN_DEFAULT_PORT;
    cfg->reconnect_delay = RUN_DEFAULT_RECONNECT_MS;
    cfg->mouse_capture = 1;
    cfg->scrollback_lines = RUN_DEFAULT_SCROLLBACK;
    // An empty NO_COLOR keeps colours on; any other value, even "0", turns them off.
    const char *no_color = std::getenv("NO_COLOR");
    cfg->colour = !(no_color && no_color[0]);
    // Points into cfg itself, so a plain copy of the struct would still refer to the original's
    // text.
    cfg->display = cfg->display_address;

    // Some exec paths leave argv[0] null; the scanner prints it in its messages.
    if (argc < 1 || !argv)
        argc = 0;
    else if (!argv[0])
        argv[0] = (char *)k_default_program;
    const char *program = argc > 0 ? argv[0] : k_default_program;

    // The scanner keeps its position in globals; resetting them starts this scan at argv[1].
    Ut_optind = 1;
    Ut_optreset = 1;
    // Kept apart from cfg until the address is read, so a port in the address wins over -p
    // wherever -p stands.
    int port = cfg->port;
    int letter;
    while ((letter = Ut_getopt(argc, argv, "b:e:hmMnp:r:v")) != -1) {
        const char *value = Ut_optarg;
        switch (letter) {
        case 'b':
            if (!parse_int_option(value, 100, 1000000, &cfg->scrollback_lines))
                return invalid_value(program, letter, value);
            break;
        case 'e':
            if (std::strlen(value) > TELCON_MAX_COMMAND)
                return invalid_value(program, letter, value);
            if (cfg->startup_command_count >= RUN_MAX_STARTUP_COMMANDS) {
                std::fprintf(stderr, "%s: too many -e commands, %d at most\n", program,
                             (int)RUN_MAX_STARTUP_COMMANDS);
                return 0;
            }
            cfg->startup_commands[cfg->startup_command_count++] = value;
            break;
        case 'h':
            print_usage(stdout, program);
            exit_after(stdout);
            break;
        case 'm':
            cfg->mouse_capture = 0;
            break;
        case 'M':
            cfg->mcp_mode = 1;
            break;
        case 'n':
            cfg->colour = 0;
            break;
        case 'p':
            if (!parse_port(value, &port))
                return invalid_value(program, letter, value);
            break;
        case 'r':
            if (!parse_int_option(value, 0, 3600000, &cfg->reconnect_delay))
                return invalid_value(program, letter, value);
            break;
        case 'v':
            print_version();
            exit_after(stdout);
            break;
        default: // '?': the scanner has printed its message
            print_usage(stderr, program);
            return 0;
        }
    }

    // Ut_optind is now the first argument that is not an option. With argc 0 the difference can be
    // negative, which neither test below matches.
    int positional = argc - Ut_optind;
    if (positional >= 2) {
        print_usage(stderr, program);
        return 0;
    }
    if (positional == 1) {
        const char *address = argv[Ut_optind];
        if (!parse_host_port(address, cfg->host, &port)) {
            std::fprintf(stderr, "%s: invalid address '%s'\n", program, address);
            return 0;
        }
    }
    cfg->port = port;
    // The host is stored without brackets; they return here so that "::1" with port 27000 reads
    // "[::1]:27000".
    const char *format = std::strchr(cfg->host, ':') ? "[%s]:%d" : "%s:%d";
    Ut_snprintf(cfg->display_address, sizeof cfg->display_address, format, cfg->host, cfg->port);
    return 1;
}
