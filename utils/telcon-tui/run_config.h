// The command line of telcon-tui turned into one run_config record, built once
// in main's frame and read by the chosen mode for the rest of the process.
#pragma once

#include <cstdint>
#include <cstdio>

enum {
    RUN_DEFAULT_PORT = 27000,
    RUN_DEFAULT_RECONNECT_MS = 3000,
    RUN_DEFAULT_SCROLLBACK = 20000,
    RUN_MAX_STARTUP_COMMANDS = 32,
};

#define RUN_DEFAULT_HOST "127.0.0.1"

struct run_config {
    char host[256];                // at most 255 characters
    int32_t port;                  // 1..65535
    int32_t reconnect_delay;       // ms; 0 = never reconnect automatically
    int32_t mouse_capture;
    // -e values in command-line order; they point into argv and are not copied
    const char *startup_commands[RUN_MAX_STARTUP_COMMANDS];
    int32_t startup_command_count;
    char display_address[300];     // "host:port", "[host]:port" for IPv6
    const char *display;           // points at display_address
    int32_t scrollback_lines;      // 100..1000000
    int32_t colour;
    int32_t mcp_mode;
};

// Fills cfg from the arguments; 1 on success, 0 on any error (its message is
// already printed). -h and -v print their text and end the process with code 0.
int parse_command_line(run_config *cfg, int argc, char **argv);
void print_usage(FILE *out, const char *program);
// 1 and *result when the whole text is a decimal number within [min, max];
// 0 and *result untouched otherwise.
int parse_int_option(const char *text, int min, int max, int *result);
// Splits "host", "host:port", "[v6]" or "[v6]:port" into host and port; the
// port is written only when the text has one. On 0 both are unspecified.
int parse_host_port(const char *text, char host[256], int *port);
