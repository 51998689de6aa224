// The entity model's globals and the behaviour of the entity, monster, player
// and item classes. The prediction has no world: traces never hit, and the
// exported item and ammunition members do nothing in the client.
#include "prediction_entities.h"

#include <cstring>

#include "engine_api.h"
#include "module_exports.h"
#include "prediction_helpers.h"
#include "seed_random.h"

// Holds the shared state of the predicted weapon code and gives its entity classes their
// behaviour. Objects read and write their values through entityVars, which has to point to a
// record before most members are called. Predict_BindEngineFuncs fills the function table, and
// CBasePlayer::AimTarget depends on it. The base class sends think, touch, use and blocked calls
// to optional handlers, while the player passes spawn and death on to its active weapon.
EntityVarsRecord g_EntityVarsPool[kEntityVarsPoolSize] = {};
int g_EntityVarsUsed = 0;
PredictionGlobals g_PredictionGlobals = {};
const Vec3 g_PredictionZeroVector = {0.0f, 0.0f, 0.0f};
PredictionEngineFuncs g_PredictionEngineFuncs = {};
CBasePlayer g_LocalPlayer;

namespace {

constexpr int kEffectNoDraw = 128;
constexpr int kSolidBsp = 4;
constexpr int kMoveTypePush = 13;
constexpr int kDeadDead = 2;
constexpr int kUseToggle = 3;

Vec3 Sum(const Vec3& a, const Vec3& b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }

}  // namespace

// Copies the pointers as they are now, so g_Engine has to be filled first. Events and alerts go to
// the module's own functions instead of straight to the engine.
void Predict_BindEngineFuncs() {
  g_PredictionEngineFuncs.PrecacheEvent = g_Engine.PrecacheEvent;
  g_PredictionEngineFuncs.RandomFloat = g_Engine.RandomFloat;
  g_PredictionEngineFuncs.RandomLong = g_Engine.RandomLong;
  g_PredictionEngineFuncs.PlaybackEvent = Predict_PlaybackEvent;
  g_PredictionEngineFuncs.Alert = Predict_Alert;
}

void Predict_TraceLine(const Vec3* start, const Vec3* end, int ignoreMonsters,
                       CBaseEntity* ignore, PredictionTrace* out) {
  // Clearing comes first because it would wipe the fraction. The end position stays zero and is
  // not set to the requested end.
  std::memset(out, 0, sizeof(*out));
  out->fraction = 1.0f;
}

// ---- CBaseEntity ----------------------------------------------------------------

void CBaseEntity::HandleDeath() { entityVars->effects |= kEffectNoDraw; }

bool CBaseEntity::HasVelocity() {
  const Vec3& v = entityVars->velocity;
  return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f;
}

// Needs both a zero deadFlag and health above zero, so an entity with no health counts as dead
// even before its flag changes.
bool CBaseEntity::IsLiving() { return entityVars->deadFlag == 0 && entityVars->health > 0.0f; }

bool CBaseEntity::IsBrushSolid() {
  return entityVars->solid == kSolidBsp || entityVars->moveType == kMoveTypePush;
}

// Narrows IsBrushSolid to entities that take no damage, which leaves out breakable ones.
bool CBaseEntity::IsStaticBrush() { return IsBrushSolid() && entityVars->takeDamage == 0.0f; }

// A missing name on either side compares as the empty name.
bool CBaseEntity::HasTargetName(const char* name) {
  // Replacing null by an empty string keeps strcmp valid; an unnamed entity therefore matches a
  // null or empty name.
  const char* own = entityVars->targetName != nullptr ? entityVars->targetName : "";
  return std::strcmp(own, name != nullptr ? name : "") == 0;
}

// A null handler means nothing to do, so an entity without one can be called freely. The touch,
// use and blocked calls follow the same rule.
void CBaseEntity::CallThink() {
  if (think != nullptr) (this->*think)();
}

void CBaseEntity::CallTouch(CBaseEntity* other) {
  if (touch != nullptr) (this->*touch)(other);
}

void CBaseEntity::CallUse(CBaseEntity* activator, CBaseEntity* caller, int useType, float value) {
  if (use != nullptr) (this->*use)(activator, caller, useType, value);
}

void CBaseEntity::CallBlocked(CBaseEntity* other) {
  if (blocked != nullptr) (this->*blocked)(other);
}

// The midpoint of the absolute bounds: a box from z 0 to z 72 has its centre at 36.
Vec3 CBaseEntity::BoxCenter() {
  const Vec3 sum = Sum(entityVars->absMin, entityVars->absMax);
  return Vec3{sum.x / 2.0f, sum.y / 2.0f, sum.z / 2.0f};
}

Vec3 CBaseEntity::EyePoint() { return Sum(entityVars->origin, entityVars->viewOffset); }

Vec3 CBaseEntity::HearingPoint() { return Sum(entityVars->origin, entityVars->viewOffset); }

// The viewer's position is ignored here; CBasePlayer overrides this with a random height.
Vec3 CBaseEntity::AimTarget(const Vec3* from) { return BoxCenter(); }

