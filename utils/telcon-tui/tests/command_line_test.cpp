// The command line: options, addresses, defaults, error messages and exit codes.
#include "run_config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Checks the command line parser at two levels: by calling it in-process with built argument
// vectors, and on POSIX also by running the finished program through a shell. Most in-process
// tests go through parse(), which captures stderr and keeps the argument strings alive next to the
// parsed configuration. Expected messages are compared in full, with usage_of() supplying the
// usage text where it belongs. NO_COLOR is process-wide state, so the fixture removes it around
// each of its tests.
void set_no_color(const char *value)
{
#ifdef _WIN32
    // _putenv_s removes the variable when the value is empty, so null and "" have the same effect
    // on Windows.
    _putenv_s("NO_COLOR", value ? value : "");
#else
    if (value)
        setenv("NO_COLOR", value, 1);
    else
        unsetenv("NO_COLOR");
#endif
}

std::string usage_of(const char *program)
{
    // print_usage writes to a FILE, so a temporary file collects the text. The rewind between
    // writing and reading is required on a stream used in both directions.
    FILE *f = std::tmpfile();
    print_usage(f, program);
    std::string text;
    std::rewind(f);
    int ch;
    while ((ch = std::fgetc(f)) != EOF)
        text.push_back((char)ch);
    std::fclose(f);
    return text;
}

struct Parsed {
    // 1 when the arguments were accepted, 0 when they were refused; err holds what was printed to
    // stderr in either case.
    int ok;
    std::string err;
    run_config cfg;
    std::vector<std::string> args; // the startup commands point into these
};

Parsed parse(std::vector<std::string> args)
{
    Parsed p;
    // The strings move to their final place before pointers to them are taken. Short strings keep
    // their characters inside the object, so pointers taken earlier would be left behind by the
    // move.
    p.args = std::move(args);
    std::vector<char *> argv;
    for (std::string &a : p.args)
        argv.push_back(a.data());
    // argv ends with a null pointer as in main, and argc doesn't count it.
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    p.ok = parse_command_line(&p.cfg, (int)p.args.size(), argv.data());
    p.err = testing::internal::GetCapturedStderr();
    return p;
}

// A NO_COLOR set in the developer's shell would change the default colour, so it is cleared before
// each test. Clearing it again afterwards keeps a test's own value from leaking.
class CommandLine : public testing::Test {
protected:
    void SetUp() override { set_no_color(nullptr); }
    void TearDown() override { set_no_color(nullptr); }
};

// Compares the whole text, so any change to an option, a default or the wording in print_usage has
// to be repeated here. The program name appears in both synopsis lines.
TEST_F(CommandLine, UsageTextNamesTheProgramAndDefaults)
{
    EXPECT_EQ(usage_of("tt"),
              "Usage: tt [-nm] [-p port] [-r ms] [-e command]... [-b lines] [host[:port]]\n"
              "       tt -M\n"
              "\n"
              "Terminal client for the Brumel KVRT remote console (TELCON).\n"
              "Enable it in the engine with \"telcon_enable 1\", it listens on telcon_address,\n"
              "127.0.0.1:27000 by default, and serves one client at a time.\n"
              "\n"
              "  host[:port]  server address, IPv6 goes in brackets: [::1]:27000 (default: 127.0.0.1:27000)\n"
              "  -p PORT      server port when the address doesn't have one\n"
              "  -r MS        reconnect delay in milliseconds, 0 disables reconnecting (default: 3000)\n"
              "  -e CMD       send CMD every time the connection is up, can be repeated\n"
              "  -b LINES     scrollback size in lines (default: 20000)\n"
              "  -n           no colors, also implied by the NO_COLOR environment variable\n"
              "  -m           don't capture the mouse, keeps the terminal's own text selection\n"
              "  -M           run as an MCP server speaking JSON-RPC on stdin and stdout instead\n"
              "               of the TUI, the connection is opened by the telcon_connect tool\n"
              "  -v           print version and exit\n"
              "  -h           print this help and exit\n"
              "\n"
              "Press F1 inside for key bindings.\n");
}

// The configuration with nothing but a program name; the address cases below rely on the same
// default host and port.
TEST_F(CommandLine, DefaultsWithoutArguments)
{
    Parsed p = parse({"tt"});
    ASSERT_EQ(p.ok, 1);
    EXPECT_EQ(p.err, "");
    EXPECT_STREQ(p.cfg.host, "127.0.0.1");
    EXPECT_EQ(p.cfg.port, 27000);
    EXPECT_EQ(p.cfg.reconnect_delay, 3000);
    EXPECT_EQ(p.cfg.mouse_capture, 1);
    EXPECT_EQ(p.cfg.startup_command_count, 0);
    EXPECT_EQ(p.cfg.scrollback_lines, 20000);
    EXPECT_EQ(p.cfg.colour, 1);
    EXPECT_EQ(p.cfg.mcp_mode, 0);
    EXPECT_STREQ(p.cfg.display_address, "127.0.0.1:27000");
    EXPECT_EQ(p.cfg.display, p.cfg.display_address);
}

