// Engine interface: the function tables and records that the client module and
// the engine share byte for byte. Slot order and record layout are the engine's;
// a member that moves breaks the binding, so every slot is pinned below.
// The module's copies of the tables (g_Engine, g_RenderApi, g_MobileApi,
// g_StudioApi) live from load to unload; the four sub-tables are reached
// through their g_Engine slot at each use, never copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Records owned by the engine and reached only through pointers, or laid out by
// the code that uses them first.
struct DynamicLight;
struct Model;
struct PhysEntity;
struct PlayerMove;
struct StudioEvent;
struct StudioHeader;
struct TraceResult;
struct ViewParams;

// ---- small records ---------------------------------------------------------

// Handed to HUD_UpdateClientData each frame; the module writes fov back.
struct HudClientData {
  float origin[3];
  float viewAngles[3];
  int weaponBits;
  float fov;
};

// Filled by EngineApi::GetScreenInfo; the caller stores sizeof first.
struct ScreenInfo {
  int size;
  int width;
  int height;
  int flags;
  int charHeight;
  std::int16_t charWidths[256];
};

struct SpriteRect {
  int left;
  int right;
  int top;
  int bottom;
};

// One line of a sprite list file (sprites/hud.txt and the weapon lists).
struct SpriteListEntry {
  char name[64];
  char sprite[64];
  int unused128;
  int resolution;
  SpriteRect rect;
};

// The engine's setting record; the module reads it and changes a setting only
// through EngineApi::SetCvarValue / SetCvarString with the name.
struct ConsoleVariable {
  const char* name;
  const char* string;
  int flags;
  float value;
};

// One player slot as EngineApi::GetPlayerInfo fills it; the other bytes are
// the engine's and never read.
struct PlayerInfo {
  const char* name;  // null when the slot is empty
  std::int16_t ping;
  std::uint8_t thisPlayer;  // non-zero for the local player's slot
  unsigned char unread[29 - sizeof(void*)];
};

// A titles text message: the engine's records (EngineApi::GetTextMessage) and
// the HUD's own. Positions are fractions of the screen; -1 centres, another
// negative value counts from the right or bottom edge. Times are seconds.
struct TextMessage {
  std::int32_t effect;  // 0 fade in and out, 1 flicker, 2 write-out
  std::uint8_t r1, g1, b1, a1;  // main colour
  std::uint8_t r2, g2, b2, a2;  // effect colour
  float x;
  float y;
  float fadein;  // write-out: seconds per character
  float fadeout;
  float holdtime;
  float fxtime;  // write-out highlight time
  const char* name;
  const char* message;
};

// Client demo record: written by Demo_WriteBuffer, read by Demo_ReadBuffer.
struct DemoFovRecord {
  std::int32_t type;
  float fov;
};

// ---- entity and command records --------------------------------------------
// Owned by the engine; the module reads and writes only the named fields, the
// unread bytes keep the engine's offsets.

// One frame's user command (52 bytes); the module zeroes it when active and
// writes the fields below, msec is the engine's.
struct UserCommand {
  std::int16_t lerpMsec;
  std::uint8_t msec;  // the command's duration in milliseconds
  std::uint8_t unread3;
  float viewAngles[3];
  float forwardMove;
  float sideMove;
  float upMove;
  std::uint8_t lightLevel;
  std::uint8_t unread29;
  std::uint16_t buttons;
  std::uint8_t impulse;
  std::uint8_t weaponSelect;  // a WeaponId or 0
  unsigned char unread34[18];
};

// One key button (12 bytes). The engine reads the buttons KB_Find hands it.
struct KeyButton {
  int down[2];  // key numbers holding the button; 0 = free slot, -1 = typed or scripted
  int state;    // 1 held, 2 pressed since the last read, 4 released since the last read
};

// A networked entity state (340 bytes).
struct EntityState {
  std::int32_t entityType;
  std::int32_t number;  // entity index; players 1..max clients
  float msgTime;
  std::int32_t messageNum;
  float origin[3];
  float angles[3];  // pitch, yaw, roll in degrees
  std::int32_t modelIndex;
  std::int32_t sequence;
  float frame;  // 0..255 over the sequence
  std::int32_t colorMap;  // top colour in bits 0-7, bottom in bits 8-15
  std::int16_t skin;
  std::int16_t solid;
  std::int32_t effects;
  float scale;
  unsigned char unread68[4];
  std::int32_t renderMode;
  std::int32_t renderAmount;
  std::uint8_t renderColor[3];
  unsigned char unread83;
  std::int32_t renderFx;
  std::int32_t moveType;
  float animTime;
  float frameRate;
  std::int32_t body;
  std::uint8_t controllers[4];
  std::uint8_t blends[4];
  float velocity[3];
  unsigned char unread124[32];
  float friction;
  float gravity;
  std::int32_t team;
  std::int32_t playerClass;
  unsigned char unread172[4];
  std::int32_t spectator;
  std::int32_t weaponModel;  // model index
  std::int32_t gaitSequence;
  float baseVelocity[3];
  std::int32_t useHull;
  std::int32_t oldButtons;
  unsigned char unread208[4];
  std::int32_t stepLeft;
  float fallVelocity;
  unsigned char unread220[40];
  std::int32_t iuser1;  // a player's observer mode
  std::int32_t iuser2;  // first observed entity
  std::int32_t iuser3;  // second observed entity
  std::int32_t iuser4;  // no-interpolation flag
  float fuser1;
  float fuser2;
  float fuser3;
  float fuser4;
  float vuser1[3];
  float vuser2[3];
  float vuser3[3];
  float vuser4[3];
};

// The engine's client-side entity (3000 bytes on the engine's 32-bit build).
struct ClientEntity {
  std::int32_t index;
  std::int32_t player;  // non-zero for player entities
  EntityState baseline;
  EntityState prevState;
  EntityState curState;
  std::int32_t currentPosition;
  unsigned char positionHistory[64 * 28];
  std::uint8_t mouthOpen;
  unsigned char unread2825[7];
  // Latched animation values, written by the renderer.
  float prevAnimTime;
  float sequenceTime;
  std::uint8_t prevSeqBlends[2];
  unsigned char unread2842[2];
  float prevOrigin[3];
  float prevAngles[3];
  std::int32_t prevSequence;
  float prevFrame;
  std::uint8_t prevControllers[4];
  std::uint8_t prevBlends[2];
  unsigned char unread2882[6];
  float origin[3];  // interpolated, what is drawn
  float angles[3];
  float attachments[4][3];
  std::int32_t trivialAccept;
  Model* model;
  unsigned char unread2968[8];
  float syncBase;
  unsigned char unread2980[20];
};

// ---- prediction records ----------------------------------------------------
// The local player's predicted state as the engine hands it to HUD_PostRunCmd
// and HUD_TxferPredictionData. The module touches only the named fields; the
// unread bytes are the engine's and keep their offsets.

struct ClientData {
  float origin[3];
  float velocity[3];
  std::int32_t viewModel;  // model index of the first-person weapon model
  float punchAngles[3];    // pitch, yaw, roll
  std::int32_t flags;      // 0x200 on ground, 0x4000 ducking
  std::int32_t waterLevel; // 0 dry .. 3 head under water
  unsigned char unread48[16];
  float health;
  unsigned char unread68[24];
  float maxSpeed;
  float fov;
  std::int32_t weaponAnim;  // view-model sequence
  std::int32_t weaponId;    // WeaponId of the held weapon, 0 none
  std::int32_t ammo1;       // ammunition counters 0 .. 3
  std::int32_t ammo2;
  std::int32_t ammo3;
  std::int32_t ammo4;
  float nextAttack;          // seconds until any weapon may act
  std::int32_t engineInt128; // the engine's; copied whole by the prediction transfer
  unsigned char unread132[4];
  std::int32_t deadFlag;  // 5 stops all weapon processing
  unsigned char unread140[256];
  std::int32_t userInt1;
  std::int32_t userInt2;
  std::int32_t userInt3;  // status bits: 1 may fire, 2, 4 bomb zone, 8 shield
  std::int32_t userInt4;
  float userFloat1;
  float userFloat2;
  float userFloat3;
  float userFloat4;
  float userVector1[3];
  float userVector2[3];  // ammunition counters 4, 5, 6
  float userVector3[3];  // ammunition counters 7, 8, 9
  float userVector4[3];  // ammunition type of the held weapon, its count, unused
};

// One weapon's predicted state, indexed by WeaponId.
struct WeaponData {
  std::int32_t weaponId;
  std::int32_t clip;
  float nextPrimaryAttack;
  float nextSecondaryAttack;
  float idleTime;
  std::int32_t inReload;
  std::int32_t inSpecialReload;
  float nextReload;
  float pumpTime;  // -9999 means off
  float unused36;
  float auxFloat;
  float auxTimer;
  std::int32_t auxCount;
  std::int32_t stateBits;
  std::int32_t userInt1;
  std::int32_t userInt2;
  std::int32_t userInt3;
  std::int32_t userInt4;
  float userFloat1;
  float userFloat2;
  float userFloat3;
  float userFloat4;
};

inline constexpr int kLocalStateWeapons = 64;  // the module uses entries 0..31

struct LocalState {
  EntityState playerState;
  ClientData client;
  WeaponData weapons[kLocalStateWeapons];
};
// ---- studio model drawing records ------------------------------------------

// Filled by the three StudioApi lighting slots; lightDirection points at three
// floats the renderer keeps next to the record.
struct StudioLighting {
  std::int32_t ambientLight;
  std::int32_t shadeLight;
  float color[3];
  float* lightDirection;
};

// The engine's per-player animation record (StudioApi::GetPlayerInfo); the
// bytes before the fields below are the engine's.
struct StudioPlayerInfo {
  unsigned char unread0[368];
  std::int32_t topColor;
  std::int32_t bottomColor;
  std::int32_t renderFrame;  // frame counter of the last draw
  std::int32_t gaitSequence;
  float gaitFrame;
  float gaitYaw;  // degrees
  float prevGaitOrigin[3];
};

// The engine's model record is laid out by the engine; the module reads only
// its name, which comes first (64 characters at most), and the pointer at byte
// 124, which the studio renderer uses as the model's sequence-group cache
// array. The pointer is read and written by copy: it is not pointer-aligned on
// a 64-bit build.
inline constexpr std::size_t kModelNameSize = 64;
inline constexpr std::size_t kModelSequenceCacheOffset = 124;

