// The weapon event handlers: one family that differs only in its row of
// kWeapons (angle step, view-model animation, shell, sound, pellets, spread,
// reach, bullet type, penetration), with the elites and the knife on their
// own. Every firing handler raises g_LocalShotCount for the local shooter.
#include "ammo.h"
#include "hud_manager.h"
#include "prediction_helpers.h"
#include "predicted_state.h"
#include "weapon_events.h"

namespace {

// Guns, elites and knife all use this channel, so an entity's next attack sound takes the same
// channel as its last.
constexpr int kGunChannel = 1;
constexpr int kViewModelBody = 2;
constexpr int kMuzzleFlashEffect = 2;
constexpr float kShellLife = 2.5f;
constexpr int kShellSoundType = 1;
constexpr float kRemoteShell[3] = {20.0f, -12.0f, 4.0f};  // forward, up, right
constexpr int kBurstBit = 2;                              // of g_CurWeaponState

// Names the kind of casing, which ShellModel turns into a model index. kNone makes FireWeapon skip
// the ejection altogether, as for the AWP, Scout, M3 and blowtorch.
enum class Shell { kNone, kRifle, kPistol, kShotgun };

// Both ends are included: RL(0, 1) can give 0 or 1, which EitherOf depends on.
int RL(int low, int high) { return g_Engine.RandomLong(low, high); }
// A missing m_RightHand counts as left-handed, so the leftHand offsets are used.
bool RightHanded() { return g_Hud.m_RightHand != nullptr && g_Hud.m_RightHand->value != 0.0f; }

// The rows below fill this by position, so adding or moving a field means changing each row, and
// the order of rightHand and leftHand is also built into SAME. The function members take the
// event, which lets a weapon vary with its state without a handler of its own.
struct WeaponEvent {
  float angleStep;                     // intParam1 and 2 over this adjust pitch and yaw
  int (*animation)(const EventArgs&);  // the local shooter's view-model sequence
  Shell shell;
  float rightHand[3];  // local shell offsets: forward, up, right with cl_righthand
  float leftHand[3];   // and without it
  const char* (*sound)(const EventArgs&);  // null: silent
  int pellets;
  float fixedSpread;  // above 0: both spread values; else floatParam1 and 2 over spreadScale
  float spreadScale;
  float distance;
  int bulletType;
  int penetration;
  bool (*muzzleFlash)(const EventArgs&);  // null: every local shot flashes
  // False for the blowtorch alone: it still animates and traces, but neither counts as a shot nor
  // flashes.
  bool fires;                             // counts toward the local shot count
  bool leftHandedShell;                   // ejects to the other side without cl_righthand
};

int Anim1To2(const EventArgs&) { return RL(1, 2); }
int Anim1To3(const EventArgs&) { return RL(1, 3); }
int Anim3To5(const EventArgs&) { return RL(3, 5); }
// Gives 3 to 5 like Anim3To5, but by asking the generator for 0 to 2.
int Anim3Plus0To2(const EventArgs&) { return 3 + RL(0, 2); }
// A nonzero boolParam1 selects the fixed sequence 3 in place of the random pair.
int AnimPistol(const EventArgs& a) { return a.boolParam1 != 0 ? 3 : RL(1, 2); }
// boolParam1 means silenced here, as in SoundM4a1, so the two must read the same field to match.
int AnimM4a1(const EventArgs& a) { return a.boolParam1 != 0 ? RL(1, 3) : RL(8, 10); }
int AnimBlowtorch(const EventArgs&) { return 1; }

// The shield is tested before burst mode and wins: with boolParam1 zero it gives 1 or 2 even in
// burst. Without a shield, burst gives 3 and single fire 5. A nonzero boolParam1 ignores burst and
// gives 3 with the shield, 6 without.
int AnimGlock18(const EventArgs& a) {
  const bool burst = (g_CurWeaponState & kBurstBit) != 0;
  if (a.boolParam1 == 0) return g_HoldingShield ? RL(1, 2) : burst ? 3 : 5;
  return g_HoldingShield ? 3 : 6;
}
int AnimP228(const EventArgs& a) {
  if (a.boolParam1 != 0) return g_HoldingShield ? 3 : 4;
  return g_HoldingShield ? RL(1, 2) : RL(1, 3);
}
// A held shield settles the choice before boolParam2 is looked at. Without it, boolParam2 picks
// the silenced set (1 to 3, or 4) or the unsilenced one (9 to 11, or 12), and boolParam1 picks the
// last of either set.
int AnimUsp(const EventArgs& a) {
  if (g_HoldingShield) return a.boolParam1 != 0 ? 3 : RL(1, 2);
  if (a.boolParam2 != 0) return a.boolParam1 != 0 ? 4 : RL(1, 3);
  return a.boolParam1 != 0 ? 12 : RL(9, 11);
}
bool UspFlashes(const EventArgs& a) { return !g_HoldingShield && a.boolParam2 != 0; }

// Two samples chosen by RL(0, 1).
template <const char* const* Samples>
const char* EitherOf(const EventArgs&) {
  return RL(0, 1) != 0 ? Samples[1] : Samples[0];
}
// Each instantiation is a plain function that fits WeaponEvent::sound. A string literal cannot be
// a template argument, which is why the samples below are named constexpr arrays.
template <const char* Sample>
const char* Only(const EventArgs&) {
  return Sample;
}

constexpr const char* kAk47[] = {"weapons/ak47-1.wav", "weapons/ak47-2.wav"};
constexpr const char* kDeagle[] = {"weapons/deagle-1.wav", "weapons/deagle-2.wav"};
constexpr const char* kFamas[] = {"weapons/famas-1.wav", "weapons/famas-2.wav"};
constexpr const char* kGalil[] = {"weapons/galil-1.wav", "weapons/galil-2.wav"};
constexpr const char* kM249[] = {"weapons/m249-1.wav", "weapons/m249-2.wav"};
constexpr const char* kMp5[] = {"weapons/mp5-1.wav", "weapons/mp5-2.wav"};
constexpr const char* kSg552[] = {"weapons/sg552-1.wav", "weapons/sg552-2.wav"};
constexpr const char* kTmp[] = {"weapons/tmp-1.wav", "weapons/tmp-2.wav"};
constexpr const char* kUspSilenced[] = {"weapons/usp1.wav", "weapons/usp2.wav"};
constexpr char kAug[] = "weapons/aug-1.wav";
constexpr char kAwp[] = "weapons/awp1.wav";
constexpr char kFiveseven[] = "weapons/fiveseven-1.wav";
constexpr char kG3sg1[] = "weapons/g3sg1-1.wav";
constexpr char kM3[] = "weapons/m3-1.wav";
constexpr char kMac10[] = "weapons/mac10-1.wav";
constexpr char kP228[] = "weapons/p228-1.wav";
constexpr char kP90[] = "weapons/p90-1.wav";
constexpr char kScout[] = "weapons/scout_fire-1.wav";
constexpr char kSg550[] = "weapons/sg550-1.wav";
constexpr char kUmp45[] = "weapons/ump45-1.wav";
constexpr char kXm1014[] = "weapons/xm1014-1.wav";
constexpr char kM60[] = "weapons/m60-1.wav";
constexpr char kElite[] = "weapons/elite_fire.wav";

// Tests the same burst bit as AnimGlock18, and here too a held shield cancels burst.
const char* SoundGlock18(const EventArgs&) {
  const bool burst = (g_CurWeaponState & kBurstBit) != 0;
  return burst && !g_HoldingShield ? "weapons/glock18-1.wav" : "weapons/glock18-2.wav";
}
const char* SoundM4a1(const EventArgs& a) {
  if (a.boolParam1 != 0) return "weapons/m4a1-1.wav";
  return RL(1, 2) == 2 ? "weapons/m4a1_unsil-2.wav" : "weapons/m4a1_unsil-1.wav";
}
// boolParam2 means silenced, matching AnimUsp. The random pair exists for the silenced sound
// alone.
const char* SoundUsp(const EventArgs& a) {
  return a.boolParam2 != 0 ? EitherOf<kUspSilenced>(a) : "weapons/usp_unsil-1.wav";
}

// Events carry their angle adjustments as integers, and the divisor sets their unit: with kNormal,
// 150 means 1.5 degrees.
constexpr float kNormal = 100.0f;
// The FAMAS, Galil and blowtorch use this much finer unit: 2500000 means 0.25 degrees. A row with
// the wrong divisor would be off by a factor of 100000.
constexpr float kFine = 10000000.0f;
// Being above 0, this makes FireWeapon ignore the spread in the event for both shotguns.
constexpr float kShotgunSpread = 0.0725f;

// Fills rightHand and leftHand from one triple, mirroring just the sideways part: SAME(20, -8, 10)
// gives {20, -8, 10} and {20, -8, -10}.
#define SAME(f, u, r) {f, u, r}, {f, u, -(r)}
// Read by position: hundredths of a degree, sequences 3 to 5, rifle casing, mirrored offsets, one
// of two samples, 1 pellet, spread taken from the event unscaled, reach 8192, bullet type 11,
// penetration 2, flash on local shots, counted, normal ejection side.
const WeaponEvent kAk47Event = {kNormal, Anim3To5, Shell::kRifle, SAME(20, -8, 10), EitherOf<kAk47>,
                                1, 0, 1, 8192, 11, 2, nullptr, true, false};
const WeaponEvent kAugEvent = {kNormal, Anim3To5, Shell::kRifle, SAME(17, -8, 14), Only<kAug>,
                               1, 0, 1, 8192, 12, 2, nullptr, true, false};
// Its penetration of 3 is the highest in these rows.
const WeaponEvent kAwpEvent = {kNormal, Anim1To3, Shell::kNone, SAME(0, 0, 0), Only<kAwp>,
                               1, 0, 1, 8192, 10, 3, nullptr, true, false};
const WeaponEvent kDeagleEvent = {kNormal, AnimPistol, Shell::kPistol, SAME(35, -11, 16),
                                  EitherOf<kDeagle>, 1, 0, 1, 8192, 13, 2, nullptr, true, false};
const WeaponEvent kFamasEvent = {kFine, Anim3To5, Shell::kRifle, SAME(17, -8, 14),
                                 EitherOf<kFamas>, 1, 0, 1, 8192, 12, 2, nullptr, true, false};
const WeaponEvent kFivesevenEvent = {kNormal, AnimPistol, Shell::kPistol, SAME(36, -14, 14),
                                     Only<kFiveseven>, 1, 0, 1, 8192, 14, 2, nullptr, true, false};
// The offsets are written out because the hands differ in the forward part as well, 17 against 20,
// which SAME cannot express. The SG550 does the same.
const WeaponEvent kG3sg1Event = {kNormal, Anim1To2, Shell::kRifle, {17, -8, 10}, {20, -8, -10},
                                 Only<kG3sg1>, 1, 0, 1, 8192, 11, 2, nullptr, true, false};
const WeaponEvent kGalilEvent = {kFine, Anim3Plus0To2, Shell::kRifle, SAME(20, -8, 10),
                                 EitherOf<kGalil>, 1, 0, 1, 8192, 12, 2, nullptr, true, false};
// Its reach of 4096 is half that of the other guns.
const WeaponEvent kGlock18Event = {kNormal, AnimGlock18, Shell::kPistol, SAME(36, -14, 14),
                                   SoundGlock18, 1, 0, 1, 4096, 1, 2, nullptr, true, false};
const WeaponEvent kM249Event = {kNormal, Anim1To2, Shell::kRifle, SAME(20, -10, 13),
                                EitherOf<kM249>, 1, 0, 1, 8192, 12, 2, nullptr, true, false};
// Nine pellets with the fixed spread, and no casing thrown by the shot itself.
const WeaponEvent kM3Event = {kNormal, Anim1To2, Shell::kNone, SAME(0, 0, 0), Only<kM3>,
                              9, kShotgunSpread, 1, 8192, 4, 1, nullptr, true, false};
const WeaponEvent kM4a1Event = {kNormal, AnimM4a1, Shell::kRifle, SAME(20, -8, 10), SoundM4a1,
                                1, 0, 1, 8192, 12, 2, nullptr, true, false};
const WeaponEvent kMac10Event = {kNormal, Anim3To5, Shell::kRifle, SAME(32, -9, 11), Only<kMac10>,
                                 1, 0, 1, 8192, 9, 2, nullptr, true, false};
const WeaponEvent kMp5nEvent = {kNormal, Anim3Plus0To2, Shell::kRifle, SAME(36, -10, 11),
                                EitherOf<kMp5>, 1, 0, 1, 8192, 1, 2, nullptr, true, false};
const WeaponEvent kP228Event = {kNormal, AnimP228, Shell::kPistol, SAME(36, -14, 14), Only<kP228>,
                                1, 0, 1, 8192, 15, 2, nullptr, true, false};
const WeaponEvent kP90Event = {kNormal, Anim3To5, Shell::kRifle, SAME(35, -16, 22), Only<kP90>,
                               1, 0, 1, 8192, 14, 2, nullptr, true, false};
// The event's spread is divided by 1000 here, so a floatParam1 of 50 becomes 0.05. Other rows that
// read the event's spread use it as sent.
const WeaponEvent kScoutEvent = {kNormal, Anim1To2, Shell::kNone, SAME(0, 0, 0), Only<kScout>,
                                 1, 0, 1000, 8192, 11, 2, nullptr, true, false};
const WeaponEvent kSg550Event = {kNormal, Anim1To2, Shell::kRifle, {17, -8, 10}, {20, -8, -10},
                                 Only<kSg550>, 1, 0, 1, 8192, 12, 2, nullptr, true, false};
const WeaponEvent kSg552Event = {kNormal, Anim3To5, Shell::kRifle, SAME(20, -8, 10),
                                 EitherOf<kSg552>, 1, 0, 1, 8192, 12, 2, nullptr, true, false};
const WeaponEvent kTmpEvent = {kNormal, Anim3To5, Shell::kPistol, SAME(32, -6, 11), EitherOf<kTmp>,
                               1, 0, 1, 8192, 1, 2, nullptr, true, false};
const WeaponEvent kUmp45Event = {kNormal, Anim3To5, Shell::kPistol, SAME(34, -10, 11),
                                 Only<kUmp45>, 1, 0, 1, 8192, 9, 2, nullptr, true, false};
const WeaponEvent kUspEvent = {kNormal, AnimUsp, Shell::kPistol, SAME(36, -14, 14), SoundUsp,
                               1, 0, 1, 8192, 9, 2, UspFlashes, true, false};
const WeaponEvent kXm1014Event = {kNormal, Anim1To2, Shell::kShotgun, SAME(22, -9, 11),
                                  Only<kXm1014>, 6, kShotgunSpread, 1, 8192, 4, 1, nullptr, true,
                                  false};
// Shares its shell offsets with the M249, and is the one row that asks for ejection to the other
// side when cl_righthand is off.
const WeaponEvent kM60Event = {kNormal, Anim1To2, Shell::kRifle, SAME(20, -10, 13), Only<kM60>,
                               1, 0, 1, 8192, 11, 2, nullptr, true, true};
// A 36 unit reach makes this a touch tool. The null sound skips PlayGunSound, which calls its
// function pointer without a test.
const WeaponEvent kBlowtorchEvent = {kFine, AnimBlowtorch, Shell::kNone, SAME(0, 0, 0), nullptr,
                                     1, 0, 1, 36, 16, 2, nullptr, false, false};
#undef SAME

// Looked up at each shot because the rows are constants that name just the kind, while the model
// indices are globals. The default covers kNone.
int ShellModel(Shell shell) {
  switch (shell) {
    case Shell::kRifle: return g_ShellModelRifle;
    case Shell::kPistol: return g_ShellModelPistol;
    case Shell::kShotgun: return g_ShellModelShotgun;
    default: return 0;
  }
}

// The bit is added with OR to keep other effects on the view model, which may be null. Call it for
// the local shooter alone, since it always touches this client's own view model.
void MuzzleFlash() {
  ClientEntity* view = g_Engine.GetViewModel();
  if (view != nullptr) view->curState.effects |= kMuzzleFlashEffect;
}

// The pitch varies from 94 to 109 so repeated shots do not sound identical. The sound function
// must not be null.
void PlayGunSound(const EventArgs& args, const char* (*sound)(const EventArgs&)) {
  const int pitch = 94 + RL(0, 15);
  g_Engine.EventApi->PlaySound(args.entityIndex, args.origin, kGunChannel, sound(args), 1.0f,
                               0.8f, 0, pitch);
}

// Mind the two orders: axes holds forward, right, up as AnglesToVectors writes them, while offsets
// holds forward, up, right. EV_ComputeShellEject fills the start position and velocity that the
// temp model is spawned with.
void EjectShell(const EventArgs& args, const Vec3& origin, const Vec3& velocity,
                const Vec3 (&axes)[3], const float offsets[3], bool leftHanded, int model) {
  Vec3 shellVelocity, shellOrigin;
  EV_ComputeShellEject(args, origin, velocity, shellVelocity, shellOrigin, axes[0], axes[1],
                       axes[2], offsets[0], offsets[1], offsets[2], leftHanded);
  const float angles[3] = {0.0f, 0.0f, args.angles[1]};
  g_Engine.EffectsApi->SpawnTempModel(&shellOrigin.x, &shellVelocity.x, angles, kShellLife, model,
                                      kShellSoundType);
}

// Runs one shot from its row: adjusted aim, then view-model effects for the local shooter, then
// casing, sound and trace for everyone. The aim comes first because the casing and the trace both
// use the axes built from it.
void FireWeapon(const EventArgs* in, const WeaponEvent& w) {
  if (in == nullptr) return;
  const EventArgs& args = *in;
  const Vec3 origin{args.origin[0], args.origin[1], args.origin[2]};
  const Vec3 velocity{args.velocity[0], args.velocity[1], args.velocity[2]};
  float angles[3] = {args.angles[0], args.angles[1], args.angles[2]};
  // The adjustment goes into a copy, leaving the event as it was. An intParam1 of -250 at step 100
  // lowers the pitch value by 2.5.
  angles[0] += static_cast<float>(args.intParam1) / w.angleStep;
  angles[1] += static_cast<float>(args.intParam2) / w.angleStep;
  Vec3 axes[3];
  g_Engine.AnglesToVectors(angles, &axes[0].x, &axes[1].x, &axes[2].x);

  const bool local = EV_IsLocalShooter(args.entityIndex);
  const float* offsets = kRemoteShell;
  if (local) {
    if (w.fires) ++g_LocalShotCount;
    // Outside the fires test, so the blowtorch animates as well.
    g_Engine.EventApi->WeaponAnimation(w.animation(args), kViewModelBody);
    if (w.fires && (w.muzzleFlash == nullptr || w.muzzleFlash(args))) MuzzleFlash();
    // Local casings are placed relative to the view model and depend on the hand it is drawn in.
    // Other shooters keep kRemoteShell.
    offsets = RightHanded() ? w.rightHand : w.leftHand;
  }
  if (w.shell != Shell::kNone)
    EjectShell(args, origin, velocity, axes, offsets, w.leftHandedShell && !RightHanded(),
               ShellModel(w.shell));
  if (w.sound != nullptr) PlayGunSound(args, w.sound);

  // The trace starts from the point EV_GunOrigin computes, not from the raw event origin that the
  // casing uses.
  Vec3 source;
  EV_GunOrigin(args, origin, source);
  float spread[2];
  // spreadScale is a divisor and must not be 0 in a row that leaves fixedSpread at 0.
  if (w.fixedSpread > 0.0f) {
    spread[0] = spread[1] = w.fixedSpread;
  } else {
    spread[0] = args.floatParam1 / w.spreadScale;
    spread[1] = args.floatParam2 / w.spreadScale;
  }
  // axes[0] is passed twice, once as the forward axis and once as the direction of fire.
  EV_TraceBullets(args.entityIndex, axes[0], axes[1], axes[2], w.pellets, source, axes[0], spread,
                  w.distance, w.bulletType, w.penetration);
}

}  // namespace

