// Program entry of telcon-tui: the command line becomes one run_config, then one
// mode runs for the rest of the process, the terminal or (with -M) the MCP server.
#include "run_config.h"
#include "tui.h"

#include <cstdio>

static int mode_not_built(const char *mode)
{
    std::fprintf(stderr, "telcon-tui: the %s is not built yet\n", mode);
    return 1;
}

int main(int argc, char **argv)
{
    run_config cfg;
    if (!parse_command_line(&cfg, argc, argv))
        return 1;
    if (cfg.mcp_mode)
        return mode_not_built("MCP server mode (-M)");
    return tui_run(&cfg);
}
