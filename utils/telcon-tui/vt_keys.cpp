// Escape-sequence key parser: control bytes, UTF-8 characters, Alt as an Esc
// prefix, CSI and SS3 cursor, editing and function keys with xterm modifier
// parameters, and SGR or legacy mouse reports of which only wheel turns count.
#include "vt_keys.h"

#include "platform.h"

#include <cstring>

enum { ESC = 0x1B };

void vt_keys_init(vt_key_parser *p)
{
    std::memset(p, 0, sizeof *p);
}

// One byte outside an escape sequence, with extra modifiers (Alt after an Esc).
static void plain_byte(vt_key_parser *p, uint8_t b, int mods)
{
    if (b == 0x0D) {
        key_queue_push(KEY_ENTER, mods, 0, 1);
    } else if (b == 0x7F) {
        key_queue_push(KEY_BACKSPACE, mods, 0, 1);
    } else if (b == 0x08) {
        // What terminals send for Ctrl-Backspace.
        key_queue_push(KEY_BACKSPACE, mods | KEY_MOD_CTRL, 0, 1);
    } else if (b >= 1 && b <= 26) {
        // Ctrl-A..Ctrl-Z, Tab and Ctrl-J arrive as control letters, as on Windows.
        key_queue_push(KEY_CHAR, mods | KEY_MOD_CTRL, (uint32_t)b + 96, 1);
    } else if (b == 0 || (b >= 27 && b <= 31)) {
        return;
    } else {
        uint32_t cp = Ut_utf8_decode_byte(&p->utf8, b);
        if (cp != 0)
            key_queue_push(KEY_CHAR, mods, cp, 1);
    }
}

static int tilde_key(int code)
{
    switch (code) {
    case 1: case 7: return KEY_HOME;
    case 4: case 8: return KEY_END;
    case 3: return KEY_DELETE;
    case 5: return KEY_PAGE_UP;
    case 6: return KEY_PAGE_DOWN;
    case 11: case 12: case 13: case 14: case 15: return KEY_F1 + (code - 11);
    case 17: case 18: case 19: case 20: case 21: return KEY_F1 + 5 + (code - 17);
    case 23: case 24: return KEY_F1 + 10 + (code - 23);
    default: return 0;
    }
}

static int final_key(uint8_t final)
{
    switch (final) {
    case 'A': return KEY_UP;
    case 'B': return KEY_DOWN;
    case 'C': return KEY_RIGHT;
    case 'D': return KEY_LEFT;
    case 'H': return KEY_HOME;
    case 'F': return KEY_END;
    case 'P': case 'Q': case 'R': case 'S': return KEY_F1 + (final - 'P');
    default: return 0;
    }
}

// Button byte of a mouse report: only wheel turns become keys.
static void mouse_report(int button)
{
    if (!(button & 64) || (button & 128))
        return;
    int mods = 0;
    if (button & 4)
        mods |= KEY_MOD_SHIFT;
    if (button & 8)
        mods |= KEY_MOD_ALT;
    if (button & 16)
        mods |= KEY_MOD_CTRL;
    if ((button & 3) == 0)
        key_queue_push(KEY_WHEEL_FORWARD, mods, 0, 1);
    else if ((button & 3) == 1)
        key_queue_push(KEY_WHEEL_BACKWARD, mods, 0, 1);
}

// xterm modifier parameter: 1 + (shift 1, alt 2, ctrl 4), the same bits as key_modifier.
static int param_mods(int value)
{
    return value > 1 ? (value - 1) & 7 : 0;
}

