// platform_probe: drives the console and standard-input layer the way the modes
// do and prints what it sees, one line per event, for the tests that run it in a
// pseudo-terminal or behind pipes.
//   platform_probe [-m]   terminal: "key TYPE MODS CODEPOINT", "size COLS ROWS", "quit"; 'q' ends
//   platform_probe -M     MCP mode: "data BYTES" per piece taken, then "end" or "quit"
#include "platform.h"

#include <cstdio>
#include <cstring>

static void say(const char *text)
{
    console_write_utf8(text, (int)std::strlen(text));
}

static int run_terminal(int mouse)
{
    if (!console_setup(mouse))
        return 1;
    say("ready\r\n");
    for (;;) {
        int bits = wait_for_events(SOCKET_NONE, 5000, 0);
        char line[96];
        if (bits & WAIT_QUIT) {
            say("quit\r\n");
            break;
        }
        if (bits & WAIT_RESIZE) {
            int columns, rows;
            console_size(&columns, &rows);
            std::snprintf(line, sizeof line, "size %d %d\r\n", columns, rows);
            say(line);
        }
        key_event events[KEY_TAKE_MAX];
        int n = key_queue_take(events);
        for (int i = 0; i < n; ++i) {
            if (events[i].type == KEY_CHAR && events[i].modifiers == 0 && events[i].code_point == 'q') {
                console_restore();
                return 0;
            }
            std::snprintf(line, sizeof line, "key %d %d %u\r\n", (int)events[i].type,
                          (int)events[i].modifiers, (unsigned)events[i].code_point);
            say(line);
        }
    }
    console_restore();
    return 0;
}

static int run_mcp()
{
    if (!mcp_platform_start())
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        int bits = wait_for_events(SOCKET_NONE, 5000, 0);
        if (bits & WAIT_QUIT) {
            std::puts("quit");
            return 0;
        }
        if (!(bits & WAIT_INPUT))
            continue;
        unsigned char buffer[STDIN_TAKE_MAX];
        int n;
        while ((n = stdin_take(buffer)) > 0)
            std::printf("data %d\n", n);
        std::fflush(stdout);
        if (n < 0) {
            std::puts("end");
            return 0;
        }
    }
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "-M") == 0)
        return run_mcp();
    return run_terminal(!(argc > 1 && std::strcmp(argv[1], "-m") == 0));
}
