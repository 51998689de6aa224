// The weapon prediction driver and its export. Values from the engine's
// records (ids, ammunition types, counters, timers) are outside input: ids are
// bounded before they index anything and float counters convert saturated.
#include "weapon_prediction.h"

#include <cmath>
#include <cstring>

#include "health.h"
#include "hud_manager.h"
#include "module_exports.h"
#include "observer_state.h"
#include "predicted_state.h"
#include "prediction_entities.h"
#include "prediction_helpers.h"
#include "view.h"
#include "weapon_classes.h"

// Runs one player command through the client's own weapon objects and writes the outcome into the
// engine's next state. HUD_PostRunCmd passes each command to Predict_RunWeapons, which prepares
// the objects once, loads player and weapons from the old state, runs the held weapon, handles a
// weapon switch and stores everything with its timers run down. The objects are shared between
// runs, so loading must come before any weapon code. g_FirstPrediction limits some effects, such
// as death handling and view animations, to runs where it is set. The health kept here starts at
// 0, so the first living state counts as a spawn.
int g_LastPredictedHealth = 0;

namespace {

bool g_WeaponsInitialised = false;

constexpr int kGameTypeNoWeapons = 2;  // the tzoner game directory
constexpr int kDeadFlagFrozen = 5;     // stops all weapon processing
constexpr int kStatusMayFire = 1;
constexpr int kStatusBit1 = 2;
constexpr int kStatusBombZone = 4;
constexpr int kStatusShield = 8;
constexpr int kWeaponEntries = 32;  // the to state entries the module owns
// Marks a pump timer that is not running; StoreWeapon leaves this exact value alone, as the floor
// would otherwise turn it into -1.
constexpr float kPumpOff = -9999.0f;
constexpr float kTimerFloor = -1.0f;
constexpr float kShortTimerFloor = -0.001f;
constexpr int kViewAnimBody = 2;

// Lists the same nine weapons that have a shieldViewModel in g_WeaponTraits, so the two must be
// changed together.
bool ShieldCapable(int id) {
  switch (id) {
    case kWeaponP228: case kWeaponHEGrenade: case kWeaponSmokeGrenade: case kWeaponFiveSeven:
    case kWeaponUSP: case kWeaponGlock18: case kWeaponFlashbang: case kWeaponDeagle:
    case kWeaponKnife:
      return true;
    default:
      return false;
  }
}

// The weapon object of an id from the engine; null for ids without one.
CBasePlayerWeapon* WeaponOf(int id) {
  return id >= 0 && id < kWeaponSlots ? g_WeaponsById[id] : nullptr;
}

void CopyVec3(const float* src, Vec3& dst) {
  dst.x = src[0];
  dst.y = src[1];
  dst.z = src[2];
}

void CopyVec3(const Vec3& src, float* dst) {
  dst[0] = src.x;
  dst[1] = src.y;
  dst[2] = src.z;
}

// Runs a timer down by d; a NaN timer fails the floor test and takes the floor.
float RunDown(float timer, float d, float floor) {
  // With d at 0.01, a timer of 0.2 becomes 0.19, while 0.005 would become -0.005 and is held at a
  // floor of -0.001.
  const float t = timer - d;
  return t >= floor ? t : floor;
}

// Several members travel under other names, such as lastFireTime in auxFloat and shotsFired in
// auxCount. StoreWeapon has to use the same pairs, or a value would change meaning between
// commands.
void LoadWeapon(CBasePlayerWeapon& w, const WeaponData& data) {
  w.clip = data.clip;
  w.nextPrimaryAttack = data.nextPrimaryAttack;
  w.nextSecondaryAttack = data.nextSecondaryAttack;
  w.idleTime = data.idleTime;
  w.inReload = data.inReload;
  w.inSpecialReload = data.inSpecialReload;
  w.lastFireTime = data.auxFloat;
  w.shotsFired = data.auxCount;
  w.stateBits = data.stateBits;
  w.swingCount = data.userInt1;
  w.startThrowTime = data.userFloat2;
  w.releaseThrowTime = data.userFloat3;
}

// Copies first and counts down second, so a timer set during this command is already shortened by
// it: 0.15 set in a 10 ms command is stored as 0.14. auxTimer and pumpTime are not copied from the
// weapon and run down from what the entry already holds.
void StoreWeapon(const CBasePlayerWeapon& w, WeaponData& data, float d) {
  data.clip = w.clip;
  data.nextPrimaryAttack = w.nextPrimaryAttack;
  data.nextSecondaryAttack = w.nextSecondaryAttack;
  data.idleTime = w.idleTime;
  data.inReload = w.inReload;
  data.inSpecialReload = w.inSpecialReload;
  data.nextReload = w.nextReload;
  data.userFloat2 = w.startThrowTime;
  data.userFloat3 = w.releaseThrowTime;
  data.userInt1 = w.swingCount;
  data.stateBits = w.stateBits;
  data.auxCount = w.shotsFired;
  data.auxFloat = w.lastFireTime;

  data.nextReload = RunDown(data.nextReload, d, kShortTimerFloor);
  data.auxTimer = RunDown(data.auxTimer, d, kTimerFloor);
  data.nextPrimaryAttack = RunDown(data.nextPrimaryAttack, d, kTimerFloor);
  data.nextSecondaryAttack = RunDown(data.nextSecondaryAttack, d, kShortTimerFloor);
  data.idleTime = RunDown(data.idleTime, d, kShortTimerFloor);
  if (data.pumpTime != kPumpOff) data.pumpTime = RunDown(data.pumpTime, d, kTimerFloor);
}

}  // namespace

