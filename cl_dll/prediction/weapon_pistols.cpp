// The pistols: one shot per trigger pull, accuracy recovered from the time
// since the last shot, the riot shield toggle, the ELITE's alternating guns,
// the GLOCK18's burst mode and the USP's silencer. Each pistol's numbers are a
// row of the table below; the GLOCK18 burst and the silenced USP use the
// row's alternate spread.
#include <algorithm>

#include "prediction_helpers.h"
#include "weapon_classes.h"

namespace {

// Spread factors of 1 - accuracy by movement state, and the cycle time given
// to the fire operation with the part it takes off.
struct PistolSpread {
  double air, moving, ducking, standing;
  // The cut comes off in Fire on the single-shot path only. The P228 waits 0.2 - 0.05 = 0.15
  // seconds between shots, while the GLOCK18 burst keeps its full 0.5.
  float cycle, cycleCut;
};

enum class PistolEventInts {
  kPunchPitchAndYaw,   // punch pitch x 100, punch yaw x 100
  kPunchPitchAndClip,  // punch pitch x 100, rounds left (ELITE)
  kPunchPitchAndZero,  // punch pitch x 100, 0 (USP)
};

struct PistolRules {
  WeaponId id;
  PistolSpread normal;
  PistolSpread alternate;
  int alternateBit;  // state bit selecting the alternate spread, 0 for none
  // Recovery: accuracy -= (recoveryK - (time - lastFireTime)) x recoveryM,
  // then clamped to [accuracyMin, accuracyMax].
  double recoveryK, recoveryM;
  // In each row accuracyMax equals baseAccuracy, so a long enough pause restores the accuracy of a
  // freshly drawn pistol but never exceeds it.
  float accuracyMin, accuracyMax;
  float baseAccuracy;  // spawn, deploy and reload start
  PistolEventInts eventInts;
  bool silencerBool2;  // the event's second bool: the USP's silencer
  float idleAfterShot;
  bool punchKick;  // the shot lifts the view 2 degrees
  float reloadDelay;
};

// These zeros are never used for a shot, because rows that hold them have an alternateBit of 0.
constexpr PistolSpread kNoAlternate{0, 0, 0, 0, 0, 0};

// The row order matters in one respect only: RulesOf falls back to the first row.
constexpr PistolRules kRules[] = {
    {kWeaponP228, {1.5, 0.255, 0.075, 0.15, 0.2f, 0.05f}, kNoAlternate, 0, 0.325, 0.3, 0.6f, 0.9f,
     0.9f, PistolEventInts::kPunchPitchAndYaw, false, 2.0f, true, 2.7f},
    {kWeaponDeagle, {1.5, 0.25, 0.115, 0.13, 0.3f, 0.075f}, kNoAlternate, 0, 0.4, 0.35, 0.55f, 0.9f,
     0.9f, PistolEventInts::kPunchPitchAndYaw, false, 1.8f, true, 2.2f},
    {kWeaponElite, {1.3, 0.175, 0.08, 0.1, 0.2f, 0.125f}, kNoAlternate, 0, 0.325, 0.275, 0.55f, 0.88f,
     0.88f, PistolEventInts::kPunchPitchAndClip, false, 2.0f, true, 4.5f},
    {kWeaponFiveSeven, {1.5, 0.255, 0.075, 0.15, 0.2f, 0.05f}, kNoAlternate, 0, 0.275, 0.25, 0.725f,
     0.92f, 0.92f, PistolEventInts::kPunchPitchAndYaw, false, 2.0f, true, 2.7f},
    {kWeaponGlock18, {1.0, 0.165, 0.075, 0.1, 0.2f, 0.05f}, {1.2, 0.185, 0.095, 0.3, 0.5f, 0.0f},
     kStateGlockBurst, 0.325, 0.275, 0.6f, 0.9f, 0.9f, PistolEventInts::kPunchPitchAndYaw, false, 2.5f,
     false, 2.2f},
    {kWeaponUSP, {1.2, 0.225, 0.08, 0.1, 0.225f, 0.075f}, {1.3, 0.25, 0.125, 0.15, 0.225f, 0.075f},
     kStateUspSilencer, 0.3, 0.275, 0.6f, 0.92f, 0.92f, PistolEventInts::kPunchPitchAndZero, true, 2.0f,
     true, 2.7f},
};

constexpr int kSpeedNormal = 250;
constexpr int kShieldRaiseAnim = 7;
constexpr int kShieldLowerAnim = 8;
constexpr int kShieldIdleAnim = 6;
constexpr float kShieldIdle = 20.0f;
constexpr float kIdleAfterIdle = 3.0625f;
constexpr float kLongIdle = 60.0f;
constexpr float kPunchKick = 2.0f;
constexpr float kGlockBurstGap = 0.1f;
constexpr float kGlockModeDelay = 0.3f;
constexpr float kUspSilencerDelay = 3.0f;
constexpr float kAutoAimDegrees = 10.0f;

// Searches by id and returns a reference to the static row. A weapon without a row gets the P228's
// numbers instead of an error, so a new pistol needs its own row here.
const PistolRules& RulesOf(const CBasePlayerWeapon& weapon) {
  for (const PistolRules& rules : kRules)
    if (rules.id == weapon.Traits().id) return rules;
  return kRules[0];
}

bool Silenced(const CBasePlayerWeapon& weapon) {
  return (weapon.stateBits & kStateUspSilencer) != 0;
}

}  // namespace

