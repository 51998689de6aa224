// Walking movement: the command's speed limits, timers, gravity, the ground
// probe, friction, ground and air acceleration, the sliding collision move with
// its step-up, the touch list, the jump and the landing. Constants are written
// as the server writes them (double literals where it computes in double).
#include <cmath>
#include <cstdint>
#include <cstring>

#include "player_move.h"

namespace {

// Advances the player by one command, reading and rewriting the shared record behind g_PlayerMove,
// so each step works on what the previous one left there. Command preparation, timers and the
// ground probe supply the limits and the groundEntity value that friction, walking and jumping
// test. The walking and airborne moves both add acceleration and baseVelocity, then resolve
// collisions through the same slide loop, which logs its contacts in the touch list. A
// groundEntity of -1 means airborne, and a non-zero waterJumpTime suspends friction, acceleration
// and the half-step gravity.
TraceResult Trace(const float* start, const float* end) {
  return g_PlayerMove->PlayerTrace(start, end, 0, -1);
}

float GravityScale() {
  // A stored scale of zero counts as unset and becomes 1, so a player without an own gravity
  // factor still falls normally.
  const float g = g_PlayerMove->gravity;
  return g != 0.0f ? g : 1.0f;
}

// Exponent bits all set: not a number or infinite. A bit test, so that no
// compiler setting can fold it away.
bool IsBadFloat(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof(bits));
  return (bits & 0x7F800000u) == 0x7F800000u;
}

bool IsZero(const float* v) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }

// The mask keeps the result in 0 to 3, so an odd useHull value cannot index outside the hull
// tables.
int HullIndex() { return g_PlayerMove->useHull & 3; }

// forward and right flattened and normalised in the record, then the wish
// direction and speed of the command's forward and side moves, capped at maxSpeed.
float FlatWish(Vec3& wishDir) {
  PlayerMove* pm = g_PlayerMove;
  // The flattening is written back to the record, so later readers of forward and right see
  // horizontal vectors too. Without it, looking steeply up or down would shorten the horizontal
  // wish.
  pm->forward[2] = 0.0f;
  pm->right[2] = 0.0f;
  Math_Normalize(&PmVec(pm->forward));
  Math_Normalize(&PmVec(pm->right));
  const float fmove = pm->command.forwardMove;
  const float smove = pm->command.sideMove;
  wishDir = {pm->forward[0] * fmove + pm->right[0] * smove, pm->forward[1] * fmove + pm->right[1] * smove,
             0.0f};
  // The normalise call returns the length before scaling, which is the requested speed. Moves of
  // 300 and 400 give 500, cut to maxSpeed if that is lower, while wishDir stays a unit vector.
  float wishSpeed = Math_Normalize(&wishDir);
  if (wishSpeed > pm->maxSpeed) wishSpeed = pm->maxSpeed;
  return wishSpeed;
}

// The jump slow-down factor of the timer's remaining milliseconds.
double SlowDown(float timer) { return (100.0 - timer * 0.001 * 19.0) * 0.01; }

}  // namespace

// Splits the punch into direction and length, shrinks the length by a constant part plus a
// proportional part, and rebuilds it. A length of 8 over 0.01 s loses (10 + 4) * 0.01 = 0.14 and
// becomes 7.86. The constant part lets it reach zero, and the clamp stops it from swinging to the
// opposite side.
void PlayerMove_DecayPunch(Vec3& punch) {
  float len = Math_Normalize(&punch);
  len -= (10.0 + len * 0.5) * g_PlayerMove->frameTime;
  if (len < 0.0f) len = 0.0f;
  Math_Scale(&punch, len, &punch);
}

// Leans with the sideways part of the velocity: linear up to rollSpeed, then held at rollAngle.
// With rollAngle 2 and rollSpeed 200, a sideways speed of -100 gives -1.
float PlayerMove_RollAngle(const Vec3& angles, const Vec3& velocity, float rollAngle, float rollSpeed) {
  Vec3 right;
  Math_AnglesToVectors(&angles, nullptr, &right, nullptr);
  float side = Math_Dot(&velocity, &right);
  const float sign = side < 0.0f ? -1.0f : 1.0f;
  side = std::fabs(side);
  // side is not negative here, so a rollSpeed of zero takes the other branch and the division is
  // not reached.
  if (side < rollSpeed)
    side = side * rollAngle / rollSpeed;
  else
    side = rollAngle;
  return side * sign;
}

