// Turns the bytes a VT-style terminal sends for keys and wheel turns into the
// key events of the console layer, pushed onto the key queue. Used by the POSIX
// backend; OS-free, so it is tested in both configurations.
#pragma once

#include "ut_utf8.h"

#include <cstdint>

enum {
    VT_ESC_TIMEOUT_MS = 50, // a lone Esc is a key once nothing follows it this long
    VT_PENDING_MAX = 32,
};

struct vt_key_parser {
    uint8_t pending[VT_PENDING_MAX]; // an escape sequence not yet complete
    int32_t length;
    int64_t since;                   // when the pending sequence began
    Ut_decode_state utf8;
};

void vt_keys_init(vt_key_parser *p);
void vt_keys_feed(vt_key_parser *p, const uint8_t *bytes, int n, int64_t now);
// Milliseconds until a pending Esc counts as a key; -1 when nothing is pending.
int vt_keys_timeout(const vt_key_parser *p, int64_t now);
// Once the time-out has passed, a pending Esc becomes the Escape key and the
// bytes after it are read again as keys of their own.
void vt_keys_expire(vt_key_parser *p, int64_t now);