void CPistol::InitInstance() {
  CBasePlayerWeapon::InitInstance();
  stateBits &= ~kStateShieldRaised;
  accuracy = RulesOf(*this).baseAccuracy;
}

// Shared end of the Equip methods. A pistol is drawn with the shield lowered, at full speed and
// with its base accuracy. The shield model and animation need both a carried shield and a shield
// model in the traits; the ELITE has none, so it takes the plain pair.
int CPistol::DeployPistol(int anim, int shieldAnim) {
  stateBits &= ~kStateShieldRaised;
  accuracy = RulesOf(*this).baseAccuracy;
  speed = kSpeedNormal;
  owner->shieldDrawn = false;
  const bool shield = Predict_HasShield() && Traits().shieldViewModel != nullptr;
  return EquipModels(shield ? Traits().shieldViewModel : Traits().viewModel, nullptr,
                     shield ? shieldAnim : anim, nullptr);
}

int CPistol::Equip() { return DeployPistol(6, 5); }

// The order of the tests decides which factor wins: being in the air beats moving, and moving
// beats ducking, so a player who walks while crouched gets the moving factor.
void CPistol::PrimaryAction() {
  const PistolRules& rules = RulesOf(*this);
  const bool alternate = rules.alternateBit != 0 && (stateBits & rules.alternateBit) != 0;
  const PistolSpread& s = alternate ? rules.alternate : rules.normal;
  // For a P228 standing still, accuracy 0.9 gives 0.15 x 0.1 = 0.015, and the floor of 0.6 gives
  // 0.15 x 0.4 = 0.06.
  const double a = 1.0f - accuracy;
  double spread;
  if (!OwnerOnGround())
    spread = s.air * a;
  else if (OwnerHorizontalSpeed() > 0)
    spread = s.moving * a;
  else if (OwnerDucking())
    spread = s.ducking * a;
  else
    spread = s.standing * a;
  Fire(static_cast<float>(spread), s.cycle, (stateBits & kStateGlockBurst) != 0);
}