// Prepares the command before movement uses it: limits the requested speed, blanks input that must
// not move the player, then derives the body angles from view, punch and velocity.
void PlayerMove_PrepareCommand() {
  PlayerMove* pm = g_PlayerMove;
  UserCommand& cmd = pm->command;
  const Vec3 move = {cmd.forwardMove, cmd.sideMove, cmd.upMove};
  const float spd = Math_Length(&move);
  // The client's own limit can only lower maxSpeed, and zero means it sets no limit. This must
  // come before the scaling below, which uses the result.
  if (pm->clientMaxSpeed != 0.0f && pm->clientMaxSpeed < pm->maxSpeed) pm->maxSpeed = pm->clientMaxSpeed;
  if (spd != 0.0f && spd > pm->maxSpeed) {
    // One ratio for the three moves keeps their direction. Moves of 400, 300 and 0 have length
    // 500, so a maxSpeed of 250 gives 0.5 and leaves 200, 150 and 0.
    const float ratio = pm->maxSpeed / spd;
    cmd.forwardMove *= ratio;
    cmd.sideMove *= ratio;
    cmd.upMove *= ratio;
  }
  if ((pm->flags & (kFlFrozen | kFlOnTrain)) != 0 || pm->dead != 0) {
    cmd.forwardMove = 0.0f;
    cmd.sideMove = 0.0f;
    cmd.upMove = 0.0f;
  }

  // The punch decays before it is added to the view, so the angles below use this frame's value.
  PlayerMove_DecayPunch(PmVec(pm->punchAngle));

  if (pm->dead == 0) {
    const Vec3 v = {cmd.viewAngles[0] + pm->punchAngle[0], cmd.viewAngles[1] + pm->punchAngle[1],
                    cmd.viewAngles[2] + pm->punchAngle[2]};
    const float roll = PlayerMove_RollAngle(v, PmVec(pm->velocity), pm->moveVars->rollAngle,
                                            pm->moveVars->rollSpeed);
    pm->angles[0] = v.x;
    pm->angles[1] = v.y;
    pm->angles[2] = roll * 4.0f;
  } else {
    // A dead player keeps the previous angles, so turning the view no longer turns the body.
    std::memcpy(pm->angles, pm->oldAngles, sizeof(pm->angles));
  }

  if (pm->dead != 0) {
    // Standing up comes before the flag is cleared and before the view height is set, so the dead
    // view offset of -8 is what remains.
    if (pm->inDuck != 0) {
      PlayerMove_StandUp();
      pm->inDuck = 0;
    }
    pm->viewOffset[2] = -8.0f;
  }

  // Brings yaw above 180 into the negative half: 190 becomes -170. One subtraction is enough for
  // values up to 540.
  if (pm->angles[1] > 180.0f) pm->angles[1] -= 360.0f;
}

// Counts the timers down by the command's milliseconds and stops them at zero, since their users
// test for zero or below as expired. waterJumpTime is not among them; PlayerMove_TryJump counts
// that one down.
void PlayerMove_DecayTimers() {
  PlayerMove* pm = g_PlayerMove;
  const int ms = pm->command.msec;
  if (pm->stepSoundTime > 0) {
    pm->stepSoundTime -= ms;
    if (pm->stepSoundTime < 0) pm->stepSoundTime = 0;
  }
  float* timers[] = {&pm->duckTime, &pm->swimTime, &pm->userFloat2};
  for (float* t : timers) {
    if (*t > 0.0f) {
      *t -= ms;
      if (*t < 0.0f) *t = 0.0f;
    }
  }
}

