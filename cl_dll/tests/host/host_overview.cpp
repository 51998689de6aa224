// Engine stand-in: what the spectator's overview map adds. LoadMapSprite hands
// out sprite model records named for the image, with the frame counts of the
// particle services' sprite registry, and the engine's setting gl_clear exists.
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "engine_host.h"

struct HostOverviewState {
  std::map<std::string, std::unique_ptr<unsigned char[]>> mapSprites;  // by image name
};

namespace {

constexpr int kModelRecordSize = 128;

HostOverviewState* g_State = nullptr;

EngineHost& H() { return EngineHost::Current(); }

Model* LoadMapSprite(const char* name) {
  H().Record("LoadMapSprite", {name != nullptr ? HostText(name) : HostText("(null)")});
  if (name == nullptr || H().mapSpritesMissing) return nullptr;
  std::unique_ptr<unsigned char[]>& model = g_State->mapSprites[name];
  if (model == nullptr) {
    model.reset(new unsigned char[kModelRecordSize]());
    std::strncpy(reinterpret_cast<char*>(model.get()), name, kModelNameSize - 1);
  }
  const int frames = H().SpriteFrames(name);
  std::memcpy(model.get() + kModelFrameCountOffset, &frames, sizeof(frames));
  return reinterpret_cast<Model*>(model.get());
}

}  // namespace

void EngineHost::InstallOverviewServices() {
  overview_ = std::make_shared<HostOverviewState>();
  g_State = overview_.get();
  engine_.Set(host_slot::LoadMapSprite, LoadMapSprite);
  SetCvar("gl_clear", "0");
}
