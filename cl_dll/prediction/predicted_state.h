// Per-command state of the local player that the prediction driver publishes
// for the HUD and the weapon events: the held weapon's state bits, the entity
// flags and the speed of the last predicted command. Zero at load; the driver
// writes them on every command that has a weapon.
#pragma once

extern int g_CurWeaponState;  // stateBits of the held weapon, as read from the from-state
extern int g_PlayerFlags;     // entity flags: 0x200 on ground, 0x4000 ducking
extern float g_PlayerSpeed;   // length of the command's velocity

// Bits of g_PlayerFlags that the HUD reads.
inline constexpr int kPlayerOnGround = 0x200;
inline constexpr int kPlayerDucking = 0x4000;
