// CHudSpectatorGui: the two dark bars that frame the screen while the local
// player observes, with the status block (map, round time, team scores) in the
// top bar and the observed player's name and health under the bottom one; on
// a touch device also the spectator menus, whose entries are invisible touch
// buttons over the boxes drawn here. It decodes "SpecHealth" and "SpecHealth2".
// The element exists only when the engine reports a build number.
#pragma once

#include <cstdint>

#include "hud_base.h"

inline constexpr int kObserverBarTextSize = 64;
inline constexpr int kObserverBarTargetSize = 80;

// Bits of CHudSpectatorGui::m_MenuFlags.
enum ObserverMenuFlags : std::uint8_t {
  kObserverMenuOpen = 1,
  kObserverMenuOptions = 2,
  kObserverMenuSettings = 4,         // lives inside the options submenu
  kObserverMenuSpectateOptions = 8,
};

class CHudSpectatorGui : public CHudBase {
 public:
  // Registers nothing and stays off the draw list when g_HostVersion is 0.
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void Reset() override;
  void InitHUDData() override;
  void Shutdown() override;

  int OnSpecHealth(const char* name, int size, void* data);
  int OnSpecHealth2(const char* name, int size, void* data);

  // The menu toggles do nothing without the mobile interface; the submenu
  // toggles also nothing while the menu is closed.
  static void CmdSpecToggleMenu();
  static void CmdSpecToggleMenuOptions();
  static void CmdSpecToggleMenuOptionsSettings();
  static void CmdSpecToggleMenuSpectateOptions();

  // Refreshes the map, time, score and target texts from the game state.
  void UpdateTexts();
  void DrawLabelBox(int x, int y, int width, int height, const char* text, int r, int g, int b,
                    bool mark);
  // align: -1 left (after margin), 0 centred, 1 right (before margin), else at x.
  // Nothing for texture 0.
  void DrawMenuTexture(int x, int y, int width, int height, int texture, int align, int r, int g,
                       int b, float alpha, int margin);

  std::int16_t m_TScore = 0;
  std::int16_t m_CtScore = 0;
  char m_TimeText[kObserverBarTextSize] = {};
  char m_MapText[kObserverBarTextSize] = {};  // built once per map; empty until then
  char m_TargetText[kObserverBarTargetSize] = {};
  // Texture handles; 0 = not loaded.
  int m_TimerTexture = 0;
  int m_CheckTexture = 0;
  int m_ArrowDownTexture = 0;
  int m_ArrowUpTexture = 0;
  int m_ArrowLeftTexture = 0;
  int m_ArrowRightTexture = 0;
  std::uint8_t m_MenuFlags = 0;  // ObserverMenuFlags

 private:
  void DrawStatusBlock();
  void DrawMenus();
  void DrawTargetText();
  void CloseMenu();
};
