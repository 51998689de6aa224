// The names the engine looks up in the client module. CLIENT_EXPORT makes a
// function visible outside the library as an undecorated cdecl C name; every
// other symbol of the module stays hidden.
#pragma once

#include "engine_api.h"

#if defined(_WIN32)
#define CLIENT_EXPORT extern "C" __declspec(dllexport)
#else
#define CLIENT_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Exports a member function under its class-qualified name ("CKnife::Smack"),
// the name the engine looks it up by; symbol is the member's own linker name.
// On ELF this makes a default-visibility function symbol of that name (listed
// in client_exports.map); the assembler can alias only a symbol of the same
// object, so it goes in the file that defines the member. On PE the export name
// table entry comes from client_exports.def, which maps the name to the same
// symbol, so the macro adds nothing there.
#if defined(_WIN32)
#define CLIENT_EXPORT_MEMBER(name, symbol) static_assert(true, "")
#else
#define CLIENT_EXPORT_MEMBER(name, symbol) \
  asm(".globl \"" name "\"\n"            \
      ".type \"" name "\", @function\n"  \
      ".set \"" name "\", " symbol "\n")
#endif

// Binding
CLIENT_EXPORT void F(ClientFunctions* table);
CLIENT_EXPORT int Initialize(EngineApi* api, int version);
CLIENT_EXPORT int HUD_GetRenderInterface(int version, RenderApi* api, void* further);
CLIENT_EXPORT int HUD_MobilityInterface(MobileApi* api);
CLIENT_EXPORT int HUD_GetStudioModelInterface(int version, StudioInterface** out, StudioApi* api);
// The interface registry's lookup (interface_registry.h).
CLIENT_EXPORT void* CreateInterface(const char* name, int* returnCode);

// Game and frame
CLIENT_EXPORT void HUD_Init();
CLIENT_EXPORT int HUD_VidInit();
CLIENT_EXPORT int HUD_Redraw(float time, int intermission);
CLIENT_EXPORT int HUD_UpdateClientData(HudClientData* data, float time);
CLIENT_EXPORT void HUD_Reset();
CLIENT_EXPORT void HUD_Shutdown();
CLIENT_EXPORT void HUD_Frame(double time);
CLIENT_EXPORT void HUD_VoiceStatus(int entityIndex, int talking);
CLIENT_EXPORT void HUD_DirectorMessage(int size, unsigned char* data);
CLIENT_EXPORT int HUD_GetHullBounds(int hull, float* mins, float* maxs);
CLIENT_EXPORT int HUD_ConnectionlessPacket(const void* from, const char* args, char* response,
                                           int* responseSize);
CLIENT_EXPORT void HUD_ChatInputPosition();
CLIENT_EXPORT int HUD_GetPlayerTeam(int playerIndex);
CLIENT_EXPORT void Demo_ReadBuffer(int size, unsigned char* buffer);

// Movement and prediction
CLIENT_EXPORT void HUD_PlayerMove(PlayerMove* pm, int server);
CLIENT_EXPORT void HUD_PlayerMoveInit(PlayerMove* pm);
CLIENT_EXPORT char HUD_PlayerMoveTexture(const char* name);
CLIENT_EXPORT void HUD_PostRunCmd(LocalState* from, LocalState* to, UserCommand* cmd, int runFuncs,
                                  double time, unsigned randomSeed);
CLIENT_EXPORT void HUD_TxferLocalOverrides(EntityState* state, const ClientData* client);
CLIENT_EXPORT void HUD_ProcessPlayerState(EntityState* dst, const EntityState* src);
CLIENT_EXPORT void HUD_TxferPredictionData(EntityState* ps, const EntityState* pps, ClientData* pcd,
                                           const ClientData* ppcd, WeaponData* wd,
                                           const WeaponData* pwd);

// Input, camera and view
CLIENT_EXPORT void IN_ActivateMouse();
CLIENT_EXPORT void IN_DeactivateMouse();
CLIENT_EXPORT void IN_MouseEvent(int buttons);
CLIENT_EXPORT void IN_ClearStates();
CLIENT_EXPORT void IN_Accumulate();
CLIENT_EXPORT void IN_ClientLookEvent(float yaw, float pitch);
CLIENT_EXPORT void IN_ClientMoveEvent(float forward, float side);
CLIENT_EXPORT void CL_CreateMove(float frameTime, UserCommand* cmd, int active);
CLIENT_EXPORT int CL_IsThirdPerson();
CLIENT_EXPORT void CL_CameraOffset(float* offset);
CLIENT_EXPORT KeyButton* KB_Find(const char* name);
CLIENT_EXPORT void CAM_Think();
CLIENT_EXPORT int HUD_Key_Event(int down, int key, const char* binding);
CLIENT_EXPORT void V_CalcRefdef(ViewParams* params);

// Entities and rendering
CLIENT_EXPORT int HUD_AddEntity(int type, ClientEntity* ent, const char* modelName);
CLIENT_EXPORT void HUD_CreateEntities();
CLIENT_EXPORT void HUD_DrawNormalTriangles();
CLIENT_EXPORT void HUD_DrawTransparentTriangles();
CLIENT_EXPORT void HUD_StudioEvent(const StudioEvent* event, const ClientEntity* ent);
CLIENT_EXPORT void HUD_TempEntUpdate(double frameTime, double clientTime, double gravity,
                                     TempEntity** freeList, TempEntity** activeList,
                                     int (*addVisibleEntity)(ClientEntity* ent),
                                     void (*playSound)(TempEntity* ent, float damp));
CLIENT_EXPORT ClientEntity* HUD_GetUserEntity(int index);

// Not exported: the HUD's FOV code hands demo records to the engine through it.
// Writes nothing but a diagnostic unless type is 1 and size is 4.
void Demo_WriteBuffer(int type, int size, const unsigned char* data);

extern int g_DemoFov;  // float bits of the FOV last read from a demo record
