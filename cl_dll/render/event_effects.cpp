// The effects every weapon event shares: who shot, where the gun is, shell
// ejection, bullet traces with wall penetration, impact sounds by material,
// ricochets and decals, sparks, wall smoke and player corpses. Owns the corpse
// slots, the decal-reset time, the wall-smoke drift and the shell models.
#include <cmath>
#include <cstring>
#include <iterator>

#include "hud_manager.h"
#include "observer_state.h"
#include "player_move.h"
#include "predicted_state.h"
#include "str_util.h"
#include "weapon_events.h"

// Turns weapon events into shells, bullet holes, sounds, smoke and corpses. EV_TraceBullets
// follows each shot through walls; at every entry hit EV_ImpactTextureSound plays the surface
// sound and returns a material letter and a sky flag, from which EV_GunshotImpact makes the
// ricochet, decal, sparks and smoke. Puffs and corpses are temporary entities whose hit and think
// callbacks, installed here, are run later by the update in entity_hooks.cpp. All drifting puffs
// share one drift state, and a corpse slot has to be checked with EV_CorpseStillTracked before its
// pointer is trusted.
int g_ShellModelRifle;
int g_ShellModelPistol;
int g_ShellModelShotgun;
float g_DecalResetTime;
TempEntity* g_CorpseSlots[kCorpseSlots];

