// CHudMenu: the server's numbered text menus ("ShowMenu") at the left edge,
// chosen with the slot keys and answered with "menuselect"; on touch devices
// also the touch menus of "FormMenu", "showformmenu" and the radio menus.
// Owns the raw and the display menu text (module globals, 512 bytes each).
#pragma once

#include "engine_api.h"
#include "hud_base.h"

class CHudMenu : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void Reset() override;
  void InitHUDData() override;

  int OnShowMenu(const char* name, int size, void* data);
  int OnFormMenu(const char* name, int size, void* data);
  int OnBuyClose(const char* name, int size, void* data);
  int OnAllowSpec(const char* name, int size, void* data);

  static void CmdClientBuyOpen();
  static void CmdClientBuyClose();
  static void CmdShowFormMenu();

  // Sends "menuselect <item>" and closes the menu when item n is valid;
  // does nothing otherwise.
  void ChooseItem(int item);
  void Close();
  void OpenTouchMenu(int type);

  int m_Shown = 0;
  unsigned char m_AllowSpectate = 1;
  ConsoleVariable* m_ExtendedMenus = nullptr;
  int m_ValidSlots = 0;       // bit n - 1: item n may be chosen; -1 all
  float m_CloseTime = -1.0f;  // HUD time; -1 or 0 never
  int m_WaitingForMore = 0;

 private:
  void RemoveTouchButtons();
};

extern char g_MenuRawText[512];      // parts of a multi-part "ShowMenu" appended
extern char g_MenuDisplayText[512];  // keys localised, bindings shown
