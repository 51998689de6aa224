// End-to-end tests of the built telcon-tui in a real pseudo-terminal: tmux on a
// private socket runs the program against the in-process fake TELCON server,
// send-keys types and capture-pane reads the screen.
#include "fake_telcon_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

// Returns what the command wrote to standard output. The exit status is dropped and a failed popen
// gives an empty string, so callers judge by the text alone.
std::string Shell(const std::string &command)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Makes one shell word of any text. Inside single quotes just the quote itself is special: it
// closes the string, adds an escaped quote and opens the string again, so it's becomes 'it'\''s'.
std::string Quote(const std::string &s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// One tmux server of our own on a socket of our own; the server is killed and
// the socket removed when the test ends, however it ends.
class Tmux {
public:
    // The pid keeps test processes running side by side apart, the counter keeps the objects
    // within one process apart.
    Tmux()
        : socket_((std::filesystem::temp_directory_path() /
                   ("tui-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++s_count)))
                      .string())
    {
    }
    ~Tmux()
    {
        // Killing the server also ends the pane and the program in it. The remove that follows
        // takes an error_code because a destructor must not throw when the socket is already gone.
        Run("kill-server");
        std::error_code ignored;
        std::filesystem::remove(socket_, ignored);
    }

    std::string Run(const std::string &args) const
    {
        // The empty configuration keeps the user's own tmux settings from changing keys or sizes.
        // With stderr dropped, a failed tmux command looks like empty output.
        return Shell("tmux -S " + Quote(socket_) + " -f /dev/null " + args + " 2>/dev/null");
    }

    // Runs the program under a shell that reports how it ended and the terminal
    // modes it left behind, then keeps the pane open.
    void Start(const std::string &args, int columns = 100, int rows = 30)
    {
        // BEFORE-TUI goes to the normal screen and shows again once the program leaves the
        // alternate one. The stty output is split into one word per line so that grep -x can tell
        // icanon from -icanon. The final sleep keeps the pane alive for capture. The args go in
        // unquoted, so a test quotes its own words.
        std::string script = "echo BEFORE-TUI; " + Quote(TELCON_TUI_PATH) + " " + args +
                             "; echo EXIT=$?; stty -a | tr -s ' ;' '\\n\\n' | grep -x -e -icanon -e icanon"
                             " -e -echo -e echo; exec sleep 600";
        // Two layers of quoting, one for each shell that unpacks the text: the outer one for the
        // shell that popen starts, the inner one for the shell that tmux starts for the pane.
        Run("new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
            Quote("sh -c " + Quote(script)));
    }

    // Left unquoted on purpose of use: "Down Down" must reach tmux as two key names. Type, by
    // contrast, quotes its text and passes -l, so a word such as Enter would be typed letter by
    // letter.
    void Keys(const std::string &keys) const { Run("send-keys -t t " + keys); }
    void Type(const std::string &text) const { Run("send-keys -t t -l " + Quote(text)); }
    std::string Screen() const { return Run("capture-pane -p -t t"); }
    std::string Format(const std::string &format) const { return Run("display-message -p -t t " + Quote(format)); }

    // Looks at the screen about every 30 ms until the pattern is found, and at least once even
    // with a time-out of 0. A check that something is absent uses up its full time-out, which is
    // why the tests pass 200 ms for those.
    bool WaitFor(const std::string &pattern, int timeout_ms = 5000) const
    {
        std::regex re(pattern);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        do {
            if (std::regex_search(Screen(), re))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }

    // The pid of the program: the only child of the pane's shell.
    int ProgramPid() const
    {
        std::string shell = Format("#{pane_pid}");
        // tmux ends the answer with a newline, which would break the /proc path built from it.
        while (!shell.empty() && (shell.back() == '\n'))
            shell.pop_back();
        std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
        // Stays 0 when the file can't be read or the shell has no child, so callers must check for
        // a positive pid before they signal it.
        int pid = 0;
        children >> pid;
        return pid;
    }

private:
    static inline int s_count = 0;
    std::string socket_;
};

class TuiEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shell prints the path of tmux or nothing at all. The skip returns from SetUp, so no
        // server is started in that case.
        if (Shell("command -v tmux").empty())
            GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(server.start());
    }

    std::string Address() const { return "127.0.0.1:" + std::to_string(server.port()); }

    // Takes the next command the server received. A time-out is recorded as a failure, but the
    // test goes on.
    std::string Command(int timeout_ms = 5000)
    {
        std::string text;
        EXPECT_TRUE(server.next_command(&text, timeout_ms));
        return text;
    }

    // The order matters: members are destroyed in reverse, so tmux and the program in it end
    // before the server does.
    FakeTelconServer server;
    Tmux tmux;
};

// Regular expression for the time in front of an output line, such as "[12:34:56] ", which takes
// 11 columns.
const char kTime[] = "\\[[0-9]{2}:[0-9]{2}:[0-9]{2}\\] ";

// Both ends are included: Lines(101, 103) gives three lines.
std::string Lines(int from, int to)
{
    std::string text;
    for (int i = from; i <= to; i++)
        text += "output line " + std::to_string(i) + "\n";
    return text;
}

} // namespace

TEST_F(TuiEndToEnd, ConnectsShowsOutputAndSendsCommands)
{
    // Set before the program starts, so that the text is ready when it connects.
    server.set_greeting(fake_prnt("hello from the server\n"));
    tmux.Start("-e 'echo startup' " + Address());
    ASSERT_TRUE(tmux.WaitFor(std::string(kTime) + "hello from the server")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor(" ONLINE  127\\.0\\.0\\.1:[0-9]+ +F1 help")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor(std::string(kTime) + "-- telcon-tui build [0-9]+, press F1 for key bindings"));
    EXPECT_EQ(Command(), "echo startup");

    // The two bytes are the UTF-8 form of one accented letter. It has to pass through the
    // terminal, the line editor and the protocol unchanged.
    tmux.Type("status; echo \xC3\xA9");
    tmux.Keys("Enter");
    EXPECT_EQ(Command(), "status; echo \xC3\xA9");
    EXPECT_EQ(server.bad_frames(), 0);
    // After Enter the input row holds nothing but its prompt.
    EXPECT_TRUE(tmux.WaitFor("\n\\] *\n")) << tmux.Screen();
}

TEST_F(TuiEndToEnd, WideCharactersWrapAtTheScreenEdge)
{
    // 45 wide characters in a 60-column window: 24 fit the 49 text columns of a row.
    std::string wide;
    for (int i = 0; i < 45; i++)
        wide += "\xE4\xB8\xAD";
    server.set_greeting(fake_prnt(wide + "\n"));
    tmux.Start(Address(), 60, 12);
    // The time takes 11 of the 60 columns and leaves 49. 24 characters of two columns fill 48, and
    // the odd column can't hold half a character. The other 21 go to a second row, indented by 11
    // spaces to line up with the text above.
    const std::string rows = std::string(kTime) + "(\xE4\xB8\xAD){24}\n {11}(\xE4\xB8\xAD){21}\n ONLINE ";
    EXPECT_TRUE(tmux.WaitFor(rows)) << tmux.Screen();
    tmux.Type("\xE6\x96\x87\xE6\x96\x87x");
    EXPECT_TRUE(tmux.WaitFor("\n\\] \xE6\x96\x87\xE6\x96\x87x *\n")) << tmux.Screen();
    // tmux counts columns from 0: the prompt takes 2, the two wide characters 4 and the x 1, so
    // the cursor stands at 7.
    EXPECT_EQ(tmux.Format("#{cursor_x}"), "7\n");
}

TEST_F(TuiEndToEnd, BrowsesHistoryByPrefix)
{
    server.set_greeting(fake_prnt("ready\n"));
    tmux.Start(Address());
    ASSERT_TRUE(tmux.WaitFor("ready"));
    // Waiting for each command at the server before typing the next keeps the order of the history
    // certain.
    for (const char *command : {"map one", "status", "map two", "kick x"}) {
        tmux.Type(command);
        tmux.Keys("Enter");
        EXPECT_EQ(Command(), command);
    }
    // With "ma" typed, Up skips "kick x" and "status" and stops at the entries that begin with it,
    // newest first.
    tmux.Type("ma");
    tmux.Keys("Up");
    EXPECT_TRUE(tmux.WaitFor("\\] map two")) << tmux.Screen();
    tmux.Keys("Up");
    EXPECT_TRUE(tmux.WaitFor("\\] map one"));
    // The first Down returns to "map two", the second runs past the newest match and brings back
    // the typed text.
    tmux.Keys("Down Down");
    EXPECT_TRUE(tmux.WaitFor("\\] ma *\n"));
    // Sending the line shows that "ma" is really back in the editor and not merely drawn.
    tmux.Keys("Enter");
    EXPECT_EQ(Command(), "ma");
}

TEST_F(TuiEndToEnd, ScrollsAndCountsNewLines)
{
    server.set_greeting(fake_prnt(Lines(1, 100)));
    tmux.Start(Address(), 80, 24);
    ASSERT_TRUE(tmux.WaitFor("output line 100"));
    EXPECT_FALSE(tmux.WaitFor("output line 50\n", 200));
    tmux.Keys("PPage PPage");
    EXPECT_TRUE(tmux.WaitFor("scrolled  F1 help")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("output line 50\n"));
    EXPECT_FALSE(tmux.WaitFor("output line 100", 200));
    std::string before = tmux.Screen();

    // New output while scrolled back must be counted in the status row, not pull the view down.
    server.write(fake_prnt(Lines(101, 103)));
    EXPECT_TRUE(tmux.WaitFor("\xE2\x86\x93 3 new  F1 help")) << tmux.Screen();
    // The rows in view did not move.
    EXPECT_EQ(tmux.Screen().substr(0, 200), before.substr(0, 200));

    tmux.Keys("C-End");
    EXPECT_TRUE(tmux.WaitFor("output line 103\n"));
    EXPECT_FALSE(tmux.WaitFor("new  F1 help", 200));
    tmux.Keys("S-Up");
    EXPECT_TRUE(tmux.WaitFor("output line 102\n ONLINE"));
}

TEST_F(TuiEndToEnd, FiltersTheOutput)
{
    server.set_greeting(fake_prnt(Lines(1, 60)));
    tmux.Start(Address());
    ASSERT_TRUE(tmux.WaitFor("output line 60"));
    tmux.Keys("C-f");
    // The capitals check that case is ignored. Of the 60 lines, 4 and 40 to 49 match, so 49 ends
    // up last and no line starting with 5 may show.
    tmux.Type("LINE 4");
    EXPECT_TRUE(tmux.WaitFor("filter: LINE 4  F1 help")) << tmux.Screen();
    tmux.Keys("Enter");
    EXPECT_TRUE(tmux.WaitFor("output line 49\n ONLINE")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("output line 4\n"));
    EXPECT_FALSE(tmux.WaitFor("output line 5", 200));
    tmux.Keys("Escape");
    EXPECT_TRUE(tmux.WaitFor("output line 60\n"));
    EXPECT_FALSE(tmux.WaitFor("filter:", 200));
}

TEST_F(TuiEndToEnd, ShowsTheWaitingNotice)
{
    // No greeting is set, so the server stays silent and the client has nothing to take as a sign
    // that it was accepted.
    tmux.Start("-e early " + Address());
    EXPECT_TRUE(tmux.WaitFor(" WAITING "));
    // Startup commands go out before the engine has accepted the client.
    EXPECT_EQ(Command(), "early");
    EXPECT_TRUE(tmux.WaitFor("-- waiting for the server to accept the connection, it serves one TELCON client at a time",
                             6000))
        << tmux.Screen();
    // The first output from the server is what turns WAITING into ONLINE.
    server.write(fake_prnt("late hello\n"));
    EXPECT_TRUE(tmux.WaitFor("-- the server accepted the connection"));
    EXPECT_TRUE(tmux.WaitFor(" ONLINE "));
}

TEST_F(TuiEndToEnd, ReconnectsAfterTheServerDrops)
{
    server.set_greeting(fake_prnt("hello\n"));
    tmux.Start("-r 300 -e first -e second " + Address());
    EXPECT_EQ(Command(), "first");
    EXPECT_EQ(Command(), "second");
    server.close_client();
    EXPECT_TRUE(tmux.WaitFor("-- disconnected from [^\n]*: server closed the connection")) << tmux.Screen();
    EXPECT_TRUE(server.wait_clients(2, 5000));
    // The startup commands go out again on the new connection, in the same order.
    EXPECT_EQ(Command(), "first");
    EXPECT_EQ(Command(), "second");
    EXPECT_TRUE(tmux.WaitFor(" ONLINE "));
}

TEST_F(TuiEndToEnd, OfflineWithoutReconnectUntilF5)
{
    // The port is read before the stop, because the program must aim at an address where nothing
    // listens and a later server takes over the same one.
    int port = server.port();
    server.stop();
    tmux.Start("-r 0 127.0.0.1:" + std::to_string(port));
    EXPECT_TRUE(tmux.WaitFor("-- can't connect to [^\n]*")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor(" OFFLINE  127\\.0\\.0\\.1:[0-9]+ \xC2\xB7 [^\n]* \xC2\xB7 F5 to connect"));
    tmux.Type("status");
    tmux.Keys("Enter");
    EXPECT_TRUE(tmux.WaitFor("-- not connected, the command stays in the input line"));
    EXPECT_TRUE(tmux.WaitFor("\\] status"));
    // F5 tries again at once and reports its failure too.
    tmux.Keys("F5");
    // A dot does not match a newline in these expressions, so (.|\n)* is needed to span the rows
    // between the two messages.
    EXPECT_TRUE(tmux.WaitFor("can't connect to(.|\n)*can't connect to")) << tmux.Screen();

    FakeTelconServer later;
    ASSERT_TRUE(later.start(port));
    later.set_greeting(fake_prnt("back\n"));
    tmux.Keys("F5");
    EXPECT_TRUE(tmux.WaitFor(std::string(kTime) + "back")) << tmux.Screen();
    // Nothing is typed again: the command kept in the input line since the failed attempt is the
    // one that must arrive.
    tmux.Keys("Enter");
    std::string text;
    EXPECT_TRUE(later.next_command(&text, 5000));
    EXPECT_EQ(text, "status");
}

TEST_F(TuiEndToEnd, RestoresTheTerminalOnQuit)
{
    server.set_greeting(fake_prnt("hello\n"));
    tmux.Start(Address());
    ASSERT_TRUE(tmux.WaitFor("hello"));
    EXPECT_EQ(tmux.Format("#{alternate_on}"), "1\n");
    tmux.Type("typed");
    // The first Ctrl-C clears "typed", the second finds an empty line and quits.
    tmux.Keys("C-c C-c");
    // EXIT right below BEFORE-TUI shows that the normal screen came back without leftovers. icanon
    // and echo without a minus mean that line input and echo are on again.
    ASSERT_TRUE(tmux.WaitFor("BEFORE-TUI\nEXIT=0\nicanon\necho\n")) << tmux.Screen();
    EXPECT_EQ(tmux.Format("#{alternate_on} #{cursor_flag}"), "0 1\n");
}

TEST_F(TuiEndToEnd, RestoresTheTerminalOnSigterm)
{
    server.set_greeting(fake_prnt("hello\n"));
    tmux.Start(Address());
    ASSERT_TRUE(tmux.WaitFor("hello"));
    int pid = tmux.ProgramPid();
    ASSERT_GT(pid, 0);
    // The signal goes to the program, not to the shell around it. EXIT=0 then shows that the
    // program caught it and left in order, as the shell would report 143 (128 + 15) for a death by
    // SIGTERM.
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_TRUE(tmux.WaitFor("BEFORE-TUI\nEXIT=0\nicanon\necho\n")) << tmux.Screen();
    EXPECT_EQ(tmux.Format("#{alternate_on} #{cursor_flag}"), "0 1\n");
}

namespace {

// Counts matches that don't overlap: "aa" occurs once in "aaa". The searched text must not be
// empty, or the position would not advance and the loop would not end.
int Count(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        n++;
    return n;
}

} // namespace

TEST_F(TuiEndToEnd, ReportsOnlyTheFirstFailedAttemptOfARun)
{
    int port = server.port();
    server.stop();
    tmux.Start("-r 150 127.0.0.1:" + std::to_string(port));
    EXPECT_TRUE(tmux.WaitFor("\xC2\xB7 retrying  +F1 help")) << tmux.Screen();
    // Leaves time for further attempts, none of which may add a message to the first.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(Count(tmux.Screen(), "-- can't connect to"), 1) << tmux.Screen();

    {
        // The server lives in this block alone. Its end drops the client, which is the disconnect
        // checked below.
        FakeTelconServer up;
        ASSERT_TRUE(up.start(port));
        up.set_greeting(fake_prnt("up again\n"));
        EXPECT_TRUE(tmux.WaitFor("up again")) << tmux.Screen();
    }
    EXPECT_TRUE(tmux.WaitFor("-- disconnected from [^\n]*: server closed the connection")) << tmux.Screen();
    // A connection that worked ends the run of failures, so the next failed attempt is reported
    // again. The later count of 2 shows that this new run is silent after its first message too.
    EXPECT_TRUE(tmux.WaitFor("can't connect to(.|\n)*can't connect to", 3000)) << tmux.Screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Count(tmux.Screen(), "-- can't connect to"), 2) << tmux.Screen();
}