// These handlers only pair an event with its row. A null event is passed on, and FireWeapon
// returns at once.
void EV_Handle_ak47(EventArgs* args) { FireWeapon(args, kAk47Event); }
void EV_Handle_aug(EventArgs* args) { FireWeapon(args, kAugEvent); }
void EV_Handle_awp(EventArgs* args) { FireWeapon(args, kAwpEvent); }
void EV_Handle_deagle(EventArgs* args) { FireWeapon(args, kDeagleEvent); }
void EV_Handle_famas(EventArgs* args) { FireWeapon(args, kFamasEvent); }
void EV_Handle_fiveseven(EventArgs* args) { FireWeapon(args, kFivesevenEvent); }
void EV_Handle_g3sg1(EventArgs* args) { FireWeapon(args, kG3sg1Event); }
void EV_Handle_galil(EventArgs* args) { FireWeapon(args, kGalilEvent); }
void EV_Handle_glock18(EventArgs* args) { FireWeapon(args, kGlock18Event); }
void EV_Handle_m249(EventArgs* args) { FireWeapon(args, kM249Event); }
void EV_Handle_m3(EventArgs* args) { FireWeapon(args, kM3Event); }
void EV_Handle_m4a1(EventArgs* args) { FireWeapon(args, kM4a1Event); }
void EV_Handle_mac10(EventArgs* args) { FireWeapon(args, kMac10Event); }
void EV_Handle_mp5n(EventArgs* args) { FireWeapon(args, kMp5nEvent); }
void EV_Handle_p228(EventArgs* args) { FireWeapon(args, kP228Event); }
void EV_Handle_p90(EventArgs* args) { FireWeapon(args, kP90Event); }
void EV_Handle_scout(EventArgs* args) { FireWeapon(args, kScoutEvent); }
void EV_Handle_sg550(EventArgs* args) { FireWeapon(args, kSg550Event); }
void EV_Handle_sg552(EventArgs* args) { FireWeapon(args, kSg552Event); }
void EV_Handle_tmp(EventArgs* args) { FireWeapon(args, kTmpEvent); }
void EV_Handle_ump45(EventArgs* args) { FireWeapon(args, kUmp45Event); }
void EV_Handle_usp(EventArgs* args) { FireWeapon(args, kUspEvent); }
void EV_Handle_xm1014(EventArgs* args) { FireWeapon(args, kXm1014Event); }
void EV_Handle_m60(EventArgs* args) { FireWeapon(args, kM60Event); }
void EV_Handle_blowtorch(EventArgs* args) { FireWeapon(args, kBlowtorchEvent); }

