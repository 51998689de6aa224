// The automatic rifles and submachine guns: one scheme over a table of each
// weapon's numbers, and the three secondary actions of the group (the FAMAS
// burst mode, the M4A1 silencer, the AUG and SG552 zoom). The spread and
// accuracy formulas run in double and store to float, in that order.
#include <cmath>

#include "prediction_helpers.h"
#include "weapon_classes.h"

namespace {

constexpr int kKeep = -1;  // a member the deploy leaves as it is

struct AutomaticRules {
  WeaponId id;
  // Spread, checked in the order air, fast, otherwise: base + scale x accuracy.
  double airBase, airScale;
  double fastSpeed;  // horizontal speed above which the fast case applies; 0: none
  double fastBase, fastScale;
  double standScale, standScaleSilenced;
  float cycle;
  float zoomedCycle;  // cycle of the otherwise case away from fov 90; 0: the same
  // Accuracy after a shot: shots^power / divisor + base, at most cap. The
  // integer division truncates; divisorFloat, when set, divides in floating point.
  int power, divisor;
  double divisorFloat;
  double accuracyBase;
  float accuracyCap;
  float idleAfterShot;
  float punchScale;
  int eventBool1;  // kKeep: whether the silencer is on
  int deployAnim, deployAnimSilenced;
  float deployAccuracy;
  bool deployResetsShots;
  int deployDelayFire;  // 0 off, 1 on, kKeep
  float spawnAccuracy;  // kKeep: the spawn leaves it
  bool spawnDelayFire;
  int reloadAnim, reloadAnimSilenced;
  float reloadDelay;
  float reloadAccuracy;
  bool reloadUnzooms;
  bool reloadClearsDelayFire;
  int idleAnim, idleAnimSilenced;
  bool dryUnderWater;
  int silencerBit;  // state bit of a silencer, 0 for none
};

constexpr AutomaticRules kRules[] = {
    // id, air, fast, stand, cycle, accuracy, idle, punch, bool1, deploy, spawn, reload, idle, water, silencer
    {kWeaponAK47, 0.04, 0.4, 140, 0.04, 0.07, 0.0275, 0.0275, 0.0955f, 0, 3, 200, 0, 0.35, 1.25f, 1.9f,
     100, 0, 2, 2, 0.2f, true, kKeep, 0.2f, false, 1, 1, 2.45f, 0.2f, false, true, 0, 0, false, 0},
    {kWeaponAUG, 0.035, 0.4, 140, 0.035, 0.07, 0.02, 0.02, 0.0825f, 0.135f, 3, 215, 0, 0.3, 1.0f, 1.9f,
     100, 0, 2, 2, 0.2f, true, kKeep, 0.2f, false, 1, 1, 3.3f, 0.0f, true, true, 0, 0, false, 0},
    // The FAMAS has no zoom to leave: its secondary action would toggle the
    // burst mode, so its reload does not run it.
    {kWeaponFamas, 0.03, 0.3, 140, 0.03, 0.07, 0.02, 0.02, 0.0825f, 0, 3, 215, 0, 0.3, 1.0f, 1.1f,
     10000000, 0, 2, 2, 0.2f, true, kKeep, kKeep, false, 1, 1, 3.3f, 0.0f, false, true, 0, 0, true, 0},
    {kWeaponGalil, 0.04, 0.3, 140, 0.04, 0.07, 0.0375, 0.0375, 0.0875f, 0, 3, 200, 0, 0.35, 1.25f, 1.28f,
     10000000, 0, 2, 2, 0.2f, true, kKeep, kKeep, false, 1, 1, 2.45f, 0.2f, false, true, 0, 0, true, 0},
    {kWeaponM4A1, 0.035, 0.4, 140, 0.035, 0.07, 0.02, 0.025, 0.0875f, 0, 3, 220, 0, 0.3, 1.0f, 1.5f,
     100, kKeep, 12, 5, 0.2f, true, 1, 0.2f, true, 11, 4, 3.05f, 0.2f, false, true, 7, 0, false,
     kStateM4A1Silencer},
    {kWeaponSG552, 0.035, 0.45, 140, 0.035, 0.075, 0.02, 0.02, 0.0825f, 0.135f, 3, 220, 0, 0.3, 1.0f, 2.0f,
     100, 5, 2, 2, 0.2f, true, kKeep, 0.2f, false, 1, 1, 3.0f, 0.2f, true, true, 0, 0, false, 0},
    {kWeaponM249, 0.045, 0.5, 140, 0.045, 0.095, 0.03, 0.03, 0.1f, 0, 3, 175, 0, 0.4, 0.9f, 1.6f,
     100, 0, 4, 4, 0.2f, true, kKeep, 0.2f, false, 3, 3, 4.7f, 0.2f, false, true, 0, 0, false, 0},
    {kWeaponMAC10, 0, 0.375, 0, 0, 0, 0.03, 0.03, 0.07f, 0, 3, 200, 0, 0.6, 1.65f, 2.0f,
     100, 0, 2, 2, 0.15f, false, 0, 0.15f, false, 1, 1, 3.15f, 0.0f, false, false, 0, 0, false, 0},
    {kWeaponMP5N, 0, 0.2, 0, 0, 0, 0.04, 0.04, 0.075f, 0, 2, 1, 220.1, 0.45, 0.75f, 2.0f,
     100, 0, 2, 2, 0.0f, false, 0, 0.0f, false, 1, 1, 2.63f, 0.0f, false, false, 0, 0, false, 0},
    {kWeaponP90, 0, 0.3, 170, 0, 0.115, 0.045, 0.045, 0.066f, 0, 2, 175, 0, 0.45, 1.0f, 2.0f,
     100, 5, 2, 2, 0.2f, true, 0, 0.2f, false, 1, 1, 3.4f, 0.2f, false, false, 0, 0, false, 0},
    {kWeaponTMP, 0, 0.25, 0, 0, 0, 0.03, 0.03, 0.07f, 0, 3, 200, 0, 0.55, 1.4f, 2.0f,
     100, 5, 2, 2, 0.2f, true, 0, 0.2f, false, 1, 1, 2.12f, 0.2f, false, false, 0, 0, false, 0},
    {kWeaponUMP45, 0, 0.24, 0, 0, 0, 0.04, 0.04, 0.1f, 0, 2, 210, 0, 0.5, 1.0f, 2.0f,
     100, 0, 2, 2, 0.0f, false, 0, 0.0f, false, 1, 1, 3.5f, 0.0f, false, false, 0, 0, false, 0},
};

constexpr int kWaterHeadUnder = 3;
constexpr float kUnderWaterRetry = 0.15f;
constexpr float kFamasBurstCycle = 0.55f;
constexpr double kFamasSingleSpread = 0.01;
constexpr float kFamasBurstGap = 0.05f;
constexpr float kModeToggleDelay = 0.3f;
constexpr float kSilencerDelay = 2.0f;
constexpr int kSilencerRemoveAnim = 13;
constexpr int kSilencerAttachAnim = 6;
constexpr int kZoomFov = 55;
constexpr int kNoZoomFov = 90;
constexpr int kM4A1ReserveCounter = 2;
constexpr float kIdleRepeat = 20.0f;
constexpr float kAutoAimDegrees = 10.0f;

const AutomaticRules& RulesOf(const CBasePlayerWeapon& weapon) {
  for (const AutomaticRules& rules : kRules)
    if (rules.id == weapon.Traits().id) return rules;
  return kRules[0];
}

bool Silenced(const CBasePlayerWeapon& weapon, const AutomaticRules& rules) {
  return rules.silencerBit != 0 && (weapon.stateBits & rules.silencerBit) != 0;
}

// The zoom of the AUG and the SG552: 55 from 90, else back to 90.
void ToggleZoom(CBasePlayerWeapon& weapon) {
  CBasePlayer& player = *weapon.owner;
  player.fov = player.fov == kNoZoomFov ? kZoomFov : kNoZoomFov;
  player.entityVars->fov = static_cast<float>(player.fov);
  weapon.nextSecondaryAttack = kModeToggleDelay;
}

}  // namespace