namespace {

constexpr int kSolidBsp = 4;
constexpr int kMoveTypePushStep = 13;
constexpr int kBulletBuckshot = 4;
constexpr int kPointHull = 2;
constexpr int kImpactChannel = 6;
// The same bit as kTeClientThink in entity_hooks.cpp: without it the update never calls a puff's
// think callback.
constexpr int kTeSmokeAnimated = 0x80000;
// In the flags of entity_hooks.cpp this is world collision, fade-out, sprite animation,
// persistence, client think and holding the last frame. No gravity bit is among them, so
// CorpseThink does the sinking.
constexpr int kCorpseFlags = 0x1821A0;
// A real engine's draws leave the disc loop almost at once; a bounded loop
// keeps a broken random source from hanging the frame.
constexpr int kMaxBuckshotDraws = 16;

// The die time each tracked corpse was given, to tell it from a reused record.
float g_CorpseDieTimes[kCorpseSlots];

struct WallSmokeDrift {
  float amount[2];   // x, y
  bool positive[2];  // drift direction per axis
};
// One state for all puffs, so they drift the same way and a change of direction reaches them
// together.
WallSmokeDrift g_Drift = {{0.0f, 0.0f}, {true, true}};

// Shared buffer behind EV_ChooseDecalName's result; the next call overwrites it, so a caller must
// use the name before choosing another.
char g_DecalName[32];

EventApi& Events() { return *g_Engine.EventApi; }
EffectsApi& Effects() { return *g_Engine.EffectsApi; }

// A missing variable reads as 0, which switches the effect it controls off.
float Setting(const ConsoleVariable* var) { return var != nullptr ? var->value : 0.0f; }

Vec3 Vec(const float* v) { return Vec3{v[0], v[1], v[2]}; }

bool IsZero(const Vec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// In-eye observing: the observed player's own shots are the "local" ones.
bool InEyeObserver() {
  // Mode 4 always counts as in-eye; with the inset set to 3 any other non-zero mode does too. Mode
  // 0 never does, whatever the inset setting is.
  return g_ObserverMode == 4 ||
         (g_ObserverMode != 0 && g_Engine.GetCvarFloat("spec_pip_internal") == 3.0f);
}

bool IsPlayer(int entityIndex) { return entityIndex >= 1 && entityIndex <= g_Engine.GetMaxClients(); }

// The 0-based player slot of a shooter; -1 (every player) for an index from
// the server that names no player, which also keeps index - 1 from overflowing.
int PlayerSlot(int entityIndex) { return IsPlayer(entityIndex) ? entityIndex - 1 : -1; }

// Height of the gun above the shooter's origin. The local shooter gets the engine's actual view
// height, others a fixed one: with the origin at z 100, a standing player fires from 117 and a
// ducking one from 112. Shooters that are not players keep the standing value.
Vec3 ViewOffset(const EventArgs& args, bool mayUseLocalHeight) {
  Vec3 offset{0.0f, 0.0f, 17.0f};
  if (!IsPlayer(args.entityIndex)) return offset;
  if (mayUseLocalHeight && EV_IsLocalShooter(args.entityIndex)) {
    Events().GetLocalViewHeight(&offset.x);
  } else if (args.ducking == 1) {
    offset = Vec3{0.0f, 0.0f, 12.0f};
  }
  return offset;
}

// count must equal the number of names filled in, since the random pick uses it as its range and
// the unused entries are null.
struct ImpactSounds {
  char letter;
  const char* samples[6];
  int count;
  float volume;
};

// Kept outside the table because it is also the fallback: letters without an entry, including 0
// for an unknown surface, get these sounds.
const ImpactSounds kConcreteSounds = {
    'C', {"player/pl_step1.wav", "player/pl_step2.wav"}, 2, 0.9f};
const ImpactSounds kImpactSounds[] = {
    {'D', {"player/pl_dirt1.wav", "player/pl_dirt2.wav", "player/pl_dirt3.wav"}, 3, 0.9f},
    {'F', {"weapons/bullet_hit1.wav", "weapons/bullet_hit2.wav"}, 2, 1.0f},
    {'G', {"player/pl_grate1.wav", "player/pl_grate4.wav"}, 2, 0.9f},
    {'M', {"player/pl_metal1.wav", "player/pl_metal2.wav"}, 2, 0.9f},
    {'N',
     {"player/pl_snow1.wav", "player/pl_snow2.wav", "player/pl_snow3.wav", "player/pl_snow4.wav",
      "player/pl_snow5.wav", "player/pl_snow6.wav"},
     6,
     0.7f},
    {'P', {"debris/glass1.wav", "debris/glass2.wav", "debris/glass3.wav"}, 3, 0.8f},
    {'Y', {"debris/glass1.wav", "debris/glass2.wav", "debris/glass3.wav"}, 3, 0.8f},
    {'S',
     {"player/pl_slosh1.wav", "player/pl_slosh3.wav", "player/pl_slosh2.wav",
      "player/pl_slosh4.wav"},
     4,
     0.9f},
    {'T',
     {"player/pl_tile1.wav", "player/pl_tile3.wav", "player/pl_tile2.wav", "player/pl_tile4.wav"},
     4,
     0.8f},
    {'V', {"player/pl_duct1.wav", "player/pl_duct1.wav"}, 2, 0.5f},
    {'W', {"debris/wood1.wav", "debris/wood2.wav", "debris/wood3.wav"}, 3, 0.9f},
};

const ImpactSounds& ImpactSoundsOf(char letter) {
  for (const ImpactSounds& s : kImpactSounds)
    if (s.letter == letter) return s;
  return kConcreteSounds;
}

struct SmokeGroup {
  const char* sprites[4];
  int count;
};
// Indexed by SmokePuff::group, so the order matters to callers. Group 0 is also treated specially
// in EV_SmokePuff, where it does not inherit the player's velocity.
const SmokeGroup kSmokeGroups[] = {
    {{"sprites/wall_puff1.spr", "sprites/wall_puff2.spr", "sprites/wall_puff3.spr",
      "sprites/wall_puff4.spr"},
     4},
    {{"sprites/rifle_smoke1.spr", "sprites/rifle_smoke2.spr", "sprites/rifle_smoke3.spr"}, 3},
    {{"sprites/pistol_smoke1.spr", "sprites/pistol_smoke2.spr"}, 2},
    {{"sprites/black_smoke1.spr", "sprites/black_smoke2.spr", "sprites/black_smoke3.spr",
      "sprites/black_smoke4.spr"},
     4},
};

// ---- wall smoke callbacks ----

void RiseVelocity(TempEntity* te) {
  float* v = te->entity.baseline.origin;
  // Past frame 7 each call damps the sideways speed by 3 percent and pulls the rise toward 0.7 /
  // 0.03, about 23 units per second: a rise of 10 becomes 10.4. Faster puffs slow toward the same
  // value after being capped at 70.
  if (te->entity.curState.frame > 7.0f) {
    v[0] *= 0.97f;
    v[1] *= 0.97f;
    v[2] = v[2] * 0.97f + 0.7f;
    if (v[2] > 70.0f) v[2] = 70.0f;
  }
}

void SmokeRiseThink(TempEntity* te, float frameTime, float clientTime) { RiseVelocity(te); }

void SmokeDriftThink(TempEntity* te, float frameTime, float clientTime) {
  RiseVelocity(te);
  if (te->entity.curState.frame <= 6.0f) return;
  float* v = te->entity.baseline.origin;
  // Grows once per call and not per second, and every drifting puff past frame 6 adds to it, so
  // more puffs make the drift build up faster.
  for (float& amount : g_Drift.amount) {
    amount += 0.075f;
    if (amount > 5.0f) amount = 5.0f;
  }
  v[0] += g_Drift.positive[0] ? g_Drift.amount[0] : -g_Drift.amount[0];
  v[1] += g_Drift.positive[1] ? g_Drift.amount[1] : -g_Drift.amount[1];
  for (int axis : {1, 0}) {
    // Each axis has a 1 in 11 chance per call to turn round, but only once its drift exceeds 3.
    // Restarting from zero lets the new direction build up gradually. The random number is drawn
    // even when the drift is still too small.
    if (g_Engine.RandomLong(0, 10) == 0 && g_Drift.amount[axis] > 3.0f) {
      g_Drift.amount[axis] = 0.0f;
      g_Drift.positive[axis] = !g_Drift.positive[axis];
    }
  }
}

// A puff that meets a surface slides along it: its direction is taken into
// the surface plane ((n x d) x n) at the speed w = min(1.5 x speed, 3000).
void SmokeHit(TempEntity* te, TraceResult* tr) {
  if (tr == nullptr) return;
  float* v = te->entity.baseline.origin;
  Vec3 velocity = Vec(v);
  const float speed = Math_Length(&velocity);
  Vec3 d{0.0f, 0.0f, 0.0f};
  // A puff at rest keeps a zero direction, which avoids dividing by zero; the result is then zero
  // as well.
  if (speed > 0.0f) Math_Scale(&velocity, 1.0f / speed, &d);
  const Vec3 n = Vec(tr->planeNormal);
  Vec3 c, along;
  // Removes the part of the direction that points into the surface. With n = (0, 0, 1) and d =
  // (0.6, 0, -0.8), c is (0, 0.6, 0) and along is (0.6, 0, 0). Normalized, it carries a puff of
  // speed 100 along the floor at 150.
  Math_Cross(&n, &d, &c);
  Math_Cross(&c, &n, &along);
  const float length = Math_Normalize(&along);
  const float w = std::fmin(1.5f * speed, 3000.0f);
  // A head-on hit has no direction along the surface, so the puff stops.
  if (length == 0.0f) along = Vec3{0.0f, 0.0f, 0.0f};
  v[0] = along.x * w;
  v[1] = along.y * w;
  v[2] = along.z * w;
}

// ---- corpse callbacks ----

void CorpseHit(TempEntity* te, TraceResult* tr) {
  // Any surface facing upward counts, however steep; walls and ceilings leave the flag alone.
  if (tr != nullptr && tr->planeNormal[2] > 0.0f) te->flags |= kTeCorpseResting;
}

// User float 2 already holds cl_corpsestay past the spawn; the sink starts 5
// seconds after it.
void CorpseThink(TempEntity* te, float frameTime, float clientTime) {
  if (clientTime >= te->entity.curState.fuser2 + 5.0f) te->entity.origin[2] -= frameTime * 5.0f;
}

}  // namespace

// While observing in-eye, only the observed player counts and the engine is not asked. Otherwise
// the engine decides, and it takes a 0-based slot, hence the minus one after the player check.
bool EV_IsLocalShooter(int entityIndex) {
  if (InEyeObserver()) return entityIndex == g_ObserverTarget;
  // Only a player can be the local one.
  return IsPlayer(entityIndex) && Events().IsLocalPlayer(entityIndex - 1) != 0;
}

void EV_GunOrigin(const EventArgs& args, const Vec3& origin, Vec3& out) {
  // An in-eye spectator never sees the gun at his own view height.
  const Vec3 offset = ViewOffset(args, !InEyeObserver());
  Math_Add(&origin, &offset, &out);
}

void EV_ComputeShellEject(const EventArgs& args, const Vec3& origin, const Vec3& velocity,
                          Vec3& shellVelocity, Vec3& shellOrigin, const Vec3& forward,
                          const Vec3& right, const Vec3& up, float forwardScale, float upScale,
                          float rightScale, bool leftHanded) {
  const float a = g_Engine.RandomFloat(50.0f, 70.0f);
  const float b = g_Engine.RandomFloat(75.0f, 175.0f);
  const float c = g_Engine.RandomFloat(25.0f, 250.0f);
  // The sideways speed opposes the sign of rightScale, and left-handed mode flips it again. With
  // rightScale -8 and a = 60 the shell leaves at 60 to the right, or at 60 to the left when
  // left-handed.
  const float s = rightScale > 0.0f ? -1.0f : 1.0f;
  const float side = leftHanded ? -(a * s) : a * s;
  const Vec3 offset = ViewOffset(args, true);
  // Both results are built in locals first, so the output references may name the same vectors as
  // the inputs.
  Vec3 v, o;
  // The shell takes over half the shooter's velocity, while its start point is moved ahead by a
  // tenth of a second of that motion.
  v.x = velocity.x * 0.5f + side * right.x + b * up.x + c * forward.x;
  v.y = velocity.y * 0.5f + side * right.y + b * up.y + c * forward.y;
  v.z = velocity.z * 0.5f + side * right.z + b * up.z + c * forward.z;
  o.x = origin.x + velocity.x * 0.1f + offset.x + upScale * up.x + forwardScale * forward.x +
        rightScale * right.x;
  o.y = origin.y + velocity.y * 0.1f + offset.y + upScale * up.y + forwardScale * forward.y +
        rightScale * right.y;
  o.z = origin.z + velocity.z * 0.1f + offset.z + upScale * up.z + forwardScale * forward.z +
        rightScale * right.z;
  shellVelocity = v;
  shellOrigin = o;
}

void EV_BulletPenetration(int type, int& power, float& distance) {
  struct Row {
    int type, power;
    float distance;
  };
  // Each row gives the type, how many units past the hit the bullet resumes, and the longest
  // travel after which it may still go on. Types not listed get zeros, like type 4, and so end at
  // their first hit.
  static constexpr Row kRows[] = {
      {1, 21, 800.0f},   {4, 0, 0.0f},      {9, 15, 500.0f},   {10, 45, 8000.0f},
      {11, 39, 5000.0f}, {12, 35, 4000.0f}, {13, 30, 1000.0f}, {14, 30, 2000.0f},
      {15, 25, 800.0f},
  };
  power = 0;
  distance = 0.0f;
  for (const Row& r : kRows) {
    if (r.type == type) {
      power = r.power;
      distance = r.distance;
      return;
    }
  }
}

void EV_TraceBullets(int entityIndex, const Vec3& forward, const Vec3& right, const Vec3& up,
                     int shots, const Vec3& source, const Vec3& aim, const float spread[2],
                     float distance, int bulletType, int penetration) {
  int power;
  float penDistance;
  EV_BulletPenetration(bulletType, power, penDistance);
  for (int shot = 0; shot < shots; ++shot) {
    Vec3 src = source;
    Vec3 dir;
    if (bulletType == kBulletBuckshot) {
      float x = 0.0f, y = 0.0f;
      // Each coordinate is the sum of two uniform draws, so pellets gather toward the middle.
      // Pairs outside the unit circle are drawn again, which keeps the pattern round instead of
      // square.
      for (int draw = 0; draw < kMaxBuckshotDraws; ++draw) {
        x = g_Engine.RandomFloat(-0.5f, 0.5f) + g_Engine.RandomFloat(-0.5f, 0.5f);
        y = g_Engine.RandomFloat(-0.5f, 0.5f) + g_Engine.RandomFloat(-0.5f, 0.5f);
        if (x * x + y * y <= 1.0f) break;
      }
      const float r2 = x * x + y * y;
      // The negated test also catches NaN. A last pair of (0.9, 0.9) has length about 1.27 and is
      // pulled back to roughly (0.71, 0.71).
      if (!(r2 <= 1.0f)) {  // the draws never fell in the disc: onto its rim, or its centre
        const float r = std::sqrt(r2);
        x = std::isfinite(r) && r > 0.0f ? x / r : 0.0f;
        y = std::isfinite(r) && r > 0.0f ? y / r : 0.0f;
      }
      dir.x = aim.x + x * spread[0] * right.x + y * spread[1] * up.x;
      dir.y = aim.y + x * spread[0] * right.y + y * spread[1] * up.y;
      dir.z = aim.z + x * spread[0] * right.z + y * spread[1] * up.z;
    } else {
      // No random number is drawn here: spread is the finished deviation, so all shots of one call
      // fly in the same direction.
      dir.x = aim.x + spread[0] * right.x + spread[1] * up.x;
      dir.y = aim.y + spread[0] * right.y + spread[1] * up.y;
      dir.z = aim.z + spread[0] * right.z + spread[1] * up.z;
    }
    Vec3 end;
    Math_MulAdd(&src, distance, &dir, &end);
    // Length of the current segment. It has to change together with end, because the travelled
    // distance is computed from the trace fraction times this value.
    float dist = distance;

    Events().SetupPlayerPrediction(0, 1);
    Events().PushMoveStates();
    // Leaves the shooter out of the solid players so that the bullet does not hit him at its
    // start. The breaks below leave only the inner loop, so the matching PopMoveStates still runs
    // for every shot.
    Events().SetSolidPlayers(PlayerSlot(entityIndex));

    // Each pass lowers remaining by at least one, so the loop ends.
    int remaining = penetration;
    // A penetration count of zero or less traces nothing at all, so even a bullet that stops at
    // the first wall needs 1.
    while (remaining > 0) {
      if (g_Engine.PointContents(&src.x, nullptr) == kContentsSolid) break;
      Events().SetTraceHull(kPointHull);
      TraceResult trace{};
      Events().PlayerTrace(&src.x, &end.x, 0, -1, &trace);
      const float travelled = trace.fraction * dist;
      // Nothing hit: no impact at the end of an empty segment.
      if (travelled == 0.0f || trace.fraction == 1.0f) break;
      // For type 12, whose limit is 4000, a hit after 1000 units with remaining 2 leaves 1, while
      // a hit after 4500 sets it to 0. That hit still gets its impact, but nothing behind it is
      // traced.
      remaining = travelled > penDistance ? 0 : remaining - 1;
      bool hitSky = false;
      const char material = EV_ImpactTextureSound(entityIndex, trace, src, end, bulletType, hitSky);
      int red = 40, green = 40, blue = 40;
      bool sparks = true;
      // The colour tints the wall smoke: lighter grey for concrete, brown for wood and dark grey
      // for the rest. Wood also throws no sparks.
      if (material == 'C') {
        red = green = blue = 65;
      } else if (material == 'W') {
        red = 75;
        green = 42;
        blue = 15;
        sparks = false;
      }
      EV_GunshotImpact(trace, bulletType, red, green, blue, true, sparks, material, hitSky);
      if (remaining <= 0) break;

      // Half of the unused distance is lost at each wall: from 8192 with a hit at 1000, 3596
      // remain.
      dist = (dist - travelled) * 0.5f;
      const Vec3 hit = Vec(trace.endPos);
      Math_MulAdd(&hit, static_cast<float>(power), &dir, &src);
      Math_MulAdd(&src, dist, &dir, &end);
      // The resume point still lies inside something solid, so the wall is thicker than the
      // bullet's power along its path and the bullet stays in it.
      if (g_Engine.PointContents(&src.x, nullptr) == kContentsSolid) break;
      // The exit hole: traced from beyond the wall back toward the gun.
      Events().SetTraceHull(kPointHull);
      TraceResult back{};
      Events().PlayerTrace(&src.x, &source.x, 0, -1, &back);
      // No exit hole when the way back starts in a solid or meets nothing. The entry's material
      // and sky flag are used again here, so no second surface sound is played.
      if (back.startSolid == 0 && back.fraction != 1.0f)
        EV_GunshotImpact(back, bulletType, red, green, blue, true, sparks, material, hitSky);
    }
    Events().PopMoveStates();
  }
}

char EV_ImpactTextureSound(int entityIndex, const TraceResult& trace, const Vec3& start,
                           const Vec3& end, int bulletType, bool& hitSky) {
  hitSky = false;
  // Copied because the engine call takes a pointer to a modifiable trace, while the caller's trace
  // is const.
  TraceResult tr = trace;
  const int ent = Events().EntityIndexFromTrace(&tr);
  char letter = 0;
  if (IsPlayer(ent)) {
    letter = 'F';
  } else if (ent == 0) {
    // Only the world is asked for its texture. Other non-player entities keep letter 0, which
    // selects the concrete sounds but is returned as 0. The call takes the trace's own entity
    // index, not the one looked up above.
    const char* texture = Events().TraceTexture(trace.entity, &start.x, &end.x);
    if (texture != nullptr && texture[0] != '\0') {
      char name[64];
      Str_CopyBounded(name, texture, sizeof(name));
      if (std::strcmp(name, "sky") == 0) {
        hitSky = true;
      } else {
        // Texture names carry a prefix that is not part of the material: "{grate" becomes "grate"
        // and "+0lab" becomes "lab". A lone "+" gives an empty name without reading past the
        // terminator.
        const char* rest = name;
        if (rest[0] == ' ' || rest[0] == '!' || rest[0] == '{' || rest[0] == '~') {
          rest += 1;
        } else if (rest[0] == '+' || rest[0] == '-') {
          // The frame digit that follows, when there is one.
          rest += rest[1] != '\0' ? 2 : 1;
        }
        char material[kMaterialNameLength + 1];
        Str_CopyBounded(material, rest, sizeof(material));
        letter = PlayerMove_TextureType(material);
      }
    }
  }
  const ImpactSounds& sounds = ImpactSoundsOf(letter);
  const int pitch = 96 + g_Engine.RandomLong(0, 15);
  int index = g_Engine.RandomLong(0, sounds.count - 1);
  // Guards the array against a random source that answers outside the requested range.
  if (index < 0 || index >= sounds.count) index = 0;
  Events().PlaySound(0, trace.endPos, kImpactChannel, sounds.samples[index], sounds.volume,
                     letter == 'F' ? 1.0f : 0.8f, 0, pitch);
  return letter;
}

void EV_GunshotImpact(const TraceResult& trace, int bulletType, int red, int green, int blue,
                      bool smoke, bool sparks, char material, bool hitSky) {
  if (hitSky) return;
  const PhysEntity* pe = Events().GetPhysEntity(trace.entity);
  // Players and other entities that are not brush models get no particles, ricochet, decal, sparks
  // or smoke from here; their hit sound has already been played.
  if (pe == nullptr || pe->solid != kSolidBsp) return;
  EV_PlayRicochet(trace, EV_ChooseDecalName(*pe), material);
  const Vec3 n = Vec(trace.planeNormal);
  if (Setting(g_Hud.m_WeaponSparks) != 0.0f && sparks) {
    Vec3 d;
    d.x = n.x * n.x * g_Engine.RandomFloat(4.0f, 12.0f);
    d.y = n.y * n.y * g_Engine.RandomFloat(4.0f, 12.0f);
    d.z = n.z * n.z * g_Engine.RandomFloat(4.0f, 12.0f);
    const int count = g_Engine.RandomLong(5, 7);
    Effects().StreakSplash(trace.endPos, &d.x, 4, count, d.z, -75, 75);
  }
  if (Setting(g_Hud.m_WeaponWallpuff) != 0.0f && smoke) {
    SmokePuff puff{};
    puff.group = 0;
    puff.position = Vec(trace.endPos);
    puff.direction = n;
    // The surface normal is the direction, so the puff leaves the wall at 25 units per second
    // before drift and damping take over.
    puff.speed = 25;
    puff.scale = 0.5f;
    puff.red = red;
    puff.green = green;
    puff.blue = blue;
    puff.drift = true;
    puff.frameRate = 35;
    // 4096 is the collide-with-all bit of entity_hooks.cpp; without it the puff would not be
    // traced against surfaces and SmokeHit would not run.
    puff.extraFlags = 4096;
    EV_SmokePuff(puff);
  }
}

void EV_PlayRicochet(const TraceResult& trace, const char* decalName, char material) {
  static const char* const kRicochets[6] = {"weapons/ric1.wav", "weapons/ric2.wav",
                                            "weapons/ric3.wav", "weapons/ric4.wav",
                                            "weapons/ric5.wav", "weapons/ric_conc-1.wav"};
  Effects().BulletImpactParticles(trace.endPos);
  const int r = g_Engine.RandomLong(0, 32767);
  // About half the impacts make a ricochet sound, and the same number picks the sample: r = 16
  // gives 16 % 6 = 4, the fifth name. Metal and duct surfaces choose between two metal samples
  // instead.
  if (r >= 0 && r < 16383) {
    const char* sample;
    if (material == 'V' || material == 'M')
      sample = r % 2 == 0 ? "weapons/ric_metal-1.wav" : "weapons/ric_metal-2.wav";
    else
      sample = kRicochets[r % 6];
    Events().PlaySound(-1, trace.endPos, 0, sample, 1.0f, 0.8f, 0, 100);
  }
  if (decalName == nullptr || decalName[0] == '\0') return;
  const PhysEntity* pe = Events().GetPhysEntity(trace.entity);
  // Stricter than the particles and sound above, which do not look at the entity: a decal needs a
  // brush model or an entity of the push-step move type.
  if (pe == nullptr || (pe->solid != kSolidBsp && pe->moveType != kMoveTypePushStep)) return;
  if (g_Engine.GetCvarFloat("r_decals") == 0.0f) return;
  const int texture = Effects().GetDecalIndex(Effects().GetDecalIndexByName(decalName));
  TraceResult tr = trace;
  Effects().ShootDecal(texture, Events().EntityIndexFromTrace(&tr), 0, trace.endPos, 0);
}

const char* EV_ChooseDecalName(const PhysEntity& entity) {
  // Class 1 is tested first, so such an entity gets one of the three break decals even when its
  // render mode is not 0. Plain surfaces get shot decals 1 to 5.
  if (entity.classNumber == 1)
    Str_Format(g_DecalName, sizeof(g_DecalName), "{break%i", 1 + g_Engine.RandomLong(0, 2));
  else if (entity.renderMode != 0)
    Str_CopyBounded(g_DecalName, "{bproof1", sizeof(g_DecalName));
  else
    Str_Format(g_DecalName, sizeof(g_DecalName), "{shot%i", 1 + g_Engine.RandomLong(0, 4));
  return g_DecalName;
}

// Returns null for an unknown group or when the engine has no temporary entity to give, so callers
// that adjust the puff must check the result.
TempEntity* EV_SmokePuff(const SmokePuff& puff) {
  if (puff.group < 0 || puff.group >= static_cast<int>(std::size(kSmokeGroups))) return nullptr;
  const SmokeGroup& group = kSmokeGroups[puff.group];
  int pick = g_Engine.RandomLong(0, group.count - 1);
  if (pick < 0 || pick >= group.count) pick = 0;
  const int sprite = Events().FindModelIndex(group.sprites[pick]);
  TempEntity* te = Effects().SpawnTempSprite(&puff.position.x, sprite,
                                             static_cast<float>(puff.frameRate));
  if (te == nullptr) return nullptr;

  EntityState& state = te->entity.curState;
  te->thinkCallback = puff.drift ? SmokeDriftThink : SmokeRiseThink;
  // Added to the flags set by the spawn call, which stay in force.
  te->flags |= puff.extraFlags | kTeSmokeAnimated;
  state.renderColor[0] = static_cast<std::uint8_t>(puff.red);
  state.renderColor[1] = static_cast<std::uint8_t>(puff.green);
  state.renderColor[2] = static_cast<std::uint8_t>(puff.blue);
  te->hitCallback = SmokeHit;
  state.renderMode = 5;
  state.renderAmount = g_Engine.RandomLong(100, 180);
  state.scale = puff.scale;
  float* velocity = te->entity.baseline.origin;
  velocity[0] = puff.direction.x * static_cast<float>(puff.speed);
  velocity[1] = puff.direction.y * static_cast<float>(puff.speed);
  velocity[2] = puff.direction.z * static_cast<float>(puff.speed);

  Vec3 base = puff.baseVelocity;
  // Puffs outside group 0 that were given no base velocity use the local player's, so gun smoke
  // moves along with him. Half of it is added sideways and nine tenths vertically.
  if (puff.group != 0 && IsZero(base)) base = Vec(g_PlayerVelocity);
  if (!IsZero(base)) {
    velocity[0] += base.x * 0.5f;
    velocity[1] += base.y * 0.5f;
    velocity[2] += base.z * 0.9f;
  }
  return te;
}

void EV_SpawnCorpse(const float origin[3], const float angles[3], const char* modelPath,
                    float animTime, int sequence, int body) {
  const int model = Events().FindModelIndex(modelPath);
  const float still[3] = {0.0f, 0.0f, 0.0f};
  TempEntity* te = Effects().SpawnTempModel(origin, still, angles, 100.0f, model, 0);
  if (te == nullptr) return;

  const float stay = g_Engine.GetCvarFloat("cl_corpsestay");
  // Replaces the flags from the spawn call instead of adding to them, so nothing set there
  // survives.
  te->flags = kCorpseFlags;
  te->frameMax = 255.0f;
  // With no bounce, the collision step multiplies the velocity by zero on contact.
  te->bounceFactor = 0.0f;
  EntityState& state = te->entity.curState;
  state.animTime = animTime;
  state.frameRate = 1.0f;
  state.frame = 0.0f;
  state.sequence = sequence;
  state.body = body;
  state.renderAmount = 255;
  state.fuser1 = g_Hud.m_Time + 1.0f;
  state.fuser2 = stay + g_Hud.m_Time;
  // The fade in WalkTempEntities starts from this baseline value, so it has to be set as well as
  // the current amount.
  te->entity.baseline.renderAmount = 255;
  // Replaces the life given at spawn. As long as the HUD and client clocks agree, sinking begins
  // at stay + 5 and the fade at stay + 9, which leaves four seconds and about 20 units of sinking
  // before the corpse starts to fade.
  te->dieTime = g_Engine.GetClientTime() + stay + 9.0f;
  te->hitCallback = CorpseHit;
  te->thinkCallback = CorpseThink;

  // A slot whose entity is no longer its corpse is free again.
  for (int i = 0; i < kCorpseSlots; ++i)
    if (g_CorpseSlots[i] != nullptr && !EV_CorpseStillTracked(i)) g_CorpseSlots[i] = nullptr;
  for (int i = 0; i < kCorpseSlots; ++i) {
    // Takes the first free slot. When all are in use, the corpse still appears and expires
    // normally but is not tracked.
    if (g_CorpseSlots[i] == nullptr) {
      g_CorpseSlots[i] = te;
      // Recorded together with the pointer; changing a corpse's dieTime later without updating
      // this copy makes EV_CorpseStillTracked give it up.
      g_CorpseDieTimes[i] = te->dieTime;
      return;
    }
  }
}

// The engine reuses an expired record for other effects; such a record no
// longer carries the corpse callbacks or the die time the corpse was given.
bool EV_CorpseStillTracked(int slot) {
  if (slot < 0 || slot >= kCorpseSlots) return false;
  const TempEntity* te = g_CorpseSlots[slot];
  // The exact float comparison works because the stored time is a plain copy of the one assigned
  // at spawn.
  return te != nullptr && te->thinkCallback == CorpseThink && te->hitCallback == CorpseHit &&
         te->dieTime == g_CorpseDieTimes[slot];
}
