// Prediction entity classes: the small entity model the predicted weapon code
// runs on. Every predicted thing derives from CBaseEntity, owns one record of
// g_EntityVarsPool and reaches the outside through g_PredictionEngineFuncs and
// g_PredictionGlobals. All objects are static (g_LocalPlayer and one object per
// weapon class, weapon_classes.h), built at load with zeroed members, prepared
// once by the prediction driver and never freed.
//
// The virtual operations are declared in the engine's slot order; a new one
// goes after the last of its class, never between. The class destructors are
// not virtual: no object is ever deleted, and a virtual destructor would move
// every slot.
#pragma once

#include <cstdint>

#include "vec_math.h"
#include "weapon_info.h"

class CBaseEntity;
class CBasePlayer;
class CBasePlayerItem;
class CBasePlayerWeapon;

// The engine's entity variables, reduced to the fields the prediction reads or
// writes, in the engine's field order. Strings are offsets from the string base
// of the prediction globals; that base is null, so they are plain pointers.
struct EntityVarsRecord {
  const char* className;
  Vec3 origin;
  Vec3 velocity;
  Vec3 angles;
  Vec3 punchAngle;
  Vec3 viewAngles;
  int viewModel;  // model index
  Vec3 absMin;
  Vec3 absMax;
  int moveType;
  int solid;
  int effects;  // bit 128: not drawn
  float health;
  float takeDamage;
  int deadFlag;
  Vec3 viewOffset;
  int buttons;
  int flags;  // 0x200 on ground, 0x4000 ducking
  int waterLevel;
  const char* targetName;
  const void* containingEntity;  // never set: events name a null invoker
  float maxSpeed;
  float fov;
  int weaponAnim;
};

inline constexpr int kEntityVarsPoolSize = 32;
// Handed out in order by the prediction driver; the count is never reset.
extern EntityVarsRecord g_EntityVarsPool[kEntityVarsPoolSize];
extern int g_EntityVarsUsed;

struct PredictionGlobals {
  float time;  // the current prediction time
  Vec3 forward;
  Vec3 up;
  Vec3 right;
  const char* stringBase;  // null: entity strings are plain pointers
};
extern PredictionGlobals g_PredictionGlobals;
// What the weapons pass as event origin and angles.
extern const Vec3 g_PredictionZeroVector;

// The engine-like functions the weapon code calls. The driver fills them all
// before any weapon runs (Predict_BindEngineFuncs).
struct PredictionEngineFuncs {
  int (*PrecacheEvent)(int type, const char* name);
  float (*RandomFloat)(float low, float high);
  int (*RandomLong)(int low, int high);
  void (*PlaybackEvent)(int flags, const void* invoker, int eventIndex, float delay,
                        const Vec3* origin, const Vec3* angles, float f1, float f2, int i1, int i2,
                        int b1, int b2);
  void (*Alert)(int level, const char* format, ...);
};
extern PredictionEngineFuncs g_PredictionEngineFuncs;

// Precache, random numbers from the engine, the first-prediction event gate and
// the alert printer.
void Predict_BindEngineFuncs();

// The prediction's own trace record. The prediction has no world to trace
// against: Predict_TraceLine clears it and reports no hit (fraction 1).
struct PredictionTrace {
  int allSolid;
  int startSolid;
  int inOpen;
  int inWater;
  float fraction;
  Vec3 endPos;
  float planeDist;
  Vec3 planeNormal;
  CBaseEntity* hit;
  int hitGroup;
};
void Predict_TraceLine(const Vec3* start, const Vec3* end, int ignoreMonsters,
                       CBaseEntity* ignore, PredictionTrace* out);

// ---- CBaseEntity --------------------------------------------------------------

class CBaseEntity {
 public:
  using ThinkHandler = void (CBaseEntity::*)();
  using TouchHandler = void (CBaseEntity::*)(CBaseEntity* other);
  using UseHandler = void (CBaseEntity::*)(CBaseEntity* activator, CBaseEntity* caller,
                                           int useType, float value);
  using BlockedHandler = void (CBaseEntity::*)(CBaseEntity* other);