TEST_F(TuiEndToEnd, TooSmallWindowAndRepaintAfterEnlarging)
{
    server.set_greeting(fake_prnt("hello there\n"));
    tmux.Start(Address(), 60, 20);
    ASSERT_TRUE(tmux.WaitFor("hello there"));
    tmux.Run("resize-window -t t -x 15 -y 20");
    EXPECT_TRUE(tmux.WaitFor("^too small *\n")) << tmux.Screen();
    tmux.Run("resize-window -t t -x 60 -y 20");
    // The small window wiped the text, so this passes only if the program paints the whole screen
    // again, not just changed rows.
    EXPECT_TRUE(tmux.WaitFor("hello there")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor(" ONLINE "));
    EXPECT_FALSE(tmux.WaitFor("too small", 200));
}

TEST_F(TuiEndToEnd, DrawsAtMostOneFramePer16msWhileFlooded)
{
    server.set_greeting(fake_prnt("ready\n"));
    tmux.Start(Address());
    ASSERT_TRUE(tmux.WaitFor("ready"));
    char dir[] = "/tmp/tui-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string raw = std::string(dir) + "/pane";
    // capture-pane shows the finished screen, while this pipe records the raw bytes, escape
    // sequences included. The same command without a program further down ends the recording.
    tmux.Run("pipe-pane -t t " + Quote("cat > " + raw));

    std::string block;
    for (int i = 0; block.size() < 60000; i++)
        block += fake_prnt("flood line " + std::to_string(i) + " " + std::string(60, '.') + "\n");
    auto start = std::chrono::steady_clock::now();
    // At least 300 times 60000 bytes, 18 MB in all, so that output keeps coming faster than frames
    // may be drawn.
    for (int i = 0; i < 300; i++)
        server.write(block);
    EXPECT_TRUE(server.wait_idle(20000));
    // Waits for the last frame before the clock is read, so that the frames counted fall within
    // the measured time.
    EXPECT_TRUE(tmux.WaitFor("flood line [0-9]+ \\.+\n ONLINE"));
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    tmux.Run("pipe-pane -t t");

    std::ifstream in(raw, std::ios::binary);
    std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(raw.c_str());
    rmdir(dir);
    // This sequence opens a synchronized update. The program writes one for each frame, so their
    // number is the number of frames.
    int frames = Count(output, "\x1b[?2026h");
    EXPECT_GT(frames, 0);
    // For 2 s the limit is 2000 / 16 + 3 = 128 frames. The 3 allow for frames at the edges of the
    // measurement.
    EXPECT_LE(frames, (int)(elapsed * 1000 / 16) + 3) << frames << " frames in " << elapsed << " s";
}
