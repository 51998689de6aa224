// Stuck recovery (the offset table and the per-player cursors and check times,
// module globals for the module's life), observer and spectator cameras, no-clip
// flight, and the toss and bounce movements.
#include <cstring>
#include <initializer_list>

#include "observer_state.h"
#include "player_move.h"

namespace {

// Moves the player in the cases that ordinary walking does not cover. PlayerMove_Unstick runs
// ahead of a normal move and steps a per-player cursor through one shared offset table to find a
// nearby spot where the player fits; a nonzero result makes the caller end the frame.
// PlayerMove_BuildStuckOffsets has to fill that table before the first search. The observer camera
// and free flight build their wish velocity with FlyWish and change the origin without a trace,
// while PlayerMove_Projectile traces its path and then bounces or comes to rest. The results go
// straight into the record behind g_PlayerMove.
Vec3 g_StuckOffsets[kStuckOffsets];
int g_StuckCursor[kStuckPlayers][2];         // by isServer: 0 client, 1 server
float g_StuckLastCheck[kStuckPlayers][2];    // 0 server, 1 client
const Vec3 kZero = {0.0f, 0.0f, 0.0f};

// Bounds check for both per-player tables. It fits either one, although they number client and
// server in opposite order.
bool ValidPlayer(int player, int side) {
  return player >= 0 && player < kStuckPlayers && side >= 0 && side < 2;
}

// The physics entity an engine callback named, or null when its index is not
// one of the record's entities.
const PhysEntity* PhysEntityAt(int index) {
  const PlayerMove* pm = g_PlayerMove;
  if (index < 0 || index >= pm->physEntityCount || index >= kMaxPhysEntities) return nullptr;
  return &pm->physEntities[index];
}

bool Fits(const float* position) { return g_PlayerMove->TestPosition(position, nullptr) == -1; }

void Add(const float* a, const Vec3& b, float* out) {
  out[0] = a[0] + b.x;
  out[1] = a[1] + b.y;
  out[2] = a[2] + b.z;
}

// Normalised forward and right (their z kept) and the command's wish velocity
// with the up move added.
Vec3 FlyWish() {
  PlayerMove* pm = g_PlayerMove;
  // Normalises in place, so the record's own forward and right change too. With forward (1, 0, 0),
  // forwardMove 100, sideMove 0 and upMove 50 the wish is (100, 0, 50).
  Math_Normalize(&PmVec(pm->forward));
  Math_Normalize(&PmVec(pm->right));
  const float fmove = pm->command.forwardMove;
  const float smove = pm->command.sideMove;
  Vec3 wish = {pm->forward[0] * fmove + pm->right[0] * smove, pm->forward[1] * fmove + pm->right[1] * smove,
               pm->forward[2] * fmove + pm->right[2] * smove};
  wish.z += pm->command.upMove;
  return wish;
}

}  // namespace

// The order of the entries matters, because PlayerMove_Unstick compares entry numbers with 27.
// Entries 0 to 8 are nudges of 0.125 along one axis, 9 to 16 the eight corners, 17 to 25 larger
// steps along one axis and 26 to 52 a grid. put does not check bounds, so the total has to stay
// equal to kStuckOffsets.
void PlayerMove_BuildStuckOffsets() {
  int n = 0;
  auto put = [&n](float x, float y, float z) { g_StuckOffsets[n++] = {x, y, z}; };
  const float small[3] = {-0.125f, 0.0f, 0.125f};
  for (float z : small) put(0.0f, 0.0f, z);
  for (float y : small) put(0.0f, y, 0.0f);
  for (float x : small) put(x, 0.0f, 0.0f);
  for (float x : {-0.125f, 0.125f})
    for (float y : {-0.125f, 0.125f})
      for (float z : {-0.125f, 0.125f}) put(x, y, z);
  const float big[3] = {0.0f, 1.0f, 6.0f};
  for (float z : big) put(0.0f, 0.0f, z);
  const float side[3] = {-2.0f, 0.0f, 2.0f};
  for (float y : side) put(0.0f, y, 0.0f);
  for (float x : side) put(x, 0.0f, 0.0f);
  // Height is the outer loop: nine spots at z 0 come first, then nine at 1 and nine at 6, so low
  // spots are tried before high ones.
  for (float z : big)
    for (float x : side)
      for (float y : side) put(x, y, z);
  g_StuckOffsets[n] = kZero;  // entry 53
}

