// Program entry of telcon-tui: the command line becomes one run_config, then one
// mode runs for the rest of the process, the terminal or (with -M) the MCP server.
#include "mcp_server.h"
#include "run_config.h"
#include "tui.h"

int main(int argc, char **argv)
{
    run_config cfg;
    if (!parse_command_line(&cfg, argc, argv))
        return 1;
    if (cfg.mcp_mode)
        return mcp_run();
    return tui_run(&cfg);
}
