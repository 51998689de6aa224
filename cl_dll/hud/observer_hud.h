// CHudSpectator: the observer side of the HUD. It chooses the observer mode
// and the observed player, decodes the director messages of a watch-only
// connection, reacts to the movement and attack keys while observing, offers
// the spec_ commands and draws the overview map (the tiled map image, icons of
// players and objects, death marks, the camera cone and the player names).
// The views themselves are computed by the observer views (observer_view.h).
#pragma once

#include <cstdint>

#include "engine_api.h"
#include "hud_base.h"

inline constexpr int kDirectorTextRecords = 8;
inline constexpr int kDirectorTextSize = 128;
inline constexpr int kOverviewMarkers = 128;
inline constexpr int kOverviewPlayers = 64;  // name positions of players 1..64

// Director message commands (the first byte of a director message).
enum DirectorCommand : int {
  kDirectorStart = 1,
  kDirectorEvent = 2,
  kDirectorMode = 3,
  kDirectorCamera = 4,
  kDirectorTimeScale = 5,  // ignored
  kDirectorMessage = 6,
  kDirectorSound = 7,
  kDirectorStatus = 8,
  kDirectorBannerName = 9,  // ignored
  kDirectorStuffText = 12,
};

// Bits of the director event flags that steer the automatic cameras.
enum DirectorFlags : int {
  kDirectorYawPlus = 0x10,     // yaw offset +22.5 instead of -22.5
  kDirectorBelow = 0x20,       // sign -1: nearer and from below
  kDirectorBehind = 0x80,      // 180 degrees of yaw (single target)
  kDirectorFar = 0x200,        // twice the distance limit (single target: pitch 22.5)
};

// What overviews/<map>.txt describes: the map image and where it lies.
struct OverviewMapInfo {
  char mapName[64];  // the level name the data was read for
  float origin[3];   // the map point at the centre of the image
  float zoom;
  std::int32_t layerCount;  // 0 or 1
  float layerHeight[1];
  char layerImage[1][255];
  std::int32_t rotated;  // non-zero: the image is turned by 90 degrees
  // The inset window in 640 x 480 units.
  std::int32_t insetX;
  std::int32_t insetY;
  std::int32_t insetHeight;
  std::int32_t insetWidth;
};

struct OverviewMarker {
  int icon;               // sprite handle
  ClientEntity* entity;   // null: free slot
  double expiry;          // client time after which the slot is cleared
};

struct OverviewNamePosition {
  float x, y;
  float z = -1.0f;  // below 0: not on screen
};

class CHudSpectator : public CHudBase {
 public:
  int Init() override;
  int VidInit() override;
  int Draw(float time) override;
  void Reset() override;
  void InitHUDData() override;

  void DirectorMessage(int size, const unsigned char* data);
  // -1 keeps the current mode.
  void ApplyModes(int mainMode, int insetMode);
  int NextInsetMode(bool allowOff);
  void CycleTarget(bool reverse);
  bool IsWatchablePlayer(ClientEntity* entity);
  // Command bits of the key buttons (1 attack, 2 jump, 4 duck, 8 forward,
  // 0x10 back, 0x20 use, 0x200 moveleft, 0x400 moveright, 0x800 attack2).
  void ButtonsPressed(int buttons);
  void ButtonsReleased(int buttons);
  void SetCameraStartPosition();

  static void CmdSpecMode();
  static void CmdSpecDecal();
  static void CmdSpecHelp();
  static void CmdSpecMenu();
  static void CmdSpecDrawNames();
  static void CmdSpecDrawCone();
  static void CmdSpecDrawStatus();
  static void CmdHudSayText();
  static void CmdSpecAutoDirector();
  static void CmdSpecPip();

