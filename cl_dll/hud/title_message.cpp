// CHudMessage: "HudText", "HudTextPro", "HudTextArgs" and "GameTitle", the
// 16 message slots with their pool of "Custom" records, and the scan-out
// drawing of the three effects; see title_message.h.
#include "title_message.h"

#include <cstdlib>
#include <cstring>

#include "hud_draw.h"
#include "hud_manager.h"
#include "hud_random.h"
#include "localize.h"
#include "message_reader.h"
#include "str_util.h"
#include "text_message.h"

namespace {

constexpr int kLineSize = 512;  // a drawn line keeps at most 511 bytes
// An argument keeps at most 127 bytes and its terminator, less than the kTitleArgSize bytes a slot
// reserves for it.
constexpr int kArgChars = 127;
// Tolerance on screen fractions, not pixels: on a screen 1920 wide, 0.0001 is about a fifth of a
// pixel.
constexpr float kSamePlace = 0.0001f;
// Marks a record whose text must be copied into the pool before a slot may hold it; NewCustom
// stamps the copy with the same name.
constexpr char kCustomName[] = "Custom";

enum TitleEffect : int { kEffectFade = 0, kEffectFlicker = 1, kEffectWriteOut = 2 };

// Shown for a name that the titles table lacks: written out in grey with an
// orange highlight at 70 percent of the screen height.
constexpr TextMessage kDefaultTitle = {kEffectWriteOut, 100, 100, 100, 100, 240, 110, 0, 0,
                                       -1.0f, 0.7f, 0.01f, 1.5f, 5.0f, 0.25f, nullptr, nullptr};

struct TextMetrics {
  int lines;
  int widest;
  int chars;  // bytes that complete a character
};

int MappedWidth(int mapped) { return g_Hud.GetCharWidth(static_cast<unsigned char>(mapped)); }

// Lines, widest line and character count as the HUD font draws the text.
TextMetrics Measure(const char* text) {
  // Counting starts at one line, so an empty text measures 1 line, 0 wide, and "a\nbb" measures 2
  // lines.
  TextMetrics m = {1, 0, 0};
  int width = 0;
  // The mapper carries state from byte to byte; feeding it 0 before a scan keeps an unfinished
  // character of an earlier text out of this one.
  HudDraw_MapChar(0);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != '\0'; ++p) {
    if (*p == '\n') {
      ++m.lines;
      if (width > m.widest) m.widest = width;
      width = 0;
      continue;
    }
    const int mapped = HudDraw_MapChar(*p);
    // A byte that does not complete a character adds neither width nor count, so a multi-byte
    // character counts once.
    if (mapped == 0) continue;
    width += MappedWidth(mapped);
    ++m.chars;
  }
  // The last line has no '\n' to trigger the comparison in the loop.
  if (width > m.widest) m.widest = width;
  return m;
}

// Follows the same width rule as Measure. The two must stay in step, or centred lines shift
// against the widest line.
int LineWidth(const char* line) {
  int width = 0;
  HudDraw_MapChar(0);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(line); *p != '\0'; ++p) {
    const int mapped = HudDraw_MapChar(*p);
    if (mapped != 0) width += MappedWidth(mapped);
  }
  return width;
}

// A pixel position from a screen fraction, kept on the screen and never below
// 0; fromEnd is what a negative fraction other than -1 subtracts.
int ScreenPosition(float fraction, int size, int fromEnd, int screen) {
  float pos;
  // Exactly -1 centres. On a 640 pixel screen with size and fromEnd 100, -1 gives 270, -0.25 gives
  // 480 - 100 = 380 and 0.5 gives 320.
  if (fraction == -1.0f)
    pos = static_cast<float>(screen - size) * 0.5f;
  else if (fraction < 0.0f)
    pos = (1.0f + fraction) * static_cast<float>(screen) - static_cast<float>(fromEnd);
  else
    pos = static_cast<float>(screen) * fraction;
  // The far edge is clamped first and the near edge second, so something larger than the screen
  // ends at 0 and not at a negative position. With size 100 on 640 pixels, 0.95 gives 608, which
  // becomes 540.
  if (pos + static_cast<float>(size) > static_cast<float>(screen))
    pos = static_cast<float>(screen - size);
  if (!(pos >= 0.0f)) pos = 0.0f;  // also NaN
  return static_cast<int>(pos);
}

