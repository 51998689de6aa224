// Key buttons: the button records and their console commands, the movement
// settings, input registration and release, the named-button list behind
// KB_Find, the binding expansion of menu texts and the key-event entry point.
#include "key_buttons.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "camera.h"
#include "hud_manager.h"
#include "input_backend.h"
#include "menu_library.h"
#include "module_exports.h"
#include "str_util.h"
#include "view.h"

KeyButton g_InMlook;
KeyButton g_InKlook;
KeyButton g_InJlook;
KeyButton g_InLeft;
KeyButton g_InRight;
KeyButton g_InForward;
KeyButton g_InBack;
KeyButton g_InLookUp;
KeyButton g_InLookDown;
KeyButton g_InMoveLeft;
KeyButton g_InMoveRight;
KeyButton g_InStrafe;
KeyButton g_InSpeed;
KeyButton g_InUse;
KeyButton g_InJump;
KeyButton g_InAttack;
KeyButton g_InAttack2;
KeyButton g_InMoveUp;
KeyButton g_InMoveDown;
KeyButton g_InDuck;
KeyButton g_InReload;
KeyButton g_InAlt1;
KeyButton g_InScore;
KeyButton g_InBreak;
KeyButton g_InGraph;

int g_PendingImpulse;
int g_InputCancel;
KeyInputSettings g_KeyInputSettings;

