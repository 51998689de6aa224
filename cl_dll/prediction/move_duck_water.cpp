// Hull and medium changes: ducking with the eased view height and standing up
// where there is room, the water level probe with its currents, swimming, the
// water jump out of a pool, and ladders (found among the record's move
// entities, climbed along the ladder face the trace finds).
#include <cmath>
#include <cstring>

#include "player_move.h"

namespace {

// A double, so products are formed in double and rounded once when stored: 200 becomes 66.6.
constexpr double kDuckScale = 0.333;
constexpr float kStandViewHeight = 17.0f;
constexpr float kDuckViewHeight = 12.0f;

// Unit directions of the current contents -9 to -14.
constexpr Vec3 kCurrents[6] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// Contents are negative numbers, so the last current is the lower bound and water the upper one.
bool IsLiquid(int contents) { return contents >= kContentsCurrentDown && contents <= kContentsWater; }

bool OnGround() { return g_PlayerMove->groundEntity != -1; }

// The mask keeps the index within 0 to 3 whatever useHull holds.
int HullIndex() { return g_PlayerMove->useHull & 3; }

// The difference of the ducked and standing hull bottoms, per axis.
void HullShift(float* shift) {
  PlayerMove* pm = g_PlayerMove;
  // Positive when the ducked bottom is higher: bottoms at -36 standing and -18 ducked give 18.
  // Standing up adds this to the origin and ducking subtracts it, which keeps the feet in place.
  for (int i = 0; i < 3; ++i) shift[i] = pm->playerMins[1][i] - pm->playerMins[0][i];
}

}  // namespace

// Eases from 0 to 1 while x * scale runs from 0 to 1: x = 0.2 at scale 2.5 gives 0.5. Beyond 1 the
// curve turns down again, so callers must stay within that range.
float PlayerMove_SmoothStepScaled(float x, float scale) {
  const float t = x * scale;
  return 3.0f * t * t - 2.0f * t * t * t;
}

// Raises the origin by step up to 36 times until the current hull is free. If no height is free,
// the origin goes back to where it was.
void PlayerMove_LiftOutOfSolid(int step) {
  PlayerMove* pm = g_PlayerMove;
  if (pm->TestPosition(pm->origin, nullptr) == -1) return;
  float saved[3];
  std::memcpy(saved, pm->origin, sizeof(saved));
  for (int i = 0; i < 36; ++i) {
    pm->origin[2] += step;
    if (pm->TestPosition(pm->origin, nullptr) == -1) return;
  }
  std::memcpy(pm->origin, saved, sizeof(saved));
}

void PlayerMove_StandUp() {
  PlayerMove* pm = g_PlayerMove;
  float target[3];
  std::memcpy(target, pm->origin, sizeof(target));
  // On the ground the origin rises so the feet stay put; in the air the hull grows around an
  // unchanged origin.
  if (OnGround()) {
    float shift[3];
    HullShift(shift);
    for (int i = 0; i < 3; ++i) target[i] += shift[i];
  }

  // Start and end are the same point, so this only asks whether the hull fits there. The current
  // hull is tried first, and a failure leaves the player's state unchanged.
  TraceResult trace = pm->PlayerTrace(target, target, 0, -1);
  if (trace.startSolid != 0) return;
  // The trace uses the hull selected in useHull, so the standing hull has to be set before it can
  // be tested, and set back if it does not fit.
  pm->useHull = 0;
  trace = pm->PlayerTrace(target, target, 0, -1);
  if (trace.startSolid != 0) {
    pm->useHull = 1;
    return;
  }

  pm->flags &= ~kFlDucking;
  pm->inDuck = 0;
  pm->viewOffset[2] = kStandViewHeight;
  pm->duckTime = 0.0f;
  // Brings the next step sound forward by 100 but not below 0: 250 becomes 150, 60 becomes 0.
  pm->stepSoundTime = pm->stepSoundTime > 100 ? pm->stepSoundTime - 100 : 0;
  std::memcpy(pm->origin, target, sizeof(target));
  // Hull and origin have both changed, so the ground found earlier may no longer apply.
  PlayerMove_UpdateGroundState();
}