int XPosition(float x, int width, int widest) {
  return ScreenPosition(x, width, widest, g_Hud.m_ScreenInfo.width);
}

int YPosition(float y, int height) {
  return ScreenPosition(y, height, height, g_Hud.m_ScreenInfo.height);
}

int ClampBlend(float v) {
  // The negated test also sends NaN to 0. Both limits come before the cast, because converting an
  // out-of-range float to int is undefined.
  if (!(v > 0.0f)) return 0;
  if (v > 255.0f) return 255;
  return static_cast<int>(v);
}

const char* TextOf(const TextMessage* message) {
  return message->message != nullptr ? message->message : "";
}

}  // namespace

float TitleFade(const TextMessage& message, float t) {
  const float in = message.fadein, out = message.fadeout, hold = message.holdtime;
  if (t < 0.0f) return 0.0f;
  // A zero fadein never reaches this division: t is at least 0 here, so t < in needs in above 0.
  // With fadein 0.5, holdtime 2 and fadeout 1, t = 0.25 gives 0.5 and t = 3 gives 1 - 0.5 / 1 =
  // 0.5.
  if (t < in) return 1.0f - (in - t) / in;
  if (t <= in + hold) return 1.0f;
  if (out > 0.0f) return 1.0f - (t - (in + hold)) / out;
  return 0.0f;
}

CHudMessage::~CHudMessage() {
  // Only records in use own a heap text; engine records that slots point to are not freed here.
  for (PoolRecord& p : m_Pool)
    if (p.inUse) std::free(const_cast<char*>(p.record.message));
}

int CHudMessage::Init() {
  // The handlers capture nothing and reach the object through g_Hud.m_Message, so that instance is
  // the one that receives the messages.
  g_Engine.HookUserMessage("HudText", [](const char* n, int s, void* d) {
    return g_Hud.m_Message.OnHudText(n, s, d);
  });
  g_Engine.HookUserMessage("GameTitle", [](const char* n, int s, void* d) {
    return g_Hud.m_Message.OnGameTitle(n, s, d);
  });
  g_Engine.HookUserMessage("HudTextPro", [](const char* n, int s, void* d) {
    return g_Hud.m_Message.OnHudTextPro(n, s, d);
  });
  g_Engine.HookUserMessage("HudTextArgs", [](const char* n, int s, void* d) {
    return g_Hud.m_Message.OnHudTextArgs(n, s, d);
  });
  g_Hud.AddElement(this);
  Reset();
  return 1;
}

int CHudMessage::VidInit() {
  m_TitleLeft = g_Hud.GetSpriteIndex("title_left");
  m_TitleRight = g_Hud.GetSpriteIndex("title_right");
  return 1;
}

void CHudMessage::Reset() {
  for (int i = 0; i < kTitleSlots; ++i) {
    // Clearing through ClearSlot, not by overwriting the pointer, is what frees the pool texts.
    ClearSlot(i);
    m_StartTimes[i] = 0.0f;
  }
  m_GameTitle = nullptr;
  m_GameTitleTime = 0.0f;
}

// ---- pool and slots ---------------------------------------------------------

bool CHudMessage::IsPool(const TextMessage* message) const {
  for (const PoolRecord& p : m_Pool)
    if (message == &p.record) return true;
  return false;
}

