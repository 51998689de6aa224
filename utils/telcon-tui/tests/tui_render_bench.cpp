// Frame cost of the terminal over a full 1,000,000-line scrollback, following the
// output with and without a filter that matches nothing; a frame right after the
// filter changed there (its scan goes on over the next frames); and the cost of
// taking one 80-byte console line into the scrollback.
#include "tui.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void DiscardFrame(const char *text, int length)
{
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(length);
}

telcon_conn s_Conn;

std::string ConsoleLine(int i)
{
    char text[81];
    std::snprintf(text, sizeof text, "%-80d", i);
    std::memcpy(text, "L 000 sv_gravity changed, player joined the game, round restarts in 5 seconds ", 78);
    return std::string(text, 80);
}

void SetUpTerminal(int capacity, int lines, int columns, int rows)
{
    std::memset(&g_Tui, 0, sizeof g_Tui);
    std::memset(&s_Conn, 0, sizeof s_Conn);
    s_Conn.state = TELCON_CONNECTED;
    g_Tui.connection = &s_Conn;
    g_Tui.display_address = "127.0.0.1:27000";
    g_Tui.colour = 1;
    g_Tui.write = DiscardFrame;
    tui_lines_init(capacity);
    history_init(&g_Tui.history);
    g_Tui.columns = columns;
    tui_set_screen_rows(rows);
    for (int i = 0; i < lines; i++) {
        std::string text = ConsoleLine(i);
        scrollback_push(&g_Tui.lines, 0, "12:00:00", text.data(), (int)text.size());
    }
}

void TearDownTerminal()
{
    tui_lines_free();
    history_free(&g_Tui.history);
    tui_free_screen();
    text_buf_free(&g_Tui.output);
    text_buf_free(&g_Tui.row);
}

// Every frame follows one new line, so every output row changes.
void BM_FrameFollowingOutput(benchmark::State &state)
{
    SetUpTerminal(1000000, 1000000, 120, 40);
    const char *filter = state.range(0) ? "no such text" : "";
    line_edit_set(&g_Tui.filter, filter, (int)std::strlen(filter));
    std::string text = ConsoleLine(7);
    for (auto _ : state) {
        tui_add_line(0, text.data(), (int)text.size());
        tui_render();
    }
    TearDownTerminal();
}
BENCHMARK(BM_FrameFollowingOutput)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each frame follows a filter edit, so each one scans a full share of lines.
void BM_FilterChangeOverMillionLines(benchmark::State &state)
{
    SetUpTerminal(1000000, 1000000, 120, 40);
    const char *filters[2] = {"no such text", "nothing like it"};
    int n = 0;
    for (auto _ : state) {
        const char *filter = filters[n++ % 2];
        line_edit_set(&g_Tui.filter, filter, (int)std::strlen(filter));
        tui_render();
    }
    TearDownTerminal();
}
BENCHMARK(BM_FilterChangeOverMillionLines)->Unit(benchmark::kMillisecond);

void BM_AddConsoleLine(benchmark::State &state)
{
    SetUpTerminal(20000, 20000, 120, 40);
    std::string text = ConsoleLine(3);
    for (auto _ : state)
        tui_add_text(0, text.data(), (int)text.size());
    state.SetItemsProcessed(state.iterations());
    TearDownTerminal();
}
BENCHMARK(BM_AddConsoleLine);

} // namespace

BENCHMARK_MAIN();
