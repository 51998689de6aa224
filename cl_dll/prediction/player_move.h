// Player movement: the client's copy of the movement the server simulates for
// every user command. Every function works on the engine's record through
// g_PlayerMove, which each entry point sets first; the material table, the
// stuck tables and the wade counter are module globals for the module's life.
// Order of operations and float staging follow the server's simulation: the
// client's prediction must land where the server puts the player.
#pragma once

#include "engine_api.h"
#include "vec_math.h"

extern PlayerMove* g_PlayerMove;

// Flags of PlayerMove::flags.
inline constexpr int kFlOnGround = 0x200;
inline constexpr int kFlWaterJump = 0x800;
inline constexpr int kFlFrozen = 0x1000;
inline constexpr int kFlDucking = 0x4000;
inline constexpr int kFlOnTrain = 0x1000000;

// Move types.
inline constexpr int kMoveNone = 0;
inline constexpr int kMoveWalk = 3;
inline constexpr int kMoveFly = 5;
inline constexpr int kMoveToss = 6;
inline constexpr int kMoveNoClip = 8;
inline constexpr int kMoveBounce = 10;

// Command buttons the movement reads.
inline constexpr int kInAttack = 0x1;
inline constexpr int kInJump = 0x2;
inline constexpr int kInDuck = 0x4;
inline constexpr int kInForward = 0x8;
inline constexpr int kInBack = 0x10;
inline constexpr int kInMoveLeft = 0x200;
inline constexpr int kInMoveRight = 0x400;

// Contents values.
inline constexpr int kContentsEmpty = -1;
inline constexpr int kContentsSolid = -2;
inline constexpr int kContentsWater = -3;
inline constexpr int kContentsSlime = -4;
inline constexpr int kContentsCurrent0 = -9;
inline constexpr int kContentsCurrentDown = -14;
inline constexpr int kContentsLadder = -16;

// Record, entry points and the frame.
void PlayerMove_Init(PlayerMove* pm);
void PlayerMove_Run(PlayerMove* pm, int server);
int PlayerMove_PhysEntityIndex(int slot);
void PlayerMove_Simulate(int server);

// Materials and footsteps.
inline constexpr int kMaxMaterials = 1024;
inline constexpr int kMaterialNameLength = 16;
extern char g_MaterialNames[kMaxMaterials][kMaterialNameLength + 1];
extern char g_MaterialTypes[kMaxMaterials];
extern int g_MaterialCount;
void PlayerMove_LoadMaterials();
void PlayerMove_SortMaterials();
void PlayerMove_SwapMaterials(int a, int b);
char PlayerMove_TextureType(const char* name);
int PlayerMove_StepKindOf(char letter);
void PlayerMove_GroundMaterial();
void PlayerMove_EmitFootstep(int kind, float volume);
void PlayerMove_UpdateFootsteps();
void PlayerMove_WaterTransitionSound();
void PlayerMove_PlaySwimSound();  // one of the four wade sounds at full volume

// Ground, air and jump.
void PlayerMove_PrepareCommand();
void PlayerMove_DecayTimers();
void PlayerMove_DecayPunch(Vec3& punch);
float PlayerMove_RollAngle(const Vec3& angles, const Vec3& velocity, float rollAngle, float rollSpeed);
void PlayerMove_UpdateGroundState();
void PlayerMove_StartGravity();
void PlayerMove_FinishGravity();
void PlayerMove_FullGravity();
void PlayerMove_SanitizeVelocity();
void PlayerMove_ApplyFriction();
void PlayerMove_ApplyAcceleration(const Vec3& wishDir, float wishSpeed, float accel);
void PlayerMove_ApplyAirAcceleration(const Vec3& wishDir, float wishSpeed, float accel);
void PlayerMove_GroundMove();
void PlayerMove_Airborne();
int PlayerMove_SlideMove();
int PlayerMove_DeflectVelocity(const Vec3& in, const Vec3& normal, Vec3& out, float overbounce);
TraceResult PlayerMove_TraceMove(const Vec3& push);
int PlayerMove_RecordTouch(const TraceResult& trace, const Vec3& impactVelocity);
void PlayerMove_TryJump();
void PlayerMove_LimitJumpSpeed();
void PlayerMove_Landing();

// Duck, water and ladders.
void PlayerMove_Crouch();
void PlayerMove_StandUp();
void PlayerMove_LiftOutOfSolid(int step);
float PlayerMove_SmoothStepScaled(float x, float scale);
int PlayerMove_UpdateWaterLevel();
int PlayerMove_IsSubmerged();
void PlayerMove_TryWaterJump();
void PlayerMove_WaterJumpTick();
void PlayerMove_Swim();
PhysEntity* PlayerMove_FindLadder();
void PlayerMove_ClimbLadder(PhysEntity* ladder);

// Stuck recovery, observer, no-clip and projectiles.
inline constexpr int kStuckOffsets = 54;
inline constexpr int kStuckPlayers = 64;  // 0-based player indices 0..63
int PlayerMove_Unstick();
void PlayerMove_BuildStuckOffsets();
int PlayerMove_NextStuckOffset(int player, int side, Vec3& offset);
void PlayerMove_ResetStuckOffset(int player, int side);
const Vec3& PlayerMove_StuckOffset(int entry);
int PlayerMove_ObserverFree();
void PlayerMove_ObserverMove();
void PlayerMove_FreeFly();
void PlayerMove_Projectile();

// The record's float[3] fields as vectors.
inline Vec3& PmVec(float* v) { return *reinterpret_cast<Vec3*>(v); }
inline const Vec3& PmVec(const float* v) { return *reinterpret_cast<const Vec3*>(v); }