TextMessage* CHudMessage::NewCustom(const TextMessage& source, const char* text) {
  // Taken in turn, skipping records that a slot still holds; with a free slot
  // at least one record is free.
  for (int step = 0; step < kTitleSlots; ++step) {
    // The search starts after the record handed out last and wraps: with m_PoolNext at 14 it tries
    // 14, 15, 0 and so on.
    const int i = (m_PoolNext + step) % kTitleSlots;
    PoolRecord& p = m_Pool[i];
    if (p.inUse) continue;
    // The text is duplicated before the record is touched, so a failed allocation leaves the
    // record free. The copy is also needed because text may lie in the static buffer of
    // ExpandLocalizedKeysStatic, which the next expansion overwrites.
    char* copy = Str_DuplicateN(text != nullptr ? text : "", -1);
    if (copy == nullptr) {
      g_Engine.ConsolePrint("Cannot allocate memory!\n");
      return nullptr;
    }
    p.record = source;
    // The struct copy brought over the source's name and text pointers. Both are replaced, or
    // Release would later free a text that the pool does not own.
    p.record.name = kCustomName;
    p.record.message = copy;
    p.inUse = true;
    m_PoolNext = (i + 1) % kTitleSlots;
    return &p.record;
  }
  return nullptr;
}

void CHudMessage::Release(const TextMessage* message) {
  for (PoolRecord& p : m_Pool) {
    // Matching by address lets engine records pass through untouched, and the inUse test turns a
    // second release of the same record into a no-op.
    if (message != &p.record || !p.inUse) continue;
    std::free(const_cast<char*>(p.record.message));
    p.record.message = nullptr;
    p.inUse = false;
  }
}

void CHudMessage::ClearSlot(int i) {
  Slot& slot = m_Slots[i];
  // Release needs the pointer, so it comes before the slot is emptied. The start time is left
  // alone, since a null message alone marks a free slot.
  if (slot.message != nullptr) Release(slot.message);
  slot.message = nullptr;
  slot.argCount = 0;
}

int CHudMessage::FirstFreeSlot() const {
  for (int i = 0; i < kTitleSlots; ++i)
    if (m_Slots[i].message == nullptr) return i;
  return -1;
}

// Takes over the record: it ends up either in the slot or released, so the caller must not use a
// pool record after this call. The slot at free must be empty on entry.
void CHudMessage::Place(const TextMessage* message, int free, float time) {
  const char* text = TextOf(message);
  if (text[0] == '\0') {
    Release(message);
    return;
  }
  for (int i = 0; i < kTitleSlots; ++i) {
    const TextMessage* shown = m_Slots[i].message;
    if (shown == nullptr) continue;
    // Compares the texts themselves, so two records with different names but equal text count as
    // one message. The one on screen keeps its start time and is not restarted.
    if (std::strcmp(TextOf(shown), text) == 0) {
      Release(message);
      return;
    }
    const float dx = shown->x - message->x, dy = shown->y - message->y;
    if (dx > -kSamePlace && dx < kSamePlace && dy > -kSamePlace && dy < kSamePlace) ClearSlot(i);
  }
  Slot& slot = m_Slots[free];
  slot.message = message;
  slot.argCount = 0;
  m_StartTimes[free] = time;
}

// Unlike AddMessageByName, this does not go through Place, so equal texts or positions are not
// checked. A null message only switches drawing on.
void CHudMessage::AddMessage(const TextMessage* message) {
  m_Flags |= kHudDrawn;
  m_LastTime = g_Hud.m_Time;
  if (message == nullptr) return;
  const int free = FirstFreeSlot();
  if (free < 0) return;
  // A record under any other name is held by pointer and must outlive its time in the slot.
  const TextMessage* use = message;
  if (message->name != nullptr && std::strcmp(message->name, kCustomName) == 0) {
    use = NewCustom(*message, message->message);
    if (use == nullptr) return;
  }
  m_Slots[free].message = use;
  m_Slots[free].argCount = 0;
  m_StartTimes[free] = g_Hud.m_Time;
}

