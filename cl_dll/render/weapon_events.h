// Weapon events: the hooks the engine plays back by event file name, and the
// effects they share (gun origin, shell ejection, bullet traces with
// penetration, impact sounds, decals, sparks and wall smoke, corpses).
// Module state owned here: the 64 corpse slots, the decal-reset time, the
// wall-smoke drift and the three shell models the HUD looks up at ResetHUD.
// Everything in an EventArgs comes from the server and is treated as such.
#pragma once

#include "engine_api.h"
#include "vec_math.h"

// Model indices of the ejected shells; written by CHud::OnResetHUD.
extern int g_ShellModelRifle;
extern int g_ShellModelPistol;
extern int g_ShellModelShotgun;

// Client time of the last decal_reset event; 0 until then and after InitHUD.
extern float g_DecalResetTime;

inline constexpr int kCorpseSlots = 64;
extern TempEntity* g_CorpseSlots[kCorpseSlots];  // null = free

// Temporary-entity flag bits the events set.
enum TempEntityFlags : int {
  kTeCollideWorld = 0x20,
  kTeCollideAll = 0x1000,
  kTeLoopAnimation = 0x10000,
  kTeNoModel = 0x40000,
  kTeThink = 0x80000,
  kTeCorpseResting = 0x200000,  // stops falling and colliding
};

// Hooks every event of the game; the sibling game directory's extra ones
// only when the game directory is "tzoner" (any case).
void EV_RegisterEventHandlers();

bool EV_IsLocalShooter(int entityIndex);
void EV_GunOrigin(const EventArgs& args, const Vec3& origin, Vec3& out);
void EV_ComputeShellEject(const EventArgs& args, const Vec3& origin, const Vec3& velocity,
                          Vec3& shellVelocity, Vec3& shellOrigin, const Vec3& forward,
                          const Vec3& right, const Vec3& up, float forwardScale, float upScale,
                          float rightScale, bool leftHanded);
void EV_TraceBullets(int entityIndex, const Vec3& forward, const Vec3& right, const Vec3& up,
                     int shots, const Vec3& source, const Vec3& aim, const float spread[2],
                     float distance, int bulletType, int penetration);
// Power 0 and distance 0 for a type outside the table.
void EV_BulletPenetration(int type, int& power, float& distance);
// The material letter of what the trace hit (0 when none) after playing its sound.
char EV_ImpactTextureSound(int entityIndex, const TraceResult& trace, const Vec3& start,
                           const Vec3& end, int bulletType, bool& hitSky);
void EV_GunshotImpact(const TraceResult& trace, int bulletType, int red, int green, int blue,
                      bool smoke, bool sparks, char material, bool hitSky);
void EV_PlayRicochet(const TraceResult& trace, const char* decalName, char material);
// The name stays valid until the next call.
const char* EV_ChooseDecalName(const PhysEntity& entity);

struct SmokePuff {
  int group;  // 0 wall puff, 1 rifle, 2 pistol, 3 black smoke
  Vec3 position;
  Vec3 direction;
  int speed;
  float scale;
  int red, green, blue;
  bool drift;
  Vec3 baseVelocity;
  int frameRate;
  int extraFlags;
};
// Null when the engine has no temporary entity to give.
TempEntity* EV_SmokePuff(const SmokePuff& puff);

// Spawns a corpse temporary entity and tracks it in the first free corpse slot.
void EV_SpawnCorpse(const float origin[3], const float angles[3], const char* modelPath,
                    float animTime, int sequence, int body);
// Whether a corpse slot's entity is still the corpse it was spawned as.
bool EV_CorpseStillTracked(int slot);

// The hooks of the non-weapon events.
void EV_Handle_createsmoke(EventArgs* args);
void EV_Handle_createexplo(EventArgs* args);
void EV_Handle_decal_reset(EventArgs* args);
void EV_Handle_vehicle(EventArgs* args);
void EV_SmokeFadeThink(TempEntity* te, float frameTime, float clientTime);
void EV_ExpireBeforeDecalReset(TempEntity* te);
void EV_Handle_camera(EventArgs* args);
void EV_Handle_fiberopticcamera(EventArgs* args);
void EV_Handle_briefcase(EventArgs* args);
void EV_Handle_medkit(EventArgs* args);
void EV_Handle_syringe(EventArgs* args);
void EV_Handle_radio(EventArgs* args);
void EV_Handle_zipline(EventArgs* args);
void EV_Handle_shieldgun(EventArgs* args);
void EV_Handle_laws(EventArgs* args);
void EV_Handle_create_glass(EventArgs* args);
void EV_Handle_explosion(EventArgs* args);
void EV_Handle_blowtorchholster(EventArgs* args);
void EV_Handle_blowtorchidle(EventArgs* args);

// The weapon hooks.
void EV_Handle_ak47(EventArgs* args);
void EV_Handle_aug(EventArgs* args);
void EV_Handle_awp(EventArgs* args);
void EV_Handle_deagle(EventArgs* args);
void EV_Handle_elite_left(EventArgs* args);
void EV_Handle_elite_right(EventArgs* args);
void EV_Handle_elite(EventArgs* args, bool rightGun);
void EV_Handle_famas(EventArgs* args);
void EV_Handle_fiveseven(EventArgs* args);
void EV_Handle_g3sg1(EventArgs* args);
void EV_Handle_galil(EventArgs* args);
void EV_Handle_glock18(EventArgs* args);
void EV_Handle_knife(EventArgs* args);
void EV_Handle_m249(EventArgs* args);
void EV_Handle_m3(EventArgs* args);
void EV_Handle_m4a1(EventArgs* args);
void EV_Handle_mac10(EventArgs* args);
void EV_Handle_mp5n(EventArgs* args);
void EV_Handle_p228(EventArgs* args);
void EV_Handle_p90(EventArgs* args);
void EV_Handle_scout(EventArgs* args);
void EV_Handle_sg550(EventArgs* args);
void EV_Handle_sg552(EventArgs* args);
void EV_Handle_tmp(EventArgs* args);
void EV_Handle_ump45(EventArgs* args);
void EV_Handle_usp(EventArgs* args);
void EV_Handle_xm1014(EventArgs* args);
void EV_Handle_m60(EventArgs* args);
void EV_Handle_blowtorch(EventArgs* args);
