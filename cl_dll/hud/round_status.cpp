// The round timer, the progress bar and the money display, with their messages
// and drawing. Positions follow the screen size and the digit sprites' size
// kept by g_Hud; every draw goes through g_Engine.
#include "round_status.h"

#include <cstdlib>

#include "hud_draw.h"
#include "hud_manager.h"
#include "localize.h"
#include "message_reader.h"
#include "observer_state.h"
#include "outline_box.h"
#include "str_util.h"

namespace {

int RectWidth(const SpriteRect& rc) { return rc.right - rc.left; }
int RectHeight(const SpriteRect& rc) { return rc.bottom - rc.top; }

int ScreenWidth() { return g_Hud.m_ScreenInfo.width; }
int ScreenHeight() { return g_Hud.m_ScreenInfo.height; }

// Truncates toward zero; NaN gives 0 and values beyond an int saturate, since
// HUD times come from the engine and the round time from the server.
int TruncateToInt(double v) {
  // NaN is the one value that differs from itself. It must be caught first: it would fail both
  // range tests and reach the cast, where a value that an int cannot hold is undefined behaviour.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  // Written as a subtraction because 2147483648 does not fit an int literal, so its negation would
  // have a wider type.
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// Observer mode 4 watches through another player's eyes: his round state is not ours.
constexpr int kObserverInEye = 4;

// The timer and the money display test this before they touch their blink and fade counters, so
// those stand still while hidden. The progress bar does not use it.
bool RoundStatusHidden(int hideFlag) {
  return (g_Hud.m_HideFlags & (kHideAll | hideFlag)) != 0 || !g_Hud.HasSuit() ||
         g_ObserverMode == kObserverInEye;
}

constexpr HudRgb kHudRed = {255, 16, 16};
constexpr HudRgb kHudOrange = {255, 140, 0};

}  // namespace

// ---- CHudTimer ------------------------------------------------------------------

int CHudTimer::Init() {
  // The lambdas capture nothing, so they can serve as plain callbacks; they reach the object
  // through g_Hud and not through the instance that Init ran on.
  g_Engine.HookUserMessage("RoundTime", [](const char* n, int s, void* d) {
    return g_Hud.m_Timer.OnRoundTime(n, s, d);
  });
  g_Engine.HookUserMessage("ShowTimer", [](const char* n, int s, void* d) {
    return g_Hud.m_Timer.OnShowTimer(n, s, d);
  });
  m_Flags = 0;
  m_BlinkState = 0;
  g_Hud.AddElement(this);
  return 1;
}

int CHudTimer::VidInit() {
  m_StopwatchIndex = g_Hud.GetSpriteIndex("stopwatch");
  return 1;
}

int CHudTimer::OnRoundTime(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  // The message gives only a length. Anchoring it to the HUD time of arrival lets Draw count down
  // by itself, with no further message each second.
  m_RoundTime = reader.ReadShort();
  m_RoundStart = g_Hud.m_Time;
  m_Flags = kHudDrawn;
  return 1;
}

// Reads nothing from the message and leaves the round time and its start alone, so the clock
// reappears with the countdown of the last "RoundTime".
int CHudTimer::OnShowTimer(const char* name, int size, void* data) {
  m_Flags = kHudDrawn;
  return 1;
}

int CHudTimer::Draw(float time) {
  if (RoundStatusHidden(kHideTimer)) return 1;

  // Time left is length plus start minus now: 90 seconds received at HUD time 100 leave 59.5 at
  // 130.5, shown as 0:59.
  const int t = TruncateToInt(static_cast<double>(static_cast<float>(m_RoundTime) + m_RoundStart -
                                                  g_Hud.m_Time));
  // 125 splits into 2 minutes and 5 seconds. Once the round time has passed, t is negative and
  // both clamps apply: -70 gives -1 minute, set to 0, then -70 seconds, set to 0, so the clock
  // rests at 0:00.
  int minutes = t / 60;
  if (minutes < 0) minutes = 0;
  int seconds = t - 60 * minutes;
  if (seconds < 0) seconds = 0;

  const HudRgb hud = HudColor_Unpack(g_Hud.m_HudColor);
  HudRgb color = hud;
  // Covers the last 20 seconds and the 0:00 that follows. The colour flips when more than 0.1
  // seconds of frame time has built up: with frames of 0.03 seconds, on every fourth one. State 0
  // is red, so after Init the warning starts in red.
  if (60 * minutes + seconds <= 20) {
    m_BlinkAccumulator += static_cast<float>(g_Hud.m_FrameTime);
    if (m_BlinkAccumulator > static_cast<float>(seconds / 40) + 0.1f) {
      m_BlinkAccumulator = 0.0f;
      m_BlinkState = m_BlinkState != 0 ? 0 : 1;
    }
    color = m_BlinkState != 0 ? hud : kHudRed;
  }
  // 100/255: the clock is drawn at alpha 100.
  color = {static_cast<int>(color.r * 0.392157), static_cast<int>(color.g * 0.392157),
           static_cast<int>(color.b * 0.392157)};

  const int dw = g_Hud.m_DigitWidth;
  const int dh = g_Hud.m_DigitHeight;
  SpriteRect stopwatch;
  HudSprite_GetRect(&stopwatch, m_StopwatchIndex);
  const int sw = RectWidth(stopwatch);
  // Centres the stopwatch, four digits and half a digit for the colon as one block. With a 640
  // wide screen, digits of 20 and a sprite of 24, x is (640 - 80 - 10 - 24) / 2 = 263.
  int x = (ScreenWidth() - 4 * dw - dw / 2 - sw) / 2;
  const int y = TruncateToInt(ScreenHeight() - 1.5 * dh);

  g_Engine.SetSprite(HudSprite_GetHandle(m_StopwatchIndex), color.r, color.g, color.b);
  g_Engine.DrawSpriteAdditive(0, x, y, &stopwatch);

  // One minute digit starts a digit further right, so the colon and the
  // seconds stay where two digits put them.
  x += sw;
  bool zeros = true;
  int digits = 2;
  if (minutes < 10) {
    x += dw;
    zeros = false;
    digits = 1;
  }
  x = HudDraw_NumberPadded(x, y, zeros, digits, minutes, color.r, color.g, color.b);

  // The colon is two 2x2 squares in the middle of a gap half a digit wide. With digits of 20 by 25
  // they sit 5 right of the minutes, 6 and 19 below the top.
  const int colonX = x + (dw / 2) / 2;
  g_Engine.FillRectangle(colonX, y + dh / 4, 2, 2, color.r, color.g, color.b, 100);
  g_Engine.FillRectangle(colonX, y + dh - dh / 4, 2, 2, color.r, color.g, color.b, 100);

  // CHudScenario::Draw places its sprite from this edge, so it must be stored whenever the clock
  // is drawn. While the clock is hidden the edge keeps its last value.
  m_RightEdge = HudDraw_NumberPadded(x + dw / 2, y, true, 2, seconds, color.r, color.g, color.b);
  return 1;
}

// ---- CHudProgressBar ------------------------------------------------------------

int CHudProgressBar::Init() {
  g_Engine.HookUserMessage("BarTime", [](const char* n, int s, void* d) {
    return g_Hud.m_ProgressBar.OnBarTime(n, s, d);
  });
  g_Engine.HookUserMessage("BarTime2", [](const char* n, int s, void* d) {
    return g_Hud.m_ProgressBar.OnBarTime2(n, s, d);
  });
  g_Engine.HookUserMessage("BotProgress", [](const char* n, int s, void* d) {
    return g_Hud.m_ProgressBar.OnBotProgress(n, s, d);
  });
  Reset();
  g_Hud.AddElement(this);
  return 1;
}

int CHudProgressBar::VidInit() { return 1; }

// The duration is left as it is: each of the three message handlers writes it before the bar is
// shown again.
void CHudProgressBar::Reset() {
  m_Flags = 0;
  m_Caption = nullptr;
  m_CaptionBuffer[0] = '\0';
  m_Fraction = 0.0f;
  m_Start = 0.0f;
}

int CHudProgressBar::OnBarTime(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  m_Duration = reader.ReadShort();
  // Draw checks the stored fraction before it computes a new one. A value above 1 left by the
  // previous bar would hide this one in its first frame.
  m_Fraction = 0.0f;
  m_Start = g_Hud.m_Time;
  m_Flags = kHudDrawn;
  return 1;
}

// The bar resumes at the start percentage: the start is moved back by that
// part of the duration, so Draw's fraction begins there and reaches 1 when the
// rest of the duration has passed. A percentage outside 0..100 (-1 when
// missing) hides the bar in the first frame, as a missing duration does.
int CHudProgressBar::OnBarTime2(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  m_Duration = reader.ReadShort();
  const int percentage = reader.ReadShort();
  m_Fraction = static_cast<float>(percentage) / 100.0f;
  m_Start = g_Hud.m_Time;
  // With a duration of 10 and 30 percent at HUD time 50, the start becomes 47: Draw gets 3 / 10 =
  // 0.3 at once and reaches 1 at time 57.
  if (m_Duration > 0) m_Start -= static_cast<float>(m_Duration) * m_Fraction;
  m_Flags = kHudDrawn;
  return 1;
}

int CHudProgressBar::OnBotProgress(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  // A bot's progress is not timed; its fraction comes from the message. If the caption turns out
  // empty, the zero duration makes Draw hide the bar and not divide by it.
  m_Duration = 0;
  m_Flags = kHudDrawn;
  const int kind = reader.ReadByte();
  if (kind == 1) {
    m_Fraction = 0.0f;  // a new action; the caption stays
    return 1;
  }
  // Kind 0 is a progress update and kind 1 restarts the fraction; every other value takes the bar
  // and its caption down.
  if (kind != 0) {
    m_Fraction = 0.0f;
    m_CaptionBuffer[0] = '\0';
    m_Flags = 0;
    m_Caption = nullptr;
    return 1;
  }
  const float fraction = static_cast<float>(reader.ReadByte()) / 100.0f;
  // Within one action the bar only grows: an update of 40 after one of 60 leaves 0.6. A percentage
  // above 100 is stored too, and Draw then hides the bar.
  if (fraction > m_Fraction) m_Fraction = fraction;
  Str_CopyBounded(m_CaptionBuffer, reader.ReadString(), sizeof(m_CaptionBuffer));
  // The lookup gets the key without its '#'. The text was copied into the member first because
  // m_Caption is read again in later frames, after the message is gone.
  m_Caption = m_CaptionBuffer[0] == '#' ? Localize_Lookup(m_CaptionBuffer + 1) : m_CaptionBuffer;
  return 1;
}

int CHudProgressBar::Draw(float time) {
  // Setting the fraction back to 0 matters for OnBotProgress, which only raises it and so could
  // not bring down a value left above 1.
  if (!(m_Fraction >= 0.0f && m_Fraction <= 1.0f)) {  // NaN too
    m_Flags = 0;
    m_Fraction = 0.0f;
    return 1;
  }

  const int w = ScreenWidth();
  const int h = ScreenHeight();
  // With a caption the fraction stays as OnBotProgress stored it; this branch returns before the
  // calculation from the clock further down.
  if (m_Caption != nullptr && m_Caption[0] != '\0') {
    const HudRgb hud = HudColor_Unpack(g_Hud.m_HudColor);
    const int top = h / 2 + g_Hud.m_ScreenInfo.charHeight;
    HudDraw_String(w / 4, h / 2, w, m_Caption, hud.r, hud.g, hud.b, 0.0f);
    DrawBoxWithOutline(w / 4, top, w / 2, h / 30, 0, 0, 0, 153, true);
    // The fill leaves a border of 2 on each side: on a 640 wide screen the box is 320, the full
    // fill 316, and half progress draws 158.
    g_Engine.FillRectangle(w / 4 + 2, top + 2, static_cast<int>((w / 2 - 4) * m_Fraction),
                           h / 30 - 4, kHudOrange.r, kHudOrange.g, kHudOrange.b, 255);
    return 1;
  }

  if (m_Duration == 0) {
    m_Fraction = 0.0f;
    m_Flags = 0;
    return 1;
  }
  m_Fraction = (time - m_Start) / static_cast<float>(m_Duration);
  // The frame in which the fraction leaves 0..1 still draws the bar, empty or
  // full; the next one hides it.
  float shown = m_Fraction;
  // The negated test also turns NaN into 0, so the cast to int below gets a value within 0..1 in
  // every case.
  if (!(shown > 0.0f)) shown = 0.0f;
  if (shown > 1.0f) shown = 1.0f;
  DrawBoxWithOutline(w / 4, (2 * h) / 3, w / 2, 10, 0, 0, 0, 153, true);
  g_Engine.FillRectangle(w / 4 + 2, (2 * h) / 3 + 2, static_cast<int>((w / 2 - 4) * shown), 6,
                         kHudOrange.r, kHudOrange.g, kHudOrange.b, 255);
  return 1;
}

// ---- CHudMoney ------------------------------------------------------------------

namespace {

// The width in digits of a money field: 5, or more for a longer value.
int MoneyField(int value) {
  int digits = 1;
  // 800 has three digits and gets the minimum of 5; 123456 gets 6. Zero and negative values do not
  // enter the loop and give 5.
  for (int v = value; v >= 10; v /= 10) ++digits;
  return digits > 5 ? digits : 5;
}

}  // namespace

int CHudMoney::Init() {
  g_Engine.HookUserMessage("Money", [](const char* n, int s, void* d) {
    return g_Hud.m_Money.OnMoney(n, s, d);
  });
  g_Engine.HookUserMessage("BlinkAcct", [](const char* n, int s, void* d) {
    return g_Hud.m_Money.OnBlinkAcct(n, s, d);
  });
  g_Hud.AddElement(this);
  m_ChangeTimeLeft = 0.0f;
  m_Flags = 0;
  return 1;
}

int CHudMoney::VidInit() {
  HudSprite_Load(&m_Dollar, "dollar");
  HudSprite_Load(&m_Minus, "minus");
  HudSprite_Load(&m_Plus, "plus");
  return 1;
}

int CHudMoney::OnMoney(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  int amount = reader.ReadLong();
  // A message cut short counts as no money. The two clamps also bound the change to kMaxMoney
  // either way, so neither number needs more than six digits.
  if (reader.Bad() || amount < 0) amount = 0;
  if (amount > kMaxMoney) amount = kMaxMoney;
  // Must come before m_Amount is overwritten. Going from 800 to 3700 gives +2900. A second message
  // within the five seconds replaces the change and is not added to it, and an equal amount gives
  // 0, which shows no change.
  m_Change = amount - m_Amount;
  m_Amount = amount;
  g_Engine.SetCvarValue("tocl_currentmoney", static_cast<float>(amount));
  m_Flags |= kHudDrawn;
  m_ChangeTimeLeft = 5.0f;
  return 1;
}

int CHudMoney::OnBlinkAcct(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  // Each count is one cycle of about a second in Draw: half in the HUD colour, then half in red.
  // Clearing the accumulator starts the first cycle at its beginning.
  m_BlinkCount = reader.ReadByte();
  m_BlinkAccumulator = 0.0f;
  return 1;
}

int CHudMoney::Draw(float time) {
  if (RoundStatusHidden(kHideMoney)) return 1;

  m_ChangeTimeLeft -= static_cast<float>(g_Hud.m_FrameTime);
  if (m_ChangeTimeLeft < 0.0f) {
    m_ChangeTimeLeft = 0.0f;
    m_Change = 0;
  }
  // 0 right after a "Money" message, 1 once the change has faded.
  const float fade = (5.0f - m_ChangeTimeLeft) / 5.0f;

  const int dw = g_Hud.m_DigitWidth;
  const int dh = g_Hud.m_DigitHeight;
  const int dollarWidth = RectWidth(m_Dollar.rect);
  const int dollarHeight = RectHeight(m_Dollar.rect);
  const int x = ScreenWidth() - 7 * dollarWidth;
  const int y = ScreenHeight() - 3 * dh;

  const HudRgb hud = HudColor_Unpack(g_Hud.m_HudColor);
  HudRgb color = hud;
  // Taken before the count goes down, so the frame that ends the last blink still skips the change
  // display. Blinking has priority over the change, whose five seconds run on meanwhile.
  const bool blinking = m_BlinkCount != 0;
  if (blinking) {
    m_BlinkAccumulator += static_cast<float>(g_Hud.m_FrameTime);
    color = m_BlinkAccumulator > 0.5f ? kHudRed : hud;
    if (m_BlinkAccumulator > 1.0f) {
      m_BlinkAccumulator = 0.0f;
      --m_BlinkCount;
    }
  } else if (m_Change != 0) {
    // A gain moves from pure green to the HUD's red with green 160; a loss moves from kHudRed to
    // full red with the HUD's green. For a loss at fade 0.5 and a HUD green of 160, the colour is
    // 255, 88, 8.
    if (m_Change > 0)
      color = {static_cast<int>(hud.r * fade), 160, 0};
    else
      color = {255, static_cast<int>((hud.g - 16) * fade + 16.0f),
               static_cast<int>(16.0f - 16.0f * fade)};

    // The change line fades out completely while the amount below only dims to 100: at fade 0.5
    // they have alpha 127 and 177.
    const int a = static_cast<int>(255.0f - 255.0f * fade);
    const HudRgb base = HudColor_Scale(m_Change > 0 ? HudRgb{0, 160, 0} : kHudRed, a);
    const HudSpriteTriple& sign = m_Change > 0 ? m_Plus : m_Minus;
    const int change = std::abs(m_Change);
    const int field = MoneyField(change);
    // A field wider than five digits starts further left by the extra digits, which keeps the
    // right edge in place: 123456 begins one digit earlier.
    const int xc = x - (field - 5) * dw;
    const float yc = static_cast<float>(y) - 1.5f * static_cast<float>(dollarHeight);
    g_Engine.SetSprite(sign.handle, base.r, base.g, base.b);
    g_Engine.DrawSpriteAdditive(0, xc, static_cast<int>(yc), &sign.rect);
    HudDraw_NumberPadded(xc + dollarWidth, static_cast<int>(yc), false, field, change, base.r,
                         base.g, base.b);
    g_Engine.FillRectangle(xc + dollarWidth / 4, static_cast<int>(yc + static_cast<float>(dh / 4)),
                           2, 2, base.r, base.g, base.b, a);
  }

  const int alpha = static_cast<int>(255.0f - 155.0f * fade);
  color = HudColor_Scale(color, alpha);
  const int field = MoneyField(m_Amount);
  const int xa = x - (field - 5) * dw;
  g_Engine.SetSprite(m_Dollar.handle, color.r, color.g, color.b);
  g_Engine.DrawSpriteAdditive(0, xa, y, &m_Dollar.rect);
  HudDraw_NumberPadded(xa + dollarWidth, y, false, field, m_Amount, color.r, color.g, color.b);
  g_Engine.FillRectangle(xa + dollarWidth / 4, y + dh / 4, 2, 2, color.r, color.g, color.b, alpha);
  return 1;
}
