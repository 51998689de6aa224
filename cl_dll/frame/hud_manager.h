// CHud: the HUD manager. Its one global g_Hud owns the HUD elements as embedded
// members, the draw list that drives them, the HUD sprite list with its lookup
// arrays, the screen information, the HUD time, the FOV and the HUD colour.
// The draw-list nodes and the three sprite arrays belong to g_Hud; the
// SpriteListEntry array belongs to the engine.
#pragma once

#include "engine_api.h"
#include "ammo.h"
#include "death_notice.h"
#include "gauges.h"
#include "health.h"
#include "hud_base.h"
#include "menu.h"
#include "observer_bar.h"
#include "observer_hud.h"
#include "overlays.h"
#include "radar.h"
#include "radio.h"
#include "round_status.h"
#include "say_text.h"
#include "scoreboard.h"
#include "status.h"
#include "text_message.h"
#include "title_message.h"

struct HudElementNode {
  CHudBase* element;
  HudElementNode* next;
};

inline constexpr int kHudResolution = 640;
inline constexpr int kSpriteNameSize = 24;  // stored names are not terminated at this length

// Bits of CHud::m_HideFlags, the "HideWeapon" byte.
enum HudHideFlags : int {
  kHideWeapons = 1,     // weapons and ammunition
  kHideFlashlight = 2,
  kHideAll = 4,         // only the scoreboard draws
  kHideHealth = 8,      // health and armour
  kHideTimer = 0x10,
  kHideMoney = 0x20,
  kHideCrosshair = 0x40,
};

// Bit 31 of the weapon bits: the player wears the suit.
inline constexpr unsigned kWeaponBitSuit = 0x80000000u;

class CHud {
 public:
  CHud();
  ~CHud();
  CHud(const CHud&) = delete;
  CHud& operator=(const CHud&) = delete;

  // Leaves the element off the draw list, with a message, when no node can be allocated.
  void AddElement(CHudBase* element);
  void Init();
  void VidInit();
  void Redraw(float time, int intermission);
  void Think();
  int UpdateClientData(HudClientData* data, float time);
  void ResetElements();
  void Shutdown();
  float GetFov();
  void DetectGameType();
  void ParseHudColor();

  // -1, with the not-found message, when no stored name matches on 24 characters.
  int GetSpriteIndex(const char* name);
  int GetCharWidth(unsigned char ch) const { return m_ScreenInfo.charWidths[ch]; }
  bool HasSuit() const { return (static_cast<unsigned>(m_WeaponBits) & kWeaponBitSuit) != 0; }

  int OnLogo(const char* name, int size, void* data);
  int OnResetHUD(const char* name, int size, void* data);
  int OnGameMode(const char* name, int size, void* data);
  int OnInitHUD(const char* name, int size, void* data);
  int OnViewMode(const char* name, int size, void* data);
  int OnSetFOV(const char* name, int size, void* data);
  int OnConcuss(const char* name, int size, void* data);
  int OnServerName(const char* name, int size, void* data);
  int OnShadowIdx(const char* name, int size, void* data);
  int OnFog(const char* name, int size, void* data);

  static void CmdSpecial();
  static void CmdGunsmoke();

  float m_Time = 0.0f;
  float m_OldTime = 0.0f;
  double m_FrameTime = 0.0;
  float m_Scale = 1.0f;  // vid_width / screen width

  float m_Origin[3] = {};
  float m_Angles[3] = {};
  int m_ButtonBits = 0;

  int m_HideFlags = 0;  // HudHideFlags
  int m_Fov = 0;
  int m_GameMode = 0;

  ConsoleVariable* m_HudDraw = nullptr;
  ConsoleVariable* m_FastSprites = nullptr;
  ConsoleVariable* m_WeaponWallpuff = nullptr;
  ConsoleVariable* m_WeaponSparks = nullptr;
  ConsoleVariable* m_RightHand = nullptr;
  ConsoleVariable* m_Weather = nullptr;
  ConsoleVariable* m_MinModels = nullptr;
  ConsoleVariable* m_MinT = nullptr;
  ConsoleVariable* m_MinCt = nullptr;
  ConsoleVariable* m_Gunsmoke = nullptr;
  ConsoleVariable* m_TextMode = nullptr;
  ConsoleVariable* m_Colored = nullptr;
  ConsoleVariable* m_CurrentMoney = nullptr;
  ConsoleVariable* m_CurrentMap = nullptr;
  ConsoleVariable* m_MapPrefix = nullptr;
  ConsoleVariable* m_ViewBob = nullptr;
  ConsoleVariable* m_HudColorVar = nullptr;

