// Binding: F, Initialize and the optional engine tables, plus the client demo
// record. Owns the module's copies of the engine tables; each is written once,
// after its version check, and read until the module unloads.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "module_exports.h"
#include "particle_manager.h"
#include "studio_renderer.h"
#include "weapon_events.h"

// Binds the client module to the engine and carries the FOV value in and out of demo recordings. F
// hands out the module's entry points, then the engine passes its own tables to Initialize and the
// optional binding functions, which copy them into the globals here for the rest of the module.
// Initialize has to come first, since the other paths print through g_Engine and the render
// binding compares the g_HostVersion it sets. The mobile binding also installs the default touch
// layout, and the studio binding starts the model renderer.
EngineApi g_Engine;
RenderApi g_RenderApi;
MobileApi g_MobileApi;
// Zero until a mobile table is accepted, then kMobileApiVersion. Code outside the binding tests it
// before using g_MobileApi, whose slots are null until then.
int g_MobileApiPresent;
StudioApi g_StudioApi;
// Stays 0 when host_ver cannot be parsed, which compares as older than any supported build.
int g_HostVersion;
int g_DemoFov;

namespace {

// Oldest engine build the module supports; binding the render table warns
// older ones, and an engine whose host_ver is unreadable, to update.
constexpr int kMinHostVersion = 4190;

constexpr char kRenderVersionError[] =
    "Brumel KVRT version check failed!\nPlease update your Brumel KVRT!\n";
constexpr char kMobileVersionError[] =
    "Brumel Android version check failed!\nPlease update your Brumel Android!\n";

struct TouchButtonDef {
  const char* name;
  const char* texture;
  const char* command;
  float x1, y1, x2, y2;
  int round;
  float aspect;
  int flags;
};

// Added in this order; coordinates are fractions of the screen.
constexpr TouchButtonDef kDefaultTouchButtons[] = {
    {"move", "", "_move", 0.0f, 0.444444f, 0.46f, 0.995556f, 0, 0.673353f, 0},
    {"look", "", "_look", 0.47f, 0.248889f, 1.0f, 0.604444f, 0, 0.377044f, 0},
    {"joy", "touch/gfx/joy", "_joy", 0.29f, 0.187234f, 0.41f, 0.400745f, 0, 1.0f, 1},
    {"dpad", "touch/gfx/dpad", "_dpad", 0.17f, 0.187234f, 0.29f, 0.400745f, 0, 1.0f, 1},
    {"invprev", "touch/gfx/left", "invprev", 0.0f, 0.323404f, 0.08f, 0.465745f, 2, 1.0f, 1},
    {"invnext", "touch/gfx/right", "invnext", 0.08f, 0.323404f, 0.16f, 0.465745f, 2, 1.0f, 1},
    {"reload", "touch/gfx/reload", "+reload", 0.68f, 0.680851f, 0.76f, 0.823192f, 2, 1.0f, 0},
    {"use", "touch/gfx/use", "+use", 0.7f, 0.544681f, 0.78f, 0.687022f, 2, 1.0f, 0},
    {"spraypaint", "touch/gfx/spraypaint", "impulse 201", 0.7f, 0.817021f, 0.78f, 0.959362f, 2,
     1.0f, 0},
    {"drop", "touch/gfx/drop", "drop", 0.78f, 0.868085f, 0.86f, 1.01043f, 2, 1.0f, 0},
    {"jump", "touch/gfx/jump", "+jump", 0.88f, 0.8f, 0.98f, 0.977926f, 2, 1.0f, 0},
    {"attack", "touch/gfx/attack", "+attack", 0.76f, 0.612766f, 0.91f, 0.879655f, 2, 1.0f, 0},
    {"attack2", "touch/gfx/attack2", "+attack2", 0.9f, 0.578723f, 1.0f, 0.756649f, 2, 1.0f, 0},
    {"w5", "touch/gfx/w_c4", "slot5", 0.76f, 0.102128f, 0.84f, 0.244469f, 2, 1.0f, 0},
    {"w1", "touch/gfx/w_rifle", "slot1", 0.78f, 0.238298f, 0.86f, 0.380639f, 2, 1.0f, 0},
    {"w2", "touch/gfx/w_pistol", "slot2", 0.84f, 0.13617f, 0.92f, 0.278511f, 2, 1.0f, 0},
    {"w4", "touch/gfx/w_grenade", "slot4", 0.88f, 0.017021f, 0.96f, 0.159362f, 2, 1.0f, 0},
    {"w3", "touch/gfx/w_knife", "slot3", 0.92f, 0.13617f, 1.0f, 0.278511f, 2, 1.0f, 0},
    {"flight", "touch/gfx/flaghtlight", "impulse 100", 0.28f, 0.851064f, 0.36f, 0.993405f, 2, 1.0f,
     1},
    {"light", "touch/gfx/light", "toggle_light", 0.36f, 0.851064f, 0.44f, 0.993405f, 2, 1.0f, 0},
    {"buy", "touch/gfx/buy", "buy", 0.44f, 0.851064f, 0.52f, 0.993405f, 2, 1.0f, 0},
    {"score", "touch/gfx/score", "scoreboard", 0.52f, 0.851064f, 0.6f, 0.993405f, 2, 1.0f, 0},
    {"nightvision", "touch/gfx/nightvision", "nightvision;toggle_plusminus", 0.36f, 0.714894f,
     0.44f, 0.857235f, 2, 1.0f, 1},
    {"minus_nvg", "touch/gfx/minus", "nvgadjustdown", 0.34f, 0.629787f, 0.4f, 0.736543f, 2, 1.0f,
     1},
    {"plus_nvg", "touch/gfx/plus", "nvgadjustup", 0.4f, 0.629787f, 0.46f, 0.736543f, 2, 1.0f, 1},
    {"numbers", "touch_default/show_weapons", "exec touch_default/numbers.cfg", 0.44f, 0.714894f,
     0.52f, 0.857235f, 2, 1.0f, 1},
    {"duck", "touch/gfx/duck", "+duck", 0.0f, 0.817021f, 0.1f, 0.994947f, 2, 1.0f, 512},
    {"duck_sw", "touch/gfx/duck", "crouchtoggle", 0.1f, 0.817021f, 0.2f, 0.994947f, 2, 1.0f, 1},
    {"change_team", "touch/gfx/change_team", "chooseteam", 0.54f, 0.0f, 0.62f, 0.142341f, 2, 1.0f,
     0},
    {"exit", "touch/gfx/exit", "cancelselect", 0.46f, 0.0f, 0.54f, 0.142341f, 2, 1.0f, 0},
    {"touch_edit", "touch/gfx/settings", "touch_enableedit", 0.38f, 0.0f, 0.46f, 0.142341f, 2,
     1.0f, 0},
    {"cmd", "touch/gfx/cmdmenu", "exec touch/cmd/cmd", 0.1f, 0.248889f, 0.2f, 0.426815f, 2, 1.0f,
     1},
    {"radio", "touch/gfx/radio", "showformmenu 38", 0.0f, 0.248889f, 0.1f, 0.426815f, 2, 1.0f, 0},
    {"walk", "touch/gfx/walk", "+speed", 0.0f, 0.64f, 0.1f, 0.817926f, 2, 1.0f, 0},
};
// Adding or removing a row breaks the build until this count is changed too, so a row cannot be
// lost unnoticed.
static_assert(sizeof(kDefaultTouchButtons) / sizeof(kDefaultTouchButtons[0]) == 34);

// Parses the leading decimal number of text as "%d" would; returns 0 and leaves
// out unchanged when text is null, holds no number or the number overflows int.
int UTIL_ParseLeadingInt(const char* text, int* out) {
  if (text == nullptr) return 0;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so a value left by an earlier call would
  // look like a failure here.
  errno = 0;
  // Leading white space is skipped and parsing stops at the first character that is not a digit,
  // so "4190 beta" gives 4190.
  const long v = std::strtol(text, &end, 10);
  // An end pointer still at the start means no digits were found. ERANGE catches what does not fit
  // a long, and the INT limits catch the rest where long is wider than int: 3000000000 fits a
  // 64-bit long but is refused.
  if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX) return 0;
  *out = static_cast<int>(v);
  return 1;
}

