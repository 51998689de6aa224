// The round state at the bottom of the screen: CHudTimer (the round clock with
// its stopwatch), CHudProgressBar (timed actions and a bot's progress with a
// caption) and CHudMoney (the player's money with its fading change). Each is
// embedded in g_Hud and fed by its own server messages.
#pragma once

#include "gauges.h"
#include "hud_base.h"

class CHudTimer : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;

  int OnRoundTime(const char* name, int size, void* data);
  int OnShowTimer(const char* name, int size, void* data);

  int m_RightEdge = 0;          // x after the last digit drawn; the scenario icon sits beyond it
  int m_StopwatchIndex = -1;    // HUD sprite list index; -1 when missing
  int m_RoundTime = 0;          // seconds
  float m_RoundStart = 0.0f;    // HUD time
  unsigned char m_BlinkState = 0;
  float m_BlinkAccumulator = 0.0f;  // seconds
};

inline constexpr int kProgressCaptionSize = 256;

class CHudProgressBar : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void Reset() override;

  int OnBarTime(const char* name, int size, void* data);
  int OnBarTime2(const char* name, int size, void* data);
  int OnBotProgress(const char* name, int size, void* data);

  int m_Duration = 0;        // seconds; -1 when the message lacked it
  float m_Fraction = 0.0f;   // 0..1 while shown
  float m_Start = 0.0f;      // HUD time
  char m_CaptionBuffer[kProgressCaptionSize] = {};
  const char* m_Caption = nullptr;  // the buffer, a localised text, or null
};

inline constexpr int kMaxMoney = 999999;

class CHudMoney : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;

  int OnMoney(const char* name, int size, void* data);
  int OnBlinkAcct(const char* name, int size, void* data);

  int m_Amount = 0;   // 0..kMaxMoney
  int m_Change = 0;   // last new amount minus the amount before
  int m_BlinkCount = 0;
  float m_BlinkAccumulator = 0.0f;
  float m_ChangeTimeLeft = 0.0f;  // seconds
  HudSpriteTriple m_Dollar;
  HudSpriteTriple m_Plus;
  HudSpriteTriple m_Minus;
};
