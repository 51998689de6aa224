// The entity hooks: player-state and prediction-data transfers, the observer
// state derived from the local player, the draw decision, studio model events
// and the walk over the engine's temporary entities. The engine owns every
// record handed in; only the active and free lists are relinked here.
#include "entity_hooks.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "hud_manager.h"
#include "module_exports.h"
#include "observer_state.h"
#include "particle_manager.h"
#include "player_hud_info.h"
#include "prediction_helpers.h"
#include "studio_format.h"
#include "vec_math.h"
#include "voice_status_hud.h"

// Copies player state between the engine's records, decides which entities are drawn, plays model
// events and advances temporary entities once per update. HUD_ProcessPlayerState sets the observer
// globals and g_PlayerNoInterp, which HUD_TxferPredictionData and HUD_AddEntity later read.
// HUD_TempEntUpdate hands both lists to WalkTempEntities, which frees expired entries and passes
// the rest to UpdateTempEntity for motion, animation, collision, gravity, callbacks and drawing,
// in that order. Values common to one walk travel in a TempEntFrame. A temporary entity keeps its
// velocity in baseline.origin, not a position.
int g_PlayerNoInterp[kNoInterpSlots] = {};
int g_TempEntFrame = 0;
float g_ParticleGravity = 0.0f;

namespace {

// The two in-eye values belong to different settings: 4 is compared with g_ObserverMode, 3 with
// the spec_pip_internal cvar.
constexpr int kObserverInEye = 4;
constexpr int kPipInEye = 3;

// Temporary-entity flags.
constexpr int kTeSineWave = 0x1;
constexpr int kTeGravity = 0x2;
constexpr int kTeRotate = 0x4;
constexpr int kTeSlowGravity = 0x8;
constexpr int kTeSmokeTrail = 0x10;
constexpr int kTeCollideWorld = 0x20;
constexpr int kTeFlicker = 0x40;
constexpr int kTeFadeOut = 0x80;
constexpr int kTeSpriteAnimate = 0x100;
constexpr int kTeSpiral = 0x400;
constexpr int kTeSpriteCycle = 0x800;
constexpr int kTeCollideAll = 0x1000;
constexpr int kTePersist = 0x2000;
constexpr int kTeCollideKill = 0x4000;
constexpr int kTePlayerAttached = 0x8000;
constexpr int kTeSpriteLoop = 0x10000;
constexpr int kTeSparkShower = 0x20000;
constexpr int kTeNoModel = 0x40000;
constexpr int kTeClientThink = 0x80000;
constexpr int kTeHoldLastFrame = 0x100000;  // this game's: a finished sprite waits
constexpr int kTeNoPhysics = 0x200000;      // this game's: no collision, no gravity

constexpr int kRenderNormal = 0;
constexpr int kRenderTransTexture = 2;
constexpr int kTraceHullPoint = 2;
constexpr int kTraceStudioBox = 2;
constexpr int kTraceWorldOnly = 8;
constexpr float kFlickerRadius = 60.0f;
constexpr float kFlickerLife = 0.01f;

// Studio events.
constexpr int kEventMuzzleFlash0 = 5001;
// Muzzle flash events are ten apart, so HUD_StudioEvent can compute the attachment from the number
// instead of using a table.
constexpr int kEventMuzzleFlash1 = 5011;
constexpr int kEventMuzzleFlash2 = 5021;
constexpr int kEventMuzzleFlash3 = 5031;
constexpr int kEventSparks = 5002;
constexpr int kEventSound = 5004;
constexpr std::size_t kEventOptionsSize = sizeof(StudioEvent::options);

void CopyVec(const float* src, float* dst) { std::memcpy(dst, src, 3 * sizeof(float)); }

// The option text of a model event, cut at its field: a model file may leave
// it unterminated.
void CopyOptions(const StudioEvent& event, char (&out)[kEventOptionsSize + 1]) {
  // Stopping at the field size keeps the read inside the event when no terminator is present; the
  // output is one char longer, so the terminator still fits.
  std::size_t n = 0;
  while (n < kEventOptionsSize && event.options[n] != '\0') {
    out[n] = event.options[n];
    ++n;
  }
  out[n] = '\0';
}

// The leading decimal number of the text as atoi reads it, saturated to int.
int OptionNumber(const char* text) {
  // Text without a leading number gives 0. The range checks matter where long is wider than int:
  // there "3000000000" becomes INT_MAX instead of a wrapped value.
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The fractional part; a value past the float's integers has none.
float Fraction(float value) { return value - std::trunc(value); }

}  // namespace

// Copies field by field, so whatever is not listed keeps its old value in dst. That includes
// dst->number, which has to be filled in before the call because the local-player test below
// relies on it.
CLIENT_EXPORT void HUD_ProcessPlayerState(EntityState* dst, const EntityState* src) {
  if (dst == nullptr || src == nullptr) return;
  CopyVec(src->origin, dst->origin);
  CopyVec(src->angles, dst->angles);
  CopyVec(src->velocity, dst->velocity);
  dst->frame = src->frame;
  dst->modelIndex = src->modelIndex;
  dst->skin = src->skin;
  dst->effects = src->effects;
  dst->weaponModel = src->weaponModel;
  dst->moveType = src->moveType;
  dst->sequence = src->sequence;
  dst->animTime = src->animTime;
  dst->solid = src->solid;
  dst->renderMode = src->renderMode;
  dst->renderAmount = src->renderAmount;
  std::memcpy(dst->renderColor, src->renderColor, sizeof(dst->renderColor));
  dst->renderFx = src->renderFx;
  dst->frameRate = src->frameRate;
  dst->body = src->body;
  std::memcpy(dst->controllers, src->controllers, sizeof(dst->controllers));
  dst->blends[0] = src->blends[0];
  dst->blends[1] = src->blends[1];
  CopyVec(src->baseVelocity, dst->baseVelocity);
  dst->friction = src->friction;
  dst->gravity = src->gravity;
  dst->gaitSequence = src->gaitSequence;
  dst->spectator = src->spectator;
  dst->useHull = src->useHull;
  dst->playerClass = src->playerClass;
  dst->team = src->team;
  dst->colorMap = src->colorMap;

  const ClientEntity* local = g_Engine.GetLocalPlayer();
  if (local != nullptr && dst->number == local->index) {
    // Bounded: the number is the engine's and the records end at kMaxPlayers.
    const int number = dst->number;
    g_LocalTeam = number >= 0 && number <= kMaxPlayers ? g_PlayerHudInfo[number].team : 0;
    // The local player's user ints become the module-wide observer state. For other players
    // neither the globals nor dst's first three user ints are touched.
    g_ObserverMode = src->iuser1;
    g_ObserverTarget = src->iuser2;
    g_ObserverTarget2 = src->iuser3;
    dst->iuser1 = src->iuser1;
    dst->iuser2 = src->iuser2;
    dst->iuser3 = src->iuser3;
  }
  dst->fuser2 = src->fuser2;
  // Indexed by the source's number, unlike the local-player test above, which uses the
  // destination's. Numbers 1 to 63 are accepted; 0 and 64 upward are skipped.
  if (src->number >= 1 && src->number < kNoInterpSlots) g_PlayerNoInterp[src->number] = src->iuser4;
}

CLIENT_EXPORT void HUD_TxferLocalOverrides(EntityState* state, const ClientData* client) {
  if (state == nullptr || client == nullptr) return;
  CopyVec(client->origin, state->origin);
  state->iuser1 = client->userInt1;
  state->iuser2 = client->userInt2;
  state->iuser3 = client->userInt3;
  state->iuser4 = client->userInt4;
}

// Each destination and source pair is checked on its own, so a null in one pair skips only that
// pair. The state copy is partial: fields of ps not named here keep their values.
CLIENT_EXPORT void HUD_TxferPredictionData(EntityState* ps, const EntityState* pps, ClientData* pcd,
                                           const ClientData* ppcd, WeaponData* wd,
                                           const WeaponData* pwd) {
  if (ps != nullptr && pps != nullptr) {
    ps->oldButtons = pps->oldButtons;
    ps->fallVelocity = pps->fallVelocity;
    ps->stepLeft = pps->stepLeft;
    ps->playerClass = pps->playerClass;
    ps->iuser4 = pps->iuser4;
  }
  if (pcd != nullptr && ppcd != nullptr) {
    pcd->viewModel = ppcd->viewModel;
    pcd->weaponId = ppcd->weaponId;
    pcd->ammo1 = ppcd->ammo1;
    pcd->ammo2 = ppcd->ammo2;
    pcd->ammo3 = ppcd->ammo3;
    pcd->ammo4 = ppcd->ammo4;
    pcd->nextAttack = ppcd->nextAttack;
    pcd->fov = ppcd->fov;
    pcd->weaponAnim = ppcd->weaponAnim;
    pcd->engineInt128 = ppcd->engineInt128;
    pcd->maxSpeed = ppcd->maxSpeed;
    pcd->deadFlag = ppcd->deadFlag;
    pcd->userInt1 = ppcd->userInt1;
    pcd->userInt2 = ppcd->userInt2;
    pcd->userInt3 = ppcd->userInt3;
    pcd->userInt4 = ppcd->userInt4;
    // Has to follow the plain copy of the user ints, which would otherwise overwrite the observer
    // values. User int 4 keeps the copied value.
    if (g_Engine.IsSpectateOnly() != 0) {
      pcd->userInt1 = g_ObserverMode;
      pcd->userInt2 = g_ObserverTarget;
      pcd->userInt3 = g_ObserverTarget2;
    }
    pcd->userFloat2 = ppcd->userFloat2;
    pcd->userFloat3 = ppcd->userFloat3;
    CopyVec(ppcd->userVector2, pcd->userVector2);
    CopyVec(ppcd->userVector3, pcd->userVector3);
    CopyVec(ppcd->userVector4, pcd->userVector4);
  }
  // Copies a fixed 32 records, so both arrays must be at least that long and must not overlap.
  if (wd != nullptr && pwd != nullptr) std::memcpy(wd, pwd, 32 * sizeof(WeaponData));
}

// Returns 1 to have the entity drawn and 0 to leave it out. A null entity answers 1 before
// anything is read from it.
CLIENT_EXPORT int HUD_AddEntity(int type, ClientEntity* ent, const char* modelName) {
  if (ent == nullptr) return 1;
  if ((type == 0 || type == 1) && ent->player != 0 && ent->index >= 0 &&
      ent->index < kNoInterpSlots && g_PlayerNoInterp[ent->index] != 0) {
    // Replaces the entity's current position and angles with the last received ones, for players
    // whose slot HUD_ProcessPlayerState marked. The index range in the condition keeps the table
    // lookup in bounds.
    CopyVec(ent->curState.origin, ent->origin);
    CopyVec(ent->curState.angles, ent->angles);
  }
  if (g_ObserverMode == 0) return 1;
  // Called before the in-eye test, so the spectator code also receives the observed player whose
  // own model is then left out by returning 0.
  g_Hud.m_Spectator.NoteVisibleEntity(type, ent, modelName);
  // The spectator's inset-mode setting is read by name.
  if ((g_ObserverMode == kObserverInEye ||
       g_Engine.GetCvarFloat("spec_pip_internal") == static_cast<float>(kPipInEye)) &&
      ent->index == g_ObserverTarget)
    return 0;
  return 1;
}

// The head sprites of talking players.
CLIENT_EXPORT void HUD_CreateEntities() { GetVoiceStatusHud()->CreateEntities(); }

CLIENT_EXPORT void HUD_StudioEvent(const StudioEvent* event, const ClientEntity* ent) {
  if (event == nullptr || ent == nullptr) return;
  char options[kEventOptionsSize + 1];
  CopyOptions(*event, options);
  switch (event->event) {
    case kEventMuzzleFlash0:
    case kEventMuzzleFlash1:
    case kEventMuzzleFlash2:
    case kEventMuzzleFlash3: {
      // For example, event 5021 gives (5021 - 5001) / 10 = 2, the third attachment. The four cases
      // yield 0 to 3, so the entity needs four attachment points.
      const int attachment = (event->event - kEventMuzzleFlash0) / 10;
      g_Engine.EffectsApi->MuzzleFlash(ent->attachments[attachment], OptionNumber(options));
      break;
    }
    case kEventSparks:
      g_Engine.EffectsApi->SparkEffect(ent->attachments[0], OptionNumber(options), -100, 100);
      break;
    case kEventSound: {
      const ClientEntity* local = g_Engine.GetLocalPlayer();
      // Sounds of the local player or the view model are played without a position; those of other
      // entities come from their first attachment.
      if (ent == local || ent == g_Engine.GetViewModel())
        g_Engine.PlaySoundByName(options, 1.0f);
      else
        g_Engine.PlaySoundAtLocation(options, 1.0f, ent->attachments[0]);
      break;
    }
    default:
      break;
  }
}

// The module has no user entities.
CLIENT_EXPORT ClientEntity* HUD_GetUserEntity(int index) { return nullptr; }

namespace {

// Values worked out once per walk and shared by its entities. With positive gravity both gravity
// steps are negative, being velocity changes along z for this frame. Both callbacks may be null
// and are tested before use.
struct TempEntFrame {
  float frameTime;
  float clientTime;
  float fastPhase;
  float gravityStep;
  float slowStep;
  int (*addVisibleEntity)(ClientEntity* ent);
  void (*playSound)(TempEntity* ent, float damp);
};

// Ends the entity where it stands: it is freed on the next update.
void EndTempEntity(TempEntity& te, float clientTime) {
  // Clearing the fade flag matters: with it set, the walk would start fading the entity after its
  // die time instead of moving it to the free list.
  te.flags &= ~kTeFadeOut;
  te.dieTime = clientTime;
}

// Steps c: the motion of one entity. False when the entity ended.
bool MoveTempEntity(TempEntity& te, const TempEntFrame& f) {
  ClientEntity& e = te.entity;
  // The baseline record is not used as a network baseline here: its origin is the velocity, its
  // angles are the turn rate, and for spark showers its scale and frameRate are timers.
  float* velocity = e.baseline.origin;
  const float ft = f.frameTime;
  const float ct = f.clientTime;
  // The motion flags exclude each other by order: the first match wins, and only an entity with
  // none of them takes the straight-line move at the end.
  if ((te.flags & kTeSparkShower) != 0) {
    if (ct > e.baseline.scale) {
      g_Engine.EffectsApi->SparkEffect(e.origin, 8, -200, 200);
      // baseline.frameRate counts bursts down and baseline.scale holds the time of the next one.
      // Starting from 0.25 it goes to 0.15, 0.05 and -0.05, so the third burst sets the die time
      // to now. Until then each burst extends life by half a second.
      e.baseline.frameRate -= 0.1f;
      if (e.baseline.frameRate > 0.0f) {
        te.dieTime = ct + 0.5f;
        e.baseline.scale = ct + 0.1f;
      } else {
        te.dieTime = ct;
      }
    }
  } else if ((te.flags & kTePlayerAttached) != 0) {
    // A player that is gone takes what was attached to it along.
    const ClientEntity* owner = g_Engine.GetEntityByIndex(te.clientIndex);
    if (owner == nullptr) {
      EndTempEntity(te, ct);
      return false;
    }
    // The offset is added along world axes, so the attachment follows the player's position but
    // does not turn with him.
    for (int i = 0; i < 3; ++i) e.origin[i] = owner->origin[i] + te.offset[i];
  } else if ((te.flags & kTeSineWave) != 0) {
    // te.x and te.y carry the path without the sway. The sine is added to them afresh each frame,
    // so it never accumulates into the path.
    te.x += velocity[0] * ft;
    te.y += velocity[1] * ft;
    // The spare fields shape the sway: velocity[2] is also the phase, prevState.frame the
    // frequency on x, and curState.frameRate the amplitude, where 1 means 10 units on x and 8 on
    // y.
    e.origin[0] = te.x + std::sin(velocity[2] + ct * e.prevState.frame) * (10.0f * e.curState.frameRate);
    e.origin[1] = te.y + std::sin(velocity[2] + f.fastPhase + 0.7f) * (8.0f * e.curState.frameRate);
    e.origin[2] += velocity[2] * ft;
  } else if ((te.flags & kTeSpiral) != 0) {
    const float phase = static_cast<float>(reinterpret_cast<std::uintptr_t>(&te));
    e.origin[0] += velocity[0] * ft + 8.0f * std::sin(ct * 20.0f + phase);
    e.origin[1] += velocity[1] * ft + 4.0f * std::sin(ct * 30.0f + phase);
    e.origin[2] += velocity[2] * ft;
  } else {
    for (int i = 0; i < 3; ++i) e.origin[i] += velocity[i] * ft;
  }
  return true;
}

// Step f: one collision trace and its response.
void CollideTempEntity(TempEntity& te, const TempEntFrame& f) {
  ClientEntity& e = te.entity;
  float* velocity = e.baseline.origin;
  const EventApi* ev = g_Engine.EventApi;
  TraceResult tr{};
  bool hit = false;
  ev->SetTraceHull(kTraceHullPoint);
  if ((te.flags & kTeCollideAll) != 0) {
    ev->PlayerTrace(e.prevState.origin, e.origin, kTraceStudioBox, -1, &tr);
    if (tr.fraction != 1.0f) {
      // Entity 0 is the world and always counts as a hit. Anything else is ignored when it has no
      // physics record or when its info equals te.clientIndex, so an entity passes through the one
      // it is tied to.
      if (tr.entity == 0) {
        hit = true;
      } else {
        const PhysEntity* pe = ev->GetPhysEntity(tr.entity);
        hit = pe != nullptr && pe->info != te.clientIndex;
      }
    }
  } else {
    float end[3];
    CopyVec(e.origin, end);
    if ((te.flags & kTeHoldLastFrame) != 0) {
      Vec3 dir{e.baseline.velocity[0], e.baseline.velocity[1], e.baseline.velocity[2]};
      Math_Normalize(&dir);
      for (int i = 0; i < 3; ++i) end[i] = e.baseline.velocity[i] + 36.0f * (&dir.x)[i];
    }
    ev->PlayerTrace(e.prevState.origin, end, kTraceStudioBox | kTraceWorldOnly, -1, &tr);
    if (tr.fraction != 1.0f) {
      hit = true;
      if ((te.flags & kTeSparkShower) != 0) {
        // A spark shower loses 40 percent of its speed per hit. At 16 units per second it drops to
        // 9.6, below 10, and the zeroed counter makes its next burst the last.
        for (int i = 0; i < 3; ++i) velocity[i] *= 0.6f;
        const Vec3 v{velocity[0], velocity[1], velocity[2]};
        if (Math_Length(&v) < 10.0f) e.baseline.frameRate = 0.0f;
      }
    }
  }
  if (!hit) return;

  // Runs before the bounce, so velocity and flags changed by the callback feed the steps below.
  // SmokeHit in event_effects.cpp relies on this to turn a puff along the surface.
  if (te.hitCallback != nullptr) te.hitCallback(&te, &tr);
  // Moves the entity back to the contact point. With speed 100, a frame of 0.02 seconds and a
  // trace fraction of 0.5, it ends one unit from its previous position.
  for (int i = 0; i < 3; ++i) e.origin[i] = e.prevState.origin[i] + velocity[i] * tr.fraction * f.frameTime;
  float damp = te.bounceFactor;
  if ((te.flags & (kTeGravity | kTeSlowGravity)) != 0) {
    damp *= 0.5f;
    // Settles an entity that lands slowly on nearly level ground. With gravity 800 and a frame of
    // 0.01 seconds, gravityStep is -8 and the limit -24: falling at 20 settles, falling at 30
    // bounces. Clearing the flags stops further gravity, world traces and smoke, and a damp of
    // zero removes the velocity below.
    if (tr.planeNormal[2] > 0.9f && velocity[2] <= 0.0f && velocity[2] >= f.gravityStep * 3.0f) {
      damp = 0.0f;
      te.flags &= ~(kTeRotate | kTeGravity | kTeSlowGravity | kTeCollideWorld | kTeSmokeTrail);
      e.angles[0] = 0.0f;
      e.angles[2] = 0.0f;
    }
  }
  if (te.hitSound != 0 && f.playSound != nullptr) f.playSound(&te, damp);
  if ((te.flags & kTeCollideKill) != 0) {
    EndTempEntity(te, f.clientTime);
    return;
  }
  if (damp != 0.0f) {
    // Mirrors the velocity in the surface plane, then damping scales it. Falling at 100 onto a
    // floor with normal (0, 0, 1) gives proj -100 and a new z speed of +100; a damp of 0.5 leaves
    // 50.
    const float proj = velocity[0] * tr.planeNormal[0] + velocity[1] * tr.planeNormal[1] +
                       velocity[2] * tr.planeNormal[2];
    for (int i = 0; i < 3; ++i) velocity[i] -= 2.0f * proj * tr.planeNormal[i];
    e.angles[1] = -e.angles[1];
  }
  if (damp != 1.0f) {
    for (int i = 0; i < 3; ++i) velocity[i] *= damp;
    if ((te.flags & kTeHoldLastFrame) == 0)
      for (int i = 0; i < 3; ++i) e.angles[i] *= 0.9f;
  }
}

// Steps b to k of one live entity.
void UpdateTempEntity(TempEntity& te, const TempEntFrame& f) {
  ClientEntity& e = te.entity;
  const float ft = f.frameTime;
  const float ct = f.clientTime;
  // Saved before the move because the collision trace and the smoke trail both start from the
  // previous position.
  CopyVec(e.origin, e.prevState.origin);
  if (!MoveTempEntity(te, f)) return;

  if ((te.flags & kTeSpriteAnimate) != 0) {
    e.curState.frame += ft * e.curState.frameRate;
    // Written as a negated comparison so that a NaN frame also counts as past the end. A frame of
    // 12.25 with frameMax 12 wraps to 0.25. Both returns below skip the rest of this update,
    // including drawing.
    if (!(e.curState.frame < te.frameMax)) {
      e.curState.frame = Fraction(e.curState.frame);
      if ((te.flags & kTeHoldLastFrame) != 0) return;
      if ((te.flags & kTeSpriteLoop) == 0) {
        te.dieTime = ct;
        return;
      }
    }
  } else if ((te.flags & kTeSpriteCycle) != 0) {
    // Cycling sprites run at a fixed ten frames per second and wrap without ever ending the
    // entity.
    e.curState.frame += ft * 10.0f;
    if (!(e.curState.frame < te.frameMax)) e.curState.frame = Fraction(e.curState.frame);
  }

  if ((te.flags & kTeRotate) != 0) {
    for (int i = 0; i < 3; ++i) e.angles[i] += e.baseline.angles[i] * ft;
    CopyVec(e.angles, e.prevAngles);
  }

  if ((te.flags & (kTeCollideAll | kTeCollideWorld)) != 0 && (te.flags & kTeNoPhysics) == 0)
    CollideTempEntity(te, f);

  // curState.effects holds the counter value on which this entity lights up, so it flashes once in
  // 32 updates. A value outside 0 to 31 never matches.
  if ((te.flags & kTeFlicker) != 0 && g_TempEntFrame == e.curState.effects) {
    DynamicLight* light = g_Engine.EffectsApi->AllocDynamicLight(0);
    if (light != nullptr) DynamicLight_Set(light, e.origin, kFlickerRadius, 255, 120, 0, ct + kFlickerLife);
  }

  // Drawn after the collision step so that the trail ends at the corrected position and not behind
  // the surface.
  if ((te.flags & kTeSmokeTrail) != 0) g_Engine.EffectsApi->ParticleTrail(e.prevState.origin, e.origin, 1);

  // Applied after the move, so this gravity first shows in the next update. Full gravity wins when
  // both flags are set, and an entity that has just settled no longer has either.
  if ((te.flags & kTeNoPhysics) == 0) {
    if ((te.flags & kTeGravity) != 0)
      e.baseline.origin[2] += f.gravityStep;
    else if ((te.flags & kTeSlowGravity) != 0)
      e.baseline.origin[2] += f.slowStep;
  }

  if ((te.flags & kTeClientThink) != 0 && te.thinkCallback != nullptr) te.thinkCallback(&te, ft, ct);

  // Drawing comes last so that it shows changes made by the think callback. When the engine does
  // not accept the entity, it is ended unless the persist flag keeps it.
  if ((te.flags & kTeNoModel) == 0 && f.addVisibleEntity != nullptr &&
      f.addVisibleEntity(&e) == 0 && (te.flags & kTePersist) == 0)
    EndTempEntity(te, ct);
}

// The walk over the active list: expiry, motion, collisions and drawing.
void WalkTempEntities(double frameTime, double clientTime, double gravity, TempEntity** freeList,
                      TempEntity** activeList, int (*addVisibleEntity)(ClientEntity* ent),
                      void (*playSound)(TempEntity* ent, float damp)) {
  // Gravity and view angles are passed on before the list checks, so particles receive them even
  // when no temporary entity is active.
  g_ParticleGravity = static_cast<float>(gravity);
  if (g_ParticleMan != nullptr) {
    Vec3 view;
    g_Engine.GetViewAngles(&view.x);
    g_ParticleMan->SetGravityAndViewAngles(g_ParticleGravity, view);
  }
  if (activeList == nullptr || *activeList == nullptr || freeList == nullptr) return;

  const EventApi* ev = g_Engine.EventApi;
  // The player states are pushed before solidity is changed, and both exits below pop them again.
  // A new early return after this point would have to do the same.
  ev->SetupPlayerPrediction(0, 1);
  ev->PushMoveStates();
  ev->SetSolidPlayers(-1);
  g_TempEntFrame = (g_TempEntFrame + 1) & 31;

  // Paused (NaN counts as paused): drawn where they are, nothing moves or expires.
  if (!(frameTime > 0.0)) {
    for (TempEntity* te = *activeList; te != nullptr; te = te->next)
      if ((te->flags & kTeNoModel) == 0 && addVisibleEntity != nullptr) addVisibleEntity(&te->entity);
    ev->PopMoveStates();
    return;
  }

  TempEntFrame f;
  f.frameTime = static_cast<float>(frameTime);
  f.clientTime = static_cast<float>(clientTime);
  f.fastPhase = f.clientTime * 5.5f;
  f.gravityStep = -f.frameTime * static_cast<float>(gravity);
  f.slowStep = f.gravityStep * 0.5f;
  f.addVisibleEntity = addVisibleEntity;
  f.playSound = playSound;

  TempEntity* prev = nullptr;
  TempEntity* te = *activeList;
  while (te != nullptr) {
    // Read before anything else, because moving the entry to the free list overwrites its link.
    TempEntity* next = te->next;
    const float life = te->dieTime - f.clientTime;
    bool alive = life >= 0.0f;
    if (!alive && (te->flags & kTeFadeOut) != 0) {
      ClientEntity& e = te->entity;
      // An opaque render mode would not show the falling render amount, so it is switched to a
      // translucent one first.
      if (e.curState.renderMode == kRenderNormal) e.curState.renderMode = kRenderTransTexture;
      // Life is negative here, so the amount falls from the baseline value. With base 200,
      // fadeSpeed 2 and 0.25 seconds past the die time it is 200 * 0.5 = 100; at 0.5 seconds it
      // reaches 0 and the entity is freed. The fade ends only with a positive fadeSpeed.
      e.curState.renderAmount =
          Predict_FloatToInt((1.0f + life * te->fadeSpeed) * static_cast<float>(e.baseline.renderAmount));
      alive = e.curState.renderAmount > 0;
    }
    if (!alive) {
      // prev is the last entry kept, so removal from the middle relinks it, while removal at the
      // front moves the list head. It does not advance when an entry is freed.
      if (prev != nullptr)
        prev->next = next;
      else
        *activeList = next;
      te->next = *freeList;
      *freeList = te;
    } else {
      UpdateTempEntity(*te, f);
      prev = te;
    }
    te = next;
  }
  ev->PopMoveStates();
}

}  // namespace

CLIENT_EXPORT void HUD_TempEntUpdate(double frameTime, double clientTime, double gravity,
                                     TempEntity** freeList, TempEntity** activeList,
                                     int (*addVisibleEntity)(ClientEntity* ent),
                                     void (*playSound)(TempEntity* ent, float damp)) {
  WalkTempEntities(frameTime, clientTime, gravity, freeList, activeList, addVisibleEntity,
                   playSound);
  // What the engine no longer keeps active may be freed or reused at any time:
  // the overview lets go of it now. Without a list nothing counts as active.
  g_Hud.m_Spectator.ForgetLostTempEntities(activeList != nullptr ? *activeList : nullptr);
}
