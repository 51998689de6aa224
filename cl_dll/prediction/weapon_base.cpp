// The behaviour every predicted weapon shares: the post-frame dispatch of the
// command's buttons, the default deploy, reload and holster, view-model
// animations, the three-round bursts and the riot shield toggle. Counters that
// the engine loads each command (clip, the owner's reserves) are changed in
// 64-bit arithmetic and saturated, so no value from the server overflows.
#include <algorithm>
#include <cstdint>

#include "engine_api.h"
#include "prediction_entities.h"
#include "prediction_helpers.h"
#include "seed_random.h"

namespace {

// Carries the held weapon through one predicted command. WeaponPostFrame first settles what
// earlier commands left pending (a burst round, a zoom to resume, a reload) and then takes one
// branch for attack2, attack, reload or idle. A reload spans two calls: StartClipReload only sets
// inReload and the owner's nextAttack, and a later WeaponPostFrame moves the rounds. Timers come
// in two kinds: nextPrimaryAttack, nextSecondaryAttack, idleTime and nextAttack hold remaining
// seconds tested against zero, while the burst and shot-decay times are set from the clock in
// g_PredictionGlobals.
constexpr int kEventFlagsPredicted = 1;  // the flags of every predicted weapon event
constexpr float kEquipNextAttack = 0.75f;
constexpr float kEquipIdle = 1.5f;
constexpr int kMaxShotsAfterRelease = 15;
constexpr float kShotsDecayDelay = 0.4f;
constexpr float kShotsDecayStep = 0.0225f;
constexpr float kBurstRoundGap = 0.1f;
constexpr int kBurstRounds = 3;
constexpr float kGlockBurstSpread = 0.05f;
// The event carries the punch angles as integers, so they are scaled first: a pitch of -1.5 goes
// out as -15000 for the Glock and -15000000 for the Famas.
constexpr float kGlockPunchScale = 10000.0f;
constexpr float kFamasPunchScale = 10000000.0f;
constexpr int kGlockReserveCounter = 1;
constexpr int kFamasReserveCounter = 2;
constexpr int kSpeedNormal = 250;
constexpr int kSpeedShield = 180;
constexpr float kShieldAttackDelay = 0.4f;
constexpr float kShieldIdle = 0.6f;

void Decrement(int& counter) { counter = Predict_SaturateInt(std::int64_t{counter} - 1); }

}  // namespace

void CBasePlayerWeapon::InitInstance() {
  entityVars->className = traits_->className;
  LoadResources();
  id = traits_->id;
}

void CBasePlayerWeapon::LoadResources() {
  for (int i = 0; i < 2; ++i) {
    const char* file = traits_->eventFiles[i];
    if (file != nullptr)
      eventIndices[i] = static_cast<std::uint16_t>(g_PredictionEngineFuncs.PrecacheEvent(1, file));
  }
}

int CBasePlayerWeapon::FillWeaponInfo(WeaponInfo* info) {
  info->slot = traits_->slot;
  info->position = traits_->position;
  info->ammoName = traits_->ammoName;
  info->maxAmmo = traits_->maxAmmo;
  info->ammo2Name = nullptr;
  info->maxAmmo2 = -1;
  info->name = traits_->className;
  // A maxClip of -1 marks a weapon without a clip: WeaponPostFrame then judges emptiness by the
  // reserve and ignores the reload button.
  info->maxClip = traits_->maxClip;
  info->id = traits_->id;
  info->flags = traits_->flags;
  info->weight = traits_->weight;
  id = traits_->id;
  return 1;
}

// With the shield rule the result follows the speed that ToggleShield last set, 250 or 180. With
// the zoom rule, any field of view other than 90 counts as zoomed.
float CBasePlayerWeapon::MaxSpeed() {
  switch (traits_->speedRule) {
    case WeaponSpeedRule::kShield: return static_cast<float>(speed);
    case WeaponSpeedRule::kZoom: return owner->fov == 90 ? traits_->maxSpeed : traits_->zoomedSpeed;
    case WeaponSpeedRule::kFixed: break;
  }
  return traits_->maxSpeed;
}

const WeaponInfo& CBasePlayerWeapon::Info() const {
  // An id outside the table reads entry 0 instead of memory past its end.
  return g_WeaponInfoTable[id >= 0 && id < kWeaponSlots ? id : 0];
}

