// EV_RegisterEventHandlers: hooks each event file with the handler named after
// it, in the engine's registration order, at Initialize.
#include "str_util.h"
#include "weapon_events.h"

namespace {

// EV_RegisterEventHandlers hands both members to the engine unchanged. The names are string
// literals and the tables are static, so the pointers remain valid while this library is loaded.
struct EventHook {
  const char* file;
  EventHookFunc handler;
};

// Hooked whatever the game directory is. The loop follows array order, so moving a row changes the
// registration order. The two elite guns have separate events, which is how their shared handler
// learns the side.
const EventHook kEvents[] = {
    {"events/ak47.sc", EV_Handle_ak47},
    {"events/aug.sc", EV_Handle_aug},
    {"events/awp.sc", EV_Handle_awp},
    {"events/createexplo.sc", EV_Handle_createexplo},
    {"events/createsmoke.sc", EV_Handle_createsmoke},
    {"events/deagle.sc", EV_Handle_deagle},
    {"events/decal_reset.sc", EV_Handle_decal_reset},
    {"events/elite_left.sc", EV_Handle_elite_left},
    {"events/elite_right.sc", EV_Handle_elite_right},
    {"events/famas.sc", EV_Handle_famas},
    {"events/fiveseven.sc", EV_Handle_fiveseven},
    {"events/g3sg1.sc", EV_Handle_g3sg1},
    {"events/galil.sc", EV_Handle_galil},
    {"events/glock18.sc", EV_Handle_glock18},
    {"events/knife.sc", EV_Handle_knife},
    {"events/m249.sc", EV_Handle_m249},
    {"events/m3.sc", EV_Handle_m3},
    {"events/m4a1.sc", EV_Handle_m4a1},
    {"events/mac10.sc", EV_Handle_mac10},
    {"events/mp5n.sc", EV_Handle_mp5n},
    {"events/p228.sc", EV_Handle_p228},
    {"events/p90.sc", EV_Handle_p90},
    {"events/scout.sc", EV_Handle_scout},
    {"events/sg550.sc", EV_Handle_sg550},
    {"events/sg552.sc", EV_Handle_sg552},
    {"events/tmp.sc", EV_Handle_tmp},
    {"events/ump45.sc", EV_Handle_ump45},
    {"events/usp.sc", EV_Handle_usp},
    {"events/vehicle.sc", EV_Handle_vehicle},
    {"events/xm1014.sc", EV_Handle_xm1014},
};

// Only the sibling game directory plays these.
const EventHook kSiblingEvents[] = {
    {"events/m60.sc", EV_Handle_m60},
    {"events/camera.sc", EV_Handle_camera},
    {"events/fiberopticcamera.sc", EV_Handle_fiberopticcamera},
    {"events/shieldgun.sc", EV_Handle_shieldgun},
    {"events/blowtorchholster.sc", EV_Handle_blowtorchholster},
    {"events/blowtorchidle.sc", EV_Handle_blowtorchidle},
    {"events/blowtorch.sc", EV_Handle_blowtorch},
    {"events/laws.sc", EV_Handle_laws},
    {"events/briefcase.sc", EV_Handle_briefcase},
    {"events/medkit.sc", EV_Handle_medkit},
    {"events/syringe.sc", EV_Handle_syringe},
    {"events/radio.sc", EV_Handle_radio},
    {"events/zipline.sc", EV_Handle_zipline},
    {"events/create_glass.sc", EV_Handle_create_glass},
    {"events/explosion.sc", EV_Handle_explosion},
};

}  // namespace

// The common table goes first, and the sibling table is appended when the directory name matches.
void EV_RegisterEventHandlers() {
  for (const EventHook& e : kEvents) g_Engine.HookEvent(e.file, e.handler);
  const char* dir = g_Engine.GetGameDirectory();
  // The null test must come first, since the name is handed to the comparison next. A null or
  // different name leaves the common events hooked and skips the rest.
  if (dir == nullptr || Str_CompareNoCase(dir, "tzoner") != 0) return;
  // These rows include handlers with empty bodies, so those events are still hooked by name.
  for (const EventHook& e : kSiblingEvents) g_Engine.HookEvent(e.file, e.handler);
}