void Predict_PreparePlayer(CBasePlayer* player) {
  // Set-up takes 30 of the 32 records; a record is never taken twice.
  if (g_EntityVarsUsed >= kEntityVarsPoolSize) return;
  EntityVarsRecord* vars = &g_EntityVarsPool[g_EntityVarsUsed++];
  *vars = EntityVarsRecord{};
  player->entityVars = vars;
  player->LoadResources();
  player->InitInstance();
}

void Predict_PrepareWeapon(CBasePlayerWeapon* weapon, CBasePlayer* owner) {
  // A weapon that gets no record is not entered in the tables, so WeaponOf returns null for it and
  // it is not predicted.
  if (g_EntityVarsUsed >= kEntityVarsPoolSize) return;
  EntityVarsRecord* vars = &g_EntityVarsPool[g_EntityVarsUsed++];
  *vars = EntityVarsRecord{};
  weapon->entityVars = vars;
  weapon->LoadResources();
  weapon->InitInstance();
  // Set only after InitInstance, so an override of that method must not rely on the owner.
  weapon->owner = owner;
  WeaponInfo info{};
  weapon->FillWeaponInfo(&info);
  if (info.id >= 0 && info.id < kWeaponSlots) {
    g_WeaponsById[info.id] = weapon;
    g_WeaponInfoTable[info.id] = info;
  }
}

void Predict_InitWeapons() {
  if (g_WeaponsInitialised) return;
  // Set before the work is done, so set-up is attempted once and not repeated on later commands.
  g_WeaponsInitialised = true;
  g_PredictionGlobals = PredictionGlobals{};
  g_PredictionGlobals.time = g_Engine.GetClientTime();
  Predict_BindEngineFuncs();
  Predict_PreparePlayer(&g_LocalPlayer);
  // The player is ready by now but the object table stays empty, so each run ends at the test for
  // a held weapon.
  if (g_Hud.m_GameType == kGameTypeNoWeapons) return;
  for (CBasePlayerWeapon* weapon : g_PredictionWeapons) Predict_PrepareWeapon(weapon, &g_LocalPlayer);
}