// Takes the spread already worked out by PrimaryAction, so the accuracy change made here first
// shows in the next shot. The order is trigger test, recovery, clip test, shot, event, timers and
// view kick.
void CPistol::Fire(float spread, float cycle, bool burst) {
  const PistolRules& rules = RulesOf(*this);
  const bool glockBurst = burst && Traits().id == kWeaponGlock18;
  if (glockBurst) {
    glockBurstShots = 0;
  } else {
    const bool alternate = rules.alternateBit != 0 && (stateBits & rules.alternateBit) != 0;
    cycle -= (alternate ? rules.alternate : rules.normal).cycleCut;
    shotsFired = Predict_AddInt(shotsFired, 1);
    // A non-burst shot goes on only if the count was 0 before this call. A held trigger therefore
    // leaves here before accuracy, fire time or clip change. The burst path does not count and is
    // not held back.
    if (shotsFired > 1) return;
  }

  const float time = g_PredictionGlobals.time;
  // Zero means no earlier shot, so accuracy stays as it is. For the P228, a shot 0.1 seconds after
  // the last costs (0.325 - 0.1) x 0.3 = 0.0675, taking 0.9 to 0.8325; a gap above 0.325 seconds
  // raises accuracy instead.
  if (lastFireTime != 0.0f) {
    const float since = time - lastFireTime;
    accuracy = static_cast<float>(accuracy - (rules.recoveryK - since) * rules.recoveryM);
    accuracy = std::clamp(accuracy, rules.accuracyMin, rules.accuracyMax);
  }
  // Stamped before the clip test, so pulling the trigger on an empty clip also counts as the last
  // shot for recovery.
  lastFireTime = time;

  if (StopOnEmptyClip()) return;
  TakeRound();
  AimWithPunch();
  const Vec3 shot = owner->FireSpread(spread, true, owner->randomSeed);
  Vec3& punch = owner->entityVars->punchAngle;
  // Read before the kick further down, so the event carries the punch as it was when the shot
  // left.
  const int pitch = PunchParam(punch.x, 100.0f);
  const int clipEmpty = clip == 0 ? 1 : 0;
  int slot = 0;
  if (Traits().id == kWeaponElite) {
    // State bit 8 set: the left gun fires (event 0) and the right one is next.
    if ((stateBits & kStateEliteLeft) != 0) {
      stateBits &= ~kStateEliteLeft;
    } else {
      // With the bit clear, the right gun fires through event 1 and the left one is next.
      stateBits |= kStateEliteLeft;
      slot = 1;
    }
  }
  switch (rules.eventInts) {
    case PistolEventInts::kPunchPitchAndYaw:
      PlayWeaponEvent(slot, shot.x, shot.y, pitch, PunchParam(punch.y, 100.0f), clipEmpty, 0);
      break;
    case PistolEventInts::kPunchPitchAndClip:
      PlayWeaponEvent(slot, shot.x, shot.y, pitch, clip, 0, 0);
      break;
    case PistolEventInts::kPunchPitchAndZero:
      PlayWeaponEvent(slot, shot.x, shot.y, pitch, 0, clipEmpty,
                      rules.silencerBool2 && Silenced(*this) ? 1 : 0);
      break;
  }
  // These are remaining seconds, not points in time; StoreWeapon runs them down by the length of
  // the command.
  nextPrimaryAttack = nextSecondaryAttack = cycle;
  idleTime = rules.idleAfterShot;
  if (rules.punchKick) punch.x -= kPunchKick;

  if (glockBurst) {
    glockBurstShots += 1;
    // Unlike the attack timers this is an absolute time, 0.1 seconds after the current prediction
    // time.
    glockBurstTime = time + kGlockBurstGap;
  }
}

void CPistol::SecondaryAction() { ToggleShield(kShieldRaiseAnim, kShieldLowerAnim); }

// Reloads only if the reserve holds a round; a negative counter skips that test. Accuracy returns
// to its base value only when StartClipReload reports that a reload began, so a refused reload
// can't be used to regain it.
void CPistol::ReloadPistol(int anim) {
  const int counter = Traits().reserveCounter;
  if (counter >= 0 && owner->ammoCounters[counter] < 1) return;
  if (StartClipReload(Traits().maxClip, anim, RulesOf(*this).reloadDelay) != 0)
    accuracy = RulesOf(*this).baseAccuracy;
}

void CPistol::StartReload() { ReloadPistol(Predict_HasShield() ? 4 : 5); }

// Returns true whenever a shield is carried, raised or not, which tells the caller to skip its own
// idle animation. Only a raised shield plays one here.
bool CPistol::IdleWithShield() {
  if (!Predict_HasShield()) return false;
  idleTime = kShieldIdle;
  if ((stateBits & kStateShieldRaised) != 0) SendViewAnim(kShieldIdleAnim, false);
  return true;
}

void CPistol::IdleTick() {
  ClearEmptySoundLatch();
  owner->AutoAimVector(kAutoAimDegrees);
  if (idleTime > 0.0f) return;
  // The shield is asked first, so its idle also runs with an empty clip. Without a shield an empty
  // clip leaves the timer expired and plays nothing.
  if (IdleWithShield() || clip <= 0) return;
  idleTime = kIdleAfterIdle;
  SendViewAnim(0, false);
}

// ---- DEAGLE ----

int CDEAGLE::Equip() { return DeployPistol(5, 5); }

void CDEAGLE::StartReload() { ReloadPistol(4); }

void CDEAGLE::IdleTick() {
  ClearEmptySoundLatch();
  owner->AutoAimVector(kAutoAimDegrees);
  if (idleTime > 0.0f) return;
  // Set with or without a shield; the DEAGLE has no idle animation of its own here.
  idleTime = kShieldIdle;
  if ((stateBits & kStateShieldRaised) != 0) SendViewAnim(kShieldIdleAnim, false);
}