// Decides whether the player stands on something by tracing 2 units down. The water level is
// refreshed first because the snap to the floor depends on it.
void PlayerMove_UpdateGroundState() {
  PlayerMove* pm = g_PlayerMove;
  PlayerMove_UpdateWaterLevel();
  // Rising faster than 180 counts as having left the ground, without a trace. Otherwise a player
  // who has just jumped, at about 268 units per second, would still be within 2 units of the floor
  // and be caught again.
  if (pm->velocity[2] > 180.0f) {
    pm->groundEntity = -1;
    return;
  }
  const float down[3] = {pm->origin[0], pm->origin[1], pm->origin[2] - 2.0f};
  const TraceResult trace = Trace(pm->origin, down);
  // A normal with z below 0.7, a slope of more than about 45 degrees, is too steep to stand on,
  // even though the trace hit something.
  pm->groundEntity = trace.planeNormal[2] < 0.7f ? -1 : trace.entity;
  if (pm->groundEntity != -1) {
    pm->waterJumpTime = 0.0f;
    // Pulling the origin down to the trace end keeps the player in contact on slopes and small
    // drops. It is skipped from water level 2 up and when the trace began in solid.
    if (pm->waterLevel < 2 && trace.startSolid == 0 && trace.allSolid == 0)
      std::memcpy(pm->origin, trace.endPos, sizeof(pm->origin));
  }
  // The touch is logged even when the surface was too steep to be ground. Entity 0 and negative
  // values are left out.
  if (trace.entity > 0) PlayerMove_RecordTouch(trace, PmVec(pm->velocity));
}

// Applies half a frame of gravity; PlayerMove_FinishGravity applies the other half. At gravity
// 800, scale 1 and 0.01 s each takes 4, together the full 8.
void PlayerMove_StartGravity() {
  PlayerMove* pm = g_PlayerMove;
  if (pm->waterJumpTime != 0.0f) return;
  pm->velocity[2] -= GravityScale() * pm->moveVars->gravity * 0.5 * pm->frameTime;
  // The vertical base velocity acts here as an acceleration over the frame. It is cleared
  // afterwards so that the moves, which add baseVelocity to velocity, do not apply it a second
  // time.
  pm->velocity[2] += pm->baseVelocity[2] * pm->frameTime;
  pm->baseVelocity[2] = 0.0f;
  PlayerMove_SanitizeVelocity();
}

void PlayerMove_FinishGravity() {
  PlayerMove* pm = g_PlayerMove;
  if (pm->waterJumpTime != 0.0f) return;
  pm->velocity[2] -= GravityScale() * pm->moveVars->gravity * pm->frameTime * 0.5;
  PlayerMove_SanitizeVelocity();
}

// Takes the whole frame's gravity in one step and, unlike the two halves, does not stop for
// waterJumpTime.
void PlayerMove_FullGravity() {
  PlayerMove* pm = g_PlayerMove;
  pm->velocity[2] -= GravityScale() * pm->moveVars->gravity * pm->frameTime;
  pm->velocity[2] += pm->baseVelocity[2] * pm->frameTime;
  pm->baseVelocity[2] = 0.0f;
  PlayerMove_SanitizeVelocity();
}

void PlayerMove_SanitizeVelocity() {
  PlayerMove* pm = g_PlayerMove;
  const float maxVelocity = pm->moveVars->maxVelocity;
  for (int i = 0; i < 3; ++i) {
    // The bit test must precede the range checks: comparisons with not-a-number are false, so such
    // a value would pass both. An infinite component is also zeroed here, not clamped to
    // maxVelocity.
    if (IsBadFloat(pm->velocity[i])) {
      pm->ConsolePrintf("PM  Got a NaN velocity %i\n", i);
      pm->velocity[i] = 0.0f;
    }
    if (IsBadFloat(pm->origin[i])) {
      pm->ConsolePrintf("PM  Got a NaN origin on %i\n", i);
      pm->origin[i] = 0.0f;
    }
    // The limit holds per axis, so a diagonal velocity can still be longer than maxVelocity.
    if (pm->velocity[i] > maxVelocity) {
      pm->DeveloperPrintf("PM  Got a velocity too high on %i\n", i);
      pm->velocity[i] = maxVelocity;
    } else if (pm->velocity[i] < -maxVelocity) {
      pm->DeveloperPrintf("PM  Got a velocity too low on %i\n", i);
      pm->velocity[i] = -maxVelocity;
    }
  }
}

