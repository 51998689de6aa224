// Engine stand-in: texture loads that fail the way a missing file does, for
// the sniper scope's arcs; every other render, triangle and fill service the
// overlays call is the stand-in's default recording one.
#include <algorithm>

#include "engine_host.h"

namespace {

using LoadTextureFn = int (*)(const char*, const unsigned char*, int, int);
LoadTextureFn g_OtherLoadTexture = nullptr;

int LoadTexture(const char* name, const unsigned char* buf, int size, int flags) {
  EngineHost& host = EngineHost::Current();
  const std::vector<std::string>& missing = host.missingTextures;
  if (name != nullptr && std::find(missing.begin(), missing.end(), name) != missing.end()) {
    host.Record("LoadTexture", {HostText(name), HostInt(size), HostInt(flags)});
    return 0;
  }
  return g_OtherLoadTexture(name, buf, size, flags);
}

}  // namespace

void EngineHost::InstallOverlayServices() {
  namespace hs = host_slot;
  g_OtherLoadTexture = reinterpret_cast<LoadTextureFn>(render_.Get(hs::LoadTexture));
  render_.Set(hs::LoadTexture, LoadTexture);
}
