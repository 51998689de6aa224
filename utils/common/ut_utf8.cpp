// UTF-8 and UTF-16 decoding and encoding, and the Windows-1251/1252 code pages.
// Stateless apart from the caller-owned Ut_decode_state records.
#include "ut_utf8.h"

namespace {

const uint32_t kReplacement = 0xFFFD;

// Windows-1251 bytes 0x80..0xBF; 0x98 is undefined in the published page.
const uint16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x007F, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

// Windows-1252 bytes 0x80..0x9F; undefined positions map to themselves.
const uint16_t kCp1252Low[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98
};

int is_continuation(unsigned char b)
{
    return b >= 0x80 && b <= 0xBF;
}

} // namespace

size_t Ut_utf8_decode(const char *data, size_t length, uint32_t *cp)
{
    // Lets the rest of the function store through cp without testing for null each time.
    uint32_t dummy;
    if (!cp)
        cp = &dummy;
    if (!data || length == 0) {
        *cp = kReplacement;
        return 0;
    }
    const unsigned char *s = reinterpret_cast<const unsigned char *>(data);
    unsigned char lead = s[0];
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    }
    size_t need;
    uint32_t value;
    // 0xC0 and 0xC1 are not accepted, as they could only start overlong forms of values below
    // 0x80; leads above 0xF4 could only give values above 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        value = lead & 0x07;
    } else {
        *cp = kReplacement;
        return 1;
    }
    for (size_t i = 1; i < need; i++) {
        if (i >= length || !is_continuation(s[i])) {
            *cp = kReplacement;
            // Consumes only the bytes before the offending one, so that one is decoded afresh next
            // time: E2 82 41 returns 2 and leaves 'A'. i is at least 1, so a caller's loop moves
            // on.
            return i;
        }
        // Each continuation byte adds six low bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (s[i] & 0x3F);
    }
    // These forms are well built but not allowed, so the whole sequence is consumed as one U+FFFD.
    // E0 80 80 is overlong, ED A0 80 is the surrogate 0xD800 and F4 90 80 80 is 0x110000.
    if ((need == 3 && value < 0x800) || (need == 4 && value < 0x10000) || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF))
        value = kReplacement;
    *cp = value;
    return need;
}

size_t Ut_utf8_next(const char *data, size_t length, size_t pos)
{
    if (pos >= length)
        return length;
    uint32_t cp;
    return pos + Ut_utf8_decode(data + pos, length - pos, &cp);
}

size_t Ut_utf8_prev(const char *data, size_t pos)
{
    if (pos == 0 || !data)
        return 0;
    pos--;
    // Walks back to the nearest byte that is not a continuation. A run of stray continuation bytes
    // is crossed in one step together with the byte before it, whereas Ut_utf8_next takes stray
    // bytes one at a time.
    while (pos > 0 && is_continuation(static_cast<unsigned char>(data[pos])))
        pos--;
    return pos;
}