void CHudMessage::AddMessageByName(const char* name, float time, int hint) {
  const int free = FirstFreeSlot();
  if (free < 0) return;
  if (name == nullptr) name = "";
  // The titles table is searched without the '#', while name keeps it for the localisation and the
  // comparison further down.
  const TextMessage* record = g_Engine.GetTextMessage(name[0] == '#' ? name + 1 : name);
  const TextMessage* use;
  TextMessage* custom = nullptr;
  if (record != nullptr) {
    const char* text = TextOf(record);
    const bool isCustom = record->name != nullptr && std::strcmp(record->name, kCustomName) == 0;
    // A hint restyles a copy, never the engine's record.
    if (text[0] == '#' || isCustom || hint != 0) {
      custom = NewCustom(*record, text[0] == '#' ? ExpandLocalizedKeysStatic(text) : text);
      if (custom == nullptr) return;
      use = custom;
    } else {
      use = record;
    }
  } else {
    // With no titles record, the name itself becomes the text, looked up in the dictionary first
    // when it starts with '#'.
    custom = NewCustom(kDefaultTitle, name[0] == '#' ? Localize_Lookup(name + 1) : name);
    if (custom == nullptr) return;
    use = custom;
  }

  // custom is never null here: a non-zero hint forces a copy in the branch above, and the branch
  // for a missing record makes one too.
  if (hint != 0) {
    const TextMetrics m = Measure(TextOf(custom));
    custom->effect = kEffectWriteOut;
    custom->r1 = 40, custom->g1 = 255, custom->b1 = 40, custom->a1 = 200;
    custom->r2 = 0, custom->g2 = 255, custom->b2 = 0, custom->a2 = 200;
    custom->x = -1.0f;
    custom->y = 0.7f;
    custom->fadein = 0.01f;
    custom->fadeout = 0.7f;
    custom->fxtime = 0.07f;
    // The hold time grows with the expanded text, one second per 25 characters in whole seconds
    // and at least 1: 80 characters hold for 3 seconds, 30 for 1.
    if (std::strcmp(name, "#Spec_Duck") == 0)
      custom->holdtime = 6.0f;
    else if (TextOf(custom)[0] == '\0')
      custom->holdtime = 1.0f;
    else
      custom->holdtime = static_cast<float>(m.chars / 25 > 1 ? m.chars / 25 : 1);
  }
  Place(use, free, time);
}

// ---- messages ---------------------------------------------------------------

int CHudMessage::OnHudText(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  AddMessageByName(reader.ReadString(), g_Hud.m_Time, 0);
  m_Flags |= kHudDrawn;
  m_LastTime = g_Hud.m_Time;
  return 1;
}

int CHudMessage::OnHudTextPro(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  char title[MessageReader::kMaxString + 1];
  // Copied out because the reader's buffer keeps only the string read last.
  Str_CopyBounded(title, reader.ReadString(), sizeof(title));
  const int hint = reader.ReadByte();
  AddMessageByName(title, g_Hud.m_Time, hint);
  m_Flags |= kHudDrawn;
  m_LastTime = g_Hud.m_Time;
  return 1;
}

int CHudMessage::OnHudTextArgs(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  char title[MessageReader::kMaxString + 1];
  Str_CopyBounded(title, reader.ReadString(), sizeof(title));
  const int hint = reader.ReadByte();
  AddMessageByName(title, g_Hud.m_Time, hint);
  // Drawn also when no arguments follow: the message is on screen either way.
  m_Flags |= kHudDrawn;
  m_LastTime = g_Hud.m_Time;

  int count = reader.ReadByte();
  if (count == 0) return 1;
  // The slot has room for four arguments; further ones stay unread.
  if (count > 4) count = 4;
  for (int i = 0; i < kTitleSlots; ++i) {
    Slot& slot = m_Slots[i];
    // The exact float comparison works because Place stored this same g_Hud.m_Time earlier in the
    // call. Arguments are set only now, since Place resets argCount.
    if (slot.message == nullptr || m_StartTimes[i] != g_Hud.m_Time) continue;
    for (int a = 0; a < count; ++a)
      Str_CopyBounded(slot.args[a], Localize_Lookup(reader.ReadString()), kArgChars + 1);
    slot.argCount = count;
    break;
  }
  return 1;
}

int CHudMessage::OnGameTitle(const char* name, int size, void* data) {
  const TextMessage* record = g_Engine.GetTextMessage("GAMETITLE");
  if (record != nullptr) {
    // The message data is not read. A start time above 0 is what tells Draw that a title is
    // running.
    m_GameTitle = record;
    m_GameTitleTime = g_Hud.m_Time;
    m_Flags |= kHudDrawn;
  }
  return 1;
}