void CAutomaticWeapon::InitInstance() {
  CBasePlayerWeapon::InitInstance();
  const AutomaticRules& rules = RulesOf(*this);
  if (rules.spawnAccuracy != kKeep) accuracy = rules.spawnAccuracy;
  if (rules.spawnDelayFire) delayFire = true;
  shotsFired = 0;
}

int CAutomaticWeapon::Equip() {
  const AutomaticRules& rules = RulesOf(*this);
  accuracy = rules.deployAccuracy;
  if (rules.deployResetsShots) shotsFired = 0;
  if (rules.deployDelayFire != kKeep) delayFire = rules.deployDelayFire != 0;
  if (Traits().id == kWeaponFamas) {
    famasBurstTime = 0.0f;
    famasBurstShots = 0;
  }
  const int anim = Silenced(*this, rules) ? rules.deployAnimSilenced : rules.deployAnim;
  return EquipModels(Traits().viewModel, nullptr, anim, nullptr);
}

void CAutomaticWeapon::PrimaryAction() {
  const AutomaticRules& rules = RulesOf(*this);
  if (rules.dryUnderWater && owner->entityVars->waterLevel == kWaterHeadUnder) {
    PlayDryFireSound();
    nextPrimaryAttack = kUnderWaterRetry;
    return;
  }
  const double acc = accuracy;
  double spread;
  float cycle = rules.cycle;
  if (!OwnerOnGround()) {
    spread = rules.airBase + rules.airScale * acc;
  } else if (rules.fastSpeed != 0 && OwnerHorizontalSpeed() > rules.fastSpeed) {
    spread = rules.fastBase + rules.fastScale * acc;
  } else {
    spread = (Silenced(*this, rules) ? rules.standScaleSilenced : rules.standScale) * acc;
    if (rules.zoomedCycle != 0 && owner->entityVars->fov != kNoZoomFov) cycle = rules.zoomedCycle;
  }
  Fire(static_cast<float>(spread), cycle, (stateBits & kStateFamasBurst) != 0);
}