// Copies the model's name into out (kModelNameSize + 1 bytes), terminated.
inline void Model_CopyName(const Model* model, char* out) {
  const char* name = reinterpret_cast<const char*>(model);
  std::size_t n = 0;
  while (n < kModelNameSize && name[n] != '\0') {
    out[n] = name[n];
    ++n;
  }
  out[n] = '\0';
}

inline void* Model_SequenceCache(const Model* model) {
  void* cache;
  std::memcpy(&cache, reinterpret_cast<const unsigned char*>(model) + kModelSequenceCacheOffset,
              sizeof(cache));
  return cache;
}

inline void Model_SetSequenceCache(Model* model, void* cache) {
  std::memcpy(reinterpret_cast<unsigned char*>(model) + kModelSequenceCacheOffset, &cache,
              sizeof(cache));
}

// A sprite model's frame count: no record of the module lays it out, so it is
// reached here alone. It is the int at byte 72 of the engine's model record.
inline constexpr std::size_t kModelFrameCountOffset = 72;

inline int Model_SpriteFrameCount(const Model* model) {
  if (model == nullptr) return 0;
  int count;
  std::memcpy(&count, reinterpret_cast<const unsigned char*>(model) + kModelFrameCountOffset,
              sizeof(count));
  return count;
}

// A brush model's entity text (the map's entity blocks, the world model's
// only): no record of the module lays it out, so it is reached here alone. It
// is the pointer at byte 300 of the engine's model record, read by copy.
inline constexpr std::size_t kModelEntityTextOffset = 300;

inline char* Model_EntityText(const Model* model) {
  if (model == nullptr) return nullptr;
  char* text;
  std::memcpy(&text, reinterpret_cast<const unsigned char*>(model) + kModelEntityTextOffset,
              sizeof(text));
  return text;
}

// ---- movement records --------------------------------------------------------
// The engine's player-movement record and the records it points to. The engine
// fills them for every command and reads the result back; only the named
// fields are touched.

// One trace's result (68 bytes): PlayerMove::PlayerTrace, TraceOneModel,
// EventApi::PlayerTrace and EngineApi::TraceLine.
struct TraceResult {
  std::int32_t allSolid;    // the whole move lay in solid
  std::int32_t startSolid;  // the start lay in solid
  std::int32_t unread8[2];
  float fraction;  // part of the move completed; 1 = nothing blocked
  float endPos[3];
  float planeNormal[3];
  float unread44;
  std::int32_t entity;     // physics entity index hit, -1 for none
  float deltaVelocity[3];  // velocity at impact (touch list)
  std::int32_t unread64;
};

// Movement settings (the module reads the fields below).
struct MoveVars {
  float gravity;
  float stopSpeed;
  float unread8;
  float spectatorMaxSpeed;
  float accelerate;
  float airAccelerate;
  float unread24;
  float friction;
  float edgeFriction;
  float unread36[2];
  float bounce;
  float stepSize;
  float maxVelocity;
  float unread56[2];
  std::int32_t footsteps;  // 0 = no footsteps in multiplayer
  char unread68[32];
  float rollAngle;
  float rollSpeed;
};

// An entity the player can collide with (224 bytes on the engine's build).
struct PhysEntity {
  char unread0[32];
  std::int32_t player;  // non-zero for a player
  float origin[3];
  Model* model;  // null for an entity without a model
  void* unread52;
  float unread56[6];
  std::int32_t info;  // entity index
  float angles[3];
  std::int32_t solid;       // 4 = brush solid
  std::int32_t skin;        // contents of a brush entity; -16 ladder
  std::int32_t renderMode;  // non-zero for a rendered brush
  unsigned char unread108[16];
  std::int32_t moveType;  // 13 = push-step
  unsigned char unread128[12];
  std::int32_t classNumber;  // 1 = breakable glass
  unsigned char unread144[80];
};

// A brush model's clipping hull as HullOfModel hands it out; only the first clip
// node is read, through PlayerMove_HullFirstClipNode.
struct MoveHull {
  void* unreadClipNodes;
  void* unreadPlanes;
  std::int32_t firstClipNode;
};
inline int PlayerMove_HullFirstClipNode(const MoveHull* hull) { return hull->firstClipNode; }

inline constexpr int kMaxPhysEntities = 600;
inline constexpr int kMaxMoveEntities = 64;
inline constexpr int kMaxTouches = 600;

// The engine's movement record for one command.
struct PlayerMove {
  std::int32_t playerIndex;  // 0-based player number
  std::int32_t isServer;     // 0 client prediction, 1 server
  std::int32_t isMultiplayer;
  float unread12;
  float frameTime;  // seconds of this command
  float forward[3];
  float right[3];
  float up[3];  // also scratch of the step-up move
  float origin[3];
  float angles[3];
  float oldAngles[3];
  float velocity[3];
  float moveDir[3];      // horizontal push of a water jump
  float baseVelocity[3]; // conveyors and currents
  float viewOffset[3];
  float duckTime;  // milliseconds left of the duck transition
  std::int32_t inDuck;
  std::int32_t stepSoundTime;  // milliseconds to the next footstep
  std::int32_t stepLeft;
  float fallVelocity;
  float punchAngle[3];
  float swimTime;  // milliseconds to the next swim sound
  unsigned char unread176[8];
  std::int32_t flags;
  std::int32_t useHull;  // 0 standing, 1 ducked, 2 point
  float gravity;         // scale; 0 means 1
  float friction;
  std::int32_t oldButtons;
  float waterJumpTime;  // milliseconds
  std::int32_t dead;
  std::int32_t deadFlag;
  std::int32_t spectator;
  std::int32_t moveType;
  std::int32_t groundEntity;  // -1 airborne
  std::int32_t waterLevel;
  std::int32_t waterType;
  std::int32_t oldWaterLevel;
  char textureName[256];
  char textureType;
  unsigned char unread497[3];
  float maxSpeed;
  float clientMaxSpeed;  // 0 = none
  std::int32_t userInt1;  // observer mode
  std::int32_t userInt2;  // observed entity
  std::int32_t userInt3;  // status bits; 0x10 forbids ducking
  std::int32_t unread520;
  float unread524;
  float userFloat2;  // jump slow-down timer, milliseconds
  unsigned char unread532[56];
  std::int32_t physEntityCount;
  PhysEntity physEntities[kMaxPhysEntities];
  std::int32_t moveEntityCount;
  PhysEntity moveEntities[kMaxMoveEntities];
  std::int32_t visEntityCount;
  PhysEntity visEntities[kMaxPhysEntities];
  UserCommand command;
  std::int32_t touchCount;
  TraceResult touches[kMaxTouches];
  char physInfo[256];
  MoveVars* moveVars;
  float playerMins[4][3];
  float playerMaxs[4][3];
  // Engine callbacks; only these are called.
  const char* (*InfoValueOf)(const char* keyString, const char* key);
  void* unreadFn1;
  int (*TestPosition)(const float* position, TraceResult* trace);
  void* unreadFn3;
  void (*DeveloperPrintf)(const char* format, ...);
  void (*ConsolePrintf)(const char* format, ...);
  double (*ClockSeconds)();
  void (*ReportStuck)(int entity, TraceResult* trace);
  int (*PointContents)(const float* point, int* trueContents);
  void* unreadFn9;
  int (*HullContentsAt)(MoveHull* hull, int firstClipNode, const float* point);
  TraceResult (*PlayerTrace)(const float* start, const float* end, int traceFlags, int ignore);
  void* unreadFn12;
  int (*RandomLong)(int low, int high);
  void* unreadFn14;
  int (*ModelKindOf)(Model* model);
  void (*ModelBoundsOf)(Model* model, float* mins, float* maxs);
  MoveHull* (*HullOfModel)(PhysEntity* entity, float* offset);
  float (*TraceOneModel)(PhysEntity* entity, const float* start, const float* end, TraceResult* out);
  void* unreadFn19;
  unsigned char* (*LoadFile)(const char* path, int usage, int* length);
  void (*FreeFile)(unsigned char* data);
  char* (*ReadLine)(unsigned char* data, int length, int* position, char* buffer, int size);
  std::int32_t runFuncs;  // non-zero when effects may play for this command
  void (*PlaySound)(int channel, const char* sample, float volume, float attenuation, int flags,
                    int pitch);
  const char* (*TraceTexture)(int groundEntity, const float* start, const float* end);
};

// An engine temporary entity (3068 bytes on the engine's 32-bit build): the
// engine owns the pool and its free and active lists.
struct TempEntity {
  std::int32_t flags;
  float dieTime;   // client time at which it expires
  float frameMax;  // sprite frame count
  float x;         // sine-wave base position
  float y;
  unsigned char unread20[4];
  float fadeSpeed;
  float bounceFactor;  // damping on impact
  std::int32_t hitSound;  // non-zero: the engine's impact sound callback plays
  void (*hitCallback)(TempEntity* ent, TraceResult* tr);
  void (*thinkCallback)(TempEntity* ent, float frameTime, float clientTime);
  TempEntity* next;
  std::int32_t priority;
  std::int16_t clientIndex;  // player it follows (0x8000) or that its collisions ignore
  unsigned char unread54[2];
  float offset[3];  // position relative to that player
  ClientEntity entity;  // what is drawn
};

// ---- view record -------------------------------------------------------------

// The engine's view record, handed to V_CalcRefdef once per rendered view (232
// bytes on the engine's 32-bit build). The fields marked out are the module's
// answer; the unread bytes are the engine's and keep their offsets.
struct ViewParams {
  float viewOrigin[3];  // out: eye position
  float viewAngles[3];  // out: eye angles (pitch, yaw, roll)
  float forward[3];     // out: axes of the client view angles
  float right[3];
  float up[3];
  float frameTime;  // seconds since the last frame
  float time;       // client time
  std::int32_t intermission;
  unsigned char unread72[8];
  std::int32_t onGround;    // -1 airborne (the bob holds still); 0 not on ground
  std::int32_t waterLevel;  // 2 eyes at the surface, 3 under water
  float simVelocity[3];
  float simOrigin[3];
  float viewHeight[3];  // eye offset from the origin
  unsigned char unread124[4];
  float clientViewAngles[3];  // the angles the player aims with
  std::int32_t health;        // 0 or less: dead
  float crosshairAngles[3];   // only pitch and yaw are read
  float viewSize;             // screen size setting; 80, 90, 100 and 110 move the weapon
  float punchAngles[3];
  std::int32_t maxClients;  // 1 single player
  std::int32_t viewEntity;  // entity whose eyes are used; above maxClients a camera
  unsigned char unread180[4];
  std::int32_t maxEntities;
  unsigned char unread188[4];
  std::int32_t hardware;   // non-zero with hardware rendering
  std::int32_t smoothing;  // non-zero when the engine smooths the origin itself
  unsigned char unread200[4];
  MoveVars* moveVars;
  std::int32_t viewport[4];     // out, spectator inset: x, y, width, height
  std::int32_t nextView;        // in/out, spectator inset
  std::int32_t onlyClientDraw;  // out, spectator map modes
};

