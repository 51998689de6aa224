// CHudTextMessage: the server's "TextMsg", a localised text with up to four
// parameters for the console, the chat area or the centre of the screen; and
// the '#' key expansion that the menu, titles, status bar and spectator use.
// Owns the module's message, parameter and output buffers and the static
// result of ExpandLocalizedKeysStatic.
#pragma once

#include "hud_base.h"

// Destinations of "TextMsg", its first byte.
enum TextMessageDestination : int {
  kTextNotify = 1,  // console line that starts with byte 1
  kTextConsole = 2,
  kTextTalk = 3,    // chat line
  kTextCenter = 4,
  kTextRadio = 5,   // chat line coloured for a player
};

class CHudTextMessage : public CHudBase {
 public:
  int Init() override;

  int OnTextMsg(const char* name, int size, void* data);
};

// Copies text into out with its '#' keys expanded from the titles table or the
// localisation dictionary; out always ends within size (nothing for size < 1).
void ExpandLocalizedKeys(const char* text, char* out, int size);
// ExpandLocalizedKeys into a 1024-byte static buffer that the next call overwrites.
const char* ExpandLocalizedKeysStatic(const char* text);
// The titles text of a '#' key, localised when it is itself a key; text when it
// is no key or the titles table lacks it; "" for null. A record with a negative
// effect sets *destination (when given) to minus the effect.
const char* LookupTitlesString(const char* text, int* destination);
// Removes one final '\n' or '\r'.
char* StripTrailingNewline(char* text);
// Every '\r' becomes '\n'.
char* ConvertCRtoNL(char* text);