// ---- drawing ----------------------------------------------------------------

void CHudMessage::DrawGameTitle() {
  // Draw has already checked that m_GameTitle is not null.
  const TextMessage& title = *m_GameTitle;
  const float t = g_Hud.m_Time - m_GameTitleTime;
  float b = TitleFade(title, t);
  // TitleFade drops below 0 once the fade-out has run its length, and the colours must not become
  // negative.
  if (!(b > 0.0f)) b = 0.0f;
  if (b > 1.0f) b = 1.0f;
  SpriteRect left, right;
  HudSprite_GetRect(&left, m_TitleLeft);
  HudSprite_GetRect(&right, m_TitleRight);
  const int leftWidth = left.right - left.left;
  const int width = leftWidth + (right.right - right.left);
  const int x = XPosition(title.x, width, width);
  const int y = YPosition(title.y, left.bottom - left.top);
  // The sprites are drawn additively, so darkening the colour fades them out: 200 at b = 0.5 adds
  // 100, and black adds nothing.
  const int r = static_cast<int>(title.r1 * b), g = static_cast<int>(title.g1 * b),
            bl = static_cast<int>(title.b1 * b);
  g_Engine.SetSprite(HudSprite_GetHandle(m_TitleLeft), r, g, bl);
  g_Engine.DrawSpriteAdditive(0, x, y, &left);
  g_Engine.SetSprite(HudSprite_GetHandle(m_TitleRight), r, g, bl);
  g_Engine.DrawSpriteAdditive(0, x + leftWidth, y, &right);
}

int CHudMessage::Draw(float time) {
  const float now = g_Hud.m_Time;
  bool drawn = false;

  if (m_GameTitleTime > 0.0f) {
    // A start time ahead of the clock means the HUD time was reset; the title then begins again
    // from now.
    if (m_GameTitleTime > now) m_GameTitleTime = now;
    const float t = now - m_GameTitleTime;
    if (m_GameTitle == nullptr ||
        t > m_GameTitle->fadein + m_GameTitle->fadeout + m_GameTitle->holdtime) {
      m_GameTitleTime = 0.0f;
    } else {
      DrawGameTitle();
      drawn = true;
    }
  }

  // After a level change the HUD time starts again below the start times.
  for (int i = 0; i < kTitleSlots; ++i)
    if (m_Slots[i].message != nullptr && m_StartTimes[i] > now)
      m_StartTimes[i] = m_LastTime + now - m_StartTimes[i] + 0.2f;

  for (int i = 0; i < kTitleSlots; ++i) {
    const TextMessage* message = m_Slots[i].message;
    if (message == nullptr) continue;
    // For write-out, fadein is the time per character: 40 characters at 0.01 take 0.4 seconds.
    // DrawScanOut computes its fadeTime from the same product, so the two must agree.
    const float in = message->effect == kEffectWriteOut
                         ? message->fadein * static_cast<float>(Measure(TextOf(message)).chars)
                         : message->fadein;
    const float end = m_StartTimes[i] + in + message->fadeout + message->holdtime;
    if (time <= end) {
      DrawScanOut(message, time - m_StartTimes[i]);
      drawn = true;
    } else {
      ClearSlot(i);
    }
  }

  // Must follow the start time correction above, which needs the time of the previous draw.
  m_LastTime = now;
  // Stops further drawing until a message handler sets the flag again.
  if (!drawn) m_Flags &= ~kHudDrawn;
  return 1;
}