// The engine's dynamic light as EffectsApi::AllocDynamicLight hands it out
// (40 bytes: origin, radius, colour bytes, die time, then the engine's decay,
// minimum light, key and dark flag). No record of the module lays it out: the
// temporary-entity flicker sets its fields through this one accessor.
inline constexpr std::size_t kDynamicLightSize = 40;
inline constexpr std::size_t kDynamicLightRadiusOffset = 12;
inline constexpr std::size_t kDynamicLightColorOffset = 16;
inline constexpr std::size_t kDynamicLightDieOffset = 20;

inline void DynamicLight_Set(DynamicLight* light, const float* origin, float radius,
                             std::uint8_t r, std::uint8_t g, std::uint8_t b, float die) {
  unsigned char* bytes = reinterpret_cast<unsigned char*>(light);
  const std::uint8_t color[3] = {r, g, b};
  std::memcpy(bytes, origin, 3 * sizeof(float));
  std::memcpy(bytes + kDynamicLightRadiusOffset, &radius, sizeof(radius));
  std::memcpy(bytes + kDynamicLightColorOffset, color, sizeof(color));
  std::memcpy(bytes + kDynamicLightDieOffset, &die, sizeof(die));
}

// Moves a light the module holds across frames; the night vision's follows the player.
inline void DynamicLight_Place(DynamicLight* light, const float* origin, float radius) {
  unsigned char* bytes = reinterpret_cast<unsigned char*>(light);
  std::memcpy(bytes, origin, 3 * sizeof(float));
  std::memcpy(bytes + kDynamicLightRadiusOffset, &radius, sizeof(radius));
}

inline float DynamicLight_Die(const DynamicLight* light) {
  float die;
  std::memcpy(&die, reinterpret_cast<const unsigned char*>(light) + kDynamicLightDieOffset,
              sizeof(die));
  return die;
}

inline void DynamicLight_SetDie(DynamicLight* light, float die) {
  std::memcpy(reinterpret_cast<unsigned char*>(light) + kDynamicLightDieOffset, &die, sizeof(die));
}

// The record an event hook receives (72 bytes), owned by the engine for the
// duration of the call. Everything in it comes from the server.
struct EventArgs {
  std::int32_t flags;        // not read
  std::int32_t entityIndex;  // the entity that caused the event; players 1..max clients
  float origin[3];
  float angles[3];  // pitch, yaw, roll
  float velocity[3];
  std::int32_t ducking;  // 1 when the entity is ducked
  float floatParam1;
  float floatParam2;
  std::int32_t intParam1;
  std::int32_t intParam2;
  std::int32_t boolParam1;
  std::int32_t boolParam2;
};

// ---- callback shapes handed to the engine ----------------------------------

using CommandFunc = void (*)();
using UserMessageFunc = int (*)(const char* name, int size, void* data);
using EventHookFunc = void (*)(EventArgs* args);

// ---- EngineApi sub-tables --------------------------------------------------