// Its entries forward to g_StudioRenderer.
StudioInterface g_StudioInterface = {kStudioApiVersion, Studio_DrawModel, Studio_DrawPlayer};

}  // namespace

// Fills the caller's table by field name, so the slot order comes from ClientFunctions and not
// from the order of these lines. HUD_GetRenderInterface, HUD_MobilityInterface, CreateInterface
// and the IN_Client events have no assignment here and are reached by their exported names. A new
// table entry needs both a declaration in module_exports.h and a line here.
CLIENT_EXPORT void F(ClientFunctions* table) {
  if (table == nullptr) return;
  table->Initialize = Initialize;
  table->HUD_Init = HUD_Init;
  table->HUD_VidInit = HUD_VidInit;
  table->HUD_Redraw = HUD_Redraw;
  table->HUD_UpdateClientData = HUD_UpdateClientData;
  table->HUD_Reset = HUD_Reset;
  table->HUD_PlayerMove = HUD_PlayerMove;
  table->HUD_PlayerMoveInit = HUD_PlayerMoveInit;
  table->HUD_PlayerMoveTexture = HUD_PlayerMoveTexture;
  table->IN_ActivateMouse = IN_ActivateMouse;
  table->IN_DeactivateMouse = IN_DeactivateMouse;
  table->IN_MouseEvent = IN_MouseEvent;
  table->IN_ClearStates = IN_ClearStates;
  table->IN_Accumulate = IN_Accumulate;
  table->CL_CreateMove = CL_CreateMove;
  table->CL_IsThirdPerson = CL_IsThirdPerson;
  table->CL_CameraOffset = CL_CameraOffset;
  table->KB_Find = KB_Find;
  table->CAM_Think = CAM_Think;
  table->V_CalcRefdef = V_CalcRefdef;
  table->HUD_AddEntity = HUD_AddEntity;
  table->HUD_CreateEntities = HUD_CreateEntities;
  table->HUD_DrawNormalTriangles = HUD_DrawNormalTriangles;
  table->HUD_DrawTransparentTriangles = HUD_DrawTransparentTriangles;
  table->HUD_StudioEvent = HUD_StudioEvent;
  table->HUD_PostRunCmd = HUD_PostRunCmd;
  table->HUD_Shutdown = HUD_Shutdown;
  table->HUD_TxferLocalOverrides = HUD_TxferLocalOverrides;
  table->HUD_ProcessPlayerState = HUD_ProcessPlayerState;
  table->HUD_TxferPredictionData = HUD_TxferPredictionData;
  table->Demo_ReadBuffer = Demo_ReadBuffer;
  table->HUD_ConnectionlessPacket = HUD_ConnectionlessPacket;
  table->HUD_GetHullBounds = HUD_GetHullBounds;
  table->HUD_Frame = HUD_Frame;
  table->HUD_Key_Event = HUD_Key_Event;
  table->HUD_TempEntUpdate = HUD_TempEntUpdate;
  table->HUD_GetUserEntity = HUD_GetUserEntity;
  table->HUD_VoiceStatus = HUD_VoiceStatus;
  table->HUD_DirectorMessage = HUD_DirectorMessage;
  table->HUD_GetStudioModelInterface = HUD_GetStudioModelInterface;
  table->HUD_ChatInputPosition = HUD_ChatInputPosition;
  table->HUD_GetPlayerTeam = HUD_GetPlayerTeam;
  // Written explicitly because the memory is the caller's and need not arrive zeroed.
  table->terminator = nullptr;
}