  virtual void InitInstance() {}   // spawn
  virtual void LoadResources() {}  // precache
  virtual int Category() { return 0; }
  virtual void ReceiveTraceHit() {}
  virtual void HandleDeath();
  virtual bool HasVelocity();
  virtual void ExpireDeadline() {}
  virtual void ArmDeadline() {}
  virtual int DeadlinePassed() { return 0; }
  virtual bool IsLiving();
  virtual bool IsBrushSolid();
  virtual bool IsStaticBrush();
  virtual bool HasTargetName(const char* name);
  virtual int IsPlayerEntity() { return 0; }
  virtual int IsLocalClient() { return 0; }
  virtual const char* TeamName() { return ""; }
  virtual void CallThink();
  virtual void CallTouch(CBaseEntity* other);
  virtual void CallUse(CBaseEntity* activator, CBaseEntity* caller, int useType, float value);
  virtual void CallBlocked(CBaseEntity* other);
  virtual Vec3 BoxCenter();
  virtual Vec3 EyePoint();
  virtual Vec3 HearingPoint();
  virtual Vec3 AimTarget(const Vec3* from);

  // Exported under its class name.
  void SUB_Remove();
  void SUB_CallUseToggle();

  EntityVarsRecord* entityVars = nullptr;
  ThinkHandler think = nullptr;
  TouchHandler touch = nullptr;
  UseHandler use = nullptr;
  BlockedHandler blocked = nullptr;
  int ammoCounters[10] = {};  // the player's reserve counters, loaded per command
  float startThrowTime = 0;   // grenades
  float releaseThrowTime = 0;
  int swingCount = 0;         // knife
};

class CBaseDelay : public CBaseEntity {};

class CBaseAnimating : public CBaseDelay {};

class CBaseToggle : public CBaseAnimating {};

class CBaseMonster : public CBaseToggle {
 public:
  bool IsLiving() override;
  // Zooming weapons call it on their owner after a field-of-view change.
  virtual void SpeedChanged() {}
};

// ---- CBasePlayer ----------------------------------------------------------------

inline constexpr int kAmmoTypes = 32;

class CBasePlayer : public CBaseMonster {
 public:
  void InitInstance() override;
  void HandleDeath() override;
  void ExpireDeadline() override;
  void ArmDeadline() override;
  int DeadlinePassed() override;
  bool IsLiving() override;
  int IsPlayerEntity() override { return 1; }
  int IsLocalClient() override { return 1; }
  const char* TeamName() override { return nullptr; }
  Vec3 AimTarget(const Vec3* from) override;

  virtual Vec3 GunPosition();
  // The weapons' idle operations ask for it and ignore the result.
  virtual Vec3 AutoAimVector(float delta) { return Vec3{0.0f, 0.0f, 0.0f}; }

  // The shot spread of the command's seed; reads no member.
  Vec3 FireSpread(float spread, bool sharedSeed, unsigned seed);

  float nextAttack = 0;  // seconds until any weapon may act
  unsigned randomSeed = 0;
  bool canShoot = false;
  int oldButtons = 0;
  int buttonsPressed = 0;
  int buttonsReleased = 0;
  CBasePlayerWeapon* activeItem = nullptr;
  CBasePlayerWeapon* lastItem = nullptr;
  int ammo[kAmmoTypes] = {};  // by ammunition type
  int fov = 0;
  int lastZoom = 0;
  bool resumeZoom = false;
  int zoneSignals = 0;  // bit 2: may plant the C4 here; nothing in the module sets it
  bool shieldDrawn = false;
  float deadline = 0;
};

extern CBasePlayer g_LocalPlayer;

// ---- CBasePlayerItem -----------------------------------------------------------

class CBasePlayerItem : public CBaseAnimating {
 public:
  virtual int FillWeaponInfo(WeaponInfo* info) { return 0; }
  virtual int CanEquip() { return 1; }
  virtual int MayBeDropped() { return 1; }
  virtual int Equip() { return 1; }  // deploy
  virtual int IsWeaponItem() { return 0; }
  virtual int CanPutAway() { return 1; }
  virtual void PutAway(int skipLocal) {}  // holster
  virtual void PostFrame() {}
  virtual CBasePlayerWeapon* AsWeapon() { return nullptr; }
  virtual float MaxSpeed() { return 260.0f; }
  virtual int InventorySlot() { return 0; }

  // Exported under their class name; they do nothing in the client.
  void AttemptToMaterialize();
  void DefaultTouch(CBaseEntity* other);
  void DestroyItem();
  void FallThink();
  void Materialize();

  CBasePlayer* owner = nullptr;
  int id = 0;  // WeaponId
};