const Vec3& PlayerMove_StuckOffset(int entry) {
  return entry >= 0 && entry < kStuckOffsets ? g_StuckOffsets[entry] : kZero;
}

// Hands out the entry under the cursor and advances it. A cursor of 54 wraps to entry 0. An
// invalid player gets entry 0 each time and no cursor moves.
int PlayerMove_NextStuckOffset(int player, int side, Vec3& offset) {
  if (!ValidPlayer(player, side)) {
    offset = g_StuckOffsets[0];
    return 0;
  }
  int& cursor = g_StuckCursor[player][side];
  const int entry = cursor % kStuckOffsets;
  offset = g_StuckOffsets[entry];
  cursor = entry + 1;  // only the cursor modulo the table size matters
  return entry;
}

void PlayerMove_ResetStuckOffset(int player, int side) {
  if (ValidPlayer(player, side)) g_StuckCursor[player][side] = 0;
}

// Returns 0 when the frame may go on and 1 when the player is still stuck. TestPosition gives -1
// for a free position, otherwise the index of the blocking entity. The offsets are added to the
// saved start position, so failed tries do not add up.
int PlayerMove_Unstick() {
  PlayerMove* pm = g_PlayerMove;
  const int player = pm->playerIndex;
  TraceResult trace{};
  int hit = pm->TestPosition(pm->origin, &trace);
  if (hit == -1) {
    PlayerMove_ResetStuckOffset(player, pm->isServer);
    return 0;
  }

  float base[3];
  std::memcpy(base, pm->origin, sizeof(base));
  float test[3];
  Vec3 offset;

  const PhysEntity* blocker = PhysEntityAt(hit);
  if (pm->isServer == 0 && (hit == 0 || (blocker != nullptr && blocker->model != nullptr))) {
    PlayerMove_ResetStuckOffset(player, pm->isServer);
    // The client tries the whole table at once, starting at entry 0 because of the reset above. If
    // nothing fits, the cursor ends at 54 and the single try further down wraps to entry 0.
    for (int i = 0; i < kStuckOffsets; ++i) {
      PlayerMove_NextStuckOffset(player, pm->isServer, offset);
      Add(base, offset, test);
      if (Fits(test)) {
        PlayerMove_ResetStuckOffset(player, pm->isServer);
        std::memcpy(pm->origin, test, sizeof(test));
        return 0;
      }
    }
  }

  // Out-of-range players have no throttle state: they stay where they are.
  const int side = pm->isServer != 0 ? 0 : 1;
  if (!ValidPlayer(player, side)) return 1;
  const double now = pm->ClockSeconds();
  float& lastCheck = g_StuckLastCheck[player][side];
  // Allows one check per 0.05 seconds for each player and side. After a check at 10.00, a call at
  // 10.03 returns stuck at once, while one at 10.06 goes on.
  if (lastCheck >= now - 0.05) return 1;
  lastCheck = static_cast<float>(now);

  pm->ReportStuck(hit, &trace);

  const int entry = PlayerMove_NextStuckOffset(player, pm->isServer, offset);
  Add(base, offset, test);
  hit = pm->TestPosition(test, nullptr);
  if (hit == -1) {
    PlayerMove_ResetStuckOffset(player, pm->isServer);
    // Entries 0 to 26 report success but leave the origin as it was; from 27 on the player is
    // moved.
    if (entry >= 27) std::memcpy(pm->origin, test, sizeof(test));
    return 0;
  }

  blocker = PhysEntityAt(hit);
  if ((pm->command.buttons & (kInAttack | kInJump | kInDuck)) != 0 && blocker != nullptr &&
      blocker->player != 0) {
    // Tries 45 spots, five heights from 0 to 72 with nine positions each, lowest first. This needs
    // a held button and a player as the blocker of the offset just tested, not of the original
    // position.
    for (float z = 0.0f; z <= 72.0f; z += 18.0f)
      for (float x = -8.0f; x <= 8.0f; x += 8.0f)
        for (float y = -8.0f; y <= 8.0f; y += 8.0f) {
          Add(base, Vec3{x, y, z}, test);
          if (Fits(test)) {
            std::memcpy(pm->origin, test, sizeof(test));
            return 0;
          }
        }
  }
  return 1;
}