// Returns 0 with nothing changed when the version differs or the table is missing, and 1 once the
// module is set up.
CLIENT_EXPORT int Initialize(EngineApi* api, int version) {
  if (version != kEngineApiVersion || api == nullptr) return 0;
  // Must precede the rest, since the calls below go through g_Engine. Copying the whole struct
  // also means the caller's table need not outlive this call.
  std::memcpy(&g_Engine, api, sizeof(g_Engine));
  g_Engine.RegisterVariable("cl_oldtouchmenus", "0", 17);
  // The result is ignored on purpose: on failure g_HostVersion keeps its 0, and
  // HUD_GetRenderInterface then gives the update warning.
  UTIL_ParseLeadingInt(g_Engine.GetCvarString("host_ver"), &g_HostVersion);
  EV_RegisterEventHandlers();
  ParticleMan_Create();
  return 1;
}

CLIENT_EXPORT int HUD_GetRenderInterface(int version, RenderApi* api, void* further) {
  if (version != kRenderApiVersion || api == nullptr) return 0;
  std::memcpy(&g_RenderApi, api, sizeof(g_RenderApi));
  // An old engine is only warned, not refused: the table stays bound and the function still
  // returns 1. The test comes after the copy because the warning is sent through the new table.
  if (g_HostVersion < kMinHostVersion && g_RenderApi.ReportError != nullptr)
    g_RenderApi.ReportError(kRenderVersionError);
  return 1;
}

