// The events that are not shots: the smoke grenade's cloud and its fade, the
// reset of all decals and corpses, a vehicle's engine sound, the explosion
// debug line and the sibling game directory's equipment.
#include "hud_manager.h"
#include "weapon_events.h"

namespace {

// Passed with the shooter's entity index in UseEquipment, so one piece of equipment's sound shares
// a channel with the next from the same entity.
constexpr int kEquipmentChannel = 1;
// EV_Handle_vehicle gives this to both PlaySound and StopSound. The two must stay equal, or the
// stop would name a channel the engine sound is not on.
constexpr int kVehicleChannel = 6;
constexpr int kViewModelBody = 2;
constexpr int kSmokeCloudPuffs = 20;
constexpr float kSmokeLife = 30.0f;
constexpr float kSmokeOpaque = 15.0f;  // seconds before the fade starts
constexpr int kSmokeFadeRate = 18;     // render amount per second
constexpr double kSmokeOverviewSeconds = 14.0;

int RL(int low, int high) { return g_Engine.RandomLong(low, high); }

// Turns a bare temp entity into a cloud puff and stores what EV_SmokeFadeThink reads later: fuser3
// is when the fade starts, fuser4 is the birth time, and baseline.renderAmount is the fade rate
// rather than an opacity.
void SetUpCloudPuff(TempEntity* te, Model* sprite, float now) {
  te->flags |= kTeCollideWorld | kTeLoopAnimation | kTeThink;
  // The entity was allocated without a model and gets its sprite here, so the no-model flag has to
  // go.
  te->flags &= ~kTeNoModel;
  te->dieTime = now + kSmokeLife;
  te->entity.model = sprite;
  // frameMax is the last frame index, not the count: 1 frame gives 0, and a count of 0 would give
  // -1, which is raised to 0.
  const int frames = Model_SpriteFrameCount(sprite) - 1;
  te->frameMax = static_cast<float>(frames < 0 ? 0 : frames);
  EntityState& state = te->entity.curState;
  state.fuser3 = now + kSmokeOpaque;
  state.fuser4 = now;
  state.renderAmount = 255;
  state.renderMode = 4;
  // Each channel is rolled separately, so a puff gets a slight tint, unlike the single puff in
  // EV_Handle_createsmoke, which uses one roll for all three.
  for (std::uint8_t& c : state.renderColor) c = static_cast<std::uint8_t>(RL(210, 230));
  state.scale = 5.0f;
  te->entity.baseline.origin[0] = static_cast<float>(RL(-5, 5));
  te->entity.baseline.origin[1] = static_cast<float>(RL(-5, 5));
  te->entity.baseline.renderAmount = kSmokeFadeRate;
  te->thinkCallback = EV_SmokeFadeThink;
}

// The local shooter's animation, then the sound for every shooter.
void UseEquipment(const EventArgs* args, int animation, const char* sound) {
  if (args == nullptr) return;
  // The view model belongs to the local player, so other shooters' events skip the animation but
  // still reach the sound.
  if (animation > 0 && EV_IsLocalShooter(args->entityIndex))
    g_Engine.EventApi->WeaponAnimation(animation, kViewModelBody);
  if (sound == nullptr) return;
  const int pitch = 94 + RL(0, 15);
  g_Engine.EventApi->PlaySound(args->entityIndex, args->origin, kEquipmentChannel, sound, 1.0f,
                               0.8f, 0, pitch);
}

}  // namespace

// boolParam2 selects the form: nonzero emits one small directed puff from the event's parameters
// and returns, zero builds the twenty-puff cloud around the origin.
void EV_Handle_createsmoke(EventArgs* args) {
  if (args == nullptr) return;
  if (args->boolParam2 != 0) {
    const int grey = RL(155, 175);
    SmokePuff puff{};
    puff.group = 3;
    puff.position = Vec3{args->origin[0], args->origin[1], args->origin[2]};
    puff.direction = Vec3{args->floatParam1, args->floatParam2, 0.0f};
    // The division is done on integers, so 250 gives 2 and anything under 100 gives 0.
    puff.speed = args->intParam1 / 100;
    puff.scale = 1.0f;
    puff.red = puff.green = puff.blue = grey;
    puff.drift = true;
    puff.frameRate = 25;
    puff.extraFlags = 0x1000;
    EV_SmokePuff(puff);
    return;
  }
  Model* sprite = g_Engine.GetSpritePointer(g_Hud.m_GasPuffSprite);
  const float now = g_Engine.GetClientTime();
  for (int i = 0; i < kSmokeCloudPuffs; ++i) {
    float position[3] = {args->origin[0], args->origin[1], args->origin[2]};
    // Puff 0 stays at the centre because it also carries the overview marker. The others scatter
    // over a square 200 units wide.
    if (i > 0) {
      position[0] += g_Engine.RandomFloat(-100.0f, 100.0f);
      position[1] += g_Engine.RandomFloat(-100.0f, 100.0f);
    }
    position[2] += 30.0f;
    TempEntity* te = g_Engine.EffectsApi->AllocTempEntityNoModel(position);
    // A failed allocation costs one puff, not the rest of the cloud. If puff 0 fails, no marker is
    // added.
    if (te == nullptr) continue;
    SetUpCloudPuff(te, sprite, now);
    // The cloud's place on the spectator overview, for 14 seconds from now
    // (a fixed client time of 14 would drop it at once after a level's first
    // 14 seconds).
    if (i == 0)
      g_Hud.m_Spectator.AddOverviewMarker(g_Hud.m_GasPuffSprite, &te->entity,
                                          static_cast<double>(now) + kSmokeOverviewSeconds);
  }
}