// Reads from the old state and writes to the new one. It has two exits, without a held weapon and
// at the end, and both must clear g_PredictedState, which would otherwise keep pointing at the
// caller's record.
void Predict_RunWeapons(LocalState* from, LocalState* to, UserCommand* cmd, double time,
                        unsigned randomSeed) {
  Predict_InitWeapons();
  g_PredictionGlobals.time = static_cast<float>(time);
  CBasePlayer& player = g_LocalPlayer;
  EntityVarsRecord& vars = *player.entityVars;
  const ClientData& client = from->client;

  const int heldId = client.weaponId;
  CBasePlayerWeapon* held = WeaponOf(heldId);

  g_PredictedState = to;
  // Comes before the held-weapon test, so a death or spawn is noticed even with no weapon in hand.
  // Repeated predictions skip it and don't handle the same death twice.
  if (g_FirstPrediction != 0) {
    const float health = to->client.health;
    if (health <= 0.0f && g_LastPredictedHealth > 0)
      player.HandleDeath();
    else if (health > 0.0f && g_LastPredictedHealth <= 0)
      player.InitInstance();
    g_LastPredictedHealth = Predict_FloatToInt(health);
  }
  if (held == nullptr) {
    g_PredictedState = nullptr;
    return;
  }

  // Loads all weapons, not just the held one, because a selection may equip another and each
  // object is written back at the end.
  for (int id = 0; id < kWeaponEntries; ++id)
    if (CBasePlayerWeapon* w = WeaponOf(id)) LoadWeapon(*w, from->weapons[id]);

  const float ammoType = client.userVector4[0];
  // Compared as a float before conversion, so a NaN or a huge value fails the test and type 0 is
  // used without touching the ammo array.
  if (ammoType >= 0.0f && ammoType < static_cast<float>(kAmmoTypes)) {
    held->primaryAmmoType = Predict_FloatToInt(ammoType);
    player.ammo[held->primaryAmmoType] = Predict_FloatToInt(client.userVector4[1]);
  } else {
    held->primaryAmmoType = 0;
  }

  g_CurWeaponState = held->stateBits;

  player.randomSeed = randomSeed;
  player.oldButtons = from->playerState.oldButtons;
  const int buttons = cmd->buttons;
  // Bits that differ from the last command. With old buttons 1 and new buttons 3, changed is 2,
  // pressed is 2 and released is 0.
  const int changed = player.oldButtons ^ buttons;
  player.buttonsPressed = buttons & changed;
  player.buttonsReleased = ~buttons & changed;

  CopyVec3(cmd->viewAngles, vars.viewAngles);
  CopyVec3(client.origin, vars.origin);
  vars.buttons = buttons;
  CopyVec3(client.velocity, vars.velocity);
  vars.deadFlag = client.deadFlag;
  vars.waterLevel = client.waterLevel;
  vars.maxSpeed = client.maxSpeed;
  CopyVec3(client.punchAngles, vars.punchAngle);
  vars.fov = client.fov;
  // The owner's own field of view too, so the zoom rules start from the real one.
  player.fov = Predict_FloatToInt(client.fov);
  vars.weaponAnim = client.weaponAnim;
  vars.viewModel = client.viewModel;
  vars.flags = client.flags;
  player.nextAttack = client.nextAttack;

  g_PlayerFlags = vars.flags;
  CopyVec3(vars.velocity, g_PlayerVelocity);
  // The squares are summed as doubles, so large velocities don't overflow a float before the root
  // is taken.
  g_PlayerSpeed = static_cast<float>(
      std::sqrt(static_cast<double>(vars.velocity.x) * vars.velocity.x +
                static_cast<double>(vars.velocity.y) * vars.velocity.y +
                static_cast<double>(vars.velocity.z) * vars.velocity.z));
  g_PlayerWaterLevel = vars.waterLevel;

  // Entries 0 to 3 come from ammo1 to ammo4, 4 to 6 from userVector2 and 7 to 9 from userVector3.
  // The write-back below uses the same layout, and the reserveCounter values in the traits index
  // it.
  const int counters[10] = {
      client.ammo1, client.ammo2, client.ammo3, client.ammo4,
      Predict_FloatToInt(client.userVector2[0]), Predict_FloatToInt(client.userVector2[1]),
      Predict_FloatToInt(client.userVector2[2]), Predict_FloatToInt(client.userVector3[0]),
      Predict_FloatToInt(client.userVector3[1]), Predict_FloatToInt(client.userVector3[2])};
  std::memcpy(player.ammoCounters, counters, sizeof(counters));

  if (const ClientEntity* local = g_Engine.GetLocalPlayer()) {
    CopyVec3(client.origin, vars.origin);
    CopyVec3(local->angles, vars.angles);
    // Replaces the command's view angles set above when the engine has a local player.
    CopyVec3(g_ViewAngles, vars.viewAngles);
  }

  const int status = client.userInt3;
  player.canShoot = (status & kStatusMayFire) != 0;
  g_StatusBit1Clear = (status & kStatusBit1) == 0 ? 1 : 0;
  g_InBombZone = (status & kStatusBombZone) != 0 ? 1 : 0;
  // The shield bit alone is not enough: with a weapon such as the AK47 in hand the shield doesn't
  // count as held.
  g_HoldingShield = (status & kStatusShield) != 0 && ShieldCapable(heldId);
  g_HoldingKnife = heldId == kWeaponKnife;

  if (heldId != 0) player.activeItem = held;

  if (vars.deadFlag != kDeadFlagFrozen && !IsLocalPlayerDead() && vars.viewModel != 0 &&
      g_ObserverMode == 0 && player.nextAttack <= 0.0f)
    held->PostFrame();

  to->client.weaponId = heldId;

  // Bounded before it indexes anything: the selection byte can name 255.
  const int select = cmd->weaponSelect;
  // Zero means no selection. The old state's entry must also carry the selected id, so a weapon
  // absent from that state can't be drawn.
  if (select != 0 && select <= kMaxWeaponId && vars.deadFlag != kDeadFlagFrozen &&
      from->weapons[select].weaponId == select) {
    CBasePlayerWeapon* chosen = WeaponOf(select);
    if (chosen != nullptr && chosen != held) {
      // The old weapon is put away before activeItem changes, and lastItem remembers it.
      if (player.activeItem != nullptr) player.activeItem->PutAway(0);
      player.lastItem = player.activeItem;
      player.activeItem = chosen;
      chosen->Equip();
      to->client.weaponId = select;
    }
  }

  ClientData& out = to->client;
  out.viewModel = vars.viewModel;
  out.fov = vars.fov;
  out.weaponAnim = vars.weaponAnim;
  out.maxSpeed = vars.maxSpeed;
  CopyVec3(vars.punchAngle, out.punchAngles);
  out.nextAttack = player.nextAttack;
  out.ammo1 = player.ammoCounters[0];
  out.ammo2 = player.ammoCounters[1];
  out.ammo3 = player.ammoCounters[2];
  out.ammo4 = player.ammoCounters[3];
  for (int i = 0; i < 3; ++i) {
    out.userVector2[i] = static_cast<float>(player.ammoCounters[4 + i]);
    out.userVector3[i] = static_cast<float>(player.ammoCounters[7 + i]);
  }
  out.userInt3 = client.userInt3;

  // Sent only when it differs from the current view animation, so an unchanged one is not sent
  // again.
  if (g_FirstPrediction != 0 && out.weaponAnim != Predict_ViewAnim())
    Predict_SetViewAnim(out.weaponAnim, out.weaponId, kViewAnimBody, true);

  // Still describes the weapon held at the start of the command, even if a switch has just
  // happened. A type outside the array is reported as -1 with no rounds.
  if (held->primaryAmmoType >= kAmmoTypes || held->primaryAmmoType < 0) {
    out.userVector4[0] = -1.0f;
    out.userVector4[1] = 0.0f;
  } else {
    out.userVector4[0] = static_cast<float>(held->primaryAmmoType);
    out.userVector4[1] = static_cast<float>(player.ammo[held->primaryAmmoType]);
  }

  // A float division: a 255 ms command runs the timers down by 0.255.
  const float d = static_cast<float>(cmd->msec) / 1000.0f;
  for (int id = 0; id < kWeaponEntries; ++id) {
    const CBasePlayerWeapon* w = WeaponOf(id);
    if (w == nullptr)
      std::memset(&to->weapons[id], 0, sizeof(WeaponData));
    else
      StoreWeapon(*w, to->weapons[id], d);
  }
  out.nextAttack = RunDown(out.nextAttack, d, kShortTimerFloor);

  g_PredictedState = nullptr;
}

CLIENT_EXPORT void HUD_PostRunCmd(LocalState* from, LocalState* to, UserCommand* cmd, int runFuncs,
                                  double time, unsigned randomSeed) {
  if (from == nullptr || to == nullptr || cmd == nullptr) return;
  // Must be set before the run, which reads it to decide on death handling and view animations.
  g_FirstPrediction = runFuncs;
  Predict_RunWeapons(from, to, cmd, time, randomSeed);
  // Replaces the field of view that the run has just written with g_ServerFov.
  to->client.fov = g_ServerFov;
  // Only a first prediction publishes its sequences, angles and origin, so running an old command
  // again doesn't overwrite them.
  if (g_FirstPrediction != 0) {
    g_PredictedGaitSequence = to->playerState.gaitSequence;
    g_PredictedSequence = to->playerState.sequence;
    std::memcpy(g_PredictedViewAngles, cmd->viewAngles, sizeof(g_PredictedViewAngles));
    std::memcpy(g_PredictedOrigin, to->playerState.origin, sizeof(g_PredictedOrigin));
  }
}
