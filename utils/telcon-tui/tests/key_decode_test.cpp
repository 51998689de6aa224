// Key events: the queue, console key records and the VT escape-sequence parser.
#include "platform.h"
#include "vt_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A key event in comparable form. `cp` is 0 for keys that are not characters.
struct Ev {
    int type;
    int mods;
    uint32_t cp;
    bool operator==(const Ev &o) const { return type == o.type && mods == o.mods && cp == o.cp; }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as Ev;
// without it a failed comparison would not show readable events.
void PrintTo(const Ev &e, std::ostream *os)
{
    *os << "{" << e.type << "," << e.mods << "," << e.cp << "}";
}

// Takes batches until one comes back empty, so the queue is empty afterwards and the next case
// starts fresh.
std::vector<Ev> drain()
{
    std::vector<Ev> out;
    key_event batch[KEY_TAKE_MAX];
    int n;
    while ((n = key_queue_take(batch)) > 0)
        for (int i = 0; i < n; ++i)
            out.push_back({batch[i].type, batch[i].modifiers, batch[i].code_point});
    return out;
}

// The queue functions take no queue argument: all tests share one queue. Resetting it on both
// sides keeps leftovers of a failed test away from the next.
class KeyDecode : public testing::Test {
protected:
    void SetUp() override { key_queue_reset(); }
    void TearDown() override { key_queue_reset(); }
};

const uint32_t kLeftCtrl = CTRL_STATE_LEFT_CTRL;
const uint32_t kRightAlt = CTRL_STATE_RIGHT_ALT;
const uint32_t kShift = CTRL_STATE_SHIFT;

// The record's values are, in order: key down, repeat count, virtual key, character, control
// state.
struct RecordCase {
    const char *name;
    key_record record;
    std::vector<Ev> events;
};

TEST_F(KeyDecode, DecodesConsoleKeyRecords)
{
    // Control characters 1 to 26 become their letter with Ctrl: 3 + 0x60 is 'c', and Tab (9) is
    // therefore the same event as Ctrl-I. 27 and 31 have no letter and are dropped, but the Escape
    // key also carries 27 and is recognized by its virtual key. Left Ctrl with right Alt is how
    // AltGr arrives, so '@' is reported without modifiers. Shift is left out for characters
    // because the character already reflects it.
    const RecordCase cases[] = {
        {"Ctrl-C is a key", {1, 1, 'C', 3, kLeftCtrl}, {{KEY_CHAR, KEY_MOD_CTRL, 'c'}}},
        {"Tab is Ctrl-I", {1, 1, 0x09, 9, 0}, {{KEY_CHAR, KEY_MOD_CTRL, 'i'}}},
        {"Ctrl-J", {1, 1, 'J', 10, kLeftCtrl | kShift}, {{KEY_CHAR, KEY_MOD_CTRL, 'j'}}},
        {"plain letter", {1, 1, 'A', 'a', 0}, {{KEY_CHAR, 0, 'a'}}},
        {"shift never on characters", {1, 1, 'A', 'A', kShift}, {{KEY_CHAR, 0, 'A'}}},
        {"alt letter", {1, 1, 'B', 'b', CTRL_STATE_LEFT_ALT}, {{KEY_CHAR, KEY_MOD_ALT, 'b'}}},
        {"AltGr character", {1, 1, 'Q', '@', kLeftCtrl | kRightAlt}, {{KEY_CHAR, 0, '@'}}},
        {"Ctrl-[ dropped", {1, 1, 0xDB, 27, kLeftCtrl}, {}},
        {"Ctrl-_ dropped", {1, 1, 0xBD, 31, kLeftCtrl | kShift}, {}},
        {"no character dropped", {1, 1, 0x10, 0, kShift}, {}},
        {"key up dropped", {0, 1, 'A', 'a', 0}, {}},
        {"Enter", {1, 1, VK_KEY_RETURN, 13, 0}, {{KEY_ENTER, 0, 0}}},
        {"Backspace with ctrl", {1, 1, VK_KEY_BACK, 8, CTRL_STATE_RIGHT_CTRL}, {{KEY_BACKSPACE, KEY_MOD_CTRL, 0}}},
        {"Escape", {1, 1, VK_KEY_ESCAPE, 27, 0}, {{KEY_ESCAPE, 0, 0}}},
        {"Shift-Up", {1, 1, VK_KEY_UP, 0, kShift}, {{KEY_UP, KEY_MOD_SHIFT, 0}}},
        {"Down", {1, 1, VK_KEY_DOWN, 0, 0}, {{KEY_DOWN, 0, 0}}},
        {"Left", {1, 1, VK_KEY_LEFT, 0, 0}, {{KEY_LEFT, 0, 0}}},
        {"Right", {1, 1, VK_KEY_RIGHT, 0, 0}, {{KEY_RIGHT, 0, 0}}},
        {"Ctrl-Home", {1, 1, VK_KEY_HOME, 0, kLeftCtrl}, {{KEY_HOME, KEY_MOD_CTRL, 0}}},
        {"End", {1, 1, VK_KEY_END, 0, 0}, {{KEY_END, 0, 0}}},
        {"Page Up", {1, 1, VK_KEY_PRIOR, 0, 0}, {{KEY_PAGE_UP, 0, 0}}},
        {"Page Down", {1, 1, VK_KEY_NEXT, 0, 0}, {{KEY_PAGE_DOWN, 0, 0}}},
        {"Delete", {1, 1, VK_KEY_DELETE, 0, 0}, {{KEY_DELETE, 0, 0}}},
        {"F1", {1, 1, VK_KEY_F1, 0, 0}, {{KEY_F1, 0, 0}}},
        {"F12 with alt", {1, 1, VK_KEY_F12, 0, CTRL_STATE_LEFT_ALT}, {{KEY_F12, KEY_MOD_ALT, 0}}},
        {"repeat count", {1, 3, 'X', 'x', 0}, {{KEY_CHAR, 0, 'x'}, {KEY_CHAR, 0, 'x'}, {KEY_CHAR, 0, 'x'}}},
        {"repeat 0 counts once", {1, 0, VK_KEY_UP, 0, 0}, {{KEY_UP, 0, 0}}},
        {"non-ASCII", {1, 1, 0xDE, 0x00E9, 0}, {{KEY_CHAR, 0, 0xE9}}},
    };
    for (const RecordCase &c : cases) {
        SCOPED_TRACE(c.name);
        decode_key_event(&c.record);
        EXPECT_EQ(drain(), c.events);
    }
}

// The high half is held back until the low half arrives, so nothing is queued in between. 0x10000
// + 0x3D * 0x400 + 0x200 = 0x1F600.
TEST_F(KeyDecode, JoinsSurrogatePairsIntoOneCharacter)
{
    key_record high = {1, 1, 0, 0xD83D, 0};
    key_record low = {1, 1, 0, 0xDE00, 0};
    decode_key_event(&high);
    EXPECT_EQ(key_queue_count(), 0);
    decode_key_event(&low);
    EXPECT_EQ(drain(), (std::vector<Ev>{{KEY_CHAR, 0, 0x1F600}}));
}

TEST_F(KeyDecode, QueueKeepsFiveHundredTwelveAndHandsOutSixtyFourAtATime)
{
    key_queue_push(KEY_CHAR, 0, 'a', 500);
    key_queue_push(KEY_CHAR, 0, 'b', 13); // the 13th of these is the 513th event
    EXPECT_EQ(key_queue_count(), KEY_QUEUE_CAPACITY);
    key_event batch[KEY_TAKE_MAX];
    EXPECT_EQ(key_queue_take(batch), KEY_TAKE_MAX);
    EXPECT_EQ(batch[0].code_point, 'a');
    std::vector<Ev> rest = drain();
    // 512 - 64 = 448 events are left. With 500 'a' in front and 64 of them taken, index 436 holds
    // a 'b'.
    ASSERT_EQ(rest.size(), (size_t)(KEY_QUEUE_CAPACITY - KEY_TAKE_MAX));
    EXPECT_EQ(rest.back(), (Ev{KEY_CHAR, 0, 'b'}));
    EXPECT_EQ(rest[500 - KEY_TAKE_MAX].cp, 'b');
}

TEST(KeyModifiers, MapControlStateBits)
{
    EXPECT_EQ(key_modifiers_of(0), 0);
    EXPECT_EQ(key_modifiers_of(kShift), KEY_MOD_SHIFT);
    EXPECT_EQ(key_modifiers_of(CTRL_STATE_LEFT_ALT), KEY_MOD_ALT);
    // Left and right keys map to the same modifier. Alt and Ctrl together are both kept here,
    // whereas decode_key_event clears them for an AltGr character.
    EXPECT_EQ(key_modifiers_of(kRightAlt | CTRL_STATE_RIGHT_CTRL | kShift),
              KEY_MOD_ALT | KEY_MOD_CTRL | KEY_MOD_SHIFT);
    EXPECT_EQ(key_modifiers_of(0x100), 0); // enhanced-key and lock bits do not count
}

// `bytes` is a std::string because one case contains a NUL byte.
struct VtCase {
    const char *name;
    std::string bytes;
    std::vector<Ev> events;
};

TEST_F(KeyDecode, ParsesTerminalSequences)
{
    const int C = KEY_MOD_CTRL, A = KEY_MOD_ALT, S = KEY_MOD_SHIFT;
    // In CSI sequences the modifier parameter is 1 plus a bit mask of Shift 1, Alt 2 and Ctrl 4:
    // "1;5" is Ctrl, and "1;8" is 7, all three. Wheel buttons are 64 and 65, and 80 is 64 + 16,
    // the Ctrl bit. The legacy form adds 32 to the button, so '`' (96) is 64. The tilde numbers of
    // the function keys have gaps: 15 is F5 but 17 is F6. The Insert sequence "2~" yields no
    // event. In the broken CSI the introducer is discarded, and the bytes after it count as typed
    // keys.
    const VtCase cases[] = {
        {"letters", "ab", {{KEY_CHAR, 0, 'a'}, {KEY_CHAR, 0, 'b'}}},
        {"UTF-8", "\xC3\xA9\xF0\x9F\x98\x80", {{KEY_CHAR, 0, 0xE9}, {KEY_CHAR, 0, 0x1F600}}},
        {"Ctrl-C", "\x03", {{KEY_CHAR, C, 'c'}}},
        {"Tab", "\t", {{KEY_CHAR, C, 'i'}}},
        {"Ctrl-J", "\n", {{KEY_CHAR, C, 'j'}}},
        {"Enter", "\r", {{KEY_ENTER, 0, 0}}},
        {"Backspace", "\x7F", {{KEY_BACKSPACE, 0, 0}}},
        {"Ctrl-Backspace", "\x08", {{KEY_BACKSPACE, C, 0}}},
        {"dropped controls", std::string("\0\x1c\x1f", 3), {}},
        {"Alt-x", "\x1bx", {{KEY_CHAR, A, 'x'}}},
        {"Alt-Backspace", "\x1b\x7f", {{KEY_BACKSPACE, A, 0}}},
        {"Ctrl-Alt-d", "\x1b\x04", {{KEY_CHAR, A | C, 'd'}}},
        {"cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D",
         {{KEY_UP, 0, 0}, {KEY_DOWN, 0, 0}, {KEY_RIGHT, 0, 0}, {KEY_LEFT, 0, 0}}},
        {"application cursor keys", "\x1bOA\x1bOH\x1bOF",
         {{KEY_UP, 0, 0}, {KEY_HOME, 0, 0}, {KEY_END, 0, 0}}},
        {"modified cursor keys", "\x1b[1;2A\x1b[1;5B\x1b[1;3D\x1b[1;8C",
         {{KEY_UP, S, 0}, {KEY_DOWN, C, 0}, {KEY_LEFT, A, 0}, {KEY_RIGHT, S | A | C, 0}}},
        {"Home and End", "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
         {{KEY_HOME, 0, 0}, {KEY_END, 0, 0}, {KEY_HOME, 0, 0}, {KEY_END, 0, 0}, {KEY_HOME, 0, 0},
          {KEY_END, 0, 0}}},
        {"Ctrl-Home", "\x1b[1;5H", {{KEY_HOME, C, 0}}},
        {"editing keys", "\x1b[3~\x1b[5~\x1b[6~\x1b[5;5~\x1b[2~",
         {{KEY_DELETE, 0, 0}, {KEY_PAGE_UP, 0, 0}, {KEY_PAGE_DOWN, 0, 0}, {KEY_PAGE_UP, C, 0}}},
        {"F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[1;2P",
         {{KEY_F1, 0, 0}, {KEY_F1 + 1, 0, 0}, {KEY_F1 + 2, 0, 0}, {KEY_F1 + 3, 0, 0}, {KEY_F1, S, 0}}},
        {"F1-F12 tilde", "\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
         {{KEY_F1, 0, 0}, {KEY_F1 + 4, 0, 0}, {KEY_F1 + 5, 0, 0}, {KEY_F1 + 9, 0, 0},
          {KEY_F1 + 10, 0, 0}, {KEY_F12, 0, 0}}},
        {"SGR wheel", "\x1b[<64;10;5M\x1b[<65;10;5M\x1b[<80;1;1M",
         {{KEY_WHEEL_FORWARD, 0, 0}, {KEY_WHEEL_BACKWARD, 0, 0}, {KEY_WHEEL_FORWARD, C, 0}}},
        {"SGR clicks dropped", "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<35;3;3M", {}},
        {"legacy wheel", "\x1b[M`!!\x1b[Ma!!", {{KEY_WHEEL_FORWARD, 0, 0}, {KEY_WHEEL_BACKWARD, 0, 0}}},
        {"unknown sequences dropped", "\x1b[?1;2c\x1b[99~\x1b[Xz", {{KEY_CHAR, 0, 'z'}}},
        {"Shift-Tab", "\x1b[Z", {{KEY_CHAR, C, 'i'}}},
        {"broken CSI", "\x1b[1\x01", {{KEY_CHAR, 0, '1'}, {KEY_CHAR, C, 'a'}}},
    };
    for (const VtCase &c : cases) {
        SCOPED_TRACE(c.name);
        vt_key_parser p;
        vt_keys_init(&p);
        vt_keys_feed(&p, (const uint8_t *)c.bytes.data(), (int)c.bytes.size(), 0);
        EXPECT_EQ(drain(), c.events);
        // -1 means that no unfinished sequence is waiting, so no case may leave bytes behind in
        // the parser.
        EXPECT_EQ(vt_keys_timeout(&p, 0), -1);
    }
}

TEST_F(KeyDecode, SequencesSplitAcrossReadsWaitForTheirRest)
{
    vt_key_parser p;
    vt_keys_init(&p);
    // Two inputs cut at awkward places: ESC [ 1 ; 5 A for Ctrl-Up and the three bytes of the euro
    // sign. The clock stays at 0, so the escape time-out cannot interfere.
    const std::string parts[] = {"\x1b", "[1;", "5", "A", "\xE2\x82", "\xAC"};
    for (const std::string &part : parts)
        vt_keys_feed(&p, (const uint8_t *)part.data(), (int)part.size(), 0);
    EXPECT_EQ(drain(), (std::vector<Ev>{{KEY_UP, KEY_MOD_CTRL, 0}, {KEY_CHAR, 0, 0x20AC}}));
}

// An ESC byte may be the Escape key or the start of a sequence, so the parser holds it for
// VT_ESC_TIMEOUT_MS. vt_keys_timeout gives the time left, and vt_keys_expire releases the key
// exactly at the deadline, not 1 ms before.
TEST_F(KeyDecode, LoneEscapeIsAKeyAfterTheTimeout)
{
    vt_key_parser p;
    vt_keys_init(&p);
    vt_keys_feed(&p, (const uint8_t *)"\x1b", 1, 1000);
    EXPECT_EQ(vt_keys_timeout(&p, 1000), VT_ESC_TIMEOUT_MS);
    EXPECT_EQ(vt_keys_timeout(&p, 1020), VT_ESC_TIMEOUT_MS - 20);
    vt_keys_expire(&p, 1000 + VT_ESC_TIMEOUT_MS - 1);
    EXPECT_EQ(key_queue_count(), 0);
    vt_keys_expire(&p, 1000 + VT_ESC_TIMEOUT_MS);
    EXPECT_EQ(drain(), (std::vector<Ev>{{KEY_ESCAPE, 0, 0}}));
    EXPECT_EQ(vt_keys_timeout(&p, 2000), -1);

    // Esc then '[' with nothing after it: Escape, then '[' typed on its own.
    vt_keys_feed(&p, (const uint8_t *)"\x1b[", 2, 3000);
    vt_keys_expire(&p, 3000 + VT_ESC_TIMEOUT_MS);
    EXPECT_EQ(drain(), (std::vector<Ev>{{KEY_ESCAPE, 0, 0}, {KEY_CHAR, 0, '['}}));

    // An Esc that follows a completed sequence times out from its own arrival.
    vt_keys_feed(&p, (const uint8_t *)"\x1b", 1, 3500);
    vt_keys_feed(&p, (const uint8_t *)"[A\x1b", 3, 3540);
    EXPECT_EQ(drain(), (std::vector<Ev>{{KEY_UP, 0, 0}}));
    // The second ESC came at 3540, so the full time-out is left. Counted from the first one at
    // 3500 it would be 40 ms short.
    EXPECT_EQ(vt_keys_timeout(&p, 3540), VT_ESC_TIMEOUT_MS);
    vt_keys_feed(&p, (const uint8_t *)"[B", 2, 3560);
    EXPECT_EQ(drain(), (std::vector<Ev>{{KEY_DOWN, 0, 0}}));

    // Two Esc presses in a row.
    vt_keys_feed(&p, (const uint8_t *)"\x1b\x1b", 2, 4000);
    // The second ESC is not merged with the first into an Alt combination; both come out as plain
    // Escape.
    vt_keys_expire(&p, 4000 + VT_ESC_TIMEOUT_MS);
    EXPECT_EQ(drain(), (std::vector<Ev>{{KEY_ESCAPE, 0, 0}, {KEY_ESCAPE, 0, 0}}));
}

TEST_F(KeyDecode, EndlessSequenceDoesNotStallInput)
{
    vt_key_parser p;
    vt_keys_init(&p);
    // 100 digits are more than the parser collects for one sequence. It must give up, so that the
    // final 'q' arrives as an ordinary character instead of ending the sequence. The events before
    // it are not checked.
    std::string bytes = "\x1b[" + std::string(100, '1') + "q";
    vt_keys_feed(&p, (const uint8_t *)bytes.data(), (int)bytes.size(), 0);
    std::vector<Ev> events = drain();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (Ev{KEY_CHAR, 0, 'q'}));
    EXPECT_EQ(vt_keys_timeout(&p, 0), -1);
}

} // namespace