void PlayerMove_ApplyFriction() {
  PlayerMove* pm = g_PlayerMove;
  if (pm->waterJumpTime != 0.0f) return;
  const float speed = Math_Length(&PmVec(pm->velocity));
  // Returning on tiny speeds also protects the divisions by speed below.
  if (speed < 0.1f) return;

  float drop = 0.0f;
  if (pm->groundEntity != -1) {
    float start[3], stop[3];
    // Probes from foot height, 16 units ahead in the direction of travel, and 34 units down. If
    // nothing is hit, the player is heading over a drop and edgeFriction multiplies the friction.
    start[0] = stop[0] = pm->origin[0] + pm->velocity[0] / speed * 16.0f;
    start[1] = stop[1] = pm->origin[1] + pm->velocity[1] / speed * 16.0f;
    start[2] = pm->origin[2] + pm->playerMins[HullIndex()][2];
    stop[2] = start[2] - 34.0f;
    const TraceResult trace = Trace(start, stop);
    float friction = pm->moveVars->friction;
    if (trace.fraction == 1.0f) friction *= pm->moveVars->edgeFriction;
    friction *= pm->friction;
    // Below stopSpeed the loss is computed as if moving at stopSpeed, so slow motion ends instead
    // of fading forever. At speed 50, stopSpeed 100, friction 4 and 0.01 s the drop is 4, leaving
    // 46.
    const float control = speed < pm->moveVars->stopSpeed ? pm->moveVars->stopSpeed : speed;
    drop += control * friction * pm->frameTime;
  }

  float newSpeed = speed - drop;
  if (newSpeed < 0.0f) newSpeed = 0.0f;
  // Turns the new speed into a factor, so direction is kept. In the air drop is 0 and the factor
  // is 1.
  newSpeed /= speed;
  for (float& v : pm->velocity) v *= newSpeed;
}

// Adds speed only along wishDir, and only up to wishSpeed in that direction; motion across it is
// untouched. With wishSpeed 250 and 240 already along it, accel 10 over 0.01 s at friction 1
// offers 25 but only 10 is added.
void PlayerMove_ApplyAcceleration(const Vec3& wishDir, float wishSpeed, float accel) {
  PlayerMove* pm = g_PlayerMove;
  if (pm->dead != 0 || pm->waterJumpTime != 0.0f) return;
  const float current = Math_Dot(&PmVec(pm->velocity), &wishDir);
  const float add = wishSpeed - current;
  if (add <= 0.0f) return;
  float step = accel * pm->frameTime * wishSpeed * pm->friction;
  if (step > add) step = add;
  pm->velocity[0] += step * wishDir.x;
  pm->velocity[1] += step * wishDir.y;
  pm->velocity[2] += step * wishDir.z;
}

void PlayerMove_ApplyAirAcceleration(const Vec3& wishDir, float wishSpeed, float accel) {
  PlayerMove* pm = g_PlayerMove;
  if (pm->dead != 0 || pm->waterJumpTime != 0.0f) return;
  // The 30 cap limits the speed reached along wishDir, while the step size below still uses the
  // full wishSpeed. Wishing 250 with 20 already along the direction leaves room for 10, even if
  // the step would be 25.
  const float capped = wishSpeed > 30.0f ? 30.0f : wishSpeed;
  const float current = Math_Dot(&PmVec(pm->velocity), &wishDir);
  const float add = capped - current;
  if (add <= 0.0f) return;
  float step = accel * wishSpeed * pm->frameTime * pm->friction;
  if (step > add) step = add;
  pm->velocity[0] += step * wishDir.x;
  pm->velocity[1] += step * wishDir.y;
  pm->velocity[2] += step * wishDir.z;
}