void CAutomaticWeapon::Fire(float spread, float cycle, bool burst) {
  const AutomaticRules& rules = RulesOf(*this);
  const bool famasBurst = burst && Traits().id == kWeaponFamas;
  if (famasBurst) {
    cycle = kFamasBurstCycle;
    famasBurstShots = 0;
  } else if (Traits().id == kWeaponFamas) {
    spread = static_cast<float>(spread + kFamasSingleSpread);
  }

  delayFire = true;
  shotsFired = Predict_AddInt(shotsFired, 1);
  double gained;
  if (rules.divisorFloat != 0)
    gained = static_cast<double>(shotsFired) * shotsFired / rules.divisorFloat;
  else
    gained = static_cast<double>(Predict_ShotsPowerQuotient(shotsFired, rules.power, rules.divisor));
  accuracy = static_cast<float>(gained + rules.accuracyBase);
  if (accuracy > rules.accuracyCap) accuracy = rules.accuracyCap;

  if (StopOnEmptyClip()) return;
  TakeRound();
  if (Traits().id == kWeaponM4A1)
    owner->ammoCounters[kM4A1ReserveCounter] =
        Predict_AddInt(owner->ammoCounters[kM4A1ReserveCounter], -1);
  AimWithPunch();
  const Vec3 shot = owner->FireSpread(spread, true, owner->randomSeed);
  const Vec3& punch = owner->entityVars->punchAngle;
  const int bool1 = rules.eventBool1 == kKeep ? (Silenced(*this, rules) ? 1 : 0) : rules.eventBool1;
  PlayWeaponEvent(0, shot.x, shot.y, PunchParam(punch.x, rules.punchScale),
                  PunchParam(punch.y, rules.punchScale), bool1, 0);
  nextPrimaryAttack = nextSecondaryAttack = cycle;
  idleTime = rules.idleAfterShot;
  // The view kick of these weapons is not predicted (ApplyRecoil does nothing).

  if (famasBurst) {
    famasBurstShots += 1;
    burstSpread = spread;
    famasBurstTime = g_PredictionGlobals.time + kFamasBurstGap;
  }
}

void CAutomaticWeapon::StartReload() {
  const AutomaticRules& rules = RulesOf(*this);
  const int counter = Traits().reserveCounter;
  if (counter >= 0 && owner->ammoCounters[counter] < 1) return;
  const int anim = Silenced(*this, rules) ? rules.reloadAnimSilenced : rules.reloadAnim;
  if (StartClipReload(Traits().maxClip, anim, rules.reloadDelay) == 0) return;
  if (rules.reloadUnzooms && owner->fov != kNoZoomFov) SecondaryAction();
  accuracy = rules.reloadAccuracy;
  shotsFired = 0;
  if (rules.reloadClearsDelayFire) delayFire = false;
}

void CAutomaticWeapon::IdleTick() {
  ClearEmptySoundLatch();
  owner->AutoAimVector(kAutoAimDegrees);
  if (idleTime > 0.0f) return;
  const AutomaticRules& rules = RulesOf(*this);
  idleTime = kIdleRepeat;
  SendViewAnim(Silenced(*this, rules) ? rules.idleAnimSilenced : rules.idleAnim, false);
}

void CAUG::SecondaryAction() { ToggleZoom(*this); }

void CSG552::SecondaryAction() { ToggleZoom(*this); }

void CFamas::SecondaryAction() {
  stateBits ^= kStateFamasBurst;
  nextSecondaryAttack = kModeToggleDelay;
}

void CM4A1::SecondaryAction() {
  const bool removing = (stateBits & kStateM4A1Silencer) != 0;
  stateBits ^= kStateM4A1Silencer;
  SendViewAnim(removing ? kSilencerRemoveAnim : kSilencerAttachAnim, false);
  nextPrimaryAttack = nextSecondaryAttack = idleTime = kSilencerDelay;
}
