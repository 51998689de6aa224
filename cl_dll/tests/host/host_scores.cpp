// Engine stand-in: the window's safe-area insets the scoreboard and the radar
// ask for, answered from the host's fields and recorded in its call log.
#include <cstring>

#include "engine_host.h"

namespace {

EngineHost& H() { return EngineHost::Current(); }

using NativeObjectFn = void* (*)(const char*);
NativeObjectFn g_OtherNativeObjects = nullptr;

// "WindowInsets" is answered here; every other name by the stand-in's own lookup.
void* GetNativeObject(const char* name) {
  if (name == nullptr || std::strcmp(name, "WindowInsets") != 0) return g_OtherNativeObjects(name);
  H().Record("GetNativeObject", {HostText(name)});
  return H().windowInsetsPresent ? static_cast<void*>(H().windowInsets) : nullptr;
}

}  // namespace

void EngineHost::InstallScoreDefaults() {
  namespace hs = host_slot;
  g_OtherNativeObjects = reinterpret_cast<NativeObjectFn>(mobile_.Get(hs::GetNativeObject));
  mobile_.Set(hs::GetNativeObject, GetNativeObject);
}
