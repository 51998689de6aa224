// fake_telcon: the fake TELCON server as a program for end-to-end tests that run
// the built telcon-tui. It prints "listening on 127.0.0.1:PORT" once it listens,
// greets every client, answers each command with PRNT "> command\n" and exits
// after its lifetime (so a test that dies cannot leave it behind).
//
//   fake_telcon [-p port] [-d delay_ms] [-n server_name] [-g greeting] [-x] [-t seconds]
//     -p  port to listen on (default: any free port)
//     -d  pause between accepting a client and its first frame
//     -n  server name sent in an ADON frame
//     -g  console text sent in a PRNT frame (default "fake telcon ready\n")
//     -x  do not answer commands
//     -t  lifetime in seconds (default 300)
#include "fake_telcon_server.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static int usage()
{
    std::fputs("usage: fake_telcon [-p port] [-d delay_ms] [-n server_name] [-g greeting] [-x] [-t seconds]\n",
               stderr);
    return 2;
}

int main(int argc, char **argv)
{
    int port = 0;
    int delay_ms = 0;
    int lifetime_s = 300;
    bool echo = true;
    std::string name;
    std::string greeting = "fake telcon ready\n";
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "-x") == 0) {
            echo = false;
            continue;
        }
        if (a[0] != '-' || a[1] == '\0' || a[2] != '\0' || i + 1 >= argc)
            return usage();
        const char *value = argv[++i];
        switch (a[1]) {
        case 'p': port = std::atoi(value); break;
        case 'd': delay_ms = std::atoi(value); break;
        case 'n': name = value; break;
        case 'g': greeting = value; break;
        case 't': lifetime_s = std::atoi(value); break;
        default: return usage();
        }
    }

    FakeTelconServer server;
    if (!server.start(port)) {
        std::fprintf(stderr, "fake_telcon: can't listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::string hello;
    if (!name.empty())
        hello += fake_adon(name);
    if (!greeting.empty())
        hello += fake_prnt(greeting);
    server.set_greeting(hello, delay_ms);
    server.set_echo(echo);
    std::printf("listening on 127.0.0.1:%d\n", server.port());
    std::fflush(stdout);

    // Commands are only logged here; the server thread answers them.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime_s);
    std::string command;
    while (std::chrono::steady_clock::now() < end) {
        if (server.next_command(&command, 200)) {
            std::printf("command: %s\n", command.c_str());
            std::fflush(stdout);
        }
    }
    server.stop();
    return 0;
}
