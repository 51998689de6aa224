// The sniper rifles: movement spreads, the zoom steps of the secondary action,
// the bolt-action rifles leaving the zoom for the shot (the post-frame logic
// restores it), and the automatic rifles' time-recovered accuracy and seeded
// view kick. Each rifle's numbers are a row of the table below.
#include "prediction_helpers.h"
#include "seed_random.h"
#include "weapon_classes.h"

namespace {

enum class LeaveZoom {
  kNo,
  kOwnerAndEntity,  // AWP
  kOwnerOnly,       // SCOUT: the entity fov keeps the zoom
};

struct SniperRules {
  WeaponId id;
  // Spread in the air, above fastSpeed, above slowSpeed (0: no such case),
  // ducking, otherwise; scaled by 1 - accuracy in the air, ducking and
  // otherwise when byInaccuracy is set.
  double air;
  double fastSpeed, fast;
  double slowSpeed, slow;
  double ducking, standing;
  bool byInaccuracy;
  float cycle;
  double unzoomedPenalty;  // added to the spread at fov 90
  LeaveZoom leaveZoom;
  // Accuracy from the time since the last shot: base + slope x seconds, at
  // most 0.98; slope 0: not used.
  double accuracyBase, accuracySlope;
  bool shotByInaccuracy;  // the shot's spread x (1 - accuracy)
  float eventFloatScale;
  int eventBool1;
  float idleAfterShot;
  float kickHigh;  // seeded pitch kick over [0.75, kickHigh]; 0: a fixed 2 degrees
  int deployAnim;
  float deployDelay;     // owner nextAttack and nextPrimaryAttack; 0: the default
  float deployAccuracy;  // negative: not set
  int secondZoom;        // the step after 40
  bool otherZoomResets;  // any other fov steps to 90 (else it stays)
  int reloadAnim;
  float reloadDelay;
  float reloadAccuracy;  // negative: not set
};

constexpr SniperRules kRules[] = {
    {kWeaponAWP, 0.85, 140, 0.25, 10, 0.1, 0, 0.001, false, 1.45f, 0.08, LeaveZoom::kOwnerAndEntity, 0,
     0, false, 1, 0, 2.0f, 0, 5, 1.45f, -1, 10, true, 4, 2.5f, -1},
    {kWeaponScout, 0.2, 170, 0.075, 0, 0, 0, 0.007, false, 1.25f, 0.025, LeaveZoom::kOwnerOnly, 0, 0,
     false, 1000, 0, 1.8f, 0, 4, 1.25f, -1, 15, false, 3, 2.0f, -1},
    {kWeaponG3SG1, 0.45, 0, 0.15, 0, 0, 0.035, 0.055, false, 0.25f, 0.025, LeaveZoom::kNo, 0.55, 0.3,
     true, 1, 0, 1.8f, 1.75f, 4, 0, 0.2f, 15, true, 3, 3.5f, 0.2f},
    {kWeaponSG550, 0.45, 0, 0.15, 0, 0, 0.04, 0.05, true, 0.25f, 0.025, LeaveZoom::kNo, 0.65, 0.35,
     false, 1, 5, 1.8f, 1.25f, 4, 0, -1, 15, false, 3, 3.35f, -1},
};

constexpr int kNoZoomFov = 90;
constexpr int kFirstZoomFov = 40;
constexpr float kZoomDelay = 0.3f;
constexpr float kDeploySecondaryDelay = 1.0f;
constexpr float kAccuracyCap = 0.98f;
constexpr float kPunchKick = 2.0f;
constexpr float kKickLow = 0.75f;
constexpr float kYawKick = 0.75f;
constexpr float kIdleRepeat = 60.0f;
constexpr float kAutoAimDegrees = 10.0f;

const SniperRules& RulesOf(const CBasePlayerWeapon& weapon) {
  for (const SniperRules& rules : kRules)
    if (rules.id == weapon.Traits().id) return rules;
  return kRules[0];
}

}  // namespace

void CSniperRifle::InitInstance() {
  CBasePlayerWeapon::InitInstance();
  if (RulesOf(*this).accuracySlope != 0) lastFireTime = 0.0f;
}

int CSniperRifle::Equip() {
  const SniperRules& rules = RulesOf(*this);
  if (rules.deployAccuracy >= 0) accuracy = rules.deployAccuracy;
  const int result = EquipModels(Traits().viewModel, nullptr, rules.deployAnim, nullptr);
  if (result != 0 && rules.deployDelay != 0) {
    owner->nextAttack = nextPrimaryAttack = rules.deployDelay;
    nextSecondaryAttack = kDeploySecondaryDelay;
  }
  return result;
}

