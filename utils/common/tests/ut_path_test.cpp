/*
 * Checks the path splitting and editing helpers, the path classifier, the timestamps and the build
 * number. Name and extension lookups return pointers into the caller's path, while the other path
 * helpers write into a buffer, which the tables prepare afresh for each row. Timestamps are
 * compared mainly by shape because their value changes from run to run. The build number is
 * checked against fixed dates and then against the program's own stamp.
 */
#include "ut_path.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ctime>
#include <string>

namespace {

TEST(PathNames, FileNameAndExtension)
{
    struct Case {
        const char *path;
        const char *name;
        const char *extension;
    };
    // Slash, backslash and colon all end the directory part, and a dot counts only after the last
    // of them, so "a.b:c" has no extension. A missing extension is an empty string, not null.
    const Case kCases[] = {
        {"c:models", "models", ""},
        {"a/b\\c.mdl", "c.mdl", "mdl"},
        {"a.b/c", "c", ""},
        {"x.tga", "x.tga", "tga"},
        {"name.", "name.", ""},
        {"dir/", "", ""},
        {"", "", ""},
        {"x.tar.gz", "x.tar.gz", "gz"},
        {"a.b/c.d", "c.d", "d"},
        {"a.b:c", "c", ""},
    };
    for (const Case &c : kCases) {
        EXPECT_STREQ(Ut_file_name(c.path), c.name) << c.path;
        EXPECT_STREQ(Ut_file_extension(c.path), c.extension) << c.path;
    }
    EXPECT_STREQ(Ut_file_name(nullptr), "");
    EXPECT_STREQ(Ut_file_extension(nullptr), "");
}

TEST(PathNames, ResultsPointIntoThePath)
{
    const char *path = "a/b.mdl";
    EXPECT_EQ(Ut_file_name(path), path + 2);
    EXPECT_EQ(Ut_file_extension(path), path + 4);
    EXPECT_EQ(Ut_file_extension("abc") + 0, Ut_file_extension("abc"));
}

TEST(PathNames, BaseName)
{
    struct Case {
        const char *path;
        size_t size;
        const char *base;
    };
    // Unlike Ut_file_name, the base name keeps a drive prefix: "c:model.mdl" gives "c:model". The
    // cut is at the last dot, which leaves nothing of ".hidden". Size counts the terminator, so 4
    // leaves "mod".
    const Case kCases[] = {
        {"dir/model.v2.mdl", 64, "model.v2"},
        {"dir.d/model", 64, "model"},
        {"a\\b\\c.mdl", 64, "c"},
        {"c:model.mdl", 64, "c:model"},
        {"dir/.hidden", 64, ""},
        {"model.mdl", 4, "mod"},
        {"model.mdl", 1, ""},
        {"", 64, ""},
    };
    for (const Case &c : kCases) {
        char buf[64];
        // The fill makes a missing terminator show up as trailing Z characters.
        std::memset(buf, 'Z', sizeof buf);
        Ut_file_base_name(c.path, buf, c.size);
        EXPECT_STREQ(buf, c.base) << c.path << " " << c.size;
    }
    char buf[4] = "xyz";
    Ut_file_base_name(nullptr, buf, sizeof buf);
    EXPECT_STREQ(buf, "");
}

TEST(PathNames, BaseNameWithSizeZeroWritesNothing)
{
    char buf[4] = "xyz";
    Ut_file_base_name("a/b.c", buf, 0);
    EXPECT_STREQ(buf, "xyz");
}

TEST(PathNames, DirectoryPart)
{
    struct Case {
        const char *path;
        const char *dir;
    };
    // The text is cut at the last slash or backslash and that separator is dropped, so "ab//c"
    // keeps one slash and "/c" becomes empty. A colon does not separate here.
    const Case kCases[] = {
        {"a/b/c.mdl", "a/b"}, {"c.mdl", ""}, {"/c", ""},       {"a/b/", "a"},  {"/", ""},
        {"", ""},             {"a\\b.mdl", "a"}, {"c:x.mdl", ""}, {"ab//c", "ab/"},
    };
    for (const Case &c : kCases) {
        char buf[32];
        std::memset(buf, 'Z', sizeof buf);
        Ut_file_path(c.path, buf);
        EXPECT_STREQ(buf, c.dir) << c.path;
    }
}

TEST(PathEdits, StripDefaultAndReplaceExtension)
{
    struct Case {
        const char *path;
        const char *stripped;
        const char *defaulted; // with ".x"
        const char *replaced;  // with ".x"
    };
    // A replacement acts like a strip followed by a default: "x.tar.gz" is stripped to "x.tar",
    // which still has an extension, so ".x" is not added. A final dot is not an extension, hence
    // "name." is not stripped and gains the whole ".x".
    const Case kCases[] = {
        {"name.", "name.", "name..x", "name..x"},
        {"x.tar.gz", "x.tar", "x.tar.gz", "x.tar"},
        {"a.b.c", "a.b", "a.b.c", "a.b"},
        {"a.c", "a", "a.c", "a.x"},
        {"a.b/c", "a.b/c", "a.b/c.x", "a.b/c.x"},
        {"plain", "plain", "plain.x", "plain.x"},
    };
    for (const Case &c : kCases) {
        char buf[32];
        std::strcpy(buf, c.path);
        Ut_strip_extension(buf);
        EXPECT_STREQ(buf, c.stripped) << c.path;
        std::strcpy(buf, c.path);
        Ut_default_extension(buf, ".x", sizeof buf);
        EXPECT_STREQ(buf, c.defaulted) << c.path;
        std::strcpy(buf, c.path);
        Ut_replace_extension(buf, ".x", sizeof buf);
        EXPECT_STREQ(buf, c.replaced) << c.path;
    }
}

TEST(PathEdits, DefaultExtensionIsCutToTheRoomLeft)
{
    char buf[8] = "model";
    // Eight bytes hold seven characters; "model" takes five, leaving room for ".m". In the
    // six-byte buffer below nothing fits and the name stays as it is.
    Ut_default_extension(buf, ".mdl", sizeof buf);
    EXPECT_STREQ(buf, "model.m");
    char full[6] = "model";
    Ut_default_extension(full, ".mdl", sizeof full);
    EXPECT_STREQ(full, "model");
}

TEST(PathEdits, AddSlash)
{
    struct Case {
        const char *path;
        const char *result;
    };
    // A backslash at the end is turned into a slash, but one inside the path is left alone.
    const Case kCases[] = {{"dir", "dir/"}, {"dir\\", "dir/"}, {"dir/", "dir/"}, {"a\\b", "a\\b/"}};
    for (const Case &c : kCases) {
        char buf[16];
        std::strcpy(buf, c.path);
        Ut_add_slash(buf);
        EXPECT_STREQ(buf, c.result) << c.path;
    }
}

TEST(PathCheck, ClassifiesPaths)
{
    struct Case {
        const char *path;
        int result;
    };
    // A colon gives 1 and wins over the dots in "a:..". Empty text, a leading separator, two dots
    // in a row and a dot right after a separator give 2. A single dot inside a name is accepted.
    const Case kCases[] = {
        {"maps/x.bsp", 0}, {"c:/x", 1},   {"../x", 2},    {"/x", 2},    {"a/.x", 2},
        {"", 2},           {"a/b..c", 2}, {"\\x", 2},     {"a\\.x", 2}, {"a\\b.x", 0},
        {"x", 0},          {"a:..", 1},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(Ut_check_path(c.path), c.result) << c.path;
    EXPECT_EQ(Ut_check_path(nullptr), 2);
}

// Maps digits to 9 and letters to a, keeping the rest, so "Apr01 2015" becomes "aaa99 9999". The
// casts are needed because isdigit and isalpha are undefined for negative char values.
std::string shape_of(const std::string &s)
{
    std::string out;
    for (char c : s)
        out += std::isdigit(static_cast<unsigned char>(c)) ? '9'
               : std::isalpha(static_cast<unsigned char>(c)) ? 'a'
                                                              : c;
    return out;
}

TEST(Timestamp, FormatsTheCurrentLocalTime)
{
    struct Case {
        int kind;
        const char *shape;
    };
    const Case kCases[] = {
        {0, "aaa99 9999 [99:99.99]"}, {1, "aaa99 9999"}, {2, "99:99.99"},
        {3, "99:99"},                 {4, "9999"},       {5, "9999-99-99_99.99.99"},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(shape_of(Ut_timestamp(c.kind)), c.shape) << c.kind;

    std::time_t now = std::time(nullptr);
    char year[8];
    // Kind 4 is the local year, so the expected text also goes through localtime.
    std::strftime(year, sizeof year, "%Y", std::localtime(&now));
    EXPECT_STREQ(Ut_timestamp(4), year);
}

TEST(Timestamp, UnknownKindGivesAnErrorText)
{
    EXPECT_STREQ(Ut_timestamp(7), "Ut_timestamp: unknown format 7");
    EXPECT_STREQ(Ut_timestamp(-1), "Ut_timestamp: unknown format -1");
}

TEST(BuildNumber, CountsDaysFromTheFirstOfApril2015)
{
    struct Case {
        const char *date;
        int number;
    };
    // 2016-03-01 is 275 days to the end of 2015 plus 31 for January and 29 for the leap February,
    // 335 in all. The time and zone may be absent. Earlier dates count backwards, so 2015-03-31
    // gives -1, the same value that a malformed date gives.
    const Case kCases[] = {
        {"2015-04-01 00:00:00 +0000", 0},
        {"2016-03-01 12:00:00 +0000", 335},
        {"2026-11-06 05:21:16 +0500", 4237},
        {"2016-02-29", 334},
        {"2015-03-31", -1},
        {"2020-12-31", 2101},
        {"2099-12-31", 30955},
        {"2000-03-01", -5509},
        {"1901-01-01", -41728},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(Ut_build_number_from(c.date), c.number) << c.date;
}

TEST(BuildNumber, MalformedDatesGiveMinusOne)
{
    // Years up to 1900 are refused although 1901 is accepted above. The twenty-digit year checks
    // that a number too large for an integer is rejected too.
    const char *kDates[] = {
        "", "2026-11", "1900-01-01", "2026-00-06", "2026-11-00", "2026-13-01",
        "2026/11/06", "abc", "2026-11-32", "99999999999999999999-01-01",
    };
    for (const char *d : kDates)
        EXPECT_EQ(Ut_build_number_from(d), -1) << d;
    EXPECT_EQ(Ut_build_number_from(nullptr), -1);
}

TEST(BuildNumber, StampedDateGivesTheCachedNumber)
{
    int n = Ut_build_number();
    EXPECT_EQ(n, Ut_build_number_from(Ut_build_date()));
    // This also shows that the stamp was parsed, since a malformed one would give -1.
    EXPECT_GE(n, 0);
    EXPECT_EQ(Ut_build_number(), n);
}

} // namespace