// Walks one frame: accelerates in the plane, tries the straight path, and falls back to sliding
// and stepping when something blocks it.
void PlayerMove_GroundMove() {
  PlayerMove* pm = g_PlayerMove;
  if (pm->userFloat2 > 0.0f) {
    // After a recent jump the walk is slowed on each call while the timer runs: at 1000 ms left
    // the factor is 0.81.
    const double k = SlowDown(pm->userFloat2);
    pm->velocity[0] *= k;
    pm->velocity[1] *= k;
  }

  Vec3 wishDir;
  const float wishSpeed = FlatWish(wishDir);
  pm->velocity[2] = 0.0f;
  PlayerMove_ApplyAcceleration(wishDir, wishSpeed, pm->moveVars->accelerate);
  pm->velocity[2] = 0.0f;

  // The base velocity is not taken off again in this function, so the velocity left after a move
  // still includes it.
  for (int i = 0; i < 3; ++i) pm->velocity[i] += pm->baseVelocity[i];
  if (Math_Length(&PmVec(pm->velocity)) < 1.0f) {
    std::memset(pm->velocity, 0, sizeof(pm->velocity));
    return;
  }

  const int oldGround = pm->groundEntity;
  const float dest[3] = {pm->origin[0] + pm->frameTime * pm->velocity[0],
                         pm->origin[1] + pm->frameTime * pm->velocity[1], pm->origin[2]};
  TraceResult trace = Trace(pm->origin, dest);
  if (trace.fraction == 1.0f) {
    std::memcpy(pm->origin, trace.endPos, sizeof(pm->origin));
    return;
  }
  // Without ground and out of water, or during a water jump, a blocked move ends here with the
  // origin unchanged; stepping up is for a player who had support.
  if ((oldGround == -1 && pm->waterLevel == 0) || pm->waterJumpTime != 0.0f) return;

  // Try the plain slide, then the same slide stepped up and set back down;
  // keep whichever got farther.
  float original[3], originalVel[3], down[3], downVel[3];
  std::memcpy(original, pm->origin, sizeof(original));
  std::memcpy(originalVel, pm->velocity, sizeof(originalVel));
  // Both attempts log touches, and those of the discarded attempt stay in the list.
  PlayerMove_SlideMove();
  std::memcpy(down, pm->origin, sizeof(down));
  std::memcpy(downVel, pm->velocity, sizeof(downVel));
  std::memcpy(pm->origin, original, sizeof(original));
  std::memcpy(pm->velocity, originalVel, sizeof(originalVel));

  const float stepSize = pm->moveVars->stepSize;
  float target[3] = {pm->origin[0], pm->origin[1], pm->origin[2] + stepSize};
  trace = Trace(pm->origin, target);
  // A low ceiling shortens the rise to the trace end; if the trace starts in solid, the second
  // slide runs from the original height.
  if (trace.startSolid == 0 && trace.allSolid == 0) std::memcpy(pm->origin, trace.endPos, sizeof(pm->origin));
  PlayerMove_SlideMove();
  std::memcpy(target, pm->origin, sizeof(target));
  target[2] -= stepSize;
  trace = Trace(pm->origin, target);

  // Without walkable ground under the stepped position the step is rejected, which keeps players
  // from climbing steep faces with it.
  if (trace.planeNormal[2] < 0.7f) {
    std::memcpy(pm->origin, down, sizeof(down));
    std::memcpy(pm->velocity, downVel, sizeof(downVel));
    return;
  }
  if (trace.startSolid == 0 && trace.allSolid == 0) std::memcpy(pm->origin, trace.endPos, sizeof(pm->origin));
  // The record's up vector serves as scratch space for the stepped position, so it does not hold a
  // direction after this point.
  std::memcpy(pm->up, pm->origin, sizeof(pm->up));

  // Horizontal distances are compared squared, since only their order matters. A plain slide of 2
  // units against a stepped one of 10 compares 4 with 100, and the step wins, as it does on a tie.
  const float downDist = (down[0] - original[0]) * (down[0] - original[0]) +
                         (down[1] - original[1]) * (down[1] - original[1]);
  const float upDist = (pm->up[0] - original[0]) * (pm->up[0] - original[0]) +
                       (pm->up[1] - original[1]) * (pm->up[1] - original[1]);
  if (downDist > upDist) {
    std::memcpy(pm->origin, down, sizeof(down));
    std::memcpy(pm->velocity, downVel, sizeof(downVel));
  } else {
    // Taking the vertical speed from the plain slide keeps the step itself from adding a lift.
    pm->velocity[2] = downVel[2];
  }
}