void CHudMessage::DrawScanOut(const TextMessage* message, float t) {
  const char* text = TextOf(message);
  const TextMetrics m = Measure(text);
  ScanState& s = m_Scan;
  s.message = message;
  s.time = t;
  s.lines = m.lines;
  s.width = m.widest;
  s.chars = m.chars;
  s.height = m.lines * g_Hud.m_ScreenInfo.charHeight;
  s.y = YPosition(message->y, s.height);

  const float in = message->fadein, out = message->fadeout;
  const bool writeOut = message->effect == kEffectWriteOut;
  bool flicker = false;
  if (!writeOut) {
    s.fadeTime = in + message->holdtime;
    if (t < in)
      s.fadeBlend = ClampBlend((in - t) / in * 255.0f);
    else if (t > s.fadeTime)
      s.fadeBlend = out > 0.0f ? ClampBlend((t - s.fadeTime) / out * 255.0f) : 255;
    else
      s.fadeBlend = 0;
    s.charTime = 0.0f;
    if (message->effect == kEffectFlicker) {
      // The choice is made anew at each draw, about one in ten, and holds for the whole text.
      // Flickering characters are drawn a second time in the second colour.
      flicker = UTIL_Rand() % 100 < 10;
      s.charTime = flicker ? 1.0f : 0.0f;
    }
  } else {
    s.fadeTime = static_cast<float>(m.chars) * in + message->holdtime;
    s.fadeBlend = t > s.fadeTime && out > 0.0f ? ClampBlend((t - s.fadeTime) / out * 255.0f) : 0;
    s.charTime = 0.0f;
  }

  const int screenWidth = g_Hud.m_ScreenInfo.width;
  const char* p = text;
  for (int line = 0; line < m.lines; ++line) {
    char buffer[kLineSize];
    int n = 0;
    for (; *p != '\0' && *p != '\n'; ++p)
      if (n < kLineSize - 1) buffer[n++] = *p;
    // An overlong line is cut in the buffer, but the loop above still consumed all of it, so the
    // next line starts at the right place.
    buffer[n] = '\0';
    // At the end of the text p stays on the terminator and does not run past it.
    if (*p == '\n') ++p;

    s.x = XPosition(message->x, LineWidth(buffer), m.widest);
    // LineWidth has just moved the mapper on, so it is reset before the same bytes are mapped
    // again.
    HudDraw_MapChar(0);
    for (int i = 0; i < n; ++i) {
      const unsigned char byte = static_cast<unsigned char>(buffer[i]);
      const int mapped = HudDraw_MapChar(byte);
      s.ch = byte;

      int main[3] = {message->r1, message->g1, message->b1};
      int effect[3] = {0, 0, 0};
      int blend = 0;
      if (writeOut) {
        // Only completed characters advance the time, which matches m.chars * in within fadeTime.
        if (mapped != 0) s.charTime += in;
        // Characters not yet due are still drawn, in black, so that x advances past them. With
        // fadein 0.1 and t = 0.35, the first three show and the fourth, due at 0.4, is black.
        if (t < s.charTime) {
          main[0] = main[1] = main[2] = 0;
        } else if (t > s.fadeTime) {
          blend = s.fadeBlend;
        } else if (t - s.charTime < message->fxtime) {
          effect[0] = message->r2, effect[1] = message->g2, effect[2] = message->b2;
          // A fresh character starts in the second colour and blends to the first over fxtime:
          // with fxtime 0.5, a quarter second after it appears blend is 255 - 128 = 127.
          blend = 255 - ClampBlend((t - s.charTime) / message->fxtime * 255.0f + 0.5f);
        }
      } else {
        blend = s.fadeBlend;
      }
      // The weights add up to 255 but the shift divides by 256, so a full 200 comes out as 199.
      s.r = (blend * effect[0] + (255 - blend) * main[0]) >> 8;
      s.g = (blend * effect[1] + (255 - blend) * main[1]) >> 8;
      s.b = (blend * effect[2] + (255 - blend) * main[2]) >> 8;

      const int width = mapped != 0 ? MappedWidth(mapped) : 0;
      // A character that does not fit is skipped without advancing x, so a narrower one after it
      // may still be drawn.
      if (s.x >= 0 && s.y >= 0 && s.x + width <= screenWidth) {
        // Every byte goes to the engine, including those that complete no character, and the
        // engine's return value decides how far x moves.
        const int advance = g_Engine.DrawCharacter(s.x, s.y, byte, s.r, s.g, s.b);
        if (flicker)
          HudDraw_Char(s.x, s.y, byte, message->r2, message->g2, message->b2, 0.0f);
        s.x += advance;
      }
    }
    s.y += g_Hud.m_ScreenInfo.charHeight;
  }
}
