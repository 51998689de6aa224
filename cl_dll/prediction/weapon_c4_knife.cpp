// The C4 and the knife, predicted as far as view animations and timers go:
// the prediction has no world, so the knife's swings always miss and the C4's
// plant needs the owner's zone signal. Also the knife's exported members.
#include "module_exports.h"
#include "prediction_helpers.h"
#include "radio.h"
#include "weapon_classes.h"

namespace {

// Supplies the C4 and knife actions that the shared post-frame code calls. The C4 is a small state
// machine: holding attack calls PrimaryAction repeatedly, which starts, advances or completes a
// plant through arming, armedTime and plantAnimationShown, while a release leads to IdleTick,
// which abandons it. The knife turns each attack into a trace, an animation and new timers, and
// its secondary action is the shield toggle or, without a shield, a thrust.
constexpr int kFlagOnGround = 0x200;
constexpr int kZoneBombTarget = 2;  // zoneSignals: may plant here
constexpr float kHolsterDelay = 0.5f;
constexpr float kPlantTime = 3.0f;
constexpr float kDropAnimLead = 0.75f;
constexpr float kPlantRefused = 1.0f;
constexpr float kPlantAborted = 1.5f;
constexpr float kPlantStep = 0.3f;
constexpr int kC4IdleAnim = 0;
constexpr int kC4DrawAnim = 1;
constexpr int kC4DropAnim = 2;
constexpr int kC4ArmAnim = 3;

constexpr int kSpeedNormal = 250;
constexpr float kKnifeReach = 48.0f;
constexpr int kKnifeDeployAnim = 3;
constexpr int kSlashAnims[2] = {6, 7};  // by the parity of the swing count
constexpr int kShieldSlashAnim = 2;
constexpr int kThrustAnim = 5;
constexpr int kShieldRaiseAnim = 5;
constexpr int kShieldLowerAnim = 6;
constexpr float kSwingIdle = 2.0f;
constexpr float kSlashPrimary = 0.35f, kSlashSecondary = 0.5f;
constexpr float kShieldSlashPrimary = 1.0f, kShieldSlashSecondary = 1.2f;
constexpr float kThrustDelay = 1.0f;
constexpr float kKnifeIdleRepeat = 20.0f;
constexpr float kAutoAimDegrees = 10.0f;

float RandomIdle() { return g_PredictionEngineFuncs.RandomFloat(10.0f, 15.0f); }

// The swing's trace, 48 units along the view from the gun position. Nothing
// in the prediction is hit; the sound choice of a swing draws one random
// number whatever the outcome.
void TraceSwing(CBasePlayer& player) {
  // Must come first, because the forward vector read below is the one for this view. From (1, 2,
  // 20) facing (1, 0, 0), the trace ends at (49, 2, 20).
  Predict_MakeAimVectors(&player.entityVars->viewAngles);
  const Vec3 start = player.GunPosition();
  const Vec3& forward = g_PredictionGlobals.forward;
  const Vec3 end{start.x + forward.x * kKnifeReach, start.y + forward.y * kKnifeReach,
                 start.z + forward.z * kKnifeReach};
  PredictionTrace trace;
  Predict_TraceLine(&start, &end, 0, &player, &trace);
  g_PredictionEngineFuncs.RandomLong(0, 1);
}

}  // namespace

// ---- C4 ----

int CC4::Equip() {
  // Forgets any plant begun before the weapon was drawn, so the next attack starts a full three
  // seconds.
  arming = false;
  armedTime = 0.0f;
  if (Predict_HasShield()) shieldDeployed = true;
  return EquipModels(Traits().viewModel, nullptr, kC4DrawAnim, nullptr);
}

void CC4::PutAway(int skipLocal) {
  owner->nextAttack = kHolsterDelay;
  arming = false;
  shieldDeployed = false;
}

// One step of the plant, repeated every 0.3 s while attack stays held. A plant begun at time 10
// sets armedTime to 13: the drop animation is sent once from 12.25 on, and the first step at or
// after 13 completes the plant. Leaving the zone or the ground aborts it.
void CC4::PrimaryAction() {
  int& reserve = PrimaryReserve();
  if (reserve < 1) return;
  const bool inZone = (owner->zoneSignals & kZoneBombTarget) != 0;
  const bool onGround = (owner->entityVars->flags & kFlagOnGround) != 0;
  const float time = g_PredictionGlobals.time;
  if (!arming) {
    if (!inZone || !onGround) {
      nextPrimaryAttack = kPlantRefused;
      return;
    }
    arming = true;
    plantAnimationShown = false;
    armedTime = time + kPlantTime;
    SendViewAnim(kC4ArmAnim, false);
  } else if (!onGround || !inZone) {
    arming = false;
    nextPrimaryAttack = kPlantAborted;
    owner->SpeedChanged();
    // Once the drop animation has been shown the bomb has to be drawn again; before that,
    // returning to idle is enough.
    SendViewAnim(plantAnimationShown ? kC4DrawAnim : kC4IdleAnim, false);
    return;
  } else if (time >= armedTime) {
    arming = false;
    armedTime = 0.0f;
    PlayRadioSound("BOMBPL", 100);
    owner->SpeedChanged();
    // reserve refers to the owner's own ammo entry, so this spends the bomb. If it was the last,
    // the return skips the timers below.
    reserve = Predict_AddInt(reserve, -1);
    if (reserve <= 0) {
      AfterLastUse();
      return;
    }
  } else if (time >= armedTime - kDropAnimLead && !plantAnimationShown) {
    plantAnimationShown = true;
    SendViewAnim(kC4DropAnim, false);
  }
  nextPrimaryAttack = kPlantStep;
  idleTime = RandomIdle();
}

