// CHudMessage: titles-table and server texts placed by screen fractions and
// animated (fade, flicker, write-out), up to 16 at once, and the game title of
// two sprites. Owns its pool of 16 client-made "Custom" records and their
// heap texts: a pool text is freed exactly when its slot is cleared or the
// record is dropped. Engine records are used as they stand, never written.
#pragma once

#include "engine_api.h"
#include "hud_base.h"

inline constexpr int kTitleSlots = 16;
inline constexpr int kTitleArgSize = 256;

class CHudMessage : public CHudBase {
 public:
  CHudMessage() = default;
  ~CHudMessage() override;
  CHudMessage(const CHudMessage&) = delete;
  CHudMessage& operator=(const CHudMessage&) = delete;

  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void Reset() override;

  int OnHudText(const char* name, int size, void* data);
  int OnHudTextPro(const char* name, int size, void* data);
  int OnHudTextArgs(const char* name, int size, void* data);
  int OnGameTitle(const char* name, int size, void* data);

  // Shows a ready record; one named "Custom" is copied with its text first.
  // Dropped when all 16 slots are in use.
  void AddMessage(const TextMessage* message);
  void AddMessageByName(const char* name, float time, int hint);

  struct Slot {
    const TextMessage* message;  // null = free
    char args[4][kTitleArgSize];
    int argCount;
  };
  Slot m_Slots[kTitleSlots] = {};
  float m_StartTimes[kTitleSlots] = {};

  // Draw state of the message being drawn.
  struct ScanState {
    const TextMessage* message;
    float time;  // local time; the member below keeps the HUD time of the last draw
    int x, y;
    int lines;
    int width;   // widest line
    int height;
    int chars;
    int r, g, b;
    int ch;
    int fadeBlend;  // 0..255
    float charTime;  // flicker effect: the flicker flag
    float fadeTime;
  };
  ScanState m_Scan = {};
  float m_LastTime = 0.0f;

  float m_GameTitleTime = 0.0f;
  const TextMessage* m_GameTitle = nullptr;
  int m_TitleRight = -1;
  int m_TitleLeft = -1;

 private:
  struct PoolRecord {
    TextMessage record;
    bool inUse;
  };

  // A free pool record copied from source with its own copy of text; null,
  // with a message, when the text cannot be copied.
  TextMessage* NewCustom(const TextMessage& source, const char* text);
  bool IsPool(const TextMessage* message) const;
  void Release(const TextMessage* message);  // frees a pool record's text; others untouched
  void ClearSlot(int i);
  // Stores the record at slot free unless its text is empty or already shown;
  // clears the slots at its position first.
  void Place(const TextMessage* message, int free, float time);
  int FirstFreeSlot() const;
  void DrawGameTitle();
  void DrawScanOut(const TextMessage* message, float time);

  PoolRecord m_Pool[kTitleSlots] = {};
  int m_PoolNext = 0;
};

// fade(t) of a title record: 0 before, rising over fadein, 1 while held,
// falling over fadeout; 0 afterwards.
float TitleFade(const TextMessage& message, float t);