struct GoodCase {
    std::vector<std::string> args;
    const char *host;
    int port;
    // Null skips the comparison of the display address.
    const char *display;
};

// A single colon separates host and port, but several colons without brackets make the whole text
// an IPv6 address: "fe80::1:2" keeps its ":2" and gets port 27000. The display form adds the
// brackets back. A port in the address beats -p, and of two -p options the last one wins. "--"
// ends the options, while a lone "-" is taken as a host name.
TEST_F(CommandLine, AcceptsAddresses)
{
    // 255 characters is the longest host accepted; the rejection test tries 256.
    const std::string host255(255, 'h');
    const GoodCase cases[] = {
        {{"tt", "example.org"}, "example.org", 27000, "example.org:27000"},
        {{"tt", "example.org:28000"}, "example.org", 28000, "example.org:28000"},
        {{"tt", "::1"}, "::1", 27000, "[::1]:27000"},
        {{"tt", "[::1]"}, "::1", 27000, "[::1]:27000"},
        {{"tt", "[::1]:999"}, "::1", 999, "[::1]:999"},
        {{"tt", "fe80::1:2"}, "fe80::1:2", 27000, "[fe80::1:2]:27000"},
        {{"tt", "-p", "27001"}, "127.0.0.1", 27001, "127.0.0.1:27001"},
        {{"tt", "-p27001", "box"}, "box", 27001, "box:27001"},
        {{"tt", "-p", "27001", "box:28000"}, "box", 28000, "box:28000"},
        {{"tt", "-p", "1", "-p", "65535"}, "127.0.0.1", 65535, "127.0.0.1:65535"},
        {{"tt", "--", "box"}, "box", 27000, "box:27000"},
        {{"tt", "-"}, "-", 27000, "-:27000"},
        {{"tt", host255}, host255.c_str(), 27000, nullptr},
    };
    for (const GoodCase &c : cases) {
        // Names the failing row by its last argument, since the assertions are shared by the whole
        // table.
        SCOPED_TRACE(c.args.back());
        Parsed p = parse(c.args);
        ASSERT_EQ(p.ok, 1) << p.err;
        EXPECT_EQ(p.err, "");
        EXPECT_STREQ(p.cfg.host, c.host);
        EXPECT_EQ(p.cfg.port, c.port);
        if (c.display) {
            EXPECT_STREQ(p.cfg.display_address, c.display);
        }
    }
}

// Covers grouped flags (-nm), values attached or separate (-b200, -b 100) and repeated options.
// The later -b wins, giving 200, whereas each -e adds a command in the order given. An empty
// command is kept and counted.
TEST_F(CommandLine, AppliesOptionsInOrder)
{
    Parsed p = parse({"tt", "-nm", "-M", "-b", "100", "-b200", "-r", "0", "-e", "status", "-e", "",
                      "-e", "echo hi"});
    ASSERT_EQ(p.ok, 1) << p.err;
    EXPECT_EQ(p.cfg.colour, 0);
    EXPECT_EQ(p.cfg.mouse_capture, 0);
    EXPECT_EQ(p.cfg.mcp_mode, 1);
    EXPECT_EQ(p.cfg.scrollback_lines, 200);
    EXPECT_EQ(p.cfg.reconnect_delay, 0);
    // Stops the test on a wrong count, before entries that might not be set are read as strings.
    ASSERT_EQ(p.cfg.startup_command_count, 3);
    EXPECT_STREQ(p.cfg.startup_commands[0], "status");
    EXPECT_STREQ(p.cfg.startup_commands[1], "");
    EXPECT_STREQ(p.cfg.startup_commands[2], "echo hi");
}

// Both upper limits are accepted here; the rejection test refuses 1000001 and 3600001, one step
// further.
TEST_F(CommandLine, RangeLimitsAreInclusive)
{
    Parsed p = parse({"tt", "-b", "1000000", "-r", "3600000"});
    ASSERT_EQ(p.ok, 1) << p.err;
    EXPECT_EQ(p.cfg.scrollback_lines, 1000000);
    EXPECT_EQ(p.cfg.reconnect_delay, 3600000);
}

struct BadCase {
    std::vector<std::string> args;
    std::string message; // "U" at the end: followed by the usage text
};