void CBaseEntity::SUB_Remove() {}

// The entity is both activator and caller. Without a use handler the call has no effect.
void CBaseEntity::SUB_CallUseToggle() { CallUse(this, this, kUseToggle, 0.0f); }

// The second string is the mangled name, in which 11 and 10 are the lengths of the class and
// member names. Renaming the member or changing its parameters requires a new string.
CLIENT_EXPORT_MEMBER("CBaseEntity::SUB_Remove", "_ZN11CBaseEntity10SUB_RemoveEv");
CLIENT_EXPORT_MEMBER("CBaseEntity::SUB_CallUseToggle", "_ZN11CBaseEntity17SUB_CallUseToggleEv");

// ---- CBaseMonster, CBasePlayer ----------------------------------------------------

bool CBaseMonster::IsLiving() { return entityVars->deadFlag != kDeadDead; }

void CBasePlayer::InitInstance() {
  if (activeItem != nullptr) activeItem->Equip();
}

// Replaces the base version without calling it, so the player's no-draw bit is not set; the active
// weapon is put away instead.
void CBasePlayer::HandleDeath() {
  if (activeItem != nullptr) activeItem->PutAway(0);
}

// One second in the past makes DeadlinePassed true at once.
void CBasePlayer::ExpireDeadline() { deadline = g_PredictionGlobals.time - 1.0f; }

// Armed at time 100, the deadline is 130, and DeadlinePassed already returns 1 at exactly 130.
void CBasePlayer::ArmDeadline() { deadline = g_PredictionGlobals.time + 30.0f; }

int CBasePlayer::DeadlinePassed() { return g_PredictionGlobals.time >= deadline ? 1 : 0; }

// Goes back to the base rule past the looser one of CBaseMonster: with deadFlag 1 a monster still
// counts as living, but a player does not.
bool CBasePlayer::IsLiving() { return CBaseEntity::IsLiving(); }

// Adds a random share of the view offset to the box centre. An offset of 20 in z gives an aim
// point 10 to 22 above the centre, and it varies between calls.
Vec3 CBasePlayer::AimTarget(const Vec3* from) {
  const Vec3 center = BoxCenter();
  const float scale = g_PredictionEngineFuncs.RandomFloat(0.5f, 1.1f);
  const Vec3& ofs = entityVars->viewOffset;
  return Vec3{center.x + ofs.x * scale, center.y + ofs.y * scale, center.z + ofs.z * scale};
}

Vec3 CBasePlayer::GunPosition() {
  float viewOffset[3] = {0.0f, 0.0f, 0.0f};
  // Asks the engine for the view height instead of using the record's viewOffset, so both can
  // differ. The array starts at zero.
  g_Engine.EventApi->GetLocalViewHeight(viewOffset);
  const Vec3& o = entityVars->origin;
  return Vec3{o.x + viewOffset[0], o.y + viewOffset[1], o.z + viewOffset[2]};
}

Vec3 CBasePlayer::FireSpread(float spread, bool sharedSeed, unsigned seed) {
  return Predict_FireSpread(spread, sharedSeed, seed);
}

// ---- exported members that do nothing in the client ---------------------------------

void CBasePlayerItem::AttemptToMaterialize() {}
// The empty bodies give the export entries below a real function to name.
void CBasePlayerItem::DefaultTouch(CBaseEntity* other) {}
void CBasePlayerItem::DestroyItem() {}
void CBasePlayerItem::FallThink() {}
void CBasePlayerItem::Materialize() {}
void CBasePlayerAmmo::DefaultTouch(CBaseEntity* other) {}
void CBasePlayerAmmo::Materialize() {}
void CGrenade::C4Touch(CBaseEntity* other) {}

CLIENT_EXPORT_MEMBER("CBasePlayerItem::AttemptToMaterialize",
                     "_ZN15CBasePlayerItem20AttemptToMaterializeEv");
// The ending P11CBaseEntity encodes the pointer parameter, while members without parameters end in
// v.
CLIENT_EXPORT_MEMBER("CBasePlayerItem::DefaultTouch",
                     "_ZN15CBasePlayerItem12DefaultTouchEP11CBaseEntity");
CLIENT_EXPORT_MEMBER("CBasePlayerItem::DestroyItem", "_ZN15CBasePlayerItem11DestroyItemEv");
CLIENT_EXPORT_MEMBER("CBasePlayerItem::FallThink", "_ZN15CBasePlayerItem9FallThinkEv");
CLIENT_EXPORT_MEMBER("CBasePlayerItem::Materialize", "_ZN15CBasePlayerItem11MaterializeEv");
CLIENT_EXPORT_MEMBER("CBasePlayerAmmo::DefaultTouch",
                     "_ZN15CBasePlayerAmmo12DefaultTouchEP11CBaseEntity");
CLIENT_EXPORT_MEMBER("CBasePlayerAmmo::Materialize", "_ZN15CBasePlayerAmmo11MaterializeEv");
CLIENT_EXPORT_MEMBER("CGrenade::C4Touch", "_ZN8CGrenade7C4TouchEP11CBaseEntity");
