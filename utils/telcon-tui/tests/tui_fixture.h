// Test fixture for the terminal's view, rendering and keys: a fresh g_Tui over an
// offline connection, a small screen and a frame sink that keeps the last frame.
#pragma once

#include "tui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

inline std::string g_LastFrame;

inline void CaptureFrame(const char *text, int length)
{
    g_LastFrame.assign(text, (size_t)length);
}

class TuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&g_Tui, 0, sizeof g_Tui);
        std::memset(&conn, 0, sizeof conn);
        conn.socket = SOCKET_NONE;
        g_Tui.connection = &conn;
        g_Tui.display_address = "h:1";
        g_Tui.colour = 1;
        g_Tui.status_key = -1;
        g_Tui.write = CaptureFrame;
        ASSERT_EQ(tui_lines_init(100), 1);
        ASSERT_EQ(history_init(&g_Tui.history), 1);
        Screen(30, 4);
        g_LastFrame.clear();
    }
    void TearDown() override
    {
        tui_lines_free();
        history_free(&g_Tui.history);
        tui_free_screen();
        text_buf_free(&g_Tui.output);
        text_buf_free(&g_Tui.row);
    }
    void Screen(int columns, int rows)
    {
        g_Tui.columns = columns;
        tui_set_screen_rows(rows);
        g_Tui.full_redraw = 1;
    }
    // A line with a fixed time, as tui_add_line would leave it.
    void Line(const std::string &text, int kind = TUI_KIND_CONSOLE)
    {
        ASSERT_NE(scrollback_push(&g_Tui.lines, kind, "12:00:00", text.data(), (int)text.size()), nullptr);
    }
    std::string Row() const { return std::string(g_Tui.row.data ? g_Tui.row.data : "", (size_t)g_Tui.row.length); }
    std::string LineText(int index) { return scrollback_at(&g_Tui.lines, index)->text; }
    std::string Frame()
    {
        tui_render();
        return g_LastFrame;
    }

    telcon_conn conn;
};