// ---- CBasePlayerWeapon ---------------------------------------------------------

// Weapon state bits.
inline constexpr int kStateUspSilencer = 1;
inline constexpr int kStateGlockBurst = 2;
inline constexpr int kStateM4A1Silencer = 4;
inline constexpr int kStateEliteLeft = 8;
inline constexpr int kStateFamasBurst = 16;
inline constexpr int kStateShieldRaised = 32;

// Command button bits.
inline constexpr int kButtonAttack = 0x1;
inline constexpr int kButtonAttack2 = 0x800;
inline constexpr int kButtonReload = 0x2000;

class CBasePlayerWeapon : public CBasePlayerItem {
 public:
  // traits describe the weapon class; they outlive the object.
  explicit constexpr CBasePlayerWeapon(const WeaponTraits& traits) : traits_(&traits) {}

  // Every weapon: class name, resources and id from its constants.
  void InitInstance() override;
  // Precaches the weapon's event files through the prediction engine table.
  void LoadResources() override;
  int FillWeaponInfo(WeaponInfo* info) override;
  int MayBeDropped() override { return traits_->mayBeDropped ? 1 : 0; }
  int IsWeaponItem() override { return 1; }
  void PutAway(int skipLocal) override;
  void PostFrame() override { WeaponPostFrame(); }
  CBasePlayerWeapon* AsWeapon() override { return this; }
  float MaxSpeed() override;
  int InventorySlot() override { return traits_->inventory; }

  virtual int PlayDryFireSound() { return 0; }
  virtual void ClearEmptySoundLatch() {}
  virtual void SendViewAnim(int anim, bool skipLocal);
  virtual void PrimaryAction() {}
  virtual void SecondaryAction() {}
  virtual void StartReload() {}
  virtual void IdleTick() {}
  virtual void AfterLastUse() {}
  virtual int PredictedLocally() { return 0; }

  // The post-frame dispatch of the command's buttons.
  void WeaponPostFrame();
  // Default deploy: 0 when CanEquip refuses, else loads the view model into the
  // owner, sends anim and returns 1. weaponModel and extension are not used.
  int EquipModels(const char* viewModel, const char* weaponModel, int anim, const char* extension,
                  bool skipLocal = false);
  // Default reload: 0 and nothing changed when the owner holds nothing, has no
  // reserve or nothing fits; else starts a clip reload of delay seconds.
  int StartClipReload(int maxClip, int anim, float delay);
  // One further round of a three-round burst; shots and nextTime are the burst
  // members of the GLOCK18 or the FAMAS.
  void FireBurstRound(int& shots, float& nextTime, bool isGlock);
  // The riot shield toggle: false and nothing changed without the shield flag.
  bool ToggleShield(int raiseAnim, int lowerAnim);
  // The view kick of the automatic weapons is not predicted: does nothing.
  void ApplyRecoil(float upBase, float sideBase, float upStep, float sideStep, float upMax,
                   float sideMax, int directionChance) {}

  const WeaponTraits& Traits() const { return *traits_; }
  // The record the driver keeps for this weapon's id.
  const WeaponInfo& Info() const;
  // The owner's reserve of the primary ammunition type.
  int& PrimaryReserve();
  bool HasSecondaryAction() const;

  int fireOnEmpty = 0;
  float nextPrimaryAttack = 0;
  float nextSecondaryAttack = 0;
  float idleTime = 0;
  int primaryAmmoType = 0;
  int clip = 0;
  int inReload = 0;
  int inSpecialReload = 0;
  int speed = 0;
  bool delayFire = false;
  float accuracy = 0;
  float lastFireTime = 0;
  int shotsFired = 0;
  float glockBurstTime = 0;
  int glockBurstShots = 0;
  float famasBurstTime = 0;
  int famasBurstShots = 0;
  float burstSpread = 0;
  int stateBits = 0;
  float nextReload = 0;
  float decreaseShotsTime = 0;
  // Event indices from the precache, in the order of the traits' event files.
  std::uint16_t eventIndices[2] = {};

 private:
  const WeaponTraits* traits_;
};

// ---- classes that exist only as names of exported members ------------------------

class CBasePlayerAmmo : public CBaseEntity {
 public:
  void DefaultTouch(CBaseEntity* other);
  void Materialize();
};

class CGrenade : public CBaseMonster {
 public:
  void C4Touch(CBaseEntity* other);
};