int Ut_utf8_encode(char *dst, uint32_t cp)
{
    unsigned char b[4];
    // The length picks the layout: the lead byte takes the top bits and each later byte six more.
    // 0x20AC has length 3 and becomes E2 82 AC; 0x1F600 has length 4 and becomes F0 9F 98 80.
    int n = Ut_utf8_encoded_length(cp);
    switch (n) {
    case 1:
        b[0] = static_cast<unsigned char>(cp);
        break;
    case 2:
        b[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        b[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        break;
    case 3:
        b[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        b[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        b[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        break;
    default:
        b[0] = static_cast<unsigned char>(0xF0 | ((cp >> 18) & 0x07));
        b[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        b[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        b[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        break;
    }
    // With a null dst nothing is written and the length is still returned.
    if (dst)
        for (int i = 0; i < n; i++)
            dst[i] = static_cast<char>(b[i]);
    return n;
}

int Ut_utf8_encoded_length(uint32_t cp)
{
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

int Ut_utf8_lead_length(unsigned char byte)
{
    if (byte >= 0xC2 && byte <= 0xDF)
        return 2;
    if (byte >= 0xE0 && byte <= 0xEF)
        return 3;
    if (byte >= 0xF0 && byte <= 0xF4)
        return 4;
    // ASCII, continuation bytes and bytes that cannot start a sequence all count as 1, so stepping
    // by this result always advances.
    return 1;
}

uint32_t Ut_utf8_decode_byte(Ut_decode_state *state, unsigned char byte)
{
    // expected is 0 between sequences. Inside one it holds the number of continuation bytes the
    // lead announced and stays fixed while seen counts up to it.
    if (state->expected == 0) {
        state->code_point = 0;
        if (byte < 0x80)
            return byte;
        // A stray continuation byte or a byte from 0xF8 up is dropped with the state still idle,
        // so the next byte starts afresh.
        if (byte >= 0xF8 || byte <= 0xBF)
            return 0;
        state->seen = 0;
        if (byte >= 0xF0) {
            state->expected = 3;
            state->code_point = byte & 0x07;
        } else if (byte >= 0xE0) {
            state->expected = 2;
            state->code_point = byte & 0x0F;
        } else {
            state->expected = 1;
            state->code_point = byte & 0x1F;
        }
        return 0;
    }
    // Only a continuation byte carries the sequence on; any other ends it
    // without result and is dropped, as the UTF-16 decoder drops a bad unit.
    if (!is_continuation(byte)) {
        state->expected = 0;
        return 0;
    }
    state->code_point = (state->code_point << 6) | (byte & 0x3F);
    // For E2 82 AC expected is 2: after 82 seen is 1 and the result is 0, after AC seen is 2 and
    // 0x20AC is returned.
    if (++state->seen < state->expected)
        return 0;
    state->expected = 0;
    return state->code_point;
}

uint32_t Ut_utf16_decode_unit(Ut_decode_state *state, uint16_t unit)
{
    if (state->expected == 0) {
        state->code_point = 0;
        if (unit < 0xD800 || unit > 0xDFFF)
            return unit;
        // The first unit of a pair supplies the upper ten bits, so its offset is multiplied by
        // 1024. 0xD83D gives 0x10000 + 0x3D * 1024 = 0x1F400, and a following 0xDE00 adds 0x200 to
        // make 0x1F600.
        state->code_point = 0x10000 + (static_cast<uint32_t>(unit) - 0xD800) * 1024;
        state->expected = 1;
        state->seen = 0;
        return 0;
    }
    // Cleared before the unit is checked, so the pair ends here whether or not its second half is
    // valid.
    state->expected = 0;
    if (unit < 0xDC00 || unit > 0xDFFF)
        return 0;
    state->seen = 1;
    state->code_point += unit - 0xDC00u;
    return state->code_point;
}

size_t Ut_utf8_count(const char *text)
{
    if (!text)
        return 0;
    Ut_decode_state state = {};
    size_t count = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
        // Counts on the last byte of a sequence, so one cut short by the end of the text is not
        // counted.
        if (Ut_utf8_decode_byte(&state, *p) != 0)
            count++;
    }
    return count;
}

size_t Ut_utf16_to_utf8(char *dst, size_t size, const uint16_t *units, size_t count)
{
    if (!dst || !units || size == 0 || count == 0)
        return 0;
    Ut_decode_state state = {};
    size_t written = 0;
    for (size_t i = 0; i < count && units[i] != 0; i++) {
        uint32_t cp = Ut_utf16_decode_unit(&state, units[i]);
        // 0 means a pair is still open or a unit was dropped; a real 0 unit has already ended the
        // loop.
        if (cp == 0)
            continue;
        size_t len = static_cast<size_t>(Ut_utf8_encoded_length(cp));
        // The extra 1 keeps room for the terminator, and testing the whole length first means no
        // sequence is split. With size 4 one 3-byte code point fits and a second ends the loop.
        if (written + len + 1 > size)
            break;
        written += static_cast<size_t>(Ut_utf8_encode(dst + written, cp));
    }
    dst[written] = '\0';
    return written;
}

unsigned char Ut_unicode_to_cp1251(uint32_t cp)
{
    if (cp < 0x80)
        return static_cast<unsigned char>(cp);
    // This range lies in the same order in both sets, so a fixed offset serves: 0x410 - 0x350 =
    // 0xC0 and 0x44F - 0x350 = 0xFF. Ut_cp1251_to_unicode adds the same offset back.
    if (cp >= 0x410 && cp <= 0x44F)
        return static_cast<unsigned char>(cp - 0x350);
    for (int i = 0; i < 64; i++) {
        // The table index is the byte's distance from 0x80, so the first entry gives 0x80. The
        // 0x007F entry is never matched, because values below 0x80 returned earlier.
        if (kCp1251High[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

unsigned char Ut_unicode_to_latin1(uint32_t cp)
{
    return cp <= 254 ? static_cast<unsigned char>(cp) : '?';
}

uint32_t Ut_cp1251_to_unicode(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    if (byte >= 0xC0)
        return byte + 0x350u;
    return kCp1251High[byte - 0x80];
}

uint32_t Ut_cp1252_to_unicode(unsigned char byte)
{
    // Outside 0x80..0x9F the byte value is already the code point, so only that range needs the
    // table.
    if (byte >= 0x80 && byte <= 0x9F)
        return kCp1252Low[byte - 0x80];
    return byte;
}
