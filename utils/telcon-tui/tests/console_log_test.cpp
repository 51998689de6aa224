// console_log: eviction on line boundaries and the counter invariant.
#include <gtest/gtest.h>

#include <string>

#include "console_log.h"

namespace {

// Exercises console_log by appending text and looking at its bytes and counters directly. The
// fixture gives each test a fresh log and frees it afterwards. Appends that pass the capacity of
// 262144 bytes must drop old text from the front, by whole lines where a line end is found.
// Throughout, the bytes appended minus the bytes evicted must equal the bytes still held.
class ConsoleLogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(console_log_init(&log), 0); }
    void TearDown() override { console_log_free(&log); }

    void Append(const std::string &s) { console_log_append(&log, s.data(), (int32_t)s.size()); }
    std::string Held() const { return std::string(log.data, (size_t)log.used); }
    void ExpectBalanced() const { EXPECT_EQ(log.appended - log.evicted, (uint64_t)log.used); }

    console_log log;
};

TEST_F(ConsoleLogTest, StartsEmptyWithFullCapacity)
{
    EXPECT_EQ(log.capacity, 262144);
    EXPECT_EQ(log.used, 0);
    EXPECT_EQ(log.appended, 0u);
    EXPECT_EQ(log.evicted, 0u);
}

TEST_F(ConsoleLogTest, IgnoresEmptyAndNullTexts)
{
    console_log_append(&log, "x", 0);
    // The null check has to come before the length is trusted, as 5 bytes are claimed here.
    console_log_append(&log, nullptr, 5);
    console_log_append_str(&log, nullptr);
    console_log_append_str(&log, "");
    EXPECT_EQ(log.used, 0);
    EXPECT_EQ(log.appended, 0u);
}

TEST_F(ConsoleLogTest, AppendsInOrder)
{
    Append("abc\n");
    console_log_append_str(&log, "def");
    EXPECT_EQ(Held(), "abc\ndef");
    EXPECT_EQ(log.appended, 7u);
}

// An oversized text keeps its last 262143 bytes, one less than the capacity. The other 300000 -
// 262143 = 37857 count as appended and evicted; the final 'z' shows that the tail survived.
TEST_F(ConsoleLogTest, OverLongTextIntoEmptyLogCountsItsDroppedFrontAsEvicted)
{
    std::string big(300000, 'a');
    big[299999] = 'z';
    Append(big);
    EXPECT_EQ(log.used, 262143);
    EXPECT_EQ(log.appended, 300000u);
    EXPECT_EQ(log.evicted, 37857u);
    EXPECT_EQ(log.data[log.used - 1], 'z');
    ExpectBalanced();
}

TEST_F(ConsoleLogTest, OverLongTextEvictsWhatWasHeld)
{
    Append("0123456789");
    Append(std::string(300000, 'b'));
    EXPECT_EQ(log.used, 262143);
    // The 10 bytes held before are evicted along with the 37857 that were cut from the new text.
    EXPECT_EQ(log.evicted, 10u + 37857u);
    ExpectBalanced();
}

TEST_F(ConsoleLogTest, DropsWholeLineWhenLineBoundaryLiesBeyondNeed)
{
    Append("abc\ndef\n");
    // 8 held plus 262138 new bytes is 2 over capacity. The first line end at or after that point
    // closes "abc\n", so 4 bytes go.
    Append(std::string(262144 - 8 + 2, 'x')); // 2 bytes must go
    EXPECT_EQ(log.evicted, 4u);
    EXPECT_EQ(Held().substr(0, 4), "def\n");
    ExpectBalanced();
}

TEST_F(ConsoleLogTest, DropsExactlyNeedWithoutLineBoundary)
{
    Append("abcdefghij");
    // 10 + 262139 is 5 over capacity, and with no line end among the held bytes exactly 5 are
    // dropped.
    Append(std::string(262144 - 10 + 5, 'x'));
    EXPECT_EQ(log.evicted, 5u);
    EXPECT_EQ(Held().substr(0, 5), "fghij");
    ExpectBalanced();
}

TEST_F(ConsoleLogTest, DropsEverythingWhenTheOnlyLineBoundaryIsTheLastByte)
{
    Append("abcdefghi\n");
    // Only 3 bytes are needed, but the line ends at the tenth, so all 10 old bytes go and just the
    // new text remains.
    Append(std::string(262144 - 10 + 3, 'x'));
    EXPECT_EQ(log.evicted, 10u);
    EXPECT_EQ(log.used, 262144 - 10 + 3);
    ExpectBalanced();
}

TEST_F(ConsoleLogTest, ConsumeDropsFromTheFront)
{
    Append("hello world");
    console_log_consume(&log, 6);
    EXPECT_EQ(Held(), "world");
    // A request beyond the held size is cut to what is left: 6 + 5 gives 11 evicted.
    console_log_consume(&log, 100);
    EXPECT_EQ(log.used, 0);
    EXPECT_EQ(log.evicted, 11u);
}

TEST_F(ConsoleLogTest, CountersStayBalancedOverManyAppends)
{
    std::string line;
    for (int i = 0; i < 20000; i++) {
        // Lengths run from 1 to 97 and every third text has no line end. At about 49 bytes each,
        // 20000 appends pass the capacity several times over.
        line.assign((size_t)(i % 97 + 1), (char)('a' + i % 26));
        if (i % 3)
            line += '\n';
        Append(line);
        ASSERT_LE(log.used, log.capacity);
        ASSERT_EQ(log.appended - log.evicted, (uint64_t)log.used);
    }
    EXPECT_GT(log.evicted, 0u);
}

} // namespace