void PlayerMove_Crouch() {
  PlayerMove* pm = g_PlayerMove;
  const int pressed = pm->command.buttons;
  // Saved before oldButtons is updated below; otherwise a new press of duck could not be told from
  // a held one.
  const int before = pm->oldButtons;
  const bool holdsDuck = (pressed & kInDuck) != 0;
  if (holdsDuck)
    pm->oldButtons |= kInDuck;
  else
    pm->oldButtons &= ~kInDuck;

  // This bit bars ducking: a ducked player is stood up if there is room, and a new duck does not
  // start.
  if ((pm->userInt3 & 0x10) != 0) {
    if ((pm->flags & kFlDucking) != 0) PlayerMove_StandUp();
    return;
  }
  if (pm->dead != 0) return;
  if (!holdsDuck && pm->inDuck == 0 && (pm->flags & kFlDucking) == 0) return;

  // Reached while duck is held, under way or complete, so a player who has released duck but has
  // no room to stand stays slow.
  pm->command.forwardMove *= kDuckScale;
  pm->command.sideMove *= kDuckScale;
  pm->command.upMove *= kDuckScale;

  if (!holdsDuck) {
    // StandUp may find no room. The ducking flag then stays set, and the next call tries again.
    PlayerMove_StandUp();
    return;
  }

  if ((before & kInDuck) == 0 && (pm->flags & kFlDucking) == 0) {
    pm->duckTime = 1000.0f;
    pm->inDuck = 1;
  }
  // Duck is held but the change is already complete.
  if (pm->inDuck == 0) return;

  const double t = pm->duckTime / 1000.0;
  // The eased phase covers duckTime from 1000 down to 600 and only applies on the ground; in the
  // air the duck completes at once. The limit also keeps (1 - t) * 2.5 below 1 for the easing
  // curve.
  if (t > 0.6 && OnGround()) {
    const float f = PlayerMove_SmoothStepScaled(static_cast<float>(1.0 - t), 2.5f);
    // The origin drops by this amount once the duck completes, so the eased view aims that much
    // lower and the eye does not jump. With a drop of 18 it heads for 12 - 18 = -6, and at
    // duckTime 800 it is -6 * 0.5 + 17 * 0.5 = 5.5.
    const float drop = pm->playerMins[1][2] - pm->playerMins[0][2];
    pm->viewOffset[2] = (kDuckViewHeight - drop) * f + (1.0f - f) * kStandViewHeight;
    return;
  }

  pm->useHull = 1;
  pm->viewOffset[2] = kDuckViewHeight;
  pm->flags |= kFlDucking;
  pm->inDuck = 0;
  if (OnGround()) {
    float shift[3];
    HullShift(shift);
    for (int i = 0; i < 3; ++i) pm->origin[i] -= shift[i];
    // The lowered hull may touch the floor, so it is lifted one unit at a time before the ground
    // is looked for.
    PlayerMove_LiftOutOfSolid(1);
    PlayerMove_UpdateGroundState();
  }
}