// Returns 1 when nothing was bound and 0 after binding, as the engine expects.
CLIENT_EXPORT int HUD_MobilityInterface(MobileApi* api) {
  if (api == nullptr) return 1;
  // Unlike the other bindings, the version is read from the table itself. On a mismatch nothing is
  // copied and g_MobileApiPresent keeps its value, so the module runs on without mobile features.
  if (api->version != kMobileApiVersion) {
    g_Engine.ConsolePrintf("Client Error: Mobile API version mismatch. Got: %i, want: %i\n",
                           api->version, kMobileApiVersion);
    // The render table may never have been bound; its slot is zero then.
    if (g_RenderApi.ReportError != nullptr) g_RenderApi.ReportError(kMobileVersionError);
    return 1;
  }
  g_MobileApiPresent = kMobileApiVersion;
  std::memcpy(&g_MobileApi, api, sizeof(g_MobileApi));
  // This and the calls in the loop go through the module's own copy, so they have to follow the
  // memcpy. Neither slot is tested for null, so a table of the accepted version must provide both.
  g_MobileApi.TouchResetDefaultButtons();
  // One colour serves every button, which is why TouchButtonDef has no field for it.
  unsigned char color[4] = {255, 255, 255, 150};
  for (const TouchButtonDef& b : kDefaultTouchButtons) {
    g_MobileApi.TouchAddDefaultButton(b.name, b.texture, b.command, b.x1, b.y1, b.x2, b.y2, color,
                                      b.round, b.aspect, b.flags);
  }
  return 0;
}

// When it refuses, it returns 0 and leaves the caller's pointer untouched. On success the caller
// receives the address of a static object, which stays valid while the module is loaded and must
// not be freed.
CLIENT_EXPORT int HUD_GetStudioModelInterface(int version, StudioInterface** out, StudioApi* api) {
  if (version != kStudioApiVersion || out == nullptr || api == nullptr) return 0;
  *out = &g_StudioInterface;
  // The copy is in place before Studio_InitRenderer runs, so g_StudioApi is already filled during
  // the renderer's setup.
  std::memcpy(&g_StudioApi, api, sizeof(g_StudioApi));
  Studio_InitRenderer();
  return 1;
}

// Puts a type number in front of the four data bytes, giving the record that Demo_ReadBuffer takes
// apart. Any other type or size, or null data, is dropped with a diagnostic.
void Demo_WriteBuffer(int type, int size, const unsigned char* data) {
  if (type != 1 || size != 4 || data == nullptr) {
    g_Engine.DiagnosticPrintf("%s: unexpected demo buffer type %i, skipping.\n", "Demo_WriteBuffer",
                              type);
    return;
  }
  // The layout is the type at bytes 0 to 3 and the value at bytes 4 to 7, both in the machine's
  // own byte order. It must stay in step with the offsets in Demo_ReadBuffer.
  unsigned char record[sizeof(DemoFovRecord)];
  const std::int32_t recordType = 1;
  std::memcpy(record, &recordType, 4);
  std::memcpy(record + 4, data, 4);
  // With size fixed at 4 by the check above, this passes 8 bytes.
  g_Engine.DemoApi->WriteBuffer(size + 4, record);
}

CLIENT_EXPORT void Demo_ReadBuffer(int size, unsigned char* buffer) {
  // The size is checked before any byte is read, so the two four-byte copies below stay inside the
  // buffer.
  if (size != static_cast<int>(sizeof(DemoFovRecord)) || buffer == nullptr) {
    g_Engine.DiagnosticPrintf("%s: unexpected size %d\n", "Demo_ReadBuffer", size);
    return;
  }
  std::int32_t type;
  // memcpy is used because the engine's byte buffer need not be aligned for an int.
  std::memcpy(&type, buffer, 4);
  if (type != 1) {
    g_Engine.DiagnosticPrintf("%s: unexpected demo buffer type %i, skipping.\n", "Demo_ReadBuffer",
                              type);
    return;
  }
  // Copies bits without converting them: an FOV of 90.0 arrives as 0x42B40000, which reads as
  // 1119092736 in the int. Users must copy the bits back into a float. A rejected record leaves
  // the previous value in place.
  std::memcpy(&g_DemoFov, buffer + 4, 4);
}