void CSniperRifle::PrimaryAction() {
  const SniperRules& rules = RulesOf(*this);
  const double inaccuracy = rules.byInaccuracy ? 1.0f - accuracy : 1.0f;
  const double speed = OwnerHorizontalSpeed();
  double spread;
  if (!OwnerOnGround())
    spread = inaccuracy * rules.air;
  else if (speed > rules.fastSpeed)
    spread = rules.fast;
  else if (rules.slowSpeed != 0 && speed > rules.slowSpeed)
    spread = rules.slow;
  else if (OwnerDucking())
    spread = inaccuracy * rules.ducking;
  else
    spread = inaccuracy * rules.standing;
  Fire(static_cast<float>(spread), rules.cycle, false);
}

void CSniperRifle::Fire(float spread, float cycle, bool flag) {
  const SniperRules& rules = RulesOf(*this);
  EntityVarsRecord& vars = *owner->entityVars;
  if (vars.fov == kNoZoomFov) {
    spread = static_cast<float>(spread + rules.unzoomedPenalty);
  } else if (rules.leaveZoom != LeaveZoom::kNo) {
    owner->resumeZoom = true;
    owner->lastZoom = owner->fov;
    owner->fov = kNoZoomFov;
    if (rules.leaveZoom == LeaveZoom::kOwnerAndEntity) vars.fov = kNoZoomFov;
  }

  const float time = g_PredictionGlobals.time;
  if (rules.accuracySlope != 0) {
    if (lastFireTime != 0.0f) {
      const float since = time - lastFireTime;
      accuracy = static_cast<float>(rules.accuracyBase + rules.accuracySlope * since);
      if (accuracy > kAccuracyCap) accuracy = kAccuracyCap;
    } else {
      accuracy = kAccuracyCap;
    }
    lastFireTime = time;
  }

  if (StopOnEmptyClip()) return;
  TakeRound();
  AimWithPunch();
  const float shotSpread =
      rules.shotByInaccuracy ? static_cast<float>(spread * (1.0 - accuracy)) : spread;
  const unsigned seed = owner->randomSeed;
  const Vec3 shot = owner->FireSpread(shotSpread, true, seed);
  Vec3& punch = vars.punchAngle;
  const int pitch = PunchParam(punch.x, 100.0f);
  PlayWeaponEvent(0, shot.x * rules.eventFloatScale, shot.y * rules.eventFloatScale, pitch, pitch,
                  rules.eventBool1, 0);
  nextPrimaryAttack = nextSecondaryAttack = cycle;
  idleTime = rules.idleAfterShot;
  if (rules.kickHigh == 0) {
    punch.x -= kPunchKick;
  } else {
    const double kick = Predict_SeededFloat(seed + 4, kKickLow, rules.kickHigh);
    punch.x = static_cast<float>(punch.x - (kick + punch.x * 0.25));
    punch.y += Predict_SeededFloat(seed + 5, -kYawKick, kYawKick);
  }
}

void CSniperRifle::SecondaryAction() {
  const SniperRules& rules = RulesOf(*this);
  int& fov = owner->fov;
  if (fov == kNoZoomFov)
    fov = kFirstZoomFov;
  else if (fov == kFirstZoomFov)
    fov = rules.secondZoom;
  else if (fov == rules.secondZoom || rules.otherZoomResets)
    fov = kNoZoomFov;
  owner->entityVars->fov = static_cast<float>(fov);
  owner->SpeedChanged();
  nextSecondaryAttack = kZoomDelay;
}

void CSniperRifle::StartReload() {
  const SniperRules& rules = RulesOf(*this);
  const int counter = Traits().reserveCounter;
  if (counter >= 0 && owner->ammoCounters[counter] < 1) return;
  if (StartClipReload(Traits().maxClip, rules.reloadAnim, rules.reloadDelay) == 0) return;
  if (owner->entityVars->fov != kNoZoomFov) {
    // From the deepest zoom the next step is back to 90.
    owner->fov = rules.secondZoom;
    owner->entityVars->fov = static_cast<float>(rules.secondZoom);
    SecondaryAction();
  }
  if (rules.reloadAccuracy >= 0) accuracy = rules.reloadAccuracy;
}

void CSniperRifle::IdleTick() {
  ClearEmptySoundLatch();
  owner->AutoAimVector(kAutoAimDegrees);
  if (idleTime > 0.0f) return;
  idleTime = kIdleRepeat;
  SendViewAnim(0, false);
}