int PlayerMove_UpdateWaterLevel() {
  PlayerMove* pm = g_PlayerMove;
  // Returns before the reset below, so a dead player keeps the last water level and type.
  if (pm->dead != 0 || pm->deadFlag != 0) return 0;

  const int hull = HullIndex();
  const float* mins = pm->playerMins[hull];
  const float* maxs = pm->playerMaxs[hull];
  float point[3] = {static_cast<float>(pm->origin[0] + (mins[0] + maxs[0]) * 0.5),
                    static_cast<float>(pm->origin[1] + (mins[1] + maxs[1]) * 0.5),
                    pm->origin[2] + mins[2] + 1.0f};
  pm->waterLevel = 0;
  pm->waterType = kContentsEmpty;

  int trueContents = 0;
  const int contents = pm->PointContents(point, &trueContents);
  if (IsLiquid(contents)) {
    pm->waterType = contents;
    pm->waterLevel = 1;
    // The probes go from just above the feet to the middle and then the eyes, each made only if
    // the one below found liquid. The eye height comes from viewOffset, so ducking can change the
    // level.
    point[2] = pm->origin[2] + (mins[2] + maxs[2]) * 0.5;
    if (IsLiquid(pm->PointContents(point, nullptr))) {
      pm->waterLevel = 2;
      point[2] = pm->origin[2] + pm->viewOffset[2];
      if (IsLiquid(pm->PointContents(point, nullptr))) pm->waterLevel = 3;
    }
    if (trueContents >= kContentsCurrentDown && trueContents <= kContentsCurrent0) {
      const Vec3& dir = kCurrents[kContentsCurrent0 - trueContents];
      // The push grows with depth: 50, 100 or 150 for levels 1 to 3. It is added to baseVelocity,
      // which Swim takes into the velocity.
      const double speed = 50.0 * pm->waterLevel;
      pm->baseVelocity[0] += speed * dir.x;
      pm->baseVelocity[1] += speed * dir.y;
      pm->baseVelocity[2] += speed * dir.z;
    }
  }
  return pm->waterLevel > 1;
}

int PlayerMove_IsSubmerged() { return g_PlayerMove->waterLevel > 1; }

void PlayerMove_Swim() {
  PlayerMove* pm = g_PlayerMove;
  const float fmove = pm->command.forwardMove;
  const float smove = pm->command.sideMove;
  const float umove = pm->command.upMove;
  Vec3 wishDir;
  // Lets the loops index the vector's x, y and z; writes through w change wishDir itself, and
  // after the normalisation it reads the unit direction.
  float* w = &wishDir.x;
  for (int i = 0; i < 3; ++i) w[i] = pm->forward[i] * fmove + pm->right[i] * smove;
  // Without any input the player sinks slowly.
  if (fmove == 0.0f && smove == 0.0f && umove == 0.0f)
    wishDir.z -= 60.0f;
  else
    wishDir.z += umove;

  float wishSpeed = Math_Normalize(&wishDir);
  if (wishSpeed > pm->maxSpeed) wishSpeed = pm->maxSpeed;
  wishSpeed *= 0.8;

  for (int i = 0; i < 3; ++i) pm->velocity[i] += pm->baseVelocity[i];
  const float speed = Math_Length(&PmVec(pm->velocity));
  float newSpeed = 0.0f;
  if (speed != 0.0f) {
    // At speed 100, a frame of 0.01, friction 4 and player friction 1, the new speed is 96. The
    // clamp keeps a long frame from reversing the motion.
    newSpeed = speed - pm->frameTime * speed * pm->moveVars->friction * pm->friction;
    if (newSpeed < 0.0f) newSpeed = 0.0f;
    const float scale = newSpeed / speed;
    for (float& v : pm->velocity) v *= scale;
  }

  if (wishSpeed < 0.1f) return;
  const float add = wishSpeed - newSpeed;
  if (add > 0.0f) {
    float step = pm->moveVars->accelerate * wishSpeed * pm->frameTime * pm->friction;
    // The gain is limited to what is missing: for a wish of 160 at speed 96, add is 64, while
    // accelerate 10 over 0.01 seconds gives a step of 16.
    if (step > add) step = add;
    for (int i = 0; i < 3; ++i) pm->velocity[i] += step * w[i];
  }

  // Ride up small steps: trace down onto the destination from a step above it.
  const float dest[3] = {pm->origin[0] + pm->frameTime * pm->velocity[0],
                         pm->origin[1] + pm->frameTime * pm->velocity[1],
                         pm->origin[2] + pm->frameTime * pm->velocity[2]};
  const float start[3] = {dest[0], dest[1], dest[2] + pm->moveVars->stepSize + 1.0f};
  const TraceResult trace = pm->PlayerTrace(start, dest, 0, -1);
  // With a clear start, the end point is taken even if the trace hit something on the way down;
  // that is how the player comes to rest on a step. Otherwise the ordinary slide move runs.
  if (trace.startSolid == 0 && trace.allSolid == 0) {
    std::memcpy(pm->origin, trace.endPos, sizeof(pm->origin));
    return;
  }
  PlayerMove_SlideMove();
}

