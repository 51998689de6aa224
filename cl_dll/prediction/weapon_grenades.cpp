// The hand grenades: the pin pulled by attack, the throw that the idle
// operation makes once the button is released (radio call, throw direction,
// one grenade less), the next grenade drawn or the weapon retired, and the
// riot shield toggle. The thrown grenade itself is not predicted.
#include "prediction_helpers.h"
#include "weapon_classes.h"

namespace {

struct GrenadeRules {
  WeaponId id;
  bool drawsNext;      // after a throw, draws the next grenade while any remain
  bool idleMayBeShort; // the idle period is 2.5 s instead of 10..15 s one time in four
};

constexpr GrenadeRules kRules[] = {
    {kWeaponFlashbang, false, true},
    {kWeaponHEGrenade, true, false},
    {kWeaponSmokeGrenade, true, true},
};

constexpr int kSpeedNormal = 250;
constexpr int kDeployAnim = 3;
constexpr int kPinAnim = 1;
constexpr int kThrowAnim = 2;
constexpr int kDrawNextAnim = 3;
constexpr int kShieldIdleAnim = 4;
constexpr int kShieldRaiseAnim = 5;
constexpr int kShieldLowerAnim = 6;
constexpr float kNoThrow = -1.0f;
constexpr float kHolsterDelay = 0.5f;
constexpr float kPinIdle = 0.5f;
constexpr float kThrowNextAttack = 0.5f;
constexpr float kThrowIdle = 0.75f;
constexpr float kLastThrowDelay = 0.5f;
constexpr float kShieldIdleRepeat = 20.0f;
constexpr float kShortIdle = 2.5f;
constexpr int kRadioPitch = 100;

const GrenadeRules& RulesOf(const CBasePlayerWeapon& weapon) {
  for (const GrenadeRules& rules : kRules)
    if (rules.id == weapon.Traits().id) return rules;
  return kRules[0];
}

float RandomIdle() { return g_PredictionEngineFuncs.RandomFloat(10.0f, 15.0f); }

}  // namespace

// The throw lifts a level view by 10 degrees and scales the rest so that
// straight up and straight down stay where they are.
float Predict_GrenadeThrowPitch(float pitch) {
  const double scale = pitch < 0 ? (90.0 - 10.0) / 90.0 : (90.0 + 10.0) / 90.0;
  return static_cast<float>(-10.0 + pitch * scale);
}

void CHandGrenade::InitInstance() {
  CBasePlayerWeapon::InitInstance();
  stateBits &= ~kStateShieldRaised;
  startThrowTime = 0.0f;
  releaseThrowTime = kNoThrow;
}

int CHandGrenade::CanEquip() { return PrimaryReserve() != 0 ? 1 : 0; }

int CHandGrenade::Equip() {
  stateBits &= ~kStateShieldRaised;
  releaseThrowTime = kNoThrow;
  speed = kSpeedNormal;
  owner->shieldDrawn = false;
  const char* model = Predict_HasShield() ? Traits().shieldViewModel : Traits().viewModel;
  return EquipModels(model, nullptr, kDeployAnim, nullptr);
}

void CHandGrenade::PutAway(int skipLocal) {
  owner->nextAttack = kHolsterDelay;
  startThrowTime = 0.0f;
  releaseThrowTime = kNoThrow;
}

void CHandGrenade::PrimaryAction() {
  if ((stateBits & kStateShieldRaised) != 0 || startThrowTime != 0.0f || PrimaryReserve() <= 0)
    return;
  releaseThrowTime = 0.0f;
  startThrowTime = g_PredictionGlobals.time;
  SendViewAnim(kPinAnim, false);
  idleTime = kPinIdle;
}

void CHandGrenade::SecondaryAction() {
  if (startThrowTime > 0.0f) return;
  ToggleShield(kShieldRaiseAnim, kShieldLowerAnim, true);
}

void CHandGrenade::IdleTick() {
  const float time = g_PredictionGlobals.time;
  if (releaseThrowTime == 0.0f && startThrowTime != 0.0f) releaseThrowTime = time;
  if (idleTime > 0.0f) return;

  const GrenadeRules& rules = RulesOf(*this);
  int& reserve = PrimaryReserve();
  if (startThrowTime != 0.0f) {
    // Played on every prediction of the throwing command, as the radio expects.
    Predict_EmitSound("%!MRAD_FIREINHOLE", "#Fire_in_the_hole", kRadioPitch);
    const EntityVarsRecord& vars = *owner->entityVars;
    const Vec3 angles{Predict_GrenadeThrowPitch(vars.viewAngles.x + vars.punchAngle.x),
                      vars.viewAngles.y + vars.punchAngle.y,
                      vars.viewAngles.z + vars.punchAngle.z};
    Predict_MakeAimVectors(&angles);
    SendViewAnim(kThrowAnim, false);
    startThrowTime = 0.0f;
    nextPrimaryAttack = kThrowNextAttack;
    idleTime = kThrowIdle;
    reserve = Predict_AddInt(reserve, -1);
    if (reserve <= 0) nextPrimaryAttack = nextSecondaryAttack = idleTime = kLastThrowDelay;
  } else if (releaseThrowTime > 0.0f) {
    startThrowTime = 0.0f;
    if (rules.drawsNext && reserve > 0) {
      SendViewAnim(kDrawNextAnim, false);
      idleTime = RandomIdle();
      releaseThrowTime = kNoThrow;
    } else {
      AfterLastUse();
    }
  } else if (reserve > 0) {
    const float r = g_PredictionEngineFuncs.RandomFloat(0.0f, 1.0f);
    if (Predict_HasShield()) {
      idleTime = kShieldIdleRepeat;
      if ((stateBits & kStateShieldRaised) != 0) SendViewAnim(kShieldIdleAnim, false);
    } else {
      idleTime = !rules.idleMayBeShort || r <= 0.75f ? RandomIdle() : kShortIdle;
      SendViewAnim(0, false);
    }
  }
}

int CHEGrenade::CanPutAway() { return startThrowTime == 0.0f ? 1 : 0; }