void EV_Handle_elite_left(EventArgs* args) { EV_Handle_elite(args, false); }
void EV_Handle_elite_right(EventArgs* args) { EV_Handle_elite(args, true); }

// The elites keep the event's angles, animate by the fire rate in floatParam1
// and fire from 5 units to the side of the gun origin.
void EV_Handle_elite(EventArgs* in, bool rightGun) {
  if (in == nullptr) return;
  const EventArgs& args = *in;
  const Vec3 origin{args.origin[0], args.origin[1], args.origin[2]};
  const Vec3 velocity{args.velocity[0], args.velocity[1], args.velocity[2]};
  Vec3 axes[3];
  // The angles are used unadjusted because the elites' integers have other jobs: intParam1 is the
  // second spread value and intParam2 selects the animation.
  g_Engine.AnglesToVectors(args.angles, &axes[0].x, &axes[1].x, &axes[2].x);

  const bool local = EV_IsLocalShooter(args.entityIndex);
  // The sideways sign follows the gun that fired, -16 for the right and 16 for the left, and
  // cl_righthand is not consulted.
  const float localShell[3] = {35.0f, -11.0f, rightGun ? -16.0f : 16.0f};
  const float* offsets = kRemoteShell;
  if (local) {
    ++g_LocalShotCount;
    // Sequence 7 stays when intParam2 is 0, whatever the rate.
    int animation = 7;
    if (args.intParam2 != 0) {
      const float rate = args.floatParam1;
      // The thresholds are tested from the top, so the first match wins: 0.35 gives 4, and
      // anything below 0.2 gives 2.
      animation = rate >= 0.5f ? 6 : rate >= 0.4f ? 5 : rate >= 0.3f ? 4 : rate >= 0.2f ? 3 : 2;
    }
    // The right gun's sequences follow the left's in the same order: 2 to 7 become 8 to 13, so a
    // rate of 0.35 gives 10.
    if (rightGun) animation += 6;
    g_Engine.EventApi->WeaponAnimation(animation, kViewModelBody);
    MuzzleFlash();
    offsets = localShell;
  }
  EjectShell(args, origin, velocity, axes, offsets, false, g_ShellModelPistol);
  PlayGunSound(args, Only<kElite>);

  Vec3 source;
  EV_GunOrigin(args, origin, source);
  // Shifts the source in place along the right axis, so it must follow EV_GunOrigin, which fills
  // it. The left gun goes the other way.
  Math_MulAdd(&source, rightGun ? 5.0f : -5.0f, &axes[1], &source);
  // The second value travels as an integer in hundredths: 5 means 0.05.
  const float spread[2] = {args.floatParam2, static_cast<float>(args.intParam1) / 100.0f};
  EV_TraceBullets(args.entityIndex, axes[0], axes[1], axes[2], 1, source, axes[0], spread, 8192.0f,
                  1, 2);
}

// The event names the sequence directly in intParam1. There is no trace, flash or shot count here,
// and the swing sound plays for local and remote attackers alike.
void EV_Handle_knife(EventArgs* in) {
  if (in == nullptr) return;
  if (EV_IsLocalShooter(in->entityIndex))
    g_Engine.EventApi->WeaponAnimation(in->intParam1, kViewModelBody);
  const int pitch = 94 + RL(0, 15);
  g_Engine.EventApi->PlaySound(in->entityIndex, in->origin, kGunChannel, "weapons/knife_miss1.wav",
                               1.0f, 0.8f, 0, pitch);
}