void CC4::IdleTick() {
  // Reached with the attack buttons up, so an unfinished plant is given up here. The idle handling
  // below still runs in the same call.
  if (arming) {
    arming = false;
    owner->SpeedChanged();
    nextPrimaryAttack = kPlantRefused;
    SendViewAnim(plantAnimationShown ? kC4DrawAnim : kC4IdleAnim, false);
  }
  if (idleTime > 0.0f) return;
  if (PrimaryReserve() <= 0) {
    AfterLastUse();
    return;
  }
  SendViewAnim(kC4DrawAnim, false);
  SendViewAnim(kC4IdleAnim, false);
}

// ---- knife ----

void CKnife::InitInstance() {
  CBasePlayerWeapon::InitInstance();
  stateBits &= ~kStateShieldRaised;
  // Keeps the shared post-frame code from taking the knife for a weapon with an empty clip, which
  // it recognises by a clip of 0.
  clip = -1;
}

int CKnife::Equip() {
  // Resets the whole shield state that ToggleShield changes, so the knife is drawn with the shield
  // lowered and at normal speed.
  stateBits &= ~kStateShieldRaised;
  swingCount = 0;
  speed = kSpeedNormal;
  owner->shieldDrawn = false;
  const char* model = Predict_HasShield() ? Traits().shieldViewModel : Traits().viewModel;
  return EquipModels(model, nullptr, kKnifeDeployAnim, nullptr);
}

void CKnife::PutAway(int skipLocal) { owner->nextAttack = kHolsterDelay; }

void CKnife::PrimaryAction() { Slash(true); }

// The trace runs for a repeated swing too, but only a first swing sends an animation and sets
// timers.
void CKnife::Slash(bool first) {
  TraceSwing(*owner);
  if (!first) return;
  if (Predict_HasShield()) {
    SendViewAnim(kShieldSlashAnim, false);
    nextPrimaryAttack = kShieldSlashPrimary;
    nextSecondaryAttack = kShieldSlashSecondary;
  } else {
    const int previous = swingCount;
    swingCount = Predict_AddInt(swingCount, 1);
    // Slashes alternate: counts 0, 1, 2 give animations 6, 7, 6. Comparing the remainder with 0
    // keeps the index valid for a negative count, whose remainder can be -1.
    SendViewAnim(kSlashAnims[previous % 2 == 0 ? 0 : 1], false);
    nextPrimaryAttack = kSlashPrimary;
    nextSecondaryAttack = kSlashSecondary;
  }
  idleTime = kSwingIdle;
}

void CKnife::Thrust(bool first) {
  TraceSwing(*owner);
  if (!first) return;
  SendViewAnim(kThrustAnim, false);
  nextPrimaryAttack = nextSecondaryAttack = kThrustDelay;
  idleTime = kSwingIdle;
}

void CKnife::SecondaryAction() {
  // ToggleShield returns false when the player has no shield, and only then does the knife thrust.
  if (!ToggleShield(kShieldRaiseAnim, kShieldLowerAnim, true)) Thrust(true);
}

void CKnife::IdleTick() {
  ClearEmptySoundLatch();
  owner->AutoAimVector(kAutoAimDegrees);
  // With the shield drawn no idle animation is sent, so the raised pose stays.
  if (idleTime > 0.0f || owner->shieldDrawn) return;
  idleTime = kKnifeIdleRepeat;
  SendViewAnim(0, false);
}

void CKnife::SwingAgain() { Slash(false); }

void CKnife::Smack() {}

// The second string is the mangled symbol of the member, so renaming it or giving it parameters
// means changing the string as well.
CLIENT_EXPORT_MEMBER("CKnife::SwingAgain", "_ZN6CKnife10SwingAgainEv");
CLIENT_EXPORT_MEMBER("CKnife::Smack", "_ZN6CKnife5SmackEv");