struct TriangleApi {
  int version;  // not checked
  void (*SetRenderMode)(int mode);
  void (*BeginPrimitive)(int primitive);
  void (*EndPrimitive)();
  void (*SetColor4f)(float r, float g, float b, float a);
  void (*SetColor4ub)(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
  void (*SetTexCoord)(float u, float v);
  void (*AddVertexV)(const float* xyz);
  void (*AddVertex)(float x, float y, float z);
  void (*SetBrightness)(float brightness);
  void (*SetCullMode)(int mode);
  int (*BindSpriteFrame)(Model* sprite, int frame);
  int (*WorldToScreen)(const float* world, float* screen);
  void (*SetFog)(const float* color, float start, float end, int on);
  void* unused14;
  void (*GetMatrix)(int pname, float* matrix);
  int (*IsBoxVisible)(const float* mins, const float* maxs);
  void (*LightAtPoint)(const float* pos, float* color);
  void* unused18;
  void (*SetFogParams)(float density, int skybox);
};

struct EffectsApi {
  void* unused0_7[8];
  void (*BulletImpactParticles)(const float* pos);
  void* unused9_18[10];
  void (*MuzzleFlash)(const float* pos, int type);
  void* unused20_29[10];
  void (*ParticleTrail)(const float* start, const float* end, int type);
  void* unused31_32[2];
  void (*SparkEffect)(const float* pos, int count, int velmin, int velmax);
  void* unused34_41[8];
  void (*StreakSplash)(const float* pos, const float* dir, int color, int count, float speed,
                       int velmin, int velmax);
  void* unused43_47[5];
  TempEntity* (*SpawnTempModel)(const float* pos, const float* dir, const float* angles, float life,
                                int model, int soundtype);
  TempEntity* (*SpawnTempSprite)(const float* pos, int sprite, float framerate);
  void* unused50;
  int (*GetDecalIndex)(int id);
  int (*GetDecalIndexByName)(const char* name);
  void (*ShootDecal)(int texture, int entity, int model, const float* pos, int flags);
  void* unused54_63[10];
  DynamicLight* (*AllocDynamicLight)(int key);
  void* unused65_66[2];
  TempEntity* (*AllocTempEntityNoModel)(const float* pos);
  TempEntity* (*AllocTempEntityHigh)(const float* pos, Model* model);
};

struct EventApi {
  void* unused0;
  void (*PlaySound)(int ent, const float* origin, int channel, const char* sample, float volume,
                    float attenuation, int flags, int pitch);
  void (*StopSound)(int ent, int channel, const char* sample);
  int (*FindModelIndex)(const char* name);
  int (*IsLocalPlayer)(int playerIndex);
  void* unused5;
  void (*GetLocalViewHeight)(float* viewofs);
  void* unused7;
  int (*EntityIndexFromTrace)(TraceResult* tr);
  PhysEntity* (*GetPhysEntity)(int index);
  void (*SetupPlayerPrediction)(int predict, int includeLocal);
  void (*PushMoveStates)();
  void (*PopMoveStates)();
  void (*SetSolidPlayers)(int playerIndex);
  void (*SetTraceHull)(int hull);
  void (*PlayerTrace)(const float* start, const float* end, int flags, int ignore, TraceResult* tr);
  void (*WeaponAnimation)(int sequence, int body);
  void* unused17_18[2];
  const char* (*TraceTexture)(int ent, const float* start, const float* end);
};

struct DemoApi {
  int (*IsRecording)();
  int (*IsPlayingBack)();
  void* unused2;
  void (*WriteBuffer)(int size, unsigned char* data);
};

// ---- EngineApi: handed to Initialize, interface version 7 ------------------

inline constexpr int kEngineApiVersion = 7;

struct EngineApi {
  int (*LoadSprite)(const char* path);
  void* unused1;
  int (*GetSpriteHeight)(int sprite, int frame);
  int (*GetSpriteWidth)(int sprite, int frame);
  void (*SetSprite)(int sprite, int r, int g, int b);
  void* unused5;
  void (*DrawSpriteHoles)(int frame, int x, int y, const SpriteRect* rc);
  void (*DrawSpriteAdditive)(int frame, int x, int y, const SpriteRect* rc);
  void* unused8_9[2];
  SpriteListEntry* (*GetSpriteList)(const char* file, int* count);
  void (*FillRectangle)(int x, int y, int w, int h, int r, int g, int b, int a);
  int (*GetScreenInfo)(ScreenInfo* info);
  void* unused13;
  ConsoleVariable* (*RegisterVariable)(const char* name, const char* value, int flags);
  float (*GetCvarFloat)(const char* name);
  const char* (*GetCvarString)(const char* name);
  void (*AddCommand)(const char* name, CommandFunc fn);
  void (*HookUserMessage)(const char* name, UserMessageFunc fn);
  void (*ServerCommand)(const char* text);
  void (*ClientCommand)(const char* text);
  void (*GetPlayerInfo)(int index, PlayerInfo* out);
  void (*PlaySoundByName)(const char* sample, float volume);
  void* unused23;
  void (*AnglesToVectors)(const float* angles, float* forward, float* right, float* up);
  TextMessage* (*GetTextMessage)(const char* name);
  int (*DrawCharacter)(int x, int y, int ch, int r, int g, int b);
  int (*DrawConsoleString)(int x, int y, const char* text);
  void (*SetTextColor)(float r, float g, float b);
  void (*GetConsoleStringSize)(const char* text, int* width, int* height);
  void (*ConsolePrint)(const char* text);
  void (*CenterPrint)(const char* text);
  int (*GetWindowCenterX)();
  int (*GetWindowCenterY)();
  void (*GetViewAngles)(float* angles);
  void (*SetViewAngles)(const float* angles);
  int (*GetMaxClients)();
  void (*SetCvarValue)(const char* name, float value);
  int (*GetArgCount)();
  const char* (*GetArgument)(int i);
  void (*ConsolePrintf)(const char* fmt, ...);
  void (*DiagnosticPrintf)(const char* fmt, ...);
  void (*LinePrintf)(int line, const char* fmt, ...);
  void* unused43_45[3];
  float (*GetClientMaxSpeed)();
  void* unused47;
  void (*KeyEvent)(int key, int down);
  void (*GetMousePosition)(int* x, int* y);
  void* unused50;
  ClientEntity* (*GetLocalPlayer)();
  ClientEntity* (*GetViewModel)();
  ClientEntity* (*GetEntityByIndex)(int index);
  float (*GetClientTime)();
  void (*CalcShake)();
  void (*ApplyShake)(float* origin, float* angles, float factor);
  int (*PointContents)(const float* point, int* truecontents);
  int (*WaterEntity)(const float* point);
  TraceResult* (*TraceLine)(const float* start, const float* end, int flags, int hull, int ignore);
  Model* (*LoadModel)(const char* name, int* index);
  int (*CreateVisibleEntity)(int type, ClientEntity* ent);
  Model* (*GetSpritePointer)(int sprite);
  void (*PlaySoundAtLocation)(const char* sample, float volume, const float* origin);
  int (*PrecacheEvent)(int type, const char* name);
  void (*PlaybackEvent)(int flags, const void* invoker, int index, float delay, const float* origin,
                        const float* angles, float f1, float f2, int i1, int i2, int b1, int b2);
  void (*WeaponAnimation)(int sequence, int body);
  float (*RandomFloat)(float low, float high);
  int (*RandomLong)(int low, int high);
  void (*HookEvent)(const char* name, EventHookFunc fn);
  void* unused70;
  const char* (*GetGameDirectory)();
  ConsoleVariable* (*GetCvarPointer)(const char* name);
  const char* (*LookupBinding)(const char* command);
  const char* (*GetLevelName)();
  void* unused75_78[4];
  char* (*LoadFile)(const char* path, int mode, int* length);
  char* (*ParseToken)(char* data, char* token);
  void (*FreeFile)(void* buffer);
  // Sub-table pointers; read at each use.
  ::TriangleApi* TriangleApi;
  ::EffectsApi* EffectsApi;
  ::EventApi* EventApi;
  ::DemoApi* DemoApi;
  void* unused86_87[2];
  int (*IsSpectateOnly)();
  Model* (*LoadMapSprite)(const char* name);
  void* unused90_91[2];
  const char* (*GetPlayerInfoValue)(int index, const char* key);
  void* unused93;
  int (*GetPlayerUniqueId)(int index, unsigned char* id);
  void* unused95_96[2];
  int (*ServerCommandUnreliable)(const char* text);
  void* unused98_120[23];
  void (*SetCvarString)(const char* name, const char* value);
  void* unused122;
  void (*PlayVoiceSound)(const char* sample, float volume, int pitch);
  void* unused124_129[6];
  void (*FillRectangleBlend)(int x, int y, int w, int h, int r, int g, int b, int a);
  void* unused131_133[3];
  int (*FilteredClientCommand)(const char* text);
};

// ---- RenderApi: extended renderer, interface version 37 --------------------

inline constexpr int kRenderApiVersion = 37;

struct RenderApi {
  int (*GetRenderParm)(int parm, int arg);
  void* unused1_14[14];
  int (*LoadTexture)(const char* name, const unsigned char* buf, int size, int flags);
  int (*CreateTexture)(const char* name, int width, int height, const void* pixels, int flags);
  void* unused17_18[2];
  void (*FreeTexture)(int texture);
  void* unused20_32[13];
  void (*BindTexture)(int unit, int texture);
  void (*SelectTextureUnit)(int unit);
  void* unused35_58[24];
  void (*ReportError)(const char* text);
  void* unused60_64[5];
  void (*ResetDecals)(int arg);
};

// ---- MobileApi: mobile platform, interface version 2 -----------------------

inline constexpr int kMobileApiVersion = 2;

using TouchButtonFunc = void (*)(const char* name, const char* texture, const char* command,
                                 float x1, float y1, float x2, float y2, unsigned char* color,
                                 int round, float aspect, int flags);

struct MobileApi {
  int version;
  void (*Vibrate)(float life, char flags);
  void* unused2;
  TouchButtonFunc TouchAddClientButton;
  TouchButtonFunc TouchAddDefaultButton;
  void* unused5;
  void (*TouchRemoveButton)(const char* pattern);
  void (*TouchSetClientOnly)(int on);
  void (*TouchResetDefaultButtons)();
  int (*DrawScaledCharacter)(int x, int y, int ch, int r, int g, int b, float scale);
  void (*ShowWarning)(const char* fmt, ...);
  void* (*GetNativeObject)(const char* name);
};

// ---- StudioApi / StudioInterface: studio model drawing, version 1 ----------

inline constexpr int kStudioApiVersion = 1;

struct StudioApi {
  void* (*AllocCleared)(int count, int size);
  void* (*CacheCheck)(void* cache);
  void (*LoadCacheFile)(const char* path, void* cache);
  void* unused3;
  StudioHeader* (*GetModelData)(Model* model);
  Model* (*GetModelByIndex)(int index);
  ClientEntity* (*GetCurrentEntity)();
  StudioPlayerInfo* (*GetPlayerInfo)(int index);
  EntityState* (*GetPlayerState)(int index);
  void* unused9;
  void (*GetTimes)(int* frameCount, double* now, double* previous);
  ConsoleVariable* (*GetCvar)(const char* name);
  void (*GetViewInfo)(float* origin, float* up, float* right, float* forward);
  Model* (*GetChromeSprite)();
  void (*GetModelCounters)(int** first, int** second);
  void (*GetAliasScale)(float* x, float* y);
  float* (*GetBoneTransform)();
  float* (*GetLightTransform)();
  float* (*GetAliasTransform)();
  float* (*GetRotationMatrix)();
  void (*SetupModel)(int bodyPart, void** bodyPartOut, void** subModelOut);
  int (*CheckBoundingBox)();
  void (*DynamicLight)(ClientEntity* ent, StudioLighting* lighting);
  void (*EntityLight)(StudioLighting* lighting);
  void (*SetupLighting)(StudioLighting* lighting);
  void (*DrawPoints)();
  void* unused26_29[4];
  void (*SetRemapColors)(int top, int bottom);
  Model* (*SetupPlayerModel)(int index);
  void (*ClientEvents)();
  int (*GetForceFaceFlags)();
  void (*SetForceFaceFlags)(int flags);
  void (*SetHeader)(StudioHeader* header);
  void (*SetRenderModel)(Model* model);
  void (*SetupRenderer)(int renderMode);
  void (*RestoreRenderer)();
  void (*SetChromeOrigin)();
  int (*IsHardware)();
  void* unused41;
  void (*SetRenderMode)(int mode);
  void (*SetRenderAmount)(int amount);
  void* unused44;
  void (*RenderShadow)(int sprite, float* p1, float* p2, float* p3, float* p4);
};

// Handed to the engine by HUD_GetStudioModelInterface; static, never changes.
struct StudioInterface {
  int version;
  int (*DrawModel)(int flags);
  int (*DrawPlayer)(int flags, EntityState* player);
};

// ---- ClientFunctions: the module's entry points, filled by F ---------------

struct ClientFunctions {
  int (*Initialize)(EngineApi* api, int version);
  void (*HUD_Init)();
  int (*HUD_VidInit)();
  int (*HUD_Redraw)(float time, int intermission);
  int (*HUD_UpdateClientData)(HudClientData* data, float time);
  void (*HUD_Reset)();
  void (*HUD_PlayerMove)(PlayerMove* pm, int server);
  void (*HUD_PlayerMoveInit)(PlayerMove* pm);
  char (*HUD_PlayerMoveTexture)(const char* name);
  void (*IN_ActivateMouse)();
  void (*IN_DeactivateMouse)();
  void (*IN_MouseEvent)(int buttons);
  void (*IN_ClearStates)();
  void (*IN_Accumulate)();
  void (*CL_CreateMove)(float frameTime, UserCommand* cmd, int active);
  int (*CL_IsThirdPerson)();
  void (*CL_CameraOffset)(float* offset);
  KeyButton* (*KB_Find)(const char* name);
  void (*CAM_Think)();
  void (*V_CalcRefdef)(ViewParams* params);
  int (*HUD_AddEntity)(int type, ClientEntity* ent, const char* modelName);
  void (*HUD_CreateEntities)();
  void (*HUD_DrawNormalTriangles)();
  void (*HUD_DrawTransparentTriangles)();
  void (*HUD_StudioEvent)(const StudioEvent* event, const ClientEntity* ent);
  void (*HUD_PostRunCmd)(LocalState* from, LocalState* to, UserCommand* cmd, int runFuncs,
                         double time, unsigned randomSeed);
  void (*HUD_Shutdown)();
  void (*HUD_TxferLocalOverrides)(EntityState* state, const ClientData* client);
  void (*HUD_ProcessPlayerState)(EntityState* dst, const EntityState* src);
  void (*HUD_TxferPredictionData)(EntityState* ps, const EntityState* pps, ClientData* pcd,
                                  const ClientData* ppcd, WeaponData* wd, const WeaponData* pwd);
  void (*Demo_ReadBuffer)(int size, unsigned char* buffer);
  int (*HUD_ConnectionlessPacket)(const void* from, const char* args, char* response,
                                  int* responseSize);
  int (*HUD_GetHullBounds)(int hull, float* mins, float* maxs);
  void (*HUD_Frame)(double time);
  int (*HUD_Key_Event)(int down, int key, const char* binding);
  void (*HUD_TempEntUpdate)(double frameTime, double clientTime, double gravity,
                            TempEntity** freeList, TempEntity** activeList,
                            int (*addVisibleEntity)(ClientEntity* ent),
                            void (*playSound)(TempEntity* ent, float damp));
  ClientEntity* (*HUD_GetUserEntity)(int index);
  void (*HUD_VoiceStatus)(int entityIndex, int talking);
  void (*HUD_DirectorMessage)(int size, unsigned char* data);
  int (*HUD_GetStudioModelInterface)(int version, StudioInterface** out, StudioApi* api);
  void (*HUD_ChatInputPosition)();
  int (*HUD_GetPlayerTeam)(int playerIndex);
  void* terminator;  // always null
};

// ---- the menu library's exports object ------------------------------------

// The lookup a module offers other modules by interface name; returnCode (may be
// null) receives 0 when the name is known and 1 when it is not.
using CreateInterfaceFn = void* (*)(const char* name, int* returnCode);

// The menu library's "GameMenuExports001" object as the module calls it: by
// virtual slot, in the library's layout. Slot 0 is the library's one-slot
// destructor (a C++ virtual destructor would take two), never called from here;
// the Unused slots keep the numbers of the others. The object is built by
// another module and carries no type information for the sanitizer build, so
// code that calls it needs __attribute__((no_sanitize("vptr"))).
class IGameMenuExports {
 public:
  virtual void DestructorSlot() = 0;                    // 0
  virtual bool Initialize(CreateInterfaceFn client) = 0;  // 1: true on success
  virtual void Unused2() = 0;
  virtual bool IsActive() = 0;  // 3: true while a menu screen is up
  virtual void Unused4() = 0;
  virtual void KeyEvent(int key, int down) = 0;  // 5
  virtual void SetCursorPos(int x, int y) = 0;   // 6
  virtual void Unused7() = 0;
  virtual void Unused8() = 0;
  virtual void Unused9() = 0;
  virtual void Unused10() = 0;
  virtual void Unused11() = 0;
  virtual void Unused12() = 0;
  virtual void Unused13() = 0;
  virtual void Unused14() = 0;
  virtual void Unused15() = 0;
  virtual void Unused16() = 0;
  virtual void ShowGameMenu(int type, int flags, int extra) = 0;  // 17
  virtual void CloseBuyMenu() = 0;                                // 18