// The driver keeps the type in 0..31; anything else reads type 0, as the driver
// maps an unknown type, rather than memory past the array.
int& CBasePlayerWeapon::PrimaryReserve() {
  return owner->ammo[primaryAmmoType >= 0 && primaryAmmoType < kAmmoTypes ? primaryAmmoType : 0];
}

bool CBasePlayerWeapon::HasSecondaryAction() const {
  return traits_->hasSecondary || Predict_HasShield();
}

void CBasePlayerWeapon::PutAway(int skipLocal) {
  // Drops an unfinished reload. No rounds are lost, since they move only when the reload
  // completes.
  inReload = 0;
  owner->entityVars->viewModel = 0;
}

void CBasePlayerWeapon::SendViewAnim(int anim, bool skipLocal) {
  owner->entityVars->weaponAnim = anim;
  Predict_SetViewAnim(anim, id, 0, false);
}

int CBasePlayerWeapon::EquipModels(const char* viewModel, const char* weaponModel, int anim,
                                   const char* extension, bool skipLocal) {
  if (CanEquip() == 0) return 0;
  g_Engine.LoadModel(viewModel, &owner->entityVars->viewModel);
  SendViewAnim(anim, skipLocal);
  owner->nextAttack = kEquipNextAttack;
  idleTime = kEquipIdle;
  return 1;
}

// Returns 0 and changes nothing without an active item, with an empty reserve or with a full clip.
// With maxClip 30, clip 12 and reserve 90, 18 rounds could move, so the reload starts.
int CBasePlayerWeapon::StartClipReload(int maxClip, int anim, float delay) {
  if (owner->activeItem == nullptr) return 0;
  const int reserve = PrimaryReserve();
  if (reserve <= 0) return 0;
  if (std::min<std::int64_t>(std::int64_t{maxClip} - clip, reserve) == 0) return 0;
  owner->nextAttack = delay;
  SendViewAnim(anim, false);
  inReload = 1;
  idleTime = delay + 0.5f;
  return 1;
}

// Fires one burst round and schedules the next; a nextTime of 0 means that no burst is pending. An
// empty clip ends the burst by setting both the shot count and the time to their finished values.
void CBasePlayerWeapon::FireBurstRound(int& shots, float& nextTime, bool isGlock) {
  if (clip <= 0) {
    clip = 0;
    shots = kBurstRounds;
    nextTime = 0.0f;
    return;
  }
  clip -= 1;
  EntityVarsRecord& vars = *owner->entityVars;
  const Vec3 aim{vars.viewAngles.x + vars.punchAngle.x, vars.viewAngles.y + vars.punchAngle.y,
                 vars.viewAngles.z + vars.punchAngle.z};
  Predict_MakeAimVectors(&aim);
  const Vec3 spread =
      owner->FireSpread(isGlock ? kGlockBurstSpread : burstSpread, true, owner->randomSeed);
  const float punchScale = isGlock ? kGlockPunchScale : kFamasPunchScale;
  const int punchPitch = Predict_FloatToInt(vars.punchAngle.x * punchScale);
  const int punchYaw = Predict_FloatToInt(vars.punchAngle.y * punchScale);
  g_PredictionEngineFuncs.PlaybackEvent(kEventFlagsPredicted, vars.containingEntity,
                                        eventIndices[0], 0.0f, &g_PredictionZeroVector,
                                        &g_PredictionZeroVector, spread.x, spread.y, punchPitch,
                                        punchYaw, isGlock && clip == 0 ? 1 : 0, 0);
  Decrement(owner->ammoCounters[isGlock ? kGlockReserveCounter : kFamasReserveCounter]);
  shots += 1;
  // At time 10, the second round sets 10.1 for the third; the third brings shots to 3 and clears
  // the time.
  nextTime = shots >= kBurstRounds ? 0.0f : g_PredictionGlobals.time + kBurstRoundGap;
}

// Returns false without a shield, which lets the caller run its own secondary action instead. The
// state bit, speed and shieldDrawn must change together, because MaxSpeed, the reload checks and
// the idle code each read a different one.
bool CBasePlayerWeapon::ToggleShield(int raiseAnim, int lowerAnim) {
  if (!Predict_HasShield()) return false;
  if ((stateBits & kStateShieldRaised) != 0) {
    stateBits &= ~kStateShieldRaised;
    SendViewAnim(lowerAnim, false);
    speed = kSpeedNormal;
    owner->shieldDrawn = false;
  } else {
    stateBits |= kStateShieldRaised;
    SendViewAnim(raiseAnim, false);
    speed = kSpeedShield;
    owner->shieldDrawn = true;
  }
  nextPrimaryAttack = nextSecondaryAttack = kShieldAttackDelay;
  idleTime = kShieldIdle;
  return true;
}