// Opacity is computed from the time since fuser3 instead of being lowered step by step, so the
// frame rate does not change the fade. Five seconds in, it is 255 - 5 * 18 = 165.
void EV_SmokeFadeThink(TempEntity* te, float frameTime, float clientTime) {
  if (te == nullptr) return;
  EntityState& state = te->entity.curState;
  if (state.renderAmount > 0 && clientTime >= state.fuser3) {
    const float amount = 255.0f - (clientTime - state.fuser3) *
                                      static_cast<float>(te->entity.baseline.renderAmount);
    state.renderAmount = amount > 0.0f ? static_cast<int>(amount) : 0;
  }
  // This runs outside the fade test so that a reset also removes puffs that are still opaque.
  EV_ExpireBeforeDecalReset(te);
}

// Compares the birth time in fuser4 with the last reset. The comparison is strict, so an entity
// born at the very time of the reset survives. Zero opacity hides an older one at once, without
// waiting for its removal.
void EV_ExpireBeforeDecalReset(TempEntity* te) {
  if (te == nullptr) return;
  if (g_DecalResetTime > 0.0f && g_DecalResetTime > te->entity.curState.fuser4) {
    te->dieTime = 0.0f;
    te->entity.curState.renderAmount = 0;
  }
}

void EV_Handle_decal_reset(EventArgs* args) {
  // The extended render table may never have been bound.
  if (g_RenderApi.ResetDecals != nullptr) g_RenderApi.ResetDecals(0);
  g_DecalResetTime = g_Engine.GetClientTime();
  for (int i = 0; i < kCorpseSlots; ++i) {
    // The slot's entity is expired just when EV_CorpseStillTracked accepts the index, but the
    // pointer is dropped either way, so nothing reaches the old entity through it afterwards.
    if (g_CorpseSlots[i] != nullptr && EV_CorpseStillTracked(i)) g_CorpseSlots[i]->dieTime = 0.0f;
    g_CorpseSlots[i] = nullptr;
  }
}

void EV_Handle_vehicle(EventArgs* args) {
  // The names skip vehicle5, so index 4 is vehicle6.wav and index 5 is vehicle7.wav.
  static const char* const kVehicleSounds[6] = {
      "plats/vehicle1.wav", "plats/vehicle2.wav", "plats/vehicle3.wav",
      "plats/vehicle4.wav", "plats/vehicle6.wav", "plats/vehicle7.wav"};
  if (args == nullptr) return;
  // One value packs three fields: volume in bits 0 to 5, pitch in tens in bits 6 to 11, sound
  // index in bits 12 to 14. For example 8872 is index 2, pitch 10 and volume 40, which plays
  // vehicle3.wav at pitch 100 and volume 1.0.
  const int v = args->intParam1 & 0xFFFF;
  const int index = (v >> 12) & 7;
  // Three bits can hold 6 and 7, which would read past the six names.
  if (index > 5) return;
  const char* sample = kVehicleSounds[index];
  // A stop names the sample too, so it must carry the same index as the event that started the
  // sound.
  if (args->boolParam1 != 0) {
    g_Engine.EventApi->StopSound(args->entityIndex, kVehicleChannel, sample);
    return;
  }
  // Unclamped: the top volume is 63 / 40.
  const float volume = static_cast<float>(static_cast<double>(v & 63) / 40.0);
  g_Engine.EventApi->PlaySound(args->entityIndex, args->origin, kVehicleChannel, sample, volume,
                               0.8f, 0, ((v >> 6) & 63) * 10);
}

void EV_Handle_createexplo(EventArgs* args) { g_Engine.DiagnosticPrintf("^3EXPUROSION !!!111"); }

void EV_Handle_camera(EventArgs* args) { UseEquipment(args, 1, "weapons/camera-1.wav"); }
void EV_Handle_briefcase(EventArgs* args) { UseEquipment(args, 3, "weapons/briefcase_use.wav"); }
// The medkit plays the blowtorch's sound file.
void EV_Handle_medkit(EventArgs* args) { UseEquipment(args, 2, "weapons/blowtorch-1.wav"); }
void EV_Handle_syringe(EventArgs* args) { UseEquipment(args, 2, "weapons/syringe_use.wav"); }
void EV_Handle_radio(EventArgs* args) { UseEquipment(args, 1, "weapons/radio_activate.wav"); }
// With no sound, UseEquipment stops after the local animation, and other players' clients do
// nothing for it.
void EV_Handle_zipline(EventArgs* args) { UseEquipment(args, 3, nullptr); }
void EV_Handle_fiberopticcamera(EventArgs* args) {
  g_Engine.ConsolePrint("FIRE FIBER OPTIC CAMERA !!! !!! !!!\n");
}
// This handler and the empty ones below give their hooked events a valid function to call that has
// no effect.
void EV_Handle_shieldgun(EventArgs* args) {}
void EV_Handle_laws(EventArgs* args) {}
void EV_Handle_create_glass(EventArgs* args) {}
void EV_Handle_explosion(EventArgs* args) {}
void EV_Handle_blowtorchholster(EventArgs* args) {}
void EV_Handle_blowtorchidle(EventArgs* args) {}