 protected:
  ~IGameMenuExports() = default;  // owned and destroyed by the menu library
};

// ---- the module's copies ---------------------------------------------------

extern EngineApi g_Engine;
extern RenderApi g_RenderApi;
extern MobileApi g_MobileApi;
extern int g_MobileApiPresent;  // 2 once g_MobileApi holds a bound table, else 0
extern StudioApi g_StudioApi;
extern int g_HostVersion;       // engine build number from host_ver; 0 when unknown

// ---- layout ----------------------------------------------------------------
// Slot n of every table sits at n pointers; pointer-free records are the same
// on every build. The literal byte sizes hold where the engine's layout is real.
// Tables added later pin their slots with ENGINE_SLOT as well.

#define ENGINE_SLOT(T, m, n) \
  static_assert(offsetof(T, m) == (n) * sizeof(void*), #T "::" #m " must be slot " #n)

#define ENGINE_FIELD(T, m, n) static_assert(offsetof(T, m) == (n), #T "::" #m " must be at byte " #n)

static_assert(sizeof(UserCommand) == 52);
ENGINE_FIELD(UserCommand, msec, 2);
ENGINE_FIELD(UserCommand, viewAngles, 4);
ENGINE_FIELD(UserCommand, forwardMove, 16);
ENGINE_FIELD(UserCommand, sideMove, 20);
ENGINE_FIELD(UserCommand, upMove, 24);
ENGINE_FIELD(UserCommand, buttons, 30);
ENGINE_FIELD(UserCommand, impulse, 32);
ENGINE_FIELD(UserCommand, weaponSelect, 33);

static_assert(sizeof(KeyButton) == 12);
ENGINE_FIELD(KeyButton, state, 8);

static_assert(sizeof(EntityState) == 340);
ENGINE_FIELD(EntityState, number, 4);
ENGINE_FIELD(EntityState, msgTime, 8);
ENGINE_FIELD(EntityState, messageNum, 12);
ENGINE_FIELD(EntityState, origin, 16);
ENGINE_FIELD(EntityState, angles, 28);
ENGINE_FIELD(EntityState, modelIndex, 40);
ENGINE_FIELD(EntityState, sequence, 44);
ENGINE_FIELD(EntityState, frame, 48);
ENGINE_FIELD(EntityState, colorMap, 52);
ENGINE_FIELD(EntityState, skin, 56);
ENGINE_FIELD(EntityState, solid, 58);
ENGINE_FIELD(EntityState, effects, 60);
ENGINE_FIELD(EntityState, scale, 64);
ENGINE_FIELD(EntityState, renderMode, 72);
ENGINE_FIELD(EntityState, renderAmount, 76);
ENGINE_FIELD(EntityState, renderColor, 80);
ENGINE_FIELD(EntityState, renderFx, 84);
ENGINE_FIELD(EntityState, moveType, 88);
ENGINE_FIELD(EntityState, animTime, 92);
ENGINE_FIELD(EntityState, frameRate, 96);
ENGINE_FIELD(EntityState, body, 100);
ENGINE_FIELD(EntityState, controllers, 104);
ENGINE_FIELD(EntityState, blends, 108);
ENGINE_FIELD(EntityState, velocity, 112);
ENGINE_FIELD(EntityState, friction, 156);
ENGINE_FIELD(EntityState, gravity, 160);
ENGINE_FIELD(EntityState, team, 164);
ENGINE_FIELD(EntityState, playerClass, 168);
ENGINE_FIELD(EntityState, spectator, 176);
ENGINE_FIELD(EntityState, weaponModel, 180);
ENGINE_FIELD(EntityState, gaitSequence, 184);
ENGINE_FIELD(EntityState, baseVelocity, 188);
ENGINE_FIELD(EntityState, useHull, 200);
ENGINE_FIELD(EntityState, oldButtons, 204);
ENGINE_FIELD(EntityState, stepLeft, 212);
ENGINE_FIELD(EntityState, fallVelocity, 216);
ENGINE_FIELD(EntityState, iuser1, 260);
ENGINE_FIELD(EntityState, iuser4, 272);
ENGINE_FIELD(EntityState, fuser1, 276);
ENGINE_FIELD(EntityState, fuser2, 280);
ENGINE_FIELD(EntityState, vuser1, 292);

static_assert(sizeof(ClientData) == 476);
ENGINE_FIELD(ClientData, velocity, 12);
ENGINE_FIELD(ClientData, viewModel, 24);
ENGINE_FIELD(ClientData, punchAngles, 28);
ENGINE_FIELD(ClientData, flags, 40);
ENGINE_FIELD(ClientData, waterLevel, 44);
ENGINE_FIELD(ClientData, health, 64);
ENGINE_FIELD(ClientData, maxSpeed, 92);
ENGINE_FIELD(ClientData, fov, 96);
ENGINE_FIELD(ClientData, weaponAnim, 100);
ENGINE_FIELD(ClientData, weaponId, 104);
ENGINE_FIELD(ClientData, ammo1, 108);
ENGINE_FIELD(ClientData, ammo4, 120);
ENGINE_FIELD(ClientData, nextAttack, 124);
ENGINE_FIELD(ClientData, engineInt128, 128);
ENGINE_FIELD(ClientData, deadFlag, 136);
ENGINE_FIELD(ClientData, userInt1, 396);
ENGINE_FIELD(ClientData, userInt3, 404);
ENGINE_FIELD(ClientData, userInt4, 408);
ENGINE_FIELD(ClientData, userFloat1, 412);
ENGINE_FIELD(ClientData, userFloat2, 416);
ENGINE_FIELD(ClientData, userFloat3, 420);
ENGINE_FIELD(ClientData, userVector1, 428);
ENGINE_FIELD(ClientData, userVector2, 440);
ENGINE_FIELD(ClientData, userVector3, 452);
ENGINE_FIELD(ClientData, userVector4, 464);

static_assert(sizeof(WeaponData) == 88);
ENGINE_FIELD(WeaponData, clip, 4);
ENGINE_FIELD(WeaponData, nextPrimaryAttack, 8);
ENGINE_FIELD(WeaponData, nextSecondaryAttack, 12);
ENGINE_FIELD(WeaponData, idleTime, 16);
ENGINE_FIELD(WeaponData, inReload, 20);
ENGINE_FIELD(WeaponData, inSpecialReload, 24);
ENGINE_FIELD(WeaponData, nextReload, 28);
ENGINE_FIELD(WeaponData, pumpTime, 32);
ENGINE_FIELD(WeaponData, auxFloat, 40);
ENGINE_FIELD(WeaponData, auxTimer, 44);
ENGINE_FIELD(WeaponData, auxCount, 48);
ENGINE_FIELD(WeaponData, stateBits, 52);
ENGINE_FIELD(WeaponData, userInt1, 56);
ENGINE_FIELD(WeaponData, userInt2, 60);
ENGINE_FIELD(WeaponData, userFloat1, 72);
ENGINE_FIELD(WeaponData, userFloat2, 76);
ENGINE_FIELD(WeaponData, userFloat3, 80);
ENGINE_FIELD(WeaponData, userFloat4, 84);

static_assert(sizeof(LocalState) == 6448);
ENGINE_FIELD(LocalState, client, 340);
ENGINE_FIELD(LocalState, weapons, 816);

// Pointer-free up to the model pointer, so these hold on every build.
ENGINE_FIELD(ClientEntity, baseline, 8);
ENGINE_FIELD(ClientEntity, prevState, 348);
ENGINE_FIELD(ClientEntity, curState, 688);
ENGINE_FIELD(ClientEntity, currentPosition, 1028);
ENGINE_FIELD(ClientEntity, mouthOpen, 2824);
ENGINE_FIELD(ClientEntity, prevAnimTime, 2832);
ENGINE_FIELD(ClientEntity, sequenceTime, 2836);
ENGINE_FIELD(ClientEntity, prevSeqBlends, 2840);
ENGINE_FIELD(ClientEntity, prevOrigin, 2844);
ENGINE_FIELD(ClientEntity, prevAngles, 2856);
ENGINE_FIELD(ClientEntity, prevSequence, 2868);
ENGINE_FIELD(ClientEntity, prevFrame, 2872);
ENGINE_FIELD(ClientEntity, prevControllers, 2876);
ENGINE_FIELD(ClientEntity, prevBlends, 2880);
ENGINE_FIELD(ClientEntity, origin, 2888);
ENGINE_FIELD(ClientEntity, angles, 2900);
ENGINE_FIELD(ClientEntity, attachments, 2912);
ENGINE_FIELD(ClientEntity, trivialAccept, 2960);
#if UINTPTR_MAX == 0xFFFFFFFFu
ENGINE_FIELD(ClientEntity, model, 2964);
ENGINE_FIELD(ClientEntity, syncBase, 2976);
static_assert(sizeof(ClientEntity) == 3000);
#endif

// Pointer-free up to the hit callback.
ENGINE_FIELD(TempEntity, dieTime, 4);
ENGINE_FIELD(TempEntity, frameMax, 8);
ENGINE_FIELD(TempEntity, x, 12);
ENGINE_FIELD(TempEntity, y, 16);
ENGINE_FIELD(TempEntity, fadeSpeed, 24);
ENGINE_FIELD(TempEntity, bounceFactor, 28);
ENGINE_FIELD(TempEntity, hitSound, 32);
#if UINTPTR_MAX == 0xFFFFFFFFu
ENGINE_FIELD(TempEntity, hitCallback, 36);
ENGINE_FIELD(TempEntity, thinkCallback, 40);
ENGINE_FIELD(TempEntity, next, 44);
ENGINE_FIELD(TempEntity, priority, 48);
ENGINE_FIELD(TempEntity, clientIndex, 52);
ENGINE_FIELD(TempEntity, offset, 56);
ENGINE_FIELD(TempEntity, entity, 68);
static_assert(sizeof(TempEntity) == 3068);
#endif

ENGINE_FIELD(StudioPlayerInfo, topColor, 368);
ENGINE_FIELD(StudioPlayerInfo, bottomColor, 372);
ENGINE_FIELD(StudioPlayerInfo, renderFrame, 376);
ENGINE_FIELD(StudioPlayerInfo, gaitSequence, 380);
ENGINE_FIELD(StudioPlayerInfo, gaitFrame, 384);
ENGINE_FIELD(StudioPlayerInfo, gaitYaw, 388);
ENGINE_FIELD(StudioPlayerInfo, prevGaitOrigin, 392);
ENGINE_FIELD(StudioLighting, shadeLight, 4);
ENGINE_FIELD(StudioLighting, color, 8);
#if UINTPTR_MAX == 0xFFFFFFFFu
ENGINE_FIELD(StudioLighting, lightDirection, 20);
static_assert(sizeof(StudioLighting) == 24);
#endif

static_assert(sizeof(EventArgs) == 72);
ENGINE_FIELD(EventArgs, entityIndex, 4);
ENGINE_FIELD(EventArgs, origin, 8);
ENGINE_FIELD(EventArgs, angles, 20);
ENGINE_FIELD(EventArgs, velocity, 32);
ENGINE_FIELD(EventArgs, ducking, 44);
ENGINE_FIELD(EventArgs, floatParam1, 48);
ENGINE_FIELD(EventArgs, floatParam2, 52);
ENGINE_FIELD(EventArgs, intParam1, 56);
ENGINE_FIELD(EventArgs, intParam2, 60);
ENGINE_FIELD(EventArgs, boolParam1, 64);
ENGINE_FIELD(EventArgs, boolParam2, 68);

static_assert(sizeof(TraceResult) == 68);
ENGINE_FIELD(TraceResult, startSolid, 4);
ENGINE_FIELD(TraceResult, fraction, 16);
ENGINE_FIELD(TraceResult, endPos, 20);
ENGINE_FIELD(TraceResult, planeNormal, 32);
ENGINE_FIELD(TraceResult, entity, 48);
ENGINE_FIELD(TraceResult, deltaVelocity, 52);

ENGINE_FIELD(MoveVars, stopSpeed, 4);
ENGINE_FIELD(MoveVars, spectatorMaxSpeed, 12);
ENGINE_FIELD(MoveVars, accelerate, 16);
ENGINE_FIELD(MoveVars, airAccelerate, 20);
ENGINE_FIELD(MoveVars, friction, 28);
ENGINE_FIELD(MoveVars, edgeFriction, 32);
ENGINE_FIELD(MoveVars, bounce, 44);
ENGINE_FIELD(MoveVars, stepSize, 48);
ENGINE_FIELD(MoveVars, maxVelocity, 52);
ENGINE_FIELD(MoveVars, footsteps, 64);
ENGINE_FIELD(MoveVars, rollAngle, 100);
ENGINE_FIELD(MoveVars, rollSpeed, 104);

// Pointer-free up to the first physics entity.
ENGINE_FIELD(PhysEntity, player, 32);
ENGINE_FIELD(PhysEntity, origin, 36);
ENGINE_FIELD(PhysEntity, model, 48);
ENGINE_FIELD(PlayerMove, isServer, 4);
ENGINE_FIELD(PlayerMove, isMultiplayer, 8);
ENGINE_FIELD(PlayerMove, frameTime, 16);
ENGINE_FIELD(PlayerMove, forward, 20);
ENGINE_FIELD(PlayerMove, right, 32);
ENGINE_FIELD(PlayerMove, up, 44);
ENGINE_FIELD(PlayerMove, origin, 56);
ENGINE_FIELD(PlayerMove, angles, 68);
ENGINE_FIELD(PlayerMove, oldAngles, 80);
ENGINE_FIELD(PlayerMove, velocity, 92);
ENGINE_FIELD(PlayerMove, moveDir, 104);
ENGINE_FIELD(PlayerMove, baseVelocity, 116);
ENGINE_FIELD(PlayerMove, viewOffset, 128);
ENGINE_FIELD(PlayerMove, duckTime, 140);
ENGINE_FIELD(PlayerMove, inDuck, 144);
ENGINE_FIELD(PlayerMove, stepSoundTime, 148);
ENGINE_FIELD(PlayerMove, stepLeft, 152);
ENGINE_FIELD(PlayerMove, fallVelocity, 156);
ENGINE_FIELD(PlayerMove, punchAngle, 160);
ENGINE_FIELD(PlayerMove, swimTime, 172);
ENGINE_FIELD(PlayerMove, flags, 184);
ENGINE_FIELD(PlayerMove, useHull, 188);
ENGINE_FIELD(PlayerMove, gravity, 192);
ENGINE_FIELD(PlayerMove, friction, 196);
ENGINE_FIELD(PlayerMove, oldButtons, 200);
ENGINE_FIELD(PlayerMove, waterJumpTime, 204);
ENGINE_FIELD(PlayerMove, dead, 208);
ENGINE_FIELD(PlayerMove, deadFlag, 212);
ENGINE_FIELD(PlayerMove, spectator, 216);
ENGINE_FIELD(PlayerMove, moveType, 220);
ENGINE_FIELD(PlayerMove, groundEntity, 224);
ENGINE_FIELD(PlayerMove, waterLevel, 228);
ENGINE_FIELD(PlayerMove, waterType, 232);
ENGINE_FIELD(PlayerMove, oldWaterLevel, 236);
ENGINE_FIELD(PlayerMove, textureName, 240);
ENGINE_FIELD(PlayerMove, textureType, 496);
ENGINE_FIELD(PlayerMove, maxSpeed, 500);
ENGINE_FIELD(PlayerMove, clientMaxSpeed, 504);
ENGINE_FIELD(PlayerMove, userInt1, 508);
ENGINE_FIELD(PlayerMove, userInt2, 512);
ENGINE_FIELD(PlayerMove, userInt3, 516);
ENGINE_FIELD(PlayerMove, userFloat2, 528);
ENGINE_FIELD(PlayerMove, physEntityCount, 588);
ENGINE_FIELD(PlayerMove, physEntities, 592);
ENGINE_FIELD(ViewParams, viewAngles, 12);
ENGINE_FIELD(ViewParams, forward, 24);
ENGINE_FIELD(ViewParams, right, 36);
ENGINE_FIELD(ViewParams, up, 48);
ENGINE_FIELD(ViewParams, frameTime, 60);
ENGINE_FIELD(ViewParams, time, 64);
ENGINE_FIELD(ViewParams, intermission, 68);
ENGINE_FIELD(ViewParams, onGround, 80);
ENGINE_FIELD(ViewParams, waterLevel, 84);
ENGINE_FIELD(ViewParams, simVelocity, 88);
ENGINE_FIELD(ViewParams, simOrigin, 100);
ENGINE_FIELD(ViewParams, viewHeight, 112);
ENGINE_FIELD(ViewParams, clientViewAngles, 128);
ENGINE_FIELD(ViewParams, health, 140);
ENGINE_FIELD(ViewParams, crosshairAngles, 144);
ENGINE_FIELD(ViewParams, viewSize, 156);
ENGINE_FIELD(ViewParams, punchAngles, 160);
ENGINE_FIELD(ViewParams, maxClients, 172);
ENGINE_FIELD(ViewParams, viewEntity, 176);
ENGINE_FIELD(ViewParams, maxEntities, 184);
ENGINE_FIELD(ViewParams, hardware, 192);
ENGINE_FIELD(ViewParams, smoothing, 196);
#if UINTPTR_MAX == 0xFFFFFFFFu
ENGINE_FIELD(ViewParams, moveVars, 204);
ENGINE_FIELD(ViewParams, viewport, 208);
ENGINE_FIELD(ViewParams, nextView, 224);
ENGINE_FIELD(ViewParams, onlyClientDraw, 228);
static_assert(sizeof(ViewParams) == 232);
#endif
#if UINTPTR_MAX == 0xFFFFFFFFu
ENGINE_FIELD(PhysEntity, info, 80);
ENGINE_FIELD(PhysEntity, angles, 84);
ENGINE_FIELD(PhysEntity, solid, 96);
ENGINE_FIELD(PhysEntity, skin, 100);
ENGINE_FIELD(PhysEntity, renderMode, 104);
ENGINE_FIELD(PhysEntity, moveType, 124);
ENGINE_FIELD(PhysEntity, classNumber, 140);
static_assert(sizeof(PhysEntity) == 224);
ENGINE_FIELD(MoveHull, firstClipNode, 8);
ENGINE_FIELD(PlayerMove, moveEntityCount, 134992);
ENGINE_FIELD(PlayerMove, moveEntities, 134996);
ENGINE_FIELD(PlayerMove, visEntityCount, 149332);
ENGINE_FIELD(PlayerMove, visEntities, 149336);
ENGINE_FIELD(PlayerMove, command, 283736);
ENGINE_FIELD(PlayerMove, touchCount, 283788);
ENGINE_FIELD(PlayerMove, touches, 283792);
ENGINE_FIELD(PlayerMove, physInfo, 324592);
ENGINE_FIELD(PlayerMove, moveVars, 324848);
ENGINE_FIELD(PlayerMove, playerMins, 324852);
ENGINE_FIELD(PlayerMove, playerMaxs, 324900);
ENGINE_FIELD(PlayerMove, InfoValueOf, 324948);
ENGINE_FIELD(PlayerMove, TestPosition, 324956);
ENGINE_FIELD(PlayerMove, DeveloperPrintf, 324964);
ENGINE_FIELD(PlayerMove, ConsolePrintf, 324968);
ENGINE_FIELD(PlayerMove, ClockSeconds, 324972);
ENGINE_FIELD(PlayerMove, ReportStuck, 324976);
ENGINE_FIELD(PlayerMove, PointContents, 324980);
ENGINE_FIELD(PlayerMove, HullContentsAt, 324988);
ENGINE_FIELD(PlayerMove, PlayerTrace, 324992);
ENGINE_FIELD(PlayerMove, RandomLong, 325000);
ENGINE_FIELD(PlayerMove, ModelKindOf, 325008);
ENGINE_FIELD(PlayerMove, ModelBoundsOf, 325012);
ENGINE_FIELD(PlayerMove, HullOfModel, 325016);
ENGINE_FIELD(PlayerMove, TraceOneModel, 325020);
ENGINE_FIELD(PlayerMove, LoadFile, 325028);
ENGINE_FIELD(PlayerMove, FreeFile, 325032);
ENGINE_FIELD(PlayerMove, ReadLine, 325036);
ENGINE_FIELD(PlayerMove, runFuncs, 325040);
ENGINE_FIELD(PlayerMove, PlaySound, 325044);
ENGINE_FIELD(PlayerMove, TraceTexture, 325048);
#endif

ENGINE_SLOT(TriangleApi, SetRenderMode, 1);
ENGINE_SLOT(TriangleApi, BeginPrimitive, 2);
ENGINE_SLOT(TriangleApi, EndPrimitive, 3);
ENGINE_SLOT(TriangleApi, SetColor4f, 4);
ENGINE_SLOT(TriangleApi, SetColor4ub, 5);
ENGINE_SLOT(TriangleApi, SetTexCoord, 6);
ENGINE_SLOT(TriangleApi, AddVertexV, 7);
ENGINE_SLOT(TriangleApi, AddVertex, 8);
ENGINE_SLOT(TriangleApi, SetBrightness, 9);
ENGINE_SLOT(TriangleApi, SetCullMode, 10);
ENGINE_SLOT(TriangleApi, BindSpriteFrame, 11);
ENGINE_SLOT(TriangleApi, WorldToScreen, 12);
ENGINE_SLOT(TriangleApi, SetFog, 13);
ENGINE_SLOT(TriangleApi, GetMatrix, 15);
ENGINE_SLOT(TriangleApi, IsBoxVisible, 16);
ENGINE_SLOT(TriangleApi, LightAtPoint, 17);
ENGINE_SLOT(TriangleApi, SetFogParams, 19);

ENGINE_SLOT(EffectsApi, BulletImpactParticles, 8);
ENGINE_SLOT(EffectsApi, MuzzleFlash, 19);
ENGINE_SLOT(EffectsApi, ParticleTrail, 30);
ENGINE_SLOT(EffectsApi, SparkEffect, 33);
ENGINE_SLOT(EffectsApi, StreakSplash, 42);
ENGINE_SLOT(EffectsApi, SpawnTempModel, 48);
ENGINE_SLOT(EffectsApi, SpawnTempSprite, 49);
ENGINE_SLOT(EffectsApi, GetDecalIndex, 51);
ENGINE_SLOT(EffectsApi, GetDecalIndexByName, 52);
ENGINE_SLOT(EffectsApi, ShootDecal, 53);
ENGINE_SLOT(EffectsApi, AllocDynamicLight, 64);
ENGINE_SLOT(EffectsApi, AllocTempEntityNoModel, 67);
ENGINE_SLOT(EffectsApi, AllocTempEntityHigh, 68);

ENGINE_SLOT(EventApi, PlaySound, 1);
ENGINE_SLOT(EventApi, StopSound, 2);
ENGINE_SLOT(EventApi, FindModelIndex, 3);
ENGINE_SLOT(EventApi, IsLocalPlayer, 4);
ENGINE_SLOT(EventApi, GetLocalViewHeight, 6);
ENGINE_SLOT(EventApi, EntityIndexFromTrace, 8);
ENGINE_SLOT(EventApi, GetPhysEntity, 9);
ENGINE_SLOT(EventApi, SetupPlayerPrediction, 10);
ENGINE_SLOT(EventApi, PushMoveStates, 11);
ENGINE_SLOT(EventApi, PopMoveStates, 12);
ENGINE_SLOT(EventApi, SetSolidPlayers, 13);
ENGINE_SLOT(EventApi, SetTraceHull, 14);
ENGINE_SLOT(EventApi, PlayerTrace, 15);
ENGINE_SLOT(EventApi, WeaponAnimation, 16);
ENGINE_SLOT(EventApi, TraceTexture, 19);

ENGINE_SLOT(DemoApi, IsRecording, 0);
ENGINE_SLOT(DemoApi, IsPlayingBack, 1);
ENGINE_SLOT(DemoApi, WriteBuffer, 3);

ENGINE_SLOT(EngineApi, LoadSprite, 0);
ENGINE_SLOT(EngineApi, GetSpriteHeight, 2);
ENGINE_SLOT(EngineApi, GetSpriteWidth, 3);
ENGINE_SLOT(EngineApi, SetSprite, 4);
ENGINE_SLOT(EngineApi, DrawSpriteHoles, 6);
ENGINE_SLOT(EngineApi, DrawSpriteAdditive, 7);
ENGINE_SLOT(EngineApi, GetSpriteList, 10);
ENGINE_SLOT(EngineApi, FillRectangle, 11);
ENGINE_SLOT(EngineApi, GetScreenInfo, 12);
ENGINE_SLOT(EngineApi, RegisterVariable, 14);
ENGINE_SLOT(EngineApi, GetCvarFloat, 15);
ENGINE_SLOT(EngineApi, GetCvarString, 16);
ENGINE_SLOT(EngineApi, AddCommand, 17);
ENGINE_SLOT(EngineApi, HookUserMessage, 18);
ENGINE_SLOT(EngineApi, ServerCommand, 19);
ENGINE_SLOT(EngineApi, ClientCommand, 20);
ENGINE_SLOT(EngineApi, GetPlayerInfo, 21);
ENGINE_SLOT(EngineApi, PlaySoundByName, 22);
ENGINE_SLOT(EngineApi, AnglesToVectors, 24);
ENGINE_SLOT(EngineApi, GetTextMessage, 25);
ENGINE_SLOT(EngineApi, DrawCharacter, 26);
ENGINE_SLOT(EngineApi, DrawConsoleString, 27);
ENGINE_SLOT(EngineApi, SetTextColor, 28);
ENGINE_SLOT(EngineApi, GetConsoleStringSize, 29);
ENGINE_SLOT(EngineApi, ConsolePrint, 30);
ENGINE_SLOT(EngineApi, CenterPrint, 31);
ENGINE_SLOT(EngineApi, GetWindowCenterX, 32);
ENGINE_SLOT(EngineApi, GetWindowCenterY, 33);
ENGINE_SLOT(EngineApi, GetViewAngles, 34);
ENGINE_SLOT(EngineApi, SetViewAngles, 35);
ENGINE_SLOT(EngineApi, GetMaxClients, 36);
ENGINE_SLOT(EngineApi, SetCvarValue, 37);
ENGINE_SLOT(EngineApi, GetArgCount, 38);
ENGINE_SLOT(EngineApi, GetArgument, 39);
ENGINE_SLOT(EngineApi, ConsolePrintf, 40);
ENGINE_SLOT(EngineApi, DiagnosticPrintf, 41);
ENGINE_SLOT(EngineApi, LinePrintf, 42);
ENGINE_SLOT(EngineApi, GetClientMaxSpeed, 46);
ENGINE_SLOT(EngineApi, KeyEvent, 48);
ENGINE_SLOT(EngineApi, GetMousePosition, 49);
ENGINE_SLOT(EngineApi, GetLocalPlayer, 51);
ENGINE_SLOT(EngineApi, GetViewModel, 52);
ENGINE_SLOT(EngineApi, GetEntityByIndex, 53);
ENGINE_SLOT(EngineApi, GetClientTime, 54);
ENGINE_SLOT(EngineApi, CalcShake, 55);
ENGINE_SLOT(EngineApi, ApplyShake, 56);
ENGINE_SLOT(EngineApi, PointContents, 57);
ENGINE_SLOT(EngineApi, WaterEntity, 58);
ENGINE_SLOT(EngineApi, TraceLine, 59);
ENGINE_SLOT(EngineApi, LoadModel, 60);
ENGINE_SLOT(EngineApi, CreateVisibleEntity, 61);
ENGINE_SLOT(EngineApi, GetSpritePointer, 62);
ENGINE_SLOT(EngineApi, PlaySoundAtLocation, 63);
ENGINE_SLOT(EngineApi, PrecacheEvent, 64);
ENGINE_SLOT(EngineApi, PlaybackEvent, 65);
ENGINE_SLOT(EngineApi, WeaponAnimation, 66);
ENGINE_SLOT(EngineApi, RandomFloat, 67);
ENGINE_SLOT(EngineApi, RandomLong, 68);
ENGINE_SLOT(EngineApi, HookEvent, 69);
ENGINE_SLOT(EngineApi, GetGameDirectory, 71);
ENGINE_SLOT(EngineApi, GetCvarPointer, 72);
ENGINE_SLOT(EngineApi, LookupBinding, 73);
ENGINE_SLOT(EngineApi, GetLevelName, 74);
ENGINE_SLOT(EngineApi, LoadFile, 79);
ENGINE_SLOT(EngineApi, ParseToken, 80);
ENGINE_SLOT(EngineApi, FreeFile, 81);
ENGINE_SLOT(EngineApi, TriangleApi, 82);
ENGINE_SLOT(EngineApi, EffectsApi, 83);
ENGINE_SLOT(EngineApi, EventApi, 84);
ENGINE_SLOT(EngineApi, DemoApi, 85);
ENGINE_SLOT(EngineApi, IsSpectateOnly, 88);
ENGINE_SLOT(EngineApi, LoadMapSprite, 89);
ENGINE_SLOT(EngineApi, GetPlayerInfoValue, 92);
ENGINE_SLOT(EngineApi, GetPlayerUniqueId, 94);
ENGINE_SLOT(EngineApi, ServerCommandUnreliable, 97);
ENGINE_SLOT(EngineApi, SetCvarString, 121);
ENGINE_SLOT(EngineApi, PlayVoiceSound, 123);
ENGINE_SLOT(EngineApi, FillRectangleBlend, 130);
ENGINE_SLOT(EngineApi, FilteredClientCommand, 134);
static_assert(sizeof(EngineApi) == 135 * sizeof(void*));

ENGINE_SLOT(RenderApi, GetRenderParm, 0);
ENGINE_SLOT(RenderApi, LoadTexture, 15);
ENGINE_SLOT(RenderApi, CreateTexture, 16);
ENGINE_SLOT(RenderApi, FreeTexture, 19);
ENGINE_SLOT(RenderApi, BindTexture, 33);
ENGINE_SLOT(RenderApi, SelectTextureUnit, 34);
ENGINE_SLOT(RenderApi, ReportError, 59);
ENGINE_SLOT(RenderApi, ResetDecals, 65);
static_assert(sizeof(RenderApi) == 66 * sizeof(void*));

ENGINE_SLOT(MobileApi, version, 0);
ENGINE_SLOT(MobileApi, Vibrate, 1);
ENGINE_SLOT(MobileApi, TouchAddClientButton, 3);
ENGINE_SLOT(MobileApi, TouchAddDefaultButton, 4);
ENGINE_SLOT(MobileApi, TouchRemoveButton, 6);
ENGINE_SLOT(MobileApi, TouchSetClientOnly, 7);
ENGINE_SLOT(MobileApi, TouchResetDefaultButtons, 8);
ENGINE_SLOT(MobileApi, DrawScaledCharacter, 9);
ENGINE_SLOT(MobileApi, ShowWarning, 10);
ENGINE_SLOT(MobileApi, GetNativeObject, 11);
static_assert(sizeof(MobileApi) == 12 * sizeof(void*));

ENGINE_SLOT(StudioApi, AllocCleared, 0);
ENGINE_SLOT(StudioApi, CacheCheck, 1);
ENGINE_SLOT(StudioApi, LoadCacheFile, 2);
ENGINE_SLOT(StudioApi, GetModelData, 4);
ENGINE_SLOT(StudioApi, GetModelByIndex, 5);
ENGINE_SLOT(StudioApi, GetCurrentEntity, 6);
ENGINE_SLOT(StudioApi, GetPlayerInfo, 7);
ENGINE_SLOT(StudioApi, GetPlayerState, 8);
ENGINE_SLOT(StudioApi, GetTimes, 10);
ENGINE_SLOT(StudioApi, GetCvar, 11);
ENGINE_SLOT(StudioApi, GetViewInfo, 12);
ENGINE_SLOT(StudioApi, GetChromeSprite, 13);
ENGINE_SLOT(StudioApi, GetModelCounters, 14);
ENGINE_SLOT(StudioApi, GetAliasScale, 15);
ENGINE_SLOT(StudioApi, GetBoneTransform, 16);
ENGINE_SLOT(StudioApi, GetLightTransform, 17);
ENGINE_SLOT(StudioApi, GetAliasTransform, 18);
ENGINE_SLOT(StudioApi, GetRotationMatrix, 19);
ENGINE_SLOT(StudioApi, SetupModel, 20);
ENGINE_SLOT(StudioApi, CheckBoundingBox, 21);
ENGINE_SLOT(StudioApi, DynamicLight, 22);
ENGINE_SLOT(StudioApi, EntityLight, 23);
ENGINE_SLOT(StudioApi, SetupLighting, 24);
ENGINE_SLOT(StudioApi, DrawPoints, 25);
ENGINE_SLOT(StudioApi, SetRemapColors, 30);
ENGINE_SLOT(StudioApi, SetupPlayerModel, 31);
ENGINE_SLOT(StudioApi, ClientEvents, 32);
ENGINE_SLOT(StudioApi, GetForceFaceFlags, 33);
ENGINE_SLOT(StudioApi, SetForceFaceFlags, 34);
ENGINE_SLOT(StudioApi, SetHeader, 35);
ENGINE_SLOT(StudioApi, SetRenderModel, 36);
ENGINE_SLOT(StudioApi, SetupRenderer, 37);
ENGINE_SLOT(StudioApi, RestoreRenderer, 38);
ENGINE_SLOT(StudioApi, SetChromeOrigin, 39);
ENGINE_SLOT(StudioApi, IsHardware, 40);
ENGINE_SLOT(StudioApi, SetRenderMode, 42);
ENGINE_SLOT(StudioApi, SetRenderAmount, 43);
ENGINE_SLOT(StudioApi, RenderShadow, 45);
static_assert(sizeof(StudioApi) == 46 * sizeof(void*));

ENGINE_SLOT(StudioInterface, version, 0);
ENGINE_SLOT(StudioInterface, DrawModel, 1);
ENGINE_SLOT(StudioInterface, DrawPlayer, 2);

ENGINE_SLOT(ClientFunctions, Initialize, 0);
ENGINE_SLOT(ClientFunctions, HUD_Init, 1);
ENGINE_SLOT(ClientFunctions, HUD_VidInit, 2);
ENGINE_SLOT(ClientFunctions, HUD_Redraw, 3);
ENGINE_SLOT(ClientFunctions, HUD_UpdateClientData, 4);
ENGINE_SLOT(ClientFunctions, HUD_Reset, 5);
ENGINE_SLOT(ClientFunctions, HUD_PlayerMove, 6);
ENGINE_SLOT(ClientFunctions, HUD_PlayerMoveInit, 7);
ENGINE_SLOT(ClientFunctions, HUD_PlayerMoveTexture, 8);
ENGINE_SLOT(ClientFunctions, IN_ActivateMouse, 9);
ENGINE_SLOT(ClientFunctions, IN_DeactivateMouse, 10);
ENGINE_SLOT(ClientFunctions, IN_MouseEvent, 11);
ENGINE_SLOT(ClientFunctions, IN_ClearStates, 12);
ENGINE_SLOT(ClientFunctions, IN_Accumulate, 13);
ENGINE_SLOT(ClientFunctions, CL_CreateMove, 14);
ENGINE_SLOT(ClientFunctions, CL_IsThirdPerson, 15);
ENGINE_SLOT(ClientFunctions, CL_CameraOffset, 16);
ENGINE_SLOT(ClientFunctions, KB_Find, 17);
ENGINE_SLOT(ClientFunctions, CAM_Think, 18);
ENGINE_SLOT(ClientFunctions, V_CalcRefdef, 19);
ENGINE_SLOT(ClientFunctions, HUD_AddEntity, 20);
ENGINE_SLOT(ClientFunctions, HUD_CreateEntities, 21);
ENGINE_SLOT(ClientFunctions, HUD_DrawNormalTriangles, 22);
ENGINE_SLOT(ClientFunctions, HUD_DrawTransparentTriangles, 23);
ENGINE_SLOT(ClientFunctions, HUD_StudioEvent, 24);
ENGINE_SLOT(ClientFunctions, HUD_PostRunCmd, 25);
ENGINE_SLOT(ClientFunctions, HUD_Shutdown, 26);
ENGINE_SLOT(ClientFunctions, HUD_TxferLocalOverrides, 27);
ENGINE_SLOT(ClientFunctions, HUD_ProcessPlayerState, 28);
ENGINE_SLOT(ClientFunctions, HUD_TxferPredictionData, 29);
ENGINE_SLOT(ClientFunctions, Demo_ReadBuffer, 30);
ENGINE_SLOT(ClientFunctions, HUD_ConnectionlessPacket, 31);
ENGINE_SLOT(ClientFunctions, HUD_GetHullBounds, 32);
ENGINE_SLOT(ClientFunctions, HUD_Frame, 33);
ENGINE_SLOT(ClientFunctions, HUD_Key_Event, 34);
ENGINE_SLOT(ClientFunctions, HUD_TempEntUpdate, 35);
ENGINE_SLOT(ClientFunctions, HUD_GetUserEntity, 36);
ENGINE_SLOT(ClientFunctions, HUD_VoiceStatus, 37);
ENGINE_SLOT(ClientFunctions, HUD_DirectorMessage, 38);
ENGINE_SLOT(ClientFunctions, HUD_GetStudioModelInterface, 39);
ENGINE_SLOT(ClientFunctions, HUD_ChatInputPosition, 40);
ENGINE_SLOT(ClientFunctions, HUD_GetPlayerTeam, 41);
ENGINE_SLOT(ClientFunctions, terminator, 42);
static_assert(sizeof(ClientFunctions) == 43 * sizeof(void*));

static_assert(sizeof(HudClientData) == 32 && offsetof(HudClientData, viewAngles) == 12 &&
              offsetof(HudClientData, weaponBits) == 24 && offsetof(HudClientData, fov) == 28);
static_assert(sizeof(ScreenInfo) == 532 && offsetof(ScreenInfo, width) == 4 &&
              offsetof(ScreenInfo, height) == 8 && offsetof(ScreenInfo, flags) == 12 &&
              offsetof(ScreenInfo, charHeight) == 16 && offsetof(ScreenInfo, charWidths) == 20);
static_assert(sizeof(SpriteRect) == 16 && offsetof(SpriteRect, right) == 4 &&
              offsetof(SpriteRect, top) == 8 && offsetof(SpriteRect, bottom) == 12);
static_assert(sizeof(SpriteListEntry) == 152 && offsetof(SpriteListEntry, sprite) == 64 &&
              offsetof(SpriteListEntry, resolution) == 132 && offsetof(SpriteListEntry, rect) == 136);
static_assert(sizeof(PlayerInfo) == 32 && offsetof(PlayerInfo, ping) == sizeof(void*) &&
              offsetof(PlayerInfo, thisPlayer) == sizeof(void*) + 2);
static_assert(sizeof(DemoFovRecord) == 8 && offsetof(DemoFovRecord, fov) == 4);
ENGINE_FIELD(TextMessage, r1, 4);
ENGINE_FIELD(TextMessage, r2, 8);
ENGINE_FIELD(TextMessage, x, 12);
ENGINE_FIELD(TextMessage, y, 16);
ENGINE_FIELD(TextMessage, fadein, 20);
ENGINE_FIELD(TextMessage, fadeout, 24);
ENGINE_FIELD(TextMessage, holdtime, 28);
ENGINE_FIELD(TextMessage, fxtime, 32);

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(EngineApi) == 540);
static_assert(sizeof(RenderApi) == 264);
static_assert(sizeof(MobileApi) == 48);
static_assert(sizeof(StudioApi) == 184);
static_assert(sizeof(ClientFunctions) == 172);
static_assert(sizeof(StudioInterface) == 12);
static_assert(offsetof(PlayerInfo, ping) == 4 && offsetof(PlayerInfo, thisPlayer) == 6);
static_assert(sizeof(TextMessage) == 44 && offsetof(TextMessage, name) == 36 &&
              offsetof(TextMessage, message) == 40);
static_assert(offsetof(ConsoleVariable, string) == 4 && offsetof(ConsoleVariable, flags) == 8 &&
              offsetof(ConsoleVariable, value) == 12);
#endif

