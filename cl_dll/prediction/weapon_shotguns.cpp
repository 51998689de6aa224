// The shotguns: one event per shot (the pellets are the event handler's), the
// seeded view kick, and the shell-by-shell reload stages that the reload
// button and the idle operation advance. Each shotgun's numbers are a row of
// the table below.
#include "prediction_helpers.h"
#include "seed_random.h"
#include "weapon_classes.h"

namespace {

struct ShotgunRules {
  WeaponId id;
  int eventInt1;        // the event's first int
  bool eventClipEmpty;  // the event's first bool: whether the clip is now empty
  float cycle;
  float idleWithRounds, idleEmpty;
  int kickGroundLow, kickGroundHigh, kickAirLow, kickAirHigh;
  float insertTime;     // nextReload and idleTime of a shell's insertion
  bool insertDraws;     // the insertion draws two engine random numbers
};

constexpr ShotgunRules kRules[] = {
    {kWeaponM3, 0, false, 0.875f, 2.5f, 0.875f, 4, 6, 8, 11, 0.45f, false},
    {kWeaponXM1014, 7, true, 0.25f, 2.25f, 0.75f, 3, 5, 7, 10, 0.3f, true},
};

constexpr int kDeployAnim = 6;
constexpr int kStartReloadAnim = 5;
constexpr int kInsertAnim = 3;
constexpr int kPumpAnim = 4;
constexpr int kWaterHeadUnder = 3;
constexpr float kUnderWaterRetry = 0.15f;
constexpr float kEmptyRetry = 1.0f;
constexpr float kStartReloadTime = 0.55f;
constexpr float kPumpIdle = 1.5f;
// The idle animation's period; the shotguns keep it as the automatic weapons do.
constexpr float kIdleRepeat = 20.0f;
constexpr float kAutoAimDegrees = 5.0f;
constexpr int kShellCounter = 0;

const ShotgunRules& RulesOf(const CBasePlayerWeapon& weapon) {
  for (const ShotgunRules& rules : kRules)
    if (rules.id == weapon.Traits().id) return rules;
  return kRules[0];
}

}  // namespace

int CShotgun::Equip() { return EquipModels(Traits().viewModel, nullptr, kDeployAnim, nullptr); }

void CShotgun::PrimaryAction() {
  const ShotgunRules& rules = RulesOf(*this);
  EntityVarsRecord& vars = *owner->entityVars;
  if (vars.waterLevel == kWaterHeadUnder) {
    PlayDryFireSound();
    nextPrimaryAttack = kUnderWaterRetry;
    return;
  }
  if (clip <= 0) {
    StartReload();
    if (clip == 0) PlayDryFireSound();
    nextPrimaryAttack = kEmptyRetry;
    return;
  }
  TakeRound();
  AimWithPunch();
  PlayWeaponEvent(0, 0.0f, 0.0f, rules.eventInt1, 0, rules.eventClipEmpty && clip == 0 ? 1 : 0, 0);
  nextPrimaryAttack = nextSecondaryAttack = rules.cycle;
  idleTime = clip != 0 ? rules.idleWithRounds : rules.idleEmpty;
  inSpecialReload = 0;
  const unsigned seed = owner->randomSeed + 1;
  if (OwnerOnGround())
    vars.punchAngle.x -= Predict_SeededInt(seed, rules.kickGroundLow, rules.kickGroundHigh);
  else
    vars.punchAngle.x -= Predict_SeededInt(seed, rules.kickAirLow, rules.kickAirHigh);
}

void CShotgun::StartReload() {
  int& reserve = PrimaryReserve();
  if (reserve <= 0 || clip == Traits().maxClip || nextPrimaryAttack > 0.0f) return;
  if (inSpecialReload == 0) {
    SendViewAnim(kStartReloadAnim, false);
    inSpecialReload = 1;
    owner->nextAttack = idleTime = nextSecondaryAttack = nextPrimaryAttack = kStartReloadTime;
  } else if (inSpecialReload == 1) {
    if (idleTime > 0.0f) return;
    const ShotgunRules& rules = RulesOf(*this);
    inSpecialReload = 2;
    if (rules.insertDraws) {
      g_PredictionEngineFuncs.RandomLong(0, 1);
      g_PredictionEngineFuncs.RandomLong(0, 31);
    }
    SendViewAnim(kInsertAnim, false);
    nextReload = idleTime = rules.insertTime;
  } else {
    clip = Predict_AddInt(clip, 1);
    reserve = Predict_AddInt(reserve, -1);
    owner->ammoCounters[kShellCounter] = Predict_AddInt(owner->ammoCounters[kShellCounter], -1);
    inSpecialReload = 1;
  }
}

void CShotgun::IdleTick() {
  ClearEmptySoundLatch();
  owner->AutoAimVector(kAutoAimDegrees);
  if (idleTime >= 0.0f) return;
  const int reserve = PrimaryReserve();
  if (clip == 0 && inSpecialReload == 0 && reserve != 0) {
    StartReload();
  } else if (inSpecialReload != 0) {
    if (clip < Traits().maxClip && reserve > 0) {
      StartReload();
    } else {
      SendViewAnim(kPumpAnim, false);
      inSpecialReload = 0;
      idleTime = kPumpIdle;
    }
  } else {
    idleTime = kIdleRepeat;
    SendViewAnim(0, false);
  }
}
