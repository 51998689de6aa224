// Engine stand-in, client exports and voice HUD services: the render list of
// visible entities, sprite model records, texture sizes and the second module.
#include <cstring>

#include "engine_host.h"

#ifndef TC_PROBE_MODULE
#error "TC_PROBE_MODULE must name the built probe module"
#endif

namespace {

// Room for the 64-character name the module reads and the rest of the engine's record.
constexpr std::size_t kSpriteModelSize = 256;

}  // namespace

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

  static Model* GetSpritePointer(int sprite) {
    EngineHost& host = H();
    host.Record("GetSpritePointer", {HostInt(sprite)});
    const std::string path = host.SpritePath(sprite);
    if (path.empty()) return nullptr;
    std::unique_ptr<unsigned char[]>& record = host.spriteModels_[sprite];
    if (record == nullptr) {
      record.reset(new unsigned char[kSpriteModelSize]());
      std::memcpy(record.get(), path.data(), path.size() < 63 ? path.size() : 63);
    }
    return reinterpret_cast<Model*>(record.get());
  }

  static int GetRenderParm(int parm, int arg) {
    EngineHost& host = H();
    host.Record("GetRenderParm", {HostInt(parm), HostInt(arg)});
    auto it = host.textureSizes_.find(host.TextureName(arg));
    if (it == host.textureSizes_.end()) return 0;
    if (parm == 1) return it->second.first;
    if (parm == 2) return it->second.second;
    return 0;
  }
};

void EngineHost::InstallExportServices() {
  engine_.Set(host_slot::CreateVisibleEntity, HostExportServices::CreateVisibleEntity);
  engine_.Set(host_slot::GetSpritePointer, HostExportServices::GetSpritePointer);
  render_.Set(host_slot::GetRenderParm, HostExportServices::GetRenderParm);
}

void EngineHost::SetTextureSize(const std::string& name, int width, int height) {
  textureSizes_[name] = {width, height};
}

const char* EngineHost::ProbeModulePath() { return TC_PROBE_MODULE; }
