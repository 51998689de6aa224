// "TextMsg" and the '#' key expansion; see text_message.h. The buffers below
// are module globals, reused by every message on the engine's thread.
#include "text_message.h"

#include <climits>
#include <cstring>

#include "console_text.h"
#include "hud_manager.h"
#include "localize.h"
#include "message_reader.h"
#include "str_util.h"

namespace {

constexpr int kTextSize = 512;
constexpr int kStaticSize = 1024;
constexpr int kKeySize = 256;  // a longer key is cut; its characters are still consumed

char g_TextMsgMessage[kTextSize];
char g_TextMsgParams[4][kTextSize];
char g_TextMsgOutput[kTextSize];
char g_ExpandedStatic[kStaticSize];

// Characters of a '#' key: 'A'..'z' (with the six between 'Z' and 'a') and digits.
bool IsKeyChar(unsigned char c) { return (c >= 'A' && c <= 'z') || (c >= '0' && c <= '9'); }

// The titles record of a name, when it has a text.
const TextMessage* TitlesText(const char* name) {
  const TextMessage* record = g_Engine.GetTextMessage(name);
  return record != nullptr && record->message != nullptr ? record : nullptr;
}

// Copies at most room characters of text to *out; returns the number copied.
int CopyWithin(char*& out, const char* text, int room) {
  int n = 0;
  if (text != nullptr)
    while (n < room && text[n] != '\0') {
      *out++ = text[n];
      ++n;
    }
  return n;
}

}  // namespace

void ExpandLocalizedKeys(const char* text, char* out, int size) {
  if (out == nullptr || size < 1) return;
  char* o = out;
  int room = size - 1;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
  while (*p != '\0' && room > 0) {
    if (*p != '#') {
      *o++ = static_cast<char>(*p++);
      --room;
      continue;
    }
    ++p;
    char key[kKeySize];
    int length = 0;
    for (; IsKeyChar(*p); ++p)
      if (length < kKeySize - 1) key[length++] = static_cast<char>(*p);
    key[length] = '\0';
    const TextMessage* record = TitlesText(key);
    if (record != nullptr && record->message[0] != '#') {
      room -= CopyWithin(o, record->message, room);
      continue;
    }
    // A localised text ends the expansion: the rest of the input is dropped.
    const char* localised =
        record != nullptr ? Localize_Lookup(record->message + 1) : Localize_Lookup(key);
    CopyWithin(o, localised, room);
    break;
  }
  *o = '\0';
}

const char* ExpandLocalizedKeysStatic(const char* text) {
  ExpandLocalizedKeys(text, g_ExpandedStatic, sizeof(g_ExpandedStatic));
  return g_ExpandedStatic;
}

const char* LookupTitlesString(const char* text, int* destination) {
  if (text == nullptr) return "";
  if (text[0] != '#') return text;
  const TextMessage* record = TitlesText(text + 1);
  if (record == nullptr) return text;
  if (destination != nullptr && record->effect < 0)
    *destination = record->effect == INT_MIN ? INT_MAX : -record->effect;
  if (record->message[0] == '#') return Localize_Lookup(record->message + 1);
  return record->message;
}

char* StripTrailingNewline(char* text) {
  if (text == nullptr) return text;
  const std::size_t length = std::strlen(text);
  if (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) text[length - 1] = '\0';
  return text;
}

char* ConvertCRtoNL(char* text) {
  if (text == nullptr) return text;
  for (char* p = text; *p != '\0'; ++p)
    if (*p == '\r') *p = '\n';
  return text;
}

int CHudTextMessage::Init() {
  g_Engine.HookUserMessage("TextMsg", [](const char* n, int s, void* d) {
    return g_Hud.m_TextMessage.OnTextMsg(n, s, d);
  });
  g_Hud.AddElement(this);
  m_Flags = 0;
  return 1;
}

int CHudTextMessage::OnTextMsg(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  int destination = reader.ReadByte();
  // Each string is copied out at once: the reader's buffer holds only the last.
  char raw[kTextSize];
  Str_CopyBounded(raw, reader.ReadString(), sizeof(raw));
  for (char* param : g_TextMsgParams) Str_CopyBounded(param, reader.ReadString(), kTextSize);

  Str_CopyBounded(g_TextMsgMessage, LookupTitlesString(raw, &destination), kTextSize);
  for (int i = 0; i < 4; ++i) {
    char* param = g_TextMsgParams[i];
    if (i != 1) {
      Str_CopyBounded(raw, param, sizeof(raw));
      Str_CopyBounded(param, Localize_Lookup(LookupTitlesString(raw, nullptr)), kTextSize);
    }
    StripTrailingNewline(param);
  }
  const char* const params[4] = {g_TextMsgParams[0], g_TextMsgParams[1], g_TextMsgParams[2],
                                 g_TextMsgParams[3]};
  char* out = g_TextMsgOutput;

  switch (destination) {
    case kTextNotify:
      out[0] = 1;
      Localize_Substitute(out + 1, kTextSize - 1, g_TextMsgMessage, params, 4);
      g_Engine.ConsolePrint(ConvertCRtoNL(out));
      break;
    case kTextConsole:
      Localize_Substitute(out, kTextSize, g_TextMsgMessage, params, 4);
      g_Engine.ConsolePrint(ConvertCRtoNL(out));
      break;
    case kTextTalk:
      out[0] = 2;  // chat lines of this kind start with byte 2, drawn as it stands
      Localize_Substitute(out + 1, kTextSize - 1, g_TextMsgMessage, params, 4);
      g_Hud.m_SayText.PrintLine(out, 128, -1);
      break;
    case kTextCenter:
      Localize_Substitute(out, kTextSize, g_TextMsgMessage, params, 4);
      DrawConsoleString((g_Hud.m_ScreenInfo.width - GetConsoleStringWidth(out)) / 2,
                        g_Hud.m_ScreenInfo.height / 3, out);
      g_Engine.CenterPrint(out);
      break;
    case kTextRadio:
      // The message text names the sender's player index.
      out[0] = 2;
      Localize_Substitute(out + 1, kTextSize - 1, params[0], params + 1, 3);
      g_Hud.m_SayText.PrintLine(out, 128, Str_ParseInt(g_TextMsgMessage, 0));
      break;
    default:
      break;
  }
  return 1;
}
