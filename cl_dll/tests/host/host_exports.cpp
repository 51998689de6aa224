// Engine stand-in, client exports and voice HUD services: the render list of
// visible entities, texture sizes and the second module.
#include <cstring>

#include "engine_host.h"

#ifndef TC_PROBE_MODULE
#error "TC_PROBE_MODULE must name the built probe module"
#endif

// Answers two engine slots from the current host's data and logs each call. InstallExportServices
// puts the static functions into the engine and render tables. SetTextureSize fills the size table
// that GetRenderParm later reads by texture name, so a test sets sizes before the module asks for
// them.
struct HostExportServices {
  static EngineHost& H() { return EngineHost::Current(); }

  static int CreateVisibleEntity(int type, ClientEntity* ent) {
    if (ent == nullptr) {
      H().Record("CreateVisibleEntity", {HostInt(type), HostText("(null)")});
      return 0;
    }
    H().Record("CreateVisibleEntity", {HostInt(type), HostFloat(ent->origin[0]),
                                       HostFloat(ent->origin[1]), HostFloat(ent->origin[2])});
    H().visibleEntities.push_back(*ent);
    return 1;
  }

  static int GetRenderParm(int parm, int arg) {
    EngineHost& host = H();
    host.Record("GetRenderParm", {HostInt(parm), HostInt(arg)});
    auto it = host.textureSizes_.find(host.TextureName(arg));
    if (it == host.textureSizes_.end()) return 0;
    // Parm 1 gives the width and 2 the height: after SetTextureSize with 64 and 32, parm 2 answers
    // 32. An unknown texture or another parm gives 0.
    if (parm == 1) return it->second.first;
    if (parm == 2) return it->second.second;
    return 0;
  }
};

void EngineHost::InstallExportServices() {
  engine_.Set(host_slot::CreateVisibleEntity, HostExportServices::CreateVisibleEntity);
  render_.Set(host_slot::GetRenderParm, HostExportServices::GetRenderParm);
}

void EngineHost::SetTextureSize(const std::string& name, int width, int height) {
  textureSizes_[name] = {width, height};
}

const char* EngineHost::ProbeModulePath() { return TC_PROBE_MODULE; }