void PlayerMove_TryWaterJump() {
  PlayerMove* pm = g_PlayerMove;
  if (pm->waterJumpTime != 0.0f || pm->velocity[2] < -180.0f) return;

  Vec3 flatVel = {pm->velocity[0], pm->velocity[1], 0.0f};
  const float curSpeed = Math_Normalize(&flatVel);
  Vec3 flatForward = {pm->forward[0], pm->forward[1], 0.0f};
  Math_Normalize(&flatForward);
  // A player drifting away from where they face does not jump out; one without horizontal speed
  // may.
  if (curSpeed != 0.0f && Math_Dot(&flatVel, &flatForward) < 0.0f) return;

  float start[3] = {pm->origin[0], pm->origin[1], pm->origin[2] + 8.0f};
  float end[3] = {start[0] + 24.0f * flatForward.x, start[1] + 24.0f * flatForward.y,
                  start[2] + 24.0f * flatForward.z};
  // Both probes use hull 2; there is no return before the player's own hull is restored at the
  // end.
  const int savedHull = pm->useHull;
  pm->useHull = 2;

  TraceResult trace = pm->PlayerTrace(start, end, 0, -1);
  // Needs a nearly vertical wall within 24 units ahead.
  if (trace.fraction < 1.0f && std::fabs(trace.planeNormal[2]) < 0.1f) {
    // Removes the 8 units added before, so the second probe starts at the top of the player's own
    // hull. If it is clear there, the wall ends below that height and can be climbed.
    start[2] += pm->playerMaxs[savedHull & 3][2] - 8.0f;
    for (int i = 0; i < 3; ++i) end[i] = start[i] + 24.0f * (&flatForward.x)[i];
    // Against the wall's normal, so the jump keeps pressing toward the ledge at 50 units per
    // second.
    for (int i = 0; i < 3; ++i) pm->moveDir[i] = -50.0f * trace.planeNormal[i];
    trace = pm->PlayerTrace(start, end, 0, -1);
    if (trace.fraction == 1.0f) {
      pm->waterJumpTime = 2000.0f;
      pm->velocity[2] = 225.0f;
      // Marks jump as already held, so the same press does not count as a new one.
      pm->oldButtons |= kInJump;
      pm->flags |= kFlWaterJump;
    }
  }
  pm->useHull = savedHull;
}

void PlayerMove_WaterJumpTick() {
  PlayerMove* pm = g_PlayerMove;
  if (pm->waterJumpTime > 10000.0f) pm->waterJumpTime = 10000.0f;
  if (pm->waterJumpTime == 0.0f) return;
  pm->waterJumpTime -= pm->command.msec;
  // Leaving the water ends the jump early. The horizontal velocity below is still set on this last
  // call, while the vertical part is left alone.
  if (pm->waterJumpTime < 0.0f || pm->waterLevel == 0) {
    pm->waterJumpTime = 0.0f;
    pm->flags &= ~kFlWaterJump;
  }
  pm->velocity[0] = pm->moveDir[0];
  pm->velocity[1] = pm->moveDir[1];
}

PhysEntity* PlayerMove_FindLadder() {
  PlayerMove* pm = g_PlayerMove;
  int count = pm->moveEntityCount;
  if (count > kMaxMoveEntities) count = kMaxMoveEntities;
  for (int i = 0; i < count; ++i) {
    PhysEntity* entity = &pm->moveEntities[i];
    // The null test comes first because the model is passed on right after it. A ladder is
    // recognised by the contents value stored in skin.
    if (entity->model == nullptr || pm->ModelKindOf(entity->model) != 0 || entity->skin != kContentsLadder)
      continue;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    MoveHull* hull = pm->HullOfModel(entity, offset);
    if (hull == nullptr) continue;
    // The hull is tested in its own space, so its offset is taken from the origin.
    const float test[3] = {pm->origin[0] - offset[0], pm->origin[1] - offset[1], pm->origin[2] - offset[2]};
    if (pm->HullContentsAt(hull, PlayerMove_HullFirstClipNode(hull), test) != kContentsEmpty) return entity;
  }
  return nullptr;
}