namespace {

constexpr int kNamedButtonNameSize = 32;
constexpr int kExpandedMax = 4095;   // characters of an expanded text
constexpr int kBindingWordMax = 63;  // characters of a "+word", the '+' included

struct NamedButton {
  NamedButton* next;
  KeyButton* button;
  char name[kNamedButtonNameSize];
};

// The head of the list, freed at unload too should the engine unload the
// module without HUD_Shutdown.
struct NamedButtonList {
  NamedButton* head = nullptr;
  ~NamedButtonList() { KB_FreeNamedButtons(); }
};
NamedButtonList g_NamedButtons;

// Argument 1 of the command being executed as an integer, held to the int
// range (the text is typed or comes from a script); fallback when it is empty.
int ArgumentValue(int fallback) {
  const char* arg = g_Engine.GetArgument(1);
  if (arg == nullptr || arg[0] == '\0') return fallback;
  const long long v = std::strtoll(arg, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// The key number of the command being executed; -1 for a typed or scripted one.
int CommandKey() { return ArgumentValue(-1); }

// Buttons the spectator element also hears: the "+" command after the button
// is down, and for the movement keys the "-" command after it is up.
template <KeyButton& B, int Bit>
void CmdObserverDown() {
  KB_ButtonDown(B);
  g_Hud.m_Spectator.ButtonsPressed(Bit);
}
template <KeyButton& B, int Bit>
void CmdObserverUp() {
  KB_ButtonUp(B);
  g_Hud.m_Spectator.ButtonsReleased(Bit);
}

void CmdAttackUp() {
  KB_ButtonUp(g_InAttack);
  g_InputCancel = 0;
}

void CmdImpulse() { g_PendingImpulse = ArgumentValue(0); }

struct ButtonCommand {
  const char* down;
  const char* up;
  CommandFunc onDown;
  CommandFunc onUp;
};

#define IN_BUTTON(name, button) \
  { "+" name, "-" name, KB_CmdDown<button>, KB_CmdUp<button> }
#define IN_OBSERVED(name, button, bit) \
  { "+" name, "-" name, CmdObserverDown<button, bit>, KB_CmdUp<button> }
#define IN_OBSERVED_BOTH(name, button, bit) \
  { "+" name, "-" name, CmdObserverDown<button, bit>, CmdObserverUp<button, bit> }

// Registered in this order, "impulse" between the two tables.
constexpr ButtonCommand kCommandsBeforeImpulse[] = {
    IN_BUTTON("moveup", g_InMoveUp),
    IN_BUTTON("movedown", g_InMoveDown),
    IN_BUTTON("left", g_InLeft),
    IN_BUTTON("right", g_InRight),
    IN_OBSERVED_BOTH("forward", g_InForward, 0x8),
    IN_OBSERVED_BOTH("back", g_InBack, 0x10),
    IN_BUTTON("lookup", g_InLookUp),
    IN_BUTTON("lookdown", g_InLookDown),
    IN_BUTTON("strafe", g_InStrafe),
    IN_OBSERVED_BOTH("moveleft", g_InMoveLeft, 0x200),
    IN_OBSERVED_BOTH("moveright", g_InMoveRight, 0x400),
    IN_BUTTON("speed", g_InSpeed),
    {"+attack", "-attack", CmdObserverDown<g_InAttack, 0x1>, CmdAttackUp},
    IN_OBSERVED("attack2", g_InAttack2, 0x800),
    IN_OBSERVED("use", g_InUse, 0x20),
    IN_OBSERVED("jump", g_InJump, 0x2),
};

constexpr ButtonCommand kCommandsAfterImpulse[] = {
    IN_BUTTON("klook", g_InKlook),
    IN_BUTTON("mlook", g_InMlook),
    IN_BUTTON("jlook", g_InJlook),
    IN_OBSERVED("duck", g_InDuck, 0x4),
    IN_BUTTON("reload", g_InReload),
    IN_BUTTON("alt1", g_InAlt1),
    IN_BUTTON("score", g_InScore),
    IN_BUTTON("graph", g_InGraph),
    IN_BUTTON("break", g_InBreak),
};

#undef IN_BUTTON
#undef IN_OBSERVED
#undef IN_OBSERVED_BOTH

struct InputSetting {
  const char* name;
  const char* value;
  int flags;
  ConsoleVariable* KeyInputSettings::*kept;  // null: registered only
};

// Registered in this order.
constexpr InputSetting kSettings[] = {
    {"lookstrafe", "0", 1, nullptr},
    {"lookspring", "0", 1, nullptr},
    {"cl_anglespeedkey", "0.67", 0, &KeyInputSettings::angleSpeedKey},
    {"cl_yawspeed", "210", 0, &KeyInputSettings::yawSpeed},
    {"cl_pitchspeed", "225", 0, &KeyInputSettings::pitchSpeed},
    {"cl_upspeed", "320", 0, &KeyInputSettings::upSpeed},
    {"cl_forwardspeed", "400", 1, &KeyInputSettings::forwardSpeed},
    {"cl_backspeed", "400", 1, &KeyInputSettings::backSpeed},
    {"cl_sidespeed", "400", 0, &KeyInputSettings::sideSpeed},
    {"cl_movespeedkey", "0.52", 0, &KeyInputSettings::moveSpeedKey},
    {"cl_pitchup", "89", 0, &KeyInputSettings::pitchUp},
    {"cl_pitchdown", "89", 0, &KeyInputSettings::pitchDown},
    {"cl_vsmoothing", "0.05", 1, nullptr},  // read by the view by name
    {"m_pitch", "0.022", 1, nullptr},
    {"m_yaw", "0.022", 1, nullptr},
    {"m_forward", "1", 1, nullptr},
    {"m_side", "0.8", 1, nullptr},
};

void RegisterButtonCommands(const ButtonCommand* commands, int count) {
  for (int i = 0; i < count; ++i) {
    g_Engine.AddCommand(commands[i].down, commands[i].onDown);
    g_Engine.AddCommand(commands[i].up, commands[i].onUp);
  }
}

// Appends up to n characters of text to out while it holds fewer than
// kExpandedMax; returns the new length.
int AppendExpanded(char* out, int length, const char* text, int n) {
  for (int i = 0; i < n && text[i] != '\0' && length < kExpandedMax; ++i) out[length++] = text[i];
  return length;
}

}  // namespace

void IN_RegisterInput() {
  RegisterButtonCommands(
      kCommandsBeforeImpulse,
      static_cast<int>(sizeof(kCommandsBeforeImpulse) / sizeof(kCommandsBeforeImpulse[0])));
  g_Engine.AddCommand("impulse", CmdImpulse);
  RegisterButtonCommands(kCommandsAfterImpulse, static_cast<int>(sizeof(kCommandsAfterImpulse) /
                                                                 sizeof(kCommandsAfterImpulse[0])));
  for (const InputSetting& s : kSettings) {
    ConsoleVariable* var = g_Engine.RegisterVariable(s.name, s.value, s.flags);
    if (s.kept != nullptr) g_KeyInputSettings.*s.kept = var;
  }
  CAM_RegisterCommands();
  IN_InitBackend();
  KB_RegisterNamedButtons();
  V_RegisterCvars();
}

void IN_ReleaseInput() {
  IN_ShutdownBackend();
  KB_FreeNamedButtons();
}

void KB_ButtonDown(KeyButton& b) {
  const int k = CommandKey();
  if (k == b.down[0] || k == b.down[1]) return;  // key repeat
  if (b.down[0] == 0) {
    b.down[0] = k;
  } else if (b.down[1] == 0) {
    b.down[1] = k;
  } else {
    g_Engine.DiagnosticPrintf("Three keys down for a button '%c' '%c' '%c'!\n", b.down[0],
                              b.down[1], k);
    return;
  }
  if ((b.state & kKeyHeld) == 0) b.state |= kKeyHeld | kKeyPressed;
}

void KB_ButtonUp(KeyButton& b) {
  const int k = CommandKey();
  if (k == -1) {
    // Typed or scripted: whatever keys hold the button let go of it.
    b.down[0] = b.down[1] = 0;
    b.state = kKeyReleased;
    return;
  }
  if (b.down[0] == k)
    b.down[0] = 0;
  else if (b.down[1] == k)
    b.down[1] = 0;
  else
    return;                                      // a key that never pressed it
  if (b.down[0] != 0 || b.down[1] != 0) return;  // still held by the other key
  if ((b.state & kKeyHeld) != 0) {
    b.state &= ~kKeyHeld;
    b.state |= kKeyReleased;
  }
}

float KB_KeyState(KeyButton& b) {
  const bool held = (b.state & kKeyHeld) != 0;
  const bool pressed = (b.state & kKeyPressed) != 0;
  const bool released = (b.state & kKeyReleased) != 0;
  float value = 0.0f;
  if (pressed && !released)
    value = held ? 0.5f : 0.0f;
  else if (pressed && released)
    value = held ? 0.75f : 0.25f;
  else if (!released && held)
    value = 1.0f;
  b.state &= kKeyHeld;
  return value;
}

// ---- named buttons ------------------------------------------------------------

CLIENT_EXPORT KeyButton* KB_Find(const char* name) {
  if (name == nullptr) return nullptr;
  for (NamedButton* n = g_NamedButtons.head; n != nullptr; n = n->next)
    if (Str_CompareNoCase(n->name, name) == 0) return n->button;
  return nullptr;
}

void KB_AddNamedButton(const char* name, KeyButton* b) {
  if (name == nullptr || KB_Find(name) != nullptr) return;
  NamedButton* node = new (std::nothrow) NamedButton{g_NamedButtons.head, b, {}};
  if (node == nullptr) {
    g_Engine.ConsolePrint("KB_AddNamedButton: Cannot allocate memory!\n");
    return;
  }
  Str_CopyBounded(node->name, name, sizeof(node->name));
  g_NamedButtons.head = node;
}

void KB_RegisterNamedButtons() {
  KB_FreeNamedButtons();
  KB_AddNamedButton("in_graph", &g_InGraph);
  KB_AddNamedButton("in_mlook", &g_InMlook);
  KB_AddNamedButton("in_jlook", &g_InJlook);
}

void KB_FreeNamedButtons() {
  while (g_NamedButtons.head != nullptr) {
    NamedButton* next = g_NamedButtons.head->next;
    delete g_NamedButtons.head;
    g_NamedButtons.head = next;
  }
}

// ---- bindings in menu texts ------------------------------------------------------

int KB_ExpandBindings(const char* text, char** out) {
  if (out == nullptr) return 0;
  *out = nullptr;
  char result[kExpandedMax + 1];
  int length = 0;
  const char* p = text != nullptr ? text : "";
  while (*p != '\0' && length < kExpandedMax) {
    if (*p != '+') {
      result[length++] = *p++;
      continue;
    }
    // The word is cut at kBindingWordMax characters; letters past that are
    // copied as they stand.
    char word[kBindingWordMax + 1];
    int n = 0;
    word[n++] = *p++;
    while (n < kBindingWordMax && std::isalnum(static_cast<unsigned char>(*p))) word[n++] = *p++;
    word[n] = '\0';
    const char* key = n > 1 ? g_Engine.LookupBinding(word + 1) : nullptr;
    if (key != nullptr) {
      length = AppendExpanded(result, length, "[", 1);
      length = AppendExpanded(result, length, key, kExpandedMax);
      length = AppendExpanded(result, length, "]", 1);
    } else {
      length = AppendExpanded(result, length, word, n);
    }
  }
  result[length] = '\0';
  *out = Str_DuplicateN(result, length);
  if (*out == nullptr) {
    g_Engine.ConsolePrint("KB_ExpandBindings: Cannot allocate memory!\n");
    return 0;
  }
  return 1;
}

// The menu library sees every key while it is connected; the engine handles
// every key itself either way.
CLIENT_EXPORT int HUD_Key_Event(int down, int key, const char* binding) {
  Menu_KeyEvent(key, down);
  return 1;
}