  int m_HudColor = 0xFFA000;  // 0xRRGGBB

  int m_GasPuffSprite = 0;
  int m_DigitHeight = 0;
  int m_DigitWidth = 0;

  // Elements, in member order; each later element takes its place here.
  CHudAmmo m_Ammo;
  CHudHealth m_Health;
  CHudGeiger m_Geiger;
  CHudBattery m_Battery;
  CHudTrain m_Train;
  CHudFlashlight m_Flashlight;
  CHudMessage m_Message;
  CHudStatusBar m_StatusBar;
  CHudDeathNotice m_DeathNotice;
  CHudSayText m_SayText;
  CHudMenu m_Menu;
  CHudAmmoSecondary m_AmmoSecondary;
  CHudTextMessage m_TextMessage;
  CHudStatusIcons m_StatusIcons;
  CHudScoreboard m_Scoreboard;
  CHudMOTD m_MOTD;
  CHudMoney m_Money;
  CHudTimer m_Timer;
  CHudRadio m_Radio;
  CHudProgressBar m_ProgressBar;
  CHudSniperScope m_SniperScope;
  CHudNVG m_NVG;
  CHudRadar m_Radar;
  CHudSpectatorGui m_SpectatorGui;
  CHudSpectator m_Spectator;
  CHudScenario m_Scenario;

  ScreenInfo m_ScreenInfo = {};
  int m_VidWidth = 0;
  int m_VidHeight = 0;

  int m_WeaponBits = 0;
  int m_Intermission = 0;

  int m_Number0Index = -1;  // first of the ten digit sprites; -1 when missing
  char m_ServerName[64] = {};
  int m_WhiteTexture = 0;

  ConsoleVariable* m_ShowHealth = nullptr;
  ConsoleVariable* m_ShowMoney = nullptr;

  HudElementNode* m_HeadElement = nullptr;
  int m_LogoSprite = 0;  // 0 = not loaded
  int m_Logo = 0;

  SpriteListEntry* m_SpriteList = nullptr;  // the engine's
  int m_SpriteCount = 0;                    // entries at resolution 640
  int m_SpriteListCount = 0;                // all entries

  float m_ZoomSensitivity = 0.0f;  // 0 = not zoomed
  int m_Concussion = 0;

  int m_GameType = 0;  // 2 tzoner, 1 tzone, 0 otherwise
  int m_Resolution = kHudResolution;

  int* m_SpriteHandles = nullptr;
  SpriteRect* m_SpriteRects = nullptr;
  char (*m_SpriteNames)[kSpriteNameSize] = nullptr;

  ConsoleVariable* m_DefaultFov = nullptr;
  ConsoleVariable* m_ZoomSensitivityRatio = nullptr;

 private:
  void ForgetSpriteList();
  void LoadSpriteList();
  void DeleteDrawList();
  void DrawLogo(float time);
  void UpdateCharsets();
};

struct FogState {
  float color[3];  // 0..255
  float density;
  int skybox;  // always 0
};

extern CHud g_Hud;
extern float g_ServerFov;  // FOV of the last "SetFOV"; 0 = default
extern float g_ViewConcussion;
extern FogState g_Fog;
extern ConsoleVariable* g_FogDensityVar;    // null unless created
extern ConsoleVariable* g_FogColorVars[3];  // cl_fog_r, cl_fog_g, cl_fog_b; null unless created
extern ConsoleVariable* g_ClCharsetVar;
extern ConsoleVariable* g_ConCharsetVar;
extern int g_ConsoleCodePage;  // 1251, 1252 or 0
extern int g_HudUtf8;          // 1 when cl_charset is utf-8

// 1 when the base name of the game directory equals name ignoring case.
int UTIL_IsGameDir(const char* name);
// The characters after the last '/' or '\\', up to the last '.' after them;
// cut to fit size (which counts the terminator).
void UTIL_FileBaseName(const char* path, char* out, int size);
inline constexpr int kMapNameSize = 64;
// The current map's name: the level path without its five-character directory,
// cut to 63 characters, without its four-character extension; "" when no level
// is loaded or too little is left.
void UTIL_CurrentMapName(char (&out)[kMapNameSize]);
// The build number of a "Mmm d yyyy" date text.
int UTIL_BuildNumberFromDate(const char* date);
// The module's build number as decimal text, computed once from its build date.
const char* UTIL_BuildNumber();