void PlayerMove_Airborne() {
  PlayerMove* pm = g_PlayerMove;
  Vec3 wishDir;
  const float wishSpeed = FlatWish(wishDir);
  PlayerMove_ApplyAirAcceleration(wishDir, wishSpeed, pm->moveVars->airAccelerate);
  for (int i = 0; i < 3; ++i) pm->velocity[i] += pm->baseVelocity[i];
  PlayerMove_SlideMove();
}

// Removes the part of in that points along normal, scaled by overbounce: 1 slides along the
// surface, more pushes away from it. Velocity (100, 0, -50) against a floor with normal (0, 0, 1)
// becomes (100, 0, 0). The result has bit 1 for upward-facing planes and bit 2 for vertical ones.
int PlayerMove_DeflectVelocity(const Vec3& in, const Vec3& normal, Vec3& out, float overbounce) {
  int blocked = 0;
  if (normal.z > 0.0f) blocked |= 1;
  if (normal.z == 0.0f) blocked |= 2;
  const float backoff = Math_Dot(&in, &normal) * overbounce;
  const float* n = &normal.x;
  const float* v = &in.x;
  float* o = &out.x;
  for (int i = 0; i < 3; ++i) {
    const float change = n[i] * backoff;
    o[i] = v[i] - change;
    // Zeroing tiny remainders prevents slow drift along a surface from rounding.
    if (o[i] > -0.1f && o[i] < 0.1f) o[i] = 0.0f;
  }
  return blocked;
}

// Moves through the frame's time in up to four traces, bending the velocity at each contact. The
// result combines 1 for floor and 2 for wall, or is 4 when the trace was stuck in solid.
int PlayerMove_SlideMove() {
  constexpr int kBumps = 4;
  constexpr int kMaxPlanes = 5;
  PlayerMove* pm = g_PlayerMove;
  int blocked = 0;
  int planeCount = 0;
  Vec3 planes[kMaxPlanes];
  Vec3 saved = PmVec(pm->velocity);
  const Vec3 initial = PmVec(pm->velocity);
  float allFraction = 0.0f;
  float timeLeft = pm->frameTime;

  for (int bump = 0; bump < kBumps; ++bump) {
    if (IsZero(pm->velocity)) break;
    const float end[3] = {pm->origin[0] + timeLeft * pm->velocity[0], pm->origin[1] + timeLeft * pm->velocity[1],
                          pm->origin[2] + timeLeft * pm->velocity[2]};
    const TraceResult trace = Trace(pm->origin, end);
    allFraction += trace.fraction;
    if (trace.allSolid != 0) {
      std::memset(pm->velocity, 0, sizeof(pm->velocity));
      return 4;
    }
    // Progress means the earlier planes are no longer touched, so the plane list restarts and
    // saved becomes the velocity to deflect from here.
    if (trace.fraction > 0.0f) {
      std::memcpy(pm->origin, trace.endPos, sizeof(pm->origin));
      saved = PmVec(pm->velocity);
      planeCount = 0;
    }
    if (trace.fraction == 1.0f) break;

    PlayerMove_RecordTouch(trace, PmVec(pm->velocity));
    if (trace.planeNormal[2] > 0.7f) blocked |= 1;
    if (trace.planeNormal[2] == 0.0f) blocked |= 2;
    // Leaves the unspent time: 0.02 s with a fraction of 0.25 leaves 0.015.
    timeLeft -= timeLeft * trace.fraction;

    if (planeCount >= kMaxPlanes) {
      std::memset(pm->velocity, 0, sizeof(pm->velocity));
      break;
    }
    planes[planeCount++] = PmVec(trace.planeNormal);

    if (planeCount == 1 && pm->moveType == kMoveWalk && (pm->groundEntity == -1 || pm->friction != 1.0f)) {
      // Floors get no bounce. Elsewhere, bounce 1 and friction 0.5 give 1.5, so the velocity is
      // turned away from the surface instead of merely along it.
      const float overbounce =
          planes[0].z > 0.7f ? 1.0f : 1.0f + pm->moveVars->bounce * (1.0f - pm->friction);
      Vec3 out;
      PlayerMove_DeflectVelocity(saved, planes[0], out, overbounce);
      PmVec(pm->velocity) = out;
      saved = out;
    } else {
      int i = 0;
      // Deflects saved off one plane at a time and accepts the first result that does not run into
      // another held plane.
      for (; i < planeCount; ++i) {
        PlayerMove_DeflectVelocity(saved, planes[i], PmVec(pm->velocity), 1.0f);
        int j = 0;
        for (; j < planeCount; ++j)
          if (j != i && Math_Dot(&PmVec(pm->velocity), &planes[j]) < 0.0f) break;
        if (j == planeCount) break;
      }
      if (i == planeCount) {
        if (planeCount != 2) {
          std::memset(pm->velocity, 0, sizeof(pm->velocity));
          break;
        }
        Vec3 dir;
        // With two planes and no acceptable deflection, the remaining way is the crease between
        // them, which the cross product gives. With more planes the player is cornered and stops.
        Math_Cross(&planes[0], &planes[1], &dir);
        const float d = Math_Dot(&dir, &PmVec(pm->velocity));
        Math_Scale(&dir, d, &PmVec(pm->velocity));
      }
      // A result that no longer has any part along the starting velocity is stopped, which avoids
      // jitter back and forth in corners.
      if (Math_Dot(&PmVec(pm->velocity), &initial) <= 0.0f) {
        std::memset(pm->velocity, 0, sizeof(pm->velocity));
        break;
      }
    }
  }
  if (allFraction == 0.0f) std::memset(pm->velocity, 0, sizeof(pm->velocity));
  return blocked;
}

