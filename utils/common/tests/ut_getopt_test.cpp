/*
 * Runs Ut_getopt over whole argument lists and compares results, option values, stderr text and
 * the stopping place with a table. The scanner keeps its state in the globals Ut_optind,
 * Ut_optreset and Ut_optarg, so a scan has to begin by resetting them. The fixture owns the
 * argument strings, which lets a test step through the same vector by hand after scan() has
 * returned.
 */
#include "ut_getopt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Step {
    int result;
    const char *value; // expected Ut_optarg, or null
};

// Runs a whole scan from a fresh state and records each call.
class GetoptTest : public ::testing::Test {
protected:
    // The table test also calls this before each row, because gtest runs it once per test while
    // the scanner's globals outlive a scan.
    void SetUp() override
    {
        Ut_optind = 1;
        Ut_optreset = 1;
        Ut_optarg = nullptr;
    }

    std::vector<Step> scan(std::vector<std::string> args, const char *optstring)
    {
        // The strings must be in place before argv_ is built, since argv_ holds raw pointers into
        // them.
        args_ = std::move(args);
        argv_.clear();
        for (std::string &a : args_)
            argv_.push_back(a.data());
        argv_.push_back(nullptr);
        std::vector<Step> steps;
        testing::internal::CaptureStderr();
        // A scanner that never returned -1 would stop after 32 steps and fail the comparison
        // instead of hanging.
        for (int guard = 0; guard < 32; guard++) {
            int r = Ut_getopt(static_cast<int>(args_.size()), argv_.data(), optstring);
            steps.push_back({r, Ut_optarg});
            if (r == -1)
                break;
        }
        errors_ = testing::internal::GetCapturedStderr();
        return steps;
    }

    std::string positional() const
    {
        return Ut_optind < static_cast<int>(args_.size()) ? args_[Ut_optind] : "<end>";
    }

    std::vector<std::string> args_;
    std::vector<char *> argv_;
    std::string errors_;
};

// Gives text such as "p=27001 -1 ", with a space after every step. A value left in Ut_optarg when
// the scan ends is not shown.
std::string describe(const std::vector<Step> &steps)
{
    std::string out;
    for (const Step &s : steps) {
        out += s.result == -1 ? std::string("-1") : std::string(1, static_cast<char>(s.result));
        if (s.result != -1 && s.value)
            out += std::string("=") + s.value;
        out += ' ';
    }
    return out;
}

TEST_F(GetoptTest, ScansOptionsUntilTheFirstPositional)
{
    struct Case {
        std::vector<std::string> args;
        const char *optstring;
        const char *steps;
        const char *positional;
        const char *errors;
    };
    // An unknown letter does not end its cluster: "-axl" gives a, ? and l. With "o::" a value
    // counts only when attached, so "-ofile" gives o=file, while "-o" "x" gives a bare o and
    // leaves x positional.
    const Case kCases[] = {
        {{"studiorip", "-al", "model.mdl"}, "ahlmtuVv", "a l -1 ", "model.mdl", ""},
        {{"studiorip", "-a", "-l", "model.mdl", "-m"}, "ahlmtuVv", "a l -1 ", "model.mdl", ""},
        {{"studiorip", "-x", "-a", "m"}, "ahlmtuVv", "? a -1 ", "m",
         "studiorip: illegal option -- x\n"},
        {{"studiorip", "-axl", "m"}, "ahlmtuVv", "a ? l -1 ", "m",
         "studiorip: illegal option -- x\n"},
        {{"tui", "-p27001", "host"}, "b:e:hmMnp:r:v", "p=27001 -1 ", "host", ""},
        {{"tui", "-p", "27001", "host"}, "b:e:hmMnp:r:v", "p=27001 -1 ", "host", ""},
        {{"tui", "-vp", "27001"}, "b:e:hmMnp:r:v", "v p=27001 -1 ", "<end>", ""},
        {{"tui", "-h", "-p"}, "b:e:hmMnp:r:v", "h ? -1 ", "<end>",
         "tui: option requires an argument -- p\n"},
        {{"s", "--", "model.mdl"}, "ahlmtuVv", "-1 ", "model.mdl", ""},
        {{"s", "-a", "--", "-l"}, "ahlmtuVv", "a -1 ", "-l", ""},
        {{"s", "-", "x"}, "ahlmtuVv", "-1 ", "-", ""},
        {{"s", "-"}, "a-", "- -1 ", "<end>", ""},
        {{"s", "-:"}, "a:", "? -1 ", "<end>", "s: illegal option -- :\n"},
        {{"s", "-a:"}, "a", "a ? -1 ", "<end>", "s: illegal option -- :\n"},
        {{"s", "-ofile", "-o", "x"}, "o::", "o=file o -1 ", "x", ""},
        {{"s", "--x"}, "a", "? ? -1 ", "<end>", "s: illegal option -- -\ns: illegal option -- x\n"},
        {{"s"}, "a", "-1 ", "<end>", ""},
    };
    for (const Case &c : kCases) {
        SetUp();
        std::vector<Step> steps = scan(c.args, c.optstring);
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(describe(steps), c.steps);
        EXPECT_EQ(positional(), c.positional);
        EXPECT_EQ(errors_, c.errors);
    }
}

TEST_F(GetoptTest, ValueComesFromTheArgumentVector)
{
    // This scan serves only to fill argv_; the globals are then rewound for the call under test.
    scan({"tui", "-p", "27001"}, "p:");
    Ut_optind = 1;
    Ut_optreset = 1;
    EXPECT_EQ(Ut_getopt(3, argv_.data(), "p:"), 'p');
    // Compares pointers, not text: the value must be the caller's own string.
    EXPECT_EQ(Ut_optarg, argv_[2]);
}

TEST_F(GetoptTest, ResetRestartsInsideAnUnfinishedCluster)
{
    scan({"s", "-abc"}, "abc");
    Ut_optind = 1;
    Ut_optreset = 1;
    EXPECT_EQ(Ut_getopt(2, argv_.data(), "abc"), 'a');
    // b and c are still pending in the cluster here, and the reset has to drop that place so that
    // a comes again.
    Ut_optind = 1;
    Ut_optreset = 1;
    EXPECT_EQ(Ut_getopt(2, argv_.data(), "abc"), 'a');
    EXPECT_EQ(Ut_optreset, 0);
    EXPECT_EQ(Ut_getopt(2, argv_.data(), "abc"), 'b');
}

} // namespace
