// Slot numbers of the engine's tables as the engine lays them out. The host
// builds its tables from these numbers alone, never from the module's structs,
// so a member that moves in the module's header fails a test.
#pragma once

namespace host_slot {

// Gives names to positions in the function tables that pass between the engine and the module.
// Install code elsewhere in the host uses these numbers to set, fetch or replace a table entry,
// and calls into the module go through the client numbers. The enums are unscoped and share one
// namespace, so a name can appear in just one of them. Each k...Slots value is a table's length
// and has to exceed the highest number named in its enum.
enum Engine : int {
  // Slot 1 has no name here. Slot 0 is an ordinary entry, so 0 cannot serve as a mark for "no
  // slot".
  LoadSprite = 0, GetSpriteHeight = 2, GetSpriteWidth = 3, SetSprite = 4, DrawSpriteHoles = 6,
  DrawSpriteAdditive = 7, GetSpriteList = 10, FillRectangle = 11, GetScreenInfo = 12,
  RegisterVariable = 14, GetCvarFloat = 15, GetCvarString = 16, AddCommand = 17,
  HookUserMessage = 18, ServerCommand = 19, ClientCommand = 20, GetPlayerInfo = 21,
  PlaySoundByName = 22, AnglesToVectors = 24, GetTextMessage = 25, DrawCharacter = 26,
  DrawConsoleString = 27, SetTextColor = 28, GetConsoleStringSize = 29, ConsolePrint = 30,
  CenterPrint = 31, GetWindowCenterX = 32, GetWindowCenterY = 33, GetViewAngles = 34,
  SetViewAngles = 35, GetMaxClients = 36, SetCvarValue = 37, GetArgCount = 38, GetArgument = 39,
  ConsolePrintf = 40, DiagnosticPrintf = 41, LinePrintf = 42, GetClientMaxSpeed = 46,
  KeyEvent = 48, GetMousePosition = 49, GetLocalPlayer = 51, GetViewModel = 52,
  GetEntityByIndex = 53, GetClientTime = 54, CalcShake = 55, ApplyShake = 56, PointContents = 57,
  WaterEntity = 58, TraceLine = 59, LoadModel = 60, CreateVisibleEntity = 61,
  GetSpritePointer = 62, PlaySoundAtLocation = 63, PrecacheEvent = 64, PlaybackEvent = 65,
  WeaponAnimation = 66, RandomFloat = 67, RandomLong = 68, HookEvent = 69, GetGameDirectory = 71,
  GetCvarPointer = 72, LookupBinding = 73, GetLevelName = 74, LoadFile = 79, ParseToken = 80,
  FreeFile = 81, TriangleApi = 82, EffectsApi = 83, EventApi = 84, DemoApi = 85,
  IsSpectateOnly = 88, LoadMapSprite = 89, GetPlayerInfoValue = 92, GetPlayerUniqueId = 94,
  // The explicit numbers carry the gaps. Without "= 121" SetCvarString would become 98, one after
  // the entry before it, and each use of the name would reach the wrong slot.
  ServerCommandUnreliable = 97, SetCvarString = 121, PlayVoiceSound = 123,
  FillRectangleBlend = 130, FilteredClientCommand = 134,
  // One more than the highest named slot, 134. Naming a higher slot means raising this too.
  kEngineSlots = 135,
};

enum Triangle : int {
  TriVersion = 0, SetRenderMode = 1, BeginPrimitive = 2, EndPrimitive = 3, SetColor4f = 4,
  SetColor4ub = 5, SetTexCoord = 6, AddVertexV = 7, AddVertex = 8, SetBrightness = 9,
  // GetMatrix, IsBoxVisible and LightAtPoint are filled by InstallParticleServices and taken over
  // in turn by SetTriangleCounting, which puts back whatever it found in them.
  SetCullMode = 10, BindSpriteFrame = 11, WorldToScreen = 12, SetFog = 13, GetMatrix = 15,
  IsBoxVisible = 16, LightAtPoint = 17, SetFogParams = 19,
  kTriangleSlots = 20,
};

// Sparse on purpose of the layout: the length of 69 counts the unnamed positions as well, since
// the index is a position in the table and not a count of names.
enum Effects : int {
  BulletImpactParticles = 8, MuzzleFlash = 19, ParticleTrail = 30, SparkEffect = 33,
  StreakSplash = 42, SpawnTempModel = 48, SpawnTempSprite = 49, GetDecalIndex = 51,
  GetDecalIndexByName = 52, ShootDecal = 53, AllocDynamicLight = 64, AllocTempEntityNoModel = 67,
  AllocTempEntityHigh = 68,
  kEffectsSlots = 69,
};

// The Ev prefix keeps these names apart from the other enums: WeaponAnimation is already engine
// slot 66, while EvWeaponAnimation is slot 16 of this table. Slots 0, 5, 7, 17 and 18 are unnamed.
enum Event : int {
  EvPlaySound = 1, EvStopSound = 2, EvFindModelIndex = 3, EvIsLocalPlayer = 4,
  EvGetLocalViewHeight = 6, EvEntityIndexFromTrace = 8, EvGetPhysEntity = 9,
  EvSetupPlayerPrediction = 10, EvPushMoveStates = 11, EvPopMoveStates = 12,
  EvSetSolidPlayers = 13, EvSetTraceHull = 14, EvPlayerTrace = 15, EvWeaponAnimation = 16,
  EvTraceTexture = 19,
  kEventSlots = 20,
};

enum Demo : int {
  IsRecording = 0, IsPlayingBack = 1, WriteBuffer = 3,
  // Four slots although three are named, because slot 2 still takes up its place.
  kDemoSlots = 4,
};

enum Render : int {
  // LoadTexture is wrapped by InstallOverlayServices, which fetches the function already in slot
  // 15 and passes on the names it does not fail itself. That slot must therefore be filled before
  // the wrapper goes in.
  GetRenderParm = 0, LoadTexture = 15, CreateTexture = 16, FreeTexture = 19, BindTexture = 33,
  SelectTextureUnit = 34, ReportError = 59, ResetDecals = 65,
  kRenderSlots = 66,
};

// Word 0 holds the version number; the functions follow.
enum Mobile : int {
  MobileVersion = 0, Vibrate = 1, TouchAddClientButton = 3, TouchAddDefaultButton = 4,
  TouchRemoveButton = 6, TouchSetClientOnly = 7, TouchResetDefaultButtons = 8,
  // GetNativeObject is wrapped in the same way by InstallScoreDefaults, which handles one name and
  // hands the others to the earlier function.
  DrawScaledCharacter = 9, ShowWarning = 10, GetNativeObject = 11,
  kMobileSlots = 12,
};

// The menu library's exports object, by virtual slot.
enum Menu : int {
  MenuDestroy = 0, MenuInitialize = 1, MenuIsActive = 3, MenuKeyEvent = 5, MenuCursor = 6,
  MenuShow = 17, MenuCloseBuyMenu = 18,
  kMenuSlots = 19,
};

// The St prefix is needed for the same reason as Ev: GetPlayerInfo, for one, is also an engine
// slot, number 21, against 7 here.
enum Studio : int {
  StAllocCleared = 0, StCacheCheck = 1, StLoadCacheFile = 2, StGetModelData = 4,
  StGetModelByIndex = 5, StGetCurrentEntity = 6, StGetPlayerInfo = 7, StGetPlayerState = 8,
  StGetTimes = 10, StGetCvar = 11, StGetViewInfo = 12, StGetChromeSprite = 13,
  StGetModelCounters = 14, StGetAliasScale = 15, StGetBoneTransform = 16,
  StGetLightTransform = 17, StGetAliasTransform = 18, StGetRotationMatrix = 19,
  StSetupModel = 20, StCheckBoundingBox = 21, StDynamicLight = 22, StEntityLight = 23,
  StSetupLighting = 24, StDrawPoints = 25, StSetRemapColors = 30, StSetupPlayerModel = 31,
  StClientEvents = 32, StGetForceFaceFlags = 33, StSetForceFaceFlags = 34, StSetHeader = 35,
  StSetRenderModel = 36, StSetupRenderer = 37, StRestoreRenderer = 38, StSetChromeOrigin = 39,
  StIsHardware = 40, StSetRenderMode = 42, StSetRenderAmount = 43, StRenderShadow = 45,
  kStudioSlots = 46,
};

// The module's own entry-point table, filled by its F.
enum Client : int {
  // The numbers double as indices into kClientSlotNames below, so an entry moved here has to move
  // there too. For example, HUD_Frame is 33 and so is the position of its name.
  Initialize = 0, HUD_Init = 1, HUD_VidInit = 2, HUD_Redraw = 3, HUD_UpdateClientData = 4,
  HUD_Reset = 5, HUD_PlayerMove = 6, HUD_PlayerMoveInit = 7, HUD_PlayerMoveTexture = 8,
  IN_ActivateMouse = 9, IN_DeactivateMouse = 10, IN_MouseEvent = 11, IN_ClearStates = 12,
  IN_Accumulate = 13, CL_CreateMove = 14, CL_IsThirdPerson = 15, CL_CameraOffset = 16,
  KB_Find = 17, CAM_Think = 18, V_CalcRefdef = 19, HUD_AddEntity = 20, HUD_CreateEntities = 21,
  HUD_DrawNormalTriangles = 22, HUD_DrawTransparentTriangles = 23, HUD_StudioEvent = 24,
  HUD_PostRunCmd = 25, HUD_Shutdown = 26, HUD_TxferLocalOverrides = 27,
  HUD_ProcessPlayerState = 28, HUD_TxferPredictionData = 29, Demo_ReadBuffer = 30,
  HUD_ConnectionlessPacket = 31, HUD_GetHullBounds = 32, HUD_Frame = 33, HUD_Key_Event = 34,
  // HostTempEntities::Update casts this entry to a full function type before calling it. The
  // number carries no signature, so that cast has to match the module's function exactly.
  HUD_TempEntUpdate = 35, HUD_GetUserEntity = 36, HUD_VoiceStatus = 37,
  HUD_DirectorMessage = 38, HUD_GetStudioModelInterface = 39, HUD_ChatInputPosition = 40,
  HUD_GetPlayerTeam = 41,
  // One slot longer than the names: slot 42 has no enumerator and no text in kClientSlotNames,
  // which ends at 41. A loop over the names must stop at 42 entries, as running to this value
  // would read past the array.
  kClientSlots = 43,
};

// Exported names of client slots 0 to 41, in slot order.
inline constexpr const char* kClientSlotNames[42] = {
    "Initialize", "HUD_Init", "HUD_VidInit", "HUD_Redraw", "HUD_UpdateClientData", "HUD_Reset",
    "HUD_PlayerMove", "HUD_PlayerMoveInit", "HUD_PlayerMoveTexture", "IN_ActivateMouse",
    "IN_DeactivateMouse", "IN_MouseEvent", "IN_ClearStates", "IN_Accumulate", "CL_CreateMove",
    "CL_IsThirdPerson", "CL_CameraOffset", "KB_Find", "CAM_Think", "V_CalcRefdef",
    "HUD_AddEntity", "HUD_CreateEntities", "HUD_DrawNormalTriangles",
    "HUD_DrawTransparentTriangles", "HUD_StudioEvent", "HUD_PostRunCmd", "HUD_Shutdown",
    "HUD_TxferLocalOverrides", "HUD_ProcessPlayerState", "HUD_TxferPredictionData",
    "Demo_ReadBuffer", "HUD_ConnectionlessPacket", "HUD_GetHullBounds", "HUD_Frame",
    "HUD_Key_Event", "HUD_TempEntUpdate", "HUD_GetUserEntity", "HUD_VoiceStatus",
    "HUD_DirectorMessage", "HUD_GetStudioModelInterface", "HUD_ChatInputPosition",
    "HUD_GetPlayerTeam",
};

}  // namespace host_slot