// Moves the origin by a displacement instead of velocity times time, as far as the trace gets. The
// velocity is not changed, only logged with the touch.
TraceResult PlayerMove_TraceMove(const Vec3& push) {
  PlayerMove* pm = g_PlayerMove;
  const float end[3] = {pm->origin[0] + push.x, pm->origin[1] + push.y, pm->origin[2] + push.z};
  const TraceResult trace = Trace(pm->origin, end);
  std::memcpy(pm->origin, trace.endPos, sizeof(pm->origin));
  if (trace.fraction < 1.0f && trace.allSolid == 0) PlayerMove_RecordTouch(trace, PmVec(pm->velocity));
  return trace;
}

// Keeps one entry per entity, so the first contact and its impact velocity win. Returns 1 when an
// entry was added, 0 for a duplicate or a full list.
int PlayerMove_RecordTouch(const TraceResult& trace, const Vec3& impactVelocity) {
  PlayerMove* pm = g_PlayerMove;
  if (pm->touchCount < 0 || pm->touchCount > kMaxTouches) pm->touchCount = 0;
  for (int i = 0; i < pm->touchCount; ++i)
    if (pm->touches[i].entity == trace.entity) return 0;
  if (pm->touchCount >= kMaxTouches) {
    pm->DeveloperPrintf("Too many entities were touched!\n");
    return 0;
  }
  TraceResult& touch = pm->touches[pm->touchCount++];
  touch = trace;
  // Written after the struct copy, which would otherwise overwrite the impact velocity.
  touch.deltaVelocity[0] = impactVelocity.x;
  touch.deltaVelocity[1] = impactVelocity.y;
  touch.deltaVelocity[2] = impactVelocity.z;
  return 1;
}

void PlayerMove_LimitJumpSpeed() {
  PlayerMove* pm = g_PlayerMove;
  const float limit = 1.2 * pm->maxSpeed;
  if (limit <= 0.0f) return;
  const float speed = Math_Length(&PmVec(pm->velocity));
  if (speed <= limit) return;
  // Going over the limit drops the speed to 80% of it, not to the limit itself. With maxSpeed 250
  // the limit is 300, and a speed of 400 is scaled by 0.6 to 240.
  const float fraction = (limit / speed) * 0.8;
  for (float& v : pm->velocity) v *= fraction;
}