// Handles the CSI sequence that starts at s (ESC '['). Returns the bytes it
// takes, 0 when more bytes are needed.
static int csi(const uint8_t *s, int n)
{
    if (n < 3)
        return 0;
    if (s[2] == 'M') { // legacy mouse report: three raw bytes follow
        if (n < 6)
            return 0;
        mouse_report(s[3] - 32);
        return 6;
    }
    int params[4] = {0, 0, 0, 0};
    int count = 0;
    int seen_digit = 0;
    int sgr_mouse = s[2] == '<';
    for (int i = sgr_mouse ? 3 : 2; i < n; ++i) {
        uint8_t b = s[i];
        if (b >= '0' && b <= '9') {
            if (count < 4 && params[count] < 100000)
                params[count] = params[count] * 10 + (b - '0');
            seen_digit = 1;
        } else if (b == ';') {
            ++count;
            seen_digit = 0;
        } else if (b >= 0x20 && b <= 0x3F) {
            continue; // other parameter and intermediate bytes: read over them
        } else if (b >= 0x40 && b <= 0x7E) {
            if (seen_digit)
                ++count;
            if (sgr_mouse) {
                if (b == 'M')
                    mouse_report(params[0]);
            } else if (b == '~') {
                int key = tilde_key(params[0]);
                if (key)
                    key_queue_push(key, count > 1 ? param_mods(params[1]) : 0, 0, 1);
            } else if (b == 'Z') {
                key_queue_push(KEY_CHAR, KEY_MOD_CTRL, 'i', 1); // Shift-Tab: Tab, as on Windows
            } else {
                int key = final_key(b);
                if (key)
                    key_queue_push(key, count > 1 ? param_mods(params[1]) : 0, 0, 1);
            }
            return i + 1;
        } else {
            return 2; // not a CSI byte: drop the introducer, read the rest as keys
        }
    }
    return 0;
}

// Handles what starts at s, an ESC. Returns the bytes taken, 0 when more are needed.
static int escape(vt_key_parser *p, const uint8_t *s, int n)
{
    if (n < 2)
        return 0;
    uint8_t c = s[1];
    if (c == '[')
        return csi(s, n);
    if (c == 'O') {
        if (n < 3)
            return 0;
        int key = s[2] == 'M' ? KEY_ENTER : final_key(s[2]);
        if (key)
            key_queue_push(key, 0, 0, 1);
        return 3;
    }
    if (c == ESC || c >= 0x80) {
        key_queue_push(KEY_ESCAPE, 0, 0, 1);
        return 1;
    }
    plain_byte(p, c, KEY_MOD_ALT);
    return 2;
}

// Consumes as much of the pending bytes as forms whole keys; returns how many.
static int drain(vt_key_parser *p)
{
    int at = 0;
    while (at < p->length) {
        const uint8_t *s = p->pending + at;
        int n = p->length - at;
        if (s[0] != ESC) {
            plain_byte(p, s[0], 0);
            ++at;
            continue;
        }
        int used = escape(p, s, n);
        if (used == 0) {
            if (n == VT_PENDING_MAX) {
                at += 2; // an endless sequence: give it up, keep reading
                continue;
            }
            break;
        }
        at += used;
    }
    std::memmove(p->pending, p->pending + at, (size_t)(p->length - at));
    p->length -= at;
    return at;
}

void vt_keys_feed(vt_key_parser *p, const uint8_t *bytes, int n, int64_t now)
{
    for (int i = 0; i < n; ++i) {
        if (p->length == 0)
            p->since = now;
        p->pending[p->length++] = bytes[i];
        // Between sequences every byte is handled at once, so only a sequence
        // that is still open is kept.
        if (p->length == VT_PENDING_MAX || p->pending[0] != ESC || i + 1 == n) {
            // What is left open began with this read, not with the bytes taken.
            if (drain(p) > 0 && p->length > 0)
                p->since = now;
        }
    }
}

int vt_keys_timeout(const vt_key_parser *p, int64_t now)
{
    if (p->length == 0)
        return -1;
    int64_t left = p->since + VT_ESC_TIMEOUT_MS - now;
    return left > 0 ? (int)left : 0;
}

void vt_keys_expire(vt_key_parser *p, int64_t now)
{
    if (p->length == 0 || now < p->since + VT_ESC_TIMEOUT_MS)
        return;
    key_queue_push(KEY_ESCAPE, 0, 0, 1);
    uint8_t rest[VT_PENDING_MAX];
    int n = p->length - 1;
    std::memcpy(rest, p->pending + 1, (size_t)n);
    p->length = 0;
    for (int i = 0; i < n; ++i)
        plain_byte(p, rest[i], 0);
}