void CBasePlayerWeapon::WeaponPostFrame() {
  EntityVarsRecord& vars = *owner->entityVars;
  const float time = g_PredictionGlobals.time;
  const WeaponInfo& info = Info();
  // Taken before the latches below change the entity's buttons; attack2 is not
  // usable by a weapon without a secondary action, so attack with it is attack
  // alone.
  const int buttons = vars.buttons & (HasSecondaryAction() ? ~0 : ~kButtonAttack2);

  // At most one burst round is fired per call. A pending Glock round goes out on the next call
  // whatever the clock says, while a Famas round waits until its time has passed.
  if (glockBurstTime != 0.0f)
    FireBurstRound(glockBurstShots, glockBurstTime, true);
  else if (famasBurstTime != 0.0f && time > famasBurstTime)
    FireBurstRound(famasBurstShots, famasBurstTime, false);

  if (nextPrimaryAttack <= 0.0f && owner->resumeZoom) {
    owner->fov = owner->lastZoom;
    vars.fov = static_cast<float>(owner->fov);
    if (owner->fov == owner->lastZoom) owner->resumeZoom = false;
  }

  // Using the shield breaks off a reload. inReload has to be cleared before the next block, or the
  // zeroed nextAttack would complete the reload at once.
  if (Predict_HasShield() && inReload != 0 && (vars.buttons & kButtonAttack2) != 0) {
    SecondaryAction();
    vars.buttons &= ~kButtonAttack2;
    inReload = 0;
    owner->nextAttack = 0.0f;
  }

  if (inReload != 0 && owner->nextAttack <= 0.0f) {
    int& reserve = PrimaryReserve();
    // The smaller of the free room and the reserve moves: with maxClip 30, clip 12 and reserve 10,
    // n is 10, leaving clip 22 and reserve 0.
    const std::int64_t n = std::min<std::int64_t>(std::int64_t{info.maxClip} - clip, reserve);
    clip = Predict_SaturateInt(clip + n);
    reserve = Predict_SaturateInt(reserve - n);
    inReload = 0;
  }

  // Read after the burst code above, so a burst that has just ended no longer holds back a reload.
  const bool burstPending = glockBurstTime != 0.0f || famasBurstTime != 0.0f;

  if ((buttons & kButtonAttack2) != 0 && nextSecondaryAttack <= 0.0f) {
    SecondaryAction();
    vars.buttons &= ~kButtonAttack2;
  } else if ((vars.buttons & kButtonAttack) != 0 && nextPrimaryAttack <= 0.0f) {
    if ((clip == 0 && info.ammoName != nullptr) || (info.maxClip == -1 && PrimaryReserve() == 0))
      fireOnEmpty = 1;
    if (owner->canShoot) PrimaryAction();
  } else if ((vars.buttons & kButtonReload) != 0 && info.maxClip != -1 && inReload == 0) {
    if (nextPrimaryAttack < 0.0f && !burstPending && (stateBits & kStateShieldRaised) == 0)
      StartReload();
  } else if ((buttons & (kButtonAttack | kButtonAttack2)) == 0) {
    // On release a long spray is cut to 15 shots, and the count then falls by at most one per
    // call. Released at time 10 after 22 shots, it drops to 15, and the first decrease comes after
    // 10.4.
    if (delayFire) {
      delayFire = false;
      shotsFired = std::min(shotsFired, kMaxShotsAfterRelease);
      decreaseShotsTime = time + kShotsDecayDelay;
    }
    fireOnEmpty = 0;
    if (traits_->inventory == kInventoryPistol) {
      shotsFired = 0;
    } else if (shotsFired > 0 && time > decreaseShotsTime) {
      shotsFired -= 1;
      decreaseShotsTime = time + kShotsDecayStep;
    }
    // An empty clip reloads by itself once the attack buttons are up, unless the weapon's flags
    // forbid it, the shield is raised or a burst is pending.
    if ((stateBits & kStateShieldRaised) == 0 && clip == 0 &&
        (info.flags & kWeaponFlagNoAutoReload) == 0 && nextPrimaryAttack < 0.0f && !burstPending)
      StartReload();
    else
      IdleTick();
  }
}
