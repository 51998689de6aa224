// CHudBase: the base of every HUD element. CHud drives the elements through
// these operations, in this slot order, over its draw list; each is empty or
// returns 0 here.
#pragma once

// Bits of CHudBase::m_Flags.
enum HudElementFlags : int {
  kHudDrawn = 1,         // drawn by CHud::Redraw
  kHudThinks = 2,        // Think is called every frame
  kHudIntermission = 4,  // still drawn during the intermission
};

class CHudBase {
 public:
  virtual ~CHudBase() = default;
  // Registers the element's messages, commands and settings and appends it to the draw list.
  virtual int Init() { return 0; }
  // Loads the element's sprites.
  virtual int VidInit() { return 0; }
  virtual int Draw(float time) { return 0; }
  virtual void Think() {}
  virtual void Reset() {}
  virtual void InitHUDData() {}
  virtual void Shutdown() {}

  int m_Flags = 0;
};
