// The movement record's entry points and the order of one movement frame. The
// record belongs to the engine; g_PlayerMove keeps the last one handed over.
#include "player_move.h"

// Drives a movement frame from the engine's call to the finished record. PlayerMove_Init prepares
// the stuck table and the materials, which has to happen before the first frame. PlayerMove_Run
// stores the record and calls PlayerMove_Simulate, which sets up the command, handles observers
// and stuck players with early exits, and then picks a movement by moveType. The steps pass data
// to each other through the record, so their order is part of the result.
PlayerMove* g_PlayerMove = nullptr;

void PlayerMove_Init(PlayerMove* pm) {
  g_PlayerMove = pm;
  PlayerMove_BuildStuckOffsets();
  PlayerMove_LoadMaterials();
}

// The on-ground flag is derived from groundEntity after the simulation, where -1 means no ground.
// This also covers frames that PlayerMove_Simulate ends early.
void PlayerMove_Run(PlayerMove* pm, int server) {
  g_PlayerMove = pm;
  PlayerMove_Simulate(server != 0);
  if (pm->groundEntity != -1)
    pm->flags |= kFlOnGround;
  else
    pm->flags &= ~kFlOnGround;
  if (pm->isMultiplayer == 0 && pm->moveType == kMoveWalk) pm->friction = 1.0f;
}

// Maps a slot of the entity list to that entity's info value. It returns -1 for a bad slot and
// also before any record has been set.
int PlayerMove_PhysEntityIndex(int slot) {
  const PlayerMove* pm = g_PlayerMove;
  if (pm == nullptr || slot < 0 || slot >= pm->physEntityCount || slot >= kMaxPhysEntities) return -1;
  return pm->physEntities[slot].info;
}

namespace {

// Jump is held: jump, unless the ladder takes it; else the key counts as released.
void JumpOrRelease(bool onLadder) {
  PlayerMove* pm = g_PlayerMove;
  if (pm->command.buttons & kInJump) {
    if (!onLadder) PlayerMove_TryJump();
  } else {
    pm->oldButtons &= ~kInJump;
  }
}

void SubtractBaseVelocity() {
  PlayerMove* pm = g_PlayerMove;
  for (int i = 0; i < 3; ++i) pm->velocity[i] -= pm->baseVelocity[i];
}

void AddBaseVelocity() {
  PlayerMove* pm = g_PlayerMove;
  for (int i = 0; i < 3; ++i) pm->velocity[i] += pm->baseVelocity[i];
}

// Covers three cases: a water jump in progress, swimming from water level 2 up, and walking or
// falling. Gravity is applied in two parts around the move, and both are skipped while submerged.
void WalkMove(bool onLadder) {
  PlayerMove* pm = g_PlayerMove;
  if (!PlayerMove_IsSubmerged()) PlayerMove_StartGravity();

  // A running water jump takes over the frame, so jump input, friction and the landing step are
  // left out.
  if (pm->waterJumpTime != 0.0f) {
    PlayerMove_WaterJumpTick();
    PlayerMove_SlideMove();
    PlayerMove_UpdateWaterLevel();
    return;
  }

  if (pm->waterLevel >= 2) {
    if (pm->waterLevel == 2) PlayerMove_TryWaterJump();
    // Once the player sinks, the water jump is over, even one begun on the line above.
    if (pm->velocity[2] < 0.0f && pm->waterJumpTime != 0.0f) pm->waterJumpTime = 0.0f;
    if (pm->command.buttons & kInJump)
      PlayerMove_TryJump();
    else
      pm->oldButtons &= ~kInJump;
    PlayerMove_Swim();
    SubtractBaseVelocity();
    PlayerMove_UpdateGroundState();
  } else {
    JumpOrRelease(onLadder);
    // Tested after the jump, so a jump that clears groundEntity escapes friction in the same
    // frame. Zeroing the vertical speed first keeps it out of the friction.
    if (pm->groundEntity != -1) {
      pm->velocity[2] = 0.0f;
      PlayerMove_ApplyFriction();
    }
    PlayerMove_SanitizeVelocity();
    if (pm->groundEntity != -1)
      PlayerMove_GroundMove();
    else
      PlayerMove_Airborne();
    // The move may have reached or left the ground, and the steps below depend on the new state.
    PlayerMove_UpdateGroundState();
    SubtractBaseVelocity();
    PlayerMove_SanitizeVelocity();
    if (!PlayerMove_IsSubmerged()) PlayerMove_FinishGravity();
    // Removes the vertical speed that the second part of gravity may have added to a standing
    // player.
    if (pm->groundEntity != -1) pm->velocity[2] = 0.0f;
    PlayerMove_Landing();
  }
  PlayerMove_WaterTransitionSound();
}

}  // namespace

void PlayerMove_Simulate(int server) {
  PlayerMove* pm = g_PlayerMove;
  pm->isServer = server;
  PlayerMove_PrepareCommand();
  pm->touchCount = 0;
  // Turns milliseconds into seconds, so a command of 10 gives 0.01. The movement steps below scale
  // by this value.
  pm->frameTime = pm->command.msec * 0.001;
  PlayerMove_DecayTimers();
  Math_AnglesToVectors(&PmVec(pm->angles), &PmVec(pm->forward), &PmVec(pm->right), &PmVec(pm->up));

  // Observers leave before the stuck test and the move types, but their view vectors are already
  // set, which free camera flight needs.
  if ((pm->spectator != 0 || pm->userInt1 > 0) && PlayerMove_ObserverFree()) {
    PlayerMove_ObserverMove();
    PlayerMove_UpdateGroundState();
    return;
  }

  if (pm->moveType != kMoveNoClip && pm->moveType != kMoveNone && PlayerMove_Unstick()) return;

  PlayerMove_UpdateGroundState();
  // Saved before the move, so the level at the start of the frame can be compared with the one
  // after it.
  pm->oldWaterLevel = pm->waterLevel;
  // Positive when falling: a vertical velocity of -300 gives 300. On the ground the last airborne
  // value is kept.
  if (pm->groundEntity == -1) pm->fallVelocity = -pm->velocity[2];

  const bool canClimb = pm->dead == 0 && (pm->flags & kFlOnTrain) == 0;
  PhysEntity* ladder = canClimb ? PlayerMove_FindLadder() : nullptr;

  PlayerMove_Crouch();
  PlayerMove_UpdateFootsteps();

  if (canClimb) {
    if (ladder != nullptr)
      PlayerMove_ClimbLadder(ladder);
    else if (pm->moveType != kMoveWalk && pm->moveType != kMoveNoClip)
      pm->moveType = kMoveWalk;
  }

  switch (pm->moveType) {
    case kMoveNone:
      break;
    case kMoveWalk:
      WalkMove(ladder != nullptr);
      break;
    case kMoveFly:
      PlayerMove_UpdateWaterLevel();
      JumpOrRelease(ladder != nullptr);
      // Lets the slide carry the base velocity along, then takes it out so the record keeps the
      // player's own speed.
      AddBaseVelocity();
      PlayerMove_SlideMove();
      SubtractBaseVelocity();
      break;
    case kMoveToss:
    case kMoveBounce:
      PlayerMove_Projectile();
      break;
    case kMoveNoClip:
      PlayerMove_FreeFly();
      break;
    default:
      pm->DeveloperPrintf("Bogus pmove player movetype %i on (%i) 0=cl 1=sv\n", pm->moveType,
                          pm->isServer);
      break;
  }
}