// ---- ELITE ----

int CELITE::Equip() {
  // An even clip, such as the full 30, makes the left gun next. An odd clip leaves the bit as it
  // was.
  if (clip % 2 == 0) stateBits |= kStateEliteLeft;
  return DeployPistol(15, 15);
}

void CELITE::StartReload() { ReloadPistol(14); }

void CELITE::IdleTick() {
  ClearEmptySoundLatch();
  owner->AutoAimVector(kAutoAimDegrees);
  if (idleTime > 0.0f || clip == 0) return;
  idleTime = kLongIdle;
  SendViewAnim(clip == 1 ? 1 : 0, false);
}

// ---- FiveSeven ----

int CFiveSeven::Equip() { return DeployPistol(5, 5); }

void CFiveSeven::StartReload() { ReloadPistol(4); }

// ---- GLOCK18 ----
// Its random animation choices come from the engine's unseeded random numbers:
// a re-prediction may draw differently, but only the first prediction's
// animation reaches the engine.

int CGLOCK18::Equip() {
  // Drawing the pistol drops any burst still under way, and carrying a shield also switches burst
  // mode off.
  glockBurstTime = 0.0f;
  glockBurstShots = 0;
  if (Predict_HasShield()) {
    stateBits &= ~kStateGlockBurst;
    return DeployPistol(5, 5);
  }
  return DeployPistol(g_PredictionEngineFuncs.RandomLong(0, 1) != 0 ? 8 : 11, 5);
}

void CGLOCK18::SecondaryAction() {
  if (ToggleShield(kShieldRaiseAnim, kShieldLowerAnim)) return;
  nextSecondaryAttack = kGlockModeDelay;
  stateBits ^= kStateGlockBurst;
}

void CGLOCK18::StartReload() {
  // Tested here as well as in ReloadPistol, so that an empty reserve returns before a random
  // number is drawn.
  if (owner->ammoCounters[Traits().reserveCounter] < 1) return;
  if (Predict_HasShield())
    ReloadPistol(4);
  else
    ReloadPistol(g_PredictionEngineFuncs.RandomLong(0, 1) != 0 ? 7 : 12);
}

void CGLOCK18::IdleTick() {
  ClearEmptySoundLatch();
  owner->AutoAimVector(kAutoAimDegrees);
  if (idleTime > 0.0f) return;
  if (IdleWithShield() || clip <= 0) return;
  const float r = g_PredictionEngineFuncs.RandomFloat(0.0f, 1.0f);
  // The draw is split at 0.3 and 0.6, and each animation gets its own idle time. A draw of 0.45
  // picks animation 0 for 3.75 seconds.
  if (r <= 0.3f) {
    idleTime = kIdleAfterIdle;
    SendViewAnim(2, false);
  } else if (r <= 0.6f) {
    idleTime = 3.75f;
    SendViewAnim(0, false);
  } else {
    idleTime = 2.5f;
    SendViewAnim(1, false);
  }
}

// ---- USP ----

int CUSP::Equip() {
  if (Predict_HasShield()) stateBits &= ~kStateUspSilencer;
  return DeployPistol(Silenced(*this) ? 6 : 14, 5);
}

void CUSP::SecondaryAction() {
  if (ToggleShield(kShieldRaiseAnim, kShieldLowerAnim)) return;
  // Must be read before the bit is flipped, otherwise the attach and detach animations would
  // change places.
  const bool removing = Silenced(*this);
  stateBits ^= kStateUspSilencer;
  SendViewAnim(removing ? 15 : 7, false);
  // Both triggers stay blocked for the 3 seconds of the change.
  idleTime = nextSecondaryAttack = nextPrimaryAttack = kUspSilencerDelay;
}

void CUSP::StartReload() {
  if (Predict_HasShield())
    ReloadPistol(4);
  else
    ReloadPistol(Silenced(*this) ? 5 : 13);
}

void CUSP::IdleTick() {
  ClearEmptySoundLatch();
  owner->AutoAimVector(kAutoAimDegrees);
  if (idleTime > 0.0f) return;
  if (IdleWithShield() || clip <= 0) return;
  idleTime = kLongIdle;
  SendViewAnim(Silenced(*this) ? 0 : 8, false);
}
