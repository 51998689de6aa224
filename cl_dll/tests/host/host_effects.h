// Engine stand-in, effects services: the EffectsApi slots the weapon events
// call, over a pool of temporary entities the stand-in owns; EventApi
// IsLocalPlayer and WeaponAnimation; RenderApi ResetDecals; sprite frame
// counts on the sprite models GetSpritePointer hands out; and playing an
// event hook with a full EventArgs record.
//
// Recorded, floats exactly: "BulletImpactParticles" (pos), "StreakSplash" (pos,
// dir, colour, count, speed, velmin, velmax), "SpawnTempModel" (pos, dir, angles,
// life, model, sound type), "SpawnTempSprite" (pos, sprite, frame rate),
// "GetDecalIndex" (id), "GetDecalIndexByName" (name), "ShootDecal" (texture,
// entity, model, pos, flags), "AllocTempEntityNoModel" (pos),
// "AllocTempEntityHigh" (pos, model present 0/1), "IsLocalPlayer" (index),
// "EventWeaponAnimation" (sequence, body), "ResetDecals" (arg). Vectors are three floats each.
//
//   HostEffects& fx = Host_Effects();
//   fx.allocationsLeft = 3;                 // the engine runs out after three
//   Host_PlayEvent(host, "events/ak47.sc", args);
//   TempEntity* shell = fx.spawned[0];
#pragma once

#include <string>
#include <vector>

#include "engine_api.h"

class EngineHost;

struct HostEffects {
  // Every temporary entity handed out, in order; zeroed before it is handed
  // out and owned by the stand-in until the next host is built.
  std::vector<TempEntity*> spawned;
  int allocationsLeft = -1;  // -1: never runs out; 0: every allocation fails
  // GetDecalIndexByName gives index + 1 of a name in the order first asked for;
  // GetDecalIndex gives 1000 + its id.
  std::vector<std::string> decals;
  // Loads the sprite and gives GetSpritePointer's model of it a frame count;
  // returns the sprite handle.
  int SetSpriteFrames(EngineHost& host, const std::string& path, int frames);
};

HostEffects& Host_Effects();
void Host_InstallEffectsServices(EngineHost& host);

// Plays the hooked event with an exact-size heap copy of args, so a read past
// the record is caught; false when no hook has the name.
bool Host_PlayEvent(EngineHost& host, const std::string& name, const EventArgs& args);