  // Overview map.
  bool LoadOverviewFile();
  void LoadOverviewSprite();
  void LoadOverviewSprites();  // the icon sprites, from VidInit
  void ClearOverviewMarkers();
  bool NoteVisibleEntity(int type, ClientEntity* entity, const char* modelName);
  bool AddOverviewMarker(int icon, ClientEntity* entity, double expiry);
  void AddDeathMark(int playerIndex);
  void ExpireOverviewMarkers();
  void DrawOverviewMap();
  void DrawOverviewBackground();
  void DrawOverviewMarkers();
  // Clears the markers of temporary entities that are no longer on the
  // engine's active list; the temporary-entity update calls it every frame.
  void ForgetLostTempEntities(const TempEntity* activeList);

  // 0 while the engine renders the main view, 1 for the inset; set by the view.
  int m_DrawCycle = 0;

  TextMessage m_DirectorText[kDirectorTextRecords] = {};
  char m_DirectorTextBuffers[kDirectorTextRecords][kDirectorTextSize] = {};
  int m_NextDirectorText = 0;  // 0..7

  OverviewMapInfo m_Overview = {};
  OverviewMarker m_Markers[kOverviewMarkers] = {};

  int m_DirectorFlags = 0;  // DirectorFlags
  int m_SpectatorCount = 0;

  float m_Zoom = 1.0f;          // the map cameras' current zoom
  float m_MapOrigin[3] = {};    // and map origin

  ConsoleVariable* m_DrawNames = nullptr;     // spec_drawnames_internal
  ConsoleVariable* m_DrawCone = nullptr;      // spec_drawcone_internal
  ConsoleVariable* m_DrawStatus = nullptr;    // spec_drawstatus_internal
  ConsoleVariable* m_SayText = nullptr;       // hud_saytext_internal
  ConsoleVariable* m_AutoDirector = nullptr;  // spec_autodirector_internal
  ConsoleVariable* m_Pip = nullptr;           // spec_pip_internal: the inset mode
  float m_LastAutoDirector = 0.0f;

  float m_CameraStartOrigin[3] = {};
  float m_CameraStartAngles[3] = {};

  OverviewNamePosition m_NamePositions[kOverviewPlayers + 1] = {};  // 1..64

  // Overview sprites; 0 = not loaded.
  int m_PlayerSprite = 0;       // sprites/iplayer.spr: no team
  int m_PlayerBlueSprite = 0;   // team 2
  int m_PlayerRedSprite = 0;    // team 1
  int m_PlayerDeadSprite = 0;   // death mark
  int m_PlayerVipSprite = 0;
  int m_PlayerC4Sprite = 0;     // bomb carrier
  int m_TileSprite = 0;         // placeholder tile
  int m_BeamSprite = 0;         // height lines
  int m_CameraSprite = 0;       // camera cone
  int m_C4Sprite = 0;           // the bomb
  int m_BackpackSprite = 0;
  int m_HostageSprite = 0;
  Model* m_LayerModel = nullptr;  // the map image; null without a layer

  bool m_GlClearForced = false;
  float m_SavedGlClear = 0.0f;
  // Per marker slot: its entity is not one of the engine's indexed entities
  // (a temporary one), so it is held only while the engine keeps it active.
  bool m_MarkerTemporary[kOverviewMarkers] = {};

  float m_NextButtonTime = 0.0f;  // keys are ignored before this client time
  float m_ZoomSpeed = 0.0f;       // overview motion while a key is held
  float m_MoveSpeed = 0.0f;

  int m_DirectorTarget1 = 0;
  int m_DirectorTarget2 = 0;
};

// The value of a setting handle; 0 for a null handle.
inline float SpectatorSetting(const ConsoleVariable* var) { return var != nullptr ? var->value : 0.0f; }
// The inset mode: the integer of spec_pip_internal.
int Spectator_InsetMode();
// A player index from the network or the engine: itself when it is 1..64,
// else 0 (no player).
inline int Spectator_PlayerIndex(int index) {
  return index >= 1 && index <= kOverviewPlayers ? index : 0;
}

// Finds the first entity block of the map's entity text with the class name;
// true with its origin and angles.
bool UTIL_FindEntityInMap(const char* className, float* origin, float* angles);