void PlayerMove_ClimbLadder(PhysEntity* ladder) {
  PlayerMove* pm = g_PlayerMove;
  if (pm->moveType == kMoveNoClip) return;

  float mins[3] = {0.0f, 0.0f, 0.0f}, maxs[3] = {0.0f, 0.0f, 0.0f};
  pm->ModelBoundsOf(ladder->model, mins, maxs);
  const float centre[3] = {(mins[0] + maxs[0]) * 0.5f, (mins[1] + maxs[1]) * 0.5f, (mins[2] + maxs[2]) * 0.5f};
  pm->moveType = kMoveFly;

  // One unit below the feet of the current hull.
  const float floor[3] = {pm->origin[0], pm->origin[1], pm->origin[2] + pm->playerMins[HullIndex()][2] - 1.0f};
  const bool onFloor = pm->PointContents(floor, nullptr) == kContentsSolid;
  pm->gravity = 0.0f;

  TraceResult trace{};
  trace.fraction = 1.0f;
  // The trace toward the ladder's centre is made only to obtain the normal of the face in front of
  // the player. Without a hit the velocity is left as it was.
  pm->TraceOneModel(ladder, pm->origin, centre, &trace);
  if (trace.fraction == 1.0f) return;

  float speed = pm->maxSpeed < 200.0f ? pm->maxSpeed : 200.0f;
  Vec3 forward, right;
  Math_AnglesToVectors(&PmVec(pm->angles), &forward, &right, nullptr);
  if ((pm->flags & kFlDucking) != 0) speed *= kDuckScale;

  // Opposite keys cancel out, and the zero case below then holds the player still on the ladder.
  float f = 0.0f, s = 0.0f;
  const int buttons = pm->command.buttons;
  if (buttons & kInBack) f -= speed;
  if (buttons & kInForward) f += speed;
  if (buttons & kInMoveLeft) s -= speed;
  if (buttons & kInMoveRight) s += speed;

  const Vec3& normal = PmVec(trace.planeNormal);
  if (buttons & kInJump) {
    pm->moveType = kMoveWalk;
    // Replaces the whole velocity, so the player leaves straight out from the face at 270.
    Math_Scale(&normal, 270.0f, &PmVec(pm->velocity));
    return;
  }
  if (f == 0.0f && s == 0.0f) {
    std::memset(pm->velocity, 0, sizeof(pm->velocity));
    return;
  }
  Vec3 v;
  Math_Scale(&forward, f, &v);
  Math_MulAdd(&v, s, &right, &v);
  const Vec3 up = {0.0f, 0.0f, 1.0f};
  Vec3 perp;
  Math_Cross(&up, &normal, &perp);
  Math_Normalize(&perp);
  // Negative when the player heads into the face. That part is removed from v and turned into
  // motion along the face: with normal (1,0,0) and a wish of (-200,0,0), n is -200, tmp is (0,0,1)
  // and the result is 200 straight up.
  const float n = Math_Dot(&v, &normal);
  Vec3 lateral;
  Math_MulAdd(&v, -n, &normal, &lateral);
  Vec3 tmp;
  Math_Cross(&normal, &perp, &tmp);
  Math_MulAdd(&lateral, -n, &tmp, &PmVec(pm->velocity));
  // Backing away while standing on the floor would only press the player down, so an outward push
  // of 200 lets them step off.
  if (onFloor && n > 0.0f) Math_MulAdd(&PmVec(pm->velocity), 200.0f, &normal, &PmVec(pm->velocity));
}