// Marking the button in oldButtons makes a held key count as used, so holding jump through the air
// does not jump again on landing.
void PlayerMove_TryJump() {
  PlayerMove* pm = g_PlayerMove;
  if (pm->dead != 0) {
    pm->oldButtons |= kInJump;
    return;
  }
  if (pm->waterJumpTime != 0.0f) {
    pm->waterJumpTime -= pm->command.msec;
    if (pm->waterJumpTime < 0.0f) pm->waterJumpTime = 0.0f;
    return;
  }
  if (pm->waterLevel >= 2) {
    // In deep water jump is a steady upward swim, set anew on each call; swimTime spaces its sound
    // at least a second apart.
    pm->groundEntity = -1;
    if (pm->waterType == kContentsWater)
      pm->velocity[2] = 100.0f;
    else if (pm->waterType == kContentsSlime)
      pm->velocity[2] = 80.0f;
    else
      pm->velocity[2] = 50.0f;
    if (pm->swimTime <= 0.0f) {
      pm->swimTime = 1000.0f;
      PlayerMove_PlaySwimSound();
    }
    return;
  }
  if (pm->groundEntity == -1) {
    pm->oldButtons |= kInJump;
    return;
  }
  if ((pm->oldButtons & kInJump) != 0) return;
  if (pm->inDuck != 0 && (pm->flags & kFlDucking) != 0) return;

  // Must run before groundEntity is cleared, because the texture trace is made against that
  // entity.
  PlayerMove_GroundMaterial();
  pm->groundEntity = -1;
  PlayerMove_LimitJumpSpeed();

  if (Math_Length(&PmVec(pm->velocity)) >= 150.0f)
    PlayerMove_EmitFootstep(PlayerMove_StepKindOf(pm->textureType), 1.0f);

  bool longJump = false;
  // A fully ducked player has already returned, so this accepts a duck still in progress, with the
  // button held, duckTime running and the "slj" value starting with 1.
  if ((pm->inDuck != 0 || (pm->flags & kFlDucking) != 0) && (pm->command.buttons & kInDuck) != 0 &&
      pm->duckTime > 0.0f) {
    const char* slj = pm->InfoValueOf(pm->physInfo, "slj");
    longJump = slj != nullptr && slj[0] == '1';
  }
  if (longJump && Math_Length(&PmVec(pm->velocity)) > 50.0f) {
    pm->punchAngle[0] = -5.0f;
    pm->velocity[0] = pm->forward[0] * 350 * 1.6;
    pm->velocity[1] = pm->forward[1] * 350 * 1.6;
    pm->velocity[2] = std::sqrt(2 * 800 * 56.0);
  } else {
    // Launch speed for a height h is sqrt(2 * g * h), with g fixed at 800 here: 45 units need
    // about 268, and the long jump's 56 need about 299.
    pm->velocity[2] = std::sqrt(2 * 800 * 45.0);
  }

  // The old timer value must be used before it is restarted below. A restarted timer gives a
  // factor of 0.75, so a jump right after another has three quarters of the launch speed.
  if (pm->userFloat2 > 0.0f) pm->velocity[2] = pm->velocity[2] * (100.0 - pm->userFloat2 * 0.001 * 19.0) * 0.01;
  pm->userFloat2 = 1315.7894f;

  PlayerMove_FinishGravity();
  pm->oldButtons |= kInJump;
}

// Runs its effects once per fall, because fallVelocity is cleared on the ground; in the air it
// returns early and keeps the value.
void PlayerMove_Landing() {
  PlayerMove* pm = g_PlayerMove;
  if (pm->groundEntity == -1) return;
  if (pm->dead == 0 && pm->fallVelocity >= 250.0f) {
    float volume = 0.5f;
    bool play = true;
    // On dry ground falls from 250 to 290 are silent, above that 0.85, and above 580 full volume.
    // In water the volume stays 0.5.
    if (pm->waterLevel <= 0) {
      if (pm->fallVelocity > 580.0f)
        volume = 1.0f;
      else if (pm->fallVelocity > 290.0f)
        volume = 0.85f;
      else
        play = false;
    }
    if (play) {
      PlayerMove_GroundMaterial();
      PlayerMove_EmitFootstep(PlayerMove_StepKindOf(pm->textureType), volume);
      // Holds back the next regular footstep for 300 ms so that it does not overlap the landing
      // sound.
      pm->stepSoundTime = 300;
      pm->punchAngle[2] = pm->fallVelocity * 0.013;
      if (pm->punchAngle[0] > 8.0f) pm->punchAngle[0] = 8.0f;
    }
  }
  pm->fallVelocity = 0.0f;
}
