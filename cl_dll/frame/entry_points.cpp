// Per-game and per-frame entry points. Most of them only forward to the HUD,
// prediction, view and render code; an entry point whose code is not in the
// module yet returns what the engine needs to go on and changes nothing. The
// input, camera and view entry points are in cl_dll/render beside their code.
#include <cstring>

#include "hud_manager.h"
#include "input_backend.h"
#include "key_buttons.h"
#include "localize.h"
#include "menu_library.h"
#include "module_exports.h"
#include "player_hud_info.h"
#include "voice_status.h"
#include "voice_status_hud.h"
#include "particle_manager.h"
#include "player_move.h"
#include "weather.h"

// The input's commands and settings come before the HUD's; the menu library is
// handed this module's CreateInterface once the HUD exists.
CLIENT_EXPORT void HUD_Init() {
  Menu_Connect();
  IN_RegisterInput();
  g_Hud.Init();
  if (g_MenuExports != nullptr && !Menu_Initialize(CreateInterface))
    g_Engine.ConsolePrintf("Warning: Menu initialization failed\n");
}

CLIENT_EXPORT int HUD_VidInit() {
  g_Hud.VidInit();
  if (g_ParticleMan != nullptr) {
    g_ParticleMan->ResetAll();
    g_WeatherManager.Reset();
    g_WeatherManager.CreateDefaultEmitter();
  }
  return 1;
}

CLIENT_EXPORT int HUD_Redraw(float time, int intermission) {
  g_Hud.Redraw(time, intermission);
  return 1;
}

CLIENT_EXPORT int HUD_UpdateClientData(HudClientData* data, float time) {
  IN_PreUpdateHook();
  return g_Hud.UpdateClientData(data, time);
}

CLIENT_EXPORT void HUD_Reset() { g_Hud.ResetElements(); }

CLIENT_EXPORT void HUD_Shutdown() {
  g_Hud.Shutdown();
  IN_ReleaseInput();
  Localize_Shutdown();
  g_WeatherManager.ClearEmitters();
  if (g_ParticleMan != nullptr) ParticleMan_Destroy();
  if (CParticleList* list = CParticleList::Instance()) {
    list->DeleteAll();
    CParticleList::DestroyInstance();
  }
}

CLIENT_EXPORT void HUD_Frame(double time) {
  if (Menu_IsActive()) {
    int x = 0, y = 0;
    g_Engine.GetMousePosition(&x, &y);
    Menu_SetCursorPos(x, y);
  }
  g_VoiceStatus.Frame(time);
}

// The radar blinks a talking player's marker until he stops. The index comes from
// the engine; the records end at kMaxPlayers whatever the server's player count.
// The voice manager hears of every index, -1 (the local player) and -2 included.
CLIENT_EXPORT void HUD_VoiceStatus(int entityIndex, int talking) {
  if (entityIndex >= 1 && entityIndex <= kMaxPlayers && entityIndex <= g_Engine.GetMaxClients()) {
    PlayerHudInfo& info = g_PlayerHudInfo[entityIndex];
    info.flashCount = talking ? 99999 : 0;
    info.flashNextTime = talking ? g_Hud.m_Time : -1.0f;
  }
  g_VoiceStatus.UpdateSpeakerStatus(entityIndex, talking != 0);
}

CLIENT_EXPORT void HUD_DirectorMessage(int size, unsigned char* data) {
  g_Hud.m_Spectator.DirectorMessage(size, data);
}

namespace {

struct HullBounds {
  float mins[3];
  float maxs[3];
};

// Standing, ducked and point hulls.
constexpr HullBounds kHulls[] = {
    {{-16.0f, -16.0f, -36.0f}, {16.0f, 16.0f, 36.0f}},
    {{-16.0f, -16.0f, -18.0f}, {16.0f, 16.0f, 18.0f}},
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
};

}  // namespace

// Returns 0 and leaves both vectors untouched for an unknown hull.
CLIENT_EXPORT int HUD_GetHullBounds(int hull, float* mins, float* maxs) {
  if (hull < 0 || hull >= static_cast<int>(sizeof(kHulls) / sizeof(kHulls[0])) || mins == nullptr ||
      maxs == nullptr)
    return 0;
  std::memcpy(mins, kHulls[hull].mins, sizeof(kHulls[hull].mins));
  std::memcpy(maxs, kHulls[hull].maxs, sizeof(kHulls[hull].maxs));
  return 1;
}

// No out-of-band packet is answered.
CLIENT_EXPORT int HUD_ConnectionlessPacket(const void* from, const char* args, char* response,
                                           int* responseSize) {
  if (responseSize != nullptr) *responseSize = 0;
  return 0;
}

CLIENT_EXPORT void HUD_ChatInputPosition() {}

CLIENT_EXPORT int HUD_GetPlayerTeam(int playerIndex) {
  if (playerIndex < 1 || playerIndex > kMaxPlayers) return 0;
  return g_PlayerHudInfo[playerIndex].team;
}

CLIENT_EXPORT void HUD_PlayerMove(PlayerMove* pm, int server) { PlayerMove_Run(pm, server); }

CLIENT_EXPORT void HUD_PlayerMoveInit(PlayerMove* pm) { PlayerMove_Init(pm); }

CLIENT_EXPORT char HUD_PlayerMoveTexture(const char* name) { return PlayerMove_TextureType(name); }