int PlayerMove_ObserverFree() {
  const PlayerMove* pm = g_PlayerMove;
  return pm->userInt3 <= 0 || pm->deadFlag == 2;
}

// With userInt1 at 3 the camera flies freely; otherwise it copies the position and angles of the
// entity whose info equals userInt2.
void PlayerMove_ObserverMove() {
  PlayerMove* pm = g_PlayerMove;
  if (pm->userInt1 == 3) {
    // A pending jump replaces this frame's flight and is cleared here, so it applies once.
    if (g_SpectatorJumpPending) {
      std::memcpy(pm->origin, g_SpectatorJumpOrigin, sizeof(pm->origin));
      std::memcpy(pm->angles, g_SpectatorJumpAngles, sizeof(pm->angles));
      PmVec(pm->velocity) = kZero;
      g_SpectatorJumpPending = 0;
      return;
    }

    const float speed = Math_Length(&PmVec(pm->velocity));
    // Stopping below speed 1 also keeps the later division by speed away from zero.
    if (speed < 1.0f) {
      PmVec(pm->velocity) = kZero;
    } else {
      // Slow motion is braked as if it had stopSpeed, so it ends instead of fading out. With
      // stopSpeed 100, speed 50, frame time 0.01 and friction 4, the drop is 6 and the velocity is
      // scaled by 44 / 50 = 0.88.
      const float control = speed < pm->moveVars->stopSpeed ? pm->moveVars->stopSpeed : speed;
      const float drop = control * pm->frameTime * pm->moveVars->friction * 1.5;
      float newSpeed = speed - drop;
      if (newSpeed < 0.0f) newSpeed = 0.0f;
      newSpeed /= speed;
      for (float& v : pm->velocity) v *= newSpeed;
    }

    Vec3 wishDir = FlyWish();
    float wishSpeed = Math_Normalize(&wishDir);
    if (wishSpeed > pm->moveVars->spectatorMaxSpeed) wishSpeed = pm->moveVars->spectatorMaxSpeed;

    // Adds just the speed missing along the wish direction. For a wish of 320 with 300 already
    // reached, add is 20, so a step of 32 is cut to 20.
    const float add = wishSpeed - Math_Dot(&PmVec(pm->velocity), &wishDir);
    if (add > 0.0f) {
      float step = pm->moveVars->accelerate * pm->frameTime * wishSpeed;
      if (step > add) step = add;
      Math_MulAdd(&PmVec(pm->velocity), step, &wishDir, &PmVec(pm->velocity));
    }
    Math_MulAdd(&PmVec(pm->origin), pm->frameTime, &PmVec(pm->velocity), &PmVec(pm->origin));
    return;
  }

  const int target = pm->userInt2;
  // Without a valid target, or when no entity matches below, the camera stays where it is.
  if (target < 1) return;
  int count = pm->physEntityCount;
  if (count > kMaxPhysEntities) count = kMaxPhysEntities;
  for (int i = 0; i < count; ++i) {
    const PhysEntity& entity = pm->physEntities[i];
    if (entity.info != target) continue;
    std::memcpy(pm->angles, entity.angles, sizeof(pm->angles));
    std::memcpy(pm->origin, entity.origin, sizeof(pm->origin));
    PmVec(pm->velocity) = kZero;
    return;
  }
}