// Three kinds of output are told apart: a bad value or address prints one line, an unknown option
// or a missing option value adds the usage text, and surplus arguments print the usage text alone.
// Options end at the first address, so in "host -n" the -n counts as a second address.
TEST_F(CommandLine, RejectsBadArgumentsWithTheirMessage)
{
    // Made with the same program name as the cases, otherwise the synopsis lines would differ.
    const std::string usage = usage_of("tt");
    const std::string host256(256, 'h');
    // Numbers must fill the whole text and lie in range, so "27x", "5ms" and the empty string fail
    // like 65536 does. "-n:" is read as -n followed by an option named ':', which is refused.
    const BadCase cases[] = {
        {{"tt", "-p", "0"}, "tt: invalid -p value '0'\n"},
        {{"tt", "-p65536"}, "tt: invalid -p value '65536'\n"},
        {{"tt", "-p", "27x"}, "tt: invalid -p value '27x'\n"},
        {{"tt", "-b", "99"}, "tt: invalid -b value '99'\n"},
        {{"tt", "-b", "1000001"}, "tt: invalid -b value '1000001'\n"},
        {{"tt", "-r", "3600001"}, "tt: invalid -r value '3600001'\n"},
        {{"tt", "-r", "-1"}, "tt: invalid -r value '-1'\n"},
        {{"tt", "-r", "5ms"}, "tt: invalid -r value '5ms'\n"},
        {{"tt", "-r", ""}, "tt: invalid -r value ''\n"},
        {{"tt", "-r", "99999999999999999999"}, "tt: invalid -r value '99999999999999999999'\n"},
        {{"tt", "host:"}, "tt: invalid address 'host:'\n"},
        {{"tt", "host:0"}, "tt: invalid address 'host:0'\n"},
        {{"tt", ":27000"}, "tt: invalid address ':27000'\n"},
        {{"tt", "[::1]x"}, "tt: invalid address '[::1]x'\n"},
        {{"tt", "[::1"}, "tt: invalid address '[::1'\n"},
        {{"tt", "[]:27000"}, "tt: invalid address '[]:27000'\n"},
        {{"tt", "[::1]:"}, "tt: invalid address '[::1]:'\n"},
        {{"tt", ""}, "tt: invalid address ''\n"},
        {{"tt", host256}, "tt: invalid address '" + host256 + "'\n"},
        {{"tt", "-x"}, "tt: illegal option -- x\n" + usage},
        {{"tt", "-n:"}, "tt: illegal option -- :\n" + usage},
        {{"tt", "-p"}, "tt: option requires an argument -- p\n" + usage},
        {{"tt", "host", "-n"}, usage},
        {{"tt", "one", "two"}, usage},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.args.back());
        Parsed p = parse(c.args);
        EXPECT_EQ(p.ok, 0);
        EXPECT_EQ(p.err, c.message);
    }
}

// Tests two limits from both sides: 4083 characters in one command, and 32 commands in all.
TEST_F(CommandLine, LimitsStartupCommands)
{
    std::vector<std::string> args = {"tt", "-e", std::string(4083, 'a')};
    Parsed longest = parse(args);
    ASSERT_EQ(longest.ok, 1) << longest.err;
    EXPECT_EQ(std::string(longest.cfg.startup_commands[0]).size(), 4083u);

    // args[2] is the command text; one more character makes it 4084 long.
    args[2].push_back('a');
    Parsed too_long = parse(args);
    EXPECT_EQ(too_long.ok, 0);
    EXPECT_EQ(too_long.err, "tt: invalid -e value '" + args[2] + "'\n");

    std::vector<std::string> many = {"tt"};
    // Creates cmd0 to cmd31, so the last valid index is 31.
    for (int i = 0; i < 32; ++i) {
        many.push_back("-e");
        many.push_back("cmd" + std::to_string(i));
    }
    Parsed full = parse(many);
    ASSERT_EQ(full.ok, 1) << full.err;
    EXPECT_EQ(full.cfg.startup_command_count, 32);
    EXPECT_STREQ(full.cfg.startup_commands[31], "cmd31");

    // The 33rd command uses the attached form, which must count towards the same limit.
    many.push_back("-ecmd32");
    Parsed over = parse(many);
    EXPECT_EQ(over.ok, 0);
    EXPECT_EQ(over.err, "tt: too many -e commands, 32 at most\n");
}

// Setting the variable to an empty string leaves colours on; a non-empty value turns them off.
TEST_F(CommandLine, NoColorTurnsColourOffOnlyWhenNotEmpty)
{
    set_no_color("");
    EXPECT_EQ(parse({"tt"}).cfg.colour, 1);
    set_no_color("1");
    EXPECT_EQ(parse({"tt"}).cfg.colour, 0);
}

