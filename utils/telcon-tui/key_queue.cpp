// The key event queue and the decoding of console key records into key events,
// shared by both platform backends. Owns the queue (512 events) and the UTF-16
// decoder state that joins surrogate pairs; main thread only.
#include "platform.h"

#include "ut_utf8.h"

#include <cstring>

// Turns console key records into key events and holds them, oldest first, in a fixed array until
// they are taken. decode_key_event maps named keys directly and feeds other records through
// s_utf16, so records must arrive in input order. Both paths end in key_queue_push, and
// key_queue_take removes events in batches.
static key_event s_queue[KEY_QUEUE_CAPACITY];
static int s_count;
static Ut_decode_state s_utf16;

void key_queue_push(int type, int modifiers, uint32_t code_point, int repeat)
{
    if (repeat < 1)
        repeat = 1;
    // A full queue drops the remaining repeats and keeps the older events.
    for (int i = 0; i < repeat && s_count < KEY_QUEUE_CAPACITY; ++i) {
        key_event &e = s_queue[s_count++];
        e.type = type;
        e.modifiers = modifiers;
        e.code_point = code_point;
    }
}

int key_queue_take(key_event out[KEY_TAKE_MAX])
{
    int n = s_count < KEY_TAKE_MAX ? s_count : KEY_TAKE_MAX;
    std::memcpy(out, s_queue, sizeof(key_event) * (size_t)n);
    // Closes the gap at the front so order is kept; the two ranges may overlap, hence memmove.
    std::memmove(s_queue, s_queue + n, sizeof(key_event) * (size_t)(s_count - n));
    s_count -= n;
    return n;
}

int key_queue_count()
{
    return s_count;
}

void key_queue_reset()
{
    s_count = 0;
    // Also forgets a half-read surrogate pair, which would otherwise join with the next input.
    std::memset(&s_utf16, 0, sizeof s_utf16);
}

int key_modifiers_of(uint32_t control_state)
{
    int mods = 0;
    if (control_state & CTRL_STATE_SHIFT)
        mods |= KEY_MOD_SHIFT;
    if (control_state & (CTRL_STATE_LEFT_ALT | CTRL_STATE_RIGHT_ALT))
        mods |= KEY_MOD_ALT;
    if (control_state & (CTRL_STATE_LEFT_CTRL | CTRL_STATE_RIGHT_CTRL))
        mods |= KEY_MOD_CTRL;
    return mods;
}

static int key_type_of(uint16_t vk)
{
    switch (vk) {
    case VK_KEY_BACK: return KEY_BACKSPACE;
    case VK_KEY_RETURN: return KEY_ENTER;
    case VK_KEY_ESCAPE: return KEY_ESCAPE;
    case VK_KEY_PRIOR: return KEY_PAGE_UP;
    case VK_KEY_NEXT: return KEY_PAGE_DOWN;
    case VK_KEY_END: return KEY_END;
    case VK_KEY_HOME: return KEY_HOME;
    case VK_KEY_LEFT: return KEY_LEFT;
    case VK_KEY_UP: return KEY_UP;
    case VK_KEY_RIGHT: return KEY_RIGHT;
    case VK_KEY_DOWN: return KEY_DOWN;
    case VK_KEY_DELETE: return KEY_DELETE;
    default:
        // Relies on both F-key ranges being consecutive: F5 gives KEY_F1 + 4.
        if (vk >= VK_KEY_F1 && vk <= VK_KEY_F12)
            return KEY_F1 + (vk - VK_KEY_F1);
        return 0;
    }
}

void decode_key_event(const key_record *record)
{
    if (!record->key_down)
        return;
    int mods = key_modifiers_of(record->control_state);
    int repeat = record->repeat < 1 ? 1 : record->repeat;
    int type = key_type_of(record->virtual_key);
    if (type) {
        key_queue_push(type, mods, 0, repeat);
        return;
    }
    uint32_t cp = Ut_utf16_decode_unit(&s_utf16, record->unit);
    if (cp == 0 || (cp >= 27 && cp <= 31))
        return;
    // Turns the control code back into its letter: 3 + 96 is 99, 'c', the form line_edit_key
    // expects.
    if (cp <= 26) {
        // Ctrl-A..Ctrl-Z, Tab (Ctrl-I) and Ctrl-J all arrive as control letters.
        key_queue_push(KEY_CHAR, KEY_MOD_CTRL, cp + 96, repeat);
        return;
    }
    // Shift is left out because the character already reflects it. Ctrl and Alt together are
    // cleared, or line_edit_key would take the character as a Ctrl command.
    int char_mods = mods & (KEY_MOD_ALT | KEY_MOD_CTRL);
    if (char_mods == (KEY_MOD_ALT | KEY_MOD_CTRL))
        char_mods = 0; // AltGr characters
    key_queue_push(KEY_CHAR, char_mods, cp, repeat);
}