// The wish velocity moves the origin directly, and zeroing the velocity means no drift remains
// once the keys are released.
void PlayerMove_FreeFly() {
  PlayerMove* pm = g_PlayerMove;
  const Vec3 wish = FlyWish();
  Math_MulAdd(&PmVec(pm->origin), pm->frameTime, &wish, &PmVec(pm->origin));
  PmVec(pm->velocity) = kZero;
}

void PlayerMove_Projectile() {
  PlayerMove* pm = g_PlayerMove;
  PlayerMove_UpdateWaterLevel();
  if (pm->velocity[2] > 0.0f) pm->groundEntity = -1;
  // An object at rest on the ground skips gravity and tracing; a base velocity, such as a moving
  // surface gives, keeps it active.
  if (pm->groundEntity != -1 && Math_VecEqual(&PmVec(pm->baseVelocity), &kZero) &&
      Math_VecEqual(&PmVec(pm->velocity), &kZero))
    return;

  PlayerMove_SanitizeVelocity();
  PlayerMove_FullGravity();
  // Base velocity counts for this frame's displacement and is taken out again once move is
  // computed, so it does not build up from frame to frame.
  for (int i = 0; i < 3; ++i) pm->velocity[i] += pm->baseVelocity[i];
  PlayerMove_SanitizeVelocity();
  Vec3 move;
  Math_Scale(&PmVec(pm->velocity), pm->frameTime, &move);
  for (int i = 0; i < 3; ++i) pm->velocity[i] -= pm->baseVelocity[i];

  TraceResult trace = PlayerMove_TraceMove(move);
  PlayerMove_SanitizeVelocity();

  if (trace.allSolid != 0) {
    pm->groundEntity = trace.entity;
    PmVec(pm->velocity) = kZero;
    return;
  }
  if (trace.fraction == 1.0f) {
    PlayerMove_UpdateWaterLevel();
    return;
  }

  // A bounce with friction 0.5 gets the factor 1.5; a toss gets 1.
  const float overbounce = pm->moveType == kMoveBounce ? 2.0f - pm->friction : 1.0f;
  Vec3 out;
  PlayerMove_DeflectVelocity(PmVec(pm->velocity), PmVec(trace.planeNormal), out, overbounce);
  PmVec(pm->velocity) = out;

  // Takes surfaces tilted up to about 45 degrees as floor; steeper ones deflect the object without
  // letting it rest.
  if (trace.planeNormal[2] > 0.7f) {
    // An upward speed that one frame of gravity would cancel counts as landed: with gravity 800
    // and frame time 0.01 the limit is 8.
    if (pm->velocity[2] < pm->moveVars->gravity * pm->frameTime) {
      pm->groundEntity = trace.entity;
      pm->velocity[2] = 0.0f;
    }
    const float speedSquared = Math_Dot(&PmVec(pm->velocity), &PmVec(pm->velocity));
    // Compares squared speeds, so 900 stands for 30. A toss stops at its first floor contact
    // whatever its speed.
    if (speedSquared < 30.0f * 30.0f || pm->moveType != kMoveBounce) {
      pm->groundEntity = trace.entity;
      PmVec(pm->velocity) = kZero;
    } else {
      // Spends 90 percent of the time left after the hit: a fraction of 0.25 and a frame of 0.01
      // leave 0.00675 seconds for the second move.
      const float scale = (1.0 - trace.fraction) * pm->frameTime * 0.9;
      Math_Scale(&PmVec(pm->velocity), scale, &move);
      trace = PlayerMove_TraceMove(move);
    }
    for (int i = 0; i < 3; ++i) pm->velocity[i] -= pm->baseVelocity[i];
  }
  PlayerMove_UpdateWaterLevel();
}