// argv may hold no program name at all. With argc 0 the defaults still apply, and with a null
// argv[0] the messages use "telcon-tui" as the name.
TEST_F(CommandLine, MissingProgramNameFallsBack)
{
    char *none[] = {nullptr};
    run_config cfg;
    EXPECT_EQ(parse_command_line(&cfg, 0, none), 1);
    EXPECT_STREQ(cfg.display_address, "127.0.0.1:27000");

    // A writable array, because argv has elements of type char * and a string literal is constant.
    char bad[] = "-x";
    char *argv[] = {nullptr, bad, nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse_command_line(&cfg, 2, argv), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "telcon-tui: illegal option -- x\n" + usage_of("telcon-tui"));
}

// These options end the process, so EXPECT_EXIT runs each call in a child process and checks its
// exit code. In the second case -v has to exit before the illegal -x and the two addresses are
// looked at, otherwise the code would not be 0.
TEST_F(CommandLine, HelpAndVersionExitWithZero)
{
    char tt[] = "tt", h[] = "-h", v[] = "-v", x[] = "-x", a[] = "a", b[] = "b";
    char *help[] = {tt, h, nullptr};
    char *version[] = {tt, v, x, a, b, nullptr};
    run_config cfg;
    EXPECT_EXIT(parse_command_line(&cfg, 2, help), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(parse_command_line(&cfg, 5, version), testing::ExitedWithCode(0), "");
}

struct IntCase {
    const char *text;
    int min, max;
    int ok;
    // Expected result, used only when ok is 1.
    int value;
};

// An optional sign and decimal digits must make up the whole text. Leading zeros are fine and stay
// decimal ("007" is 7), but spaces, hexadecimal and exponent forms are refused.
TEST(ParseIntOption, ReadsWholeDecimalTextsInRange)
{
    // The smallest int is written as -2147483647 - 1 because 2147483648 itself doesn't fit an int.
    // The longest number is ten times 2 to the 64th, so a 64-bit sum that wrapped would end at 0
    // and look in range.
    const IntCase cases[] = {
        {"12", 0, 100, 1, 12},       {"+12", 0, 100, 1, 12},   {"-12", -20, 0, 1, -12},
        {"0", 0, 0, 1, 0},           {"-0", 0, 5, 1, 0},       {"007", 0, 10, 1, 7},
        {"101", 0, 100, 0, 0},       {"-1", 0, 100, 0, 0},     {"", 0, 100, 0, 0},
        {"+", 0, 100, 0, 0},         {"-", 0, 100, 0, 0},      {" 1", 0, 100, 0, 0},
        {"1 ", 0, 100, 0, 0},        {"0x10", 0, 100, 0, 0},   {"1e3", 0, 5000, 0, 0},
        {"2147483647", 0, 2147483647, 1, 2147483647},
        {"2147483648", 0, 2147483647, 0, 0},
        {"-2147483648", -2147483647 - 1, 0, 1, -2147483647 - 1},
        {"184467440737095516160", 0, 2147483647, 0, 0},
    };
    for (const IntCase &c : cases) {
        SCOPED_TRACE(c.text);
        // None of the rows expects -99, so finding it afterwards proves that a refused text left
        // the output untouched.
        int value = -99;
        EXPECT_EQ(parse_int_option(c.text, c.min, c.max, &value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : -99);
    }
}

// The built program, run the way a user runs it.
#ifndef _WIN32
struct RunResult {
    // Exit code, or -1 when the program couldn't be started through popen or didn't exit normally.
    int code;
    std::string out;
};

// The arguments are pasted into a shell command unquoted, so the shell splits them. stderr is
// discarded, which leaves standard output and the exit code to check.
RunResult run_program(const std::string &args)
{
    std::string command = std::string(TELCON_TUI_PATH) + " " + args + " 2>/dev/null";
    FILE *p = popen(command.c_str(), "r");
    RunResult r{-1, ""};
    if (!p)
        return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        r.out.append(buffer, n);
    // pclose waits for the shell and returns a wait status, which has to be decoded to get the
    // exit code.
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(Program, PrintsVersionAndUsageAndExitCodes)
{
    RunResult version = run_program("-v -n");
    EXPECT_EQ(version.code, 0);
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
    EXPECT_TRUE(version.out.rfind("telcon-tui build ", 0) == 0) << version.out;
    EXPECT_NE(version.out.find(", commit "), std::string::npos);
    EXPECT_NE(version.out.find(", branch "), std::string::npos);
    EXPECT_EQ(version.out.back(), '\n');

    RunResult help = run_program("-h");
    EXPECT_EQ(help.code, 0);
    // The shell passes the path as argv[0], so the expected usage text has to be built with that
    // path.
    EXPECT_EQ(help.out, usage_of(TELCON_TUI_PATH));

    EXPECT_EQ(run_program("-p 0").code, 1);
    // For an unknown option the usage text belongs on stderr, so standard output stays empty.
    EXPECT_EQ(run_program("-q").out, "");
}
#endif

} // namespace
