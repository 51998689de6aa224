// Windows backend of the module loader.
#include <windows.h>

#include "module_loader.h"

// Wraps the Win32 loader calls, with the HMODULE itself travelling as the opaque HostModule
// pointer.
HostModule* Host_LoadModule(const char* path, std::string* error) {
  HMODULE handle = LoadLibraryA(path);
  if (handle == nullptr) *error = "LoadLibrary failed with error " + std::to_string(GetLastError());
  return reinterpret_cast<HostModule*>(handle);
}

void* Host_ModuleSymbol(HostModule* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(module), name));
}

bool Host_UnloadModule(HostModule* module, const char* path) {
  FreeLibrary(reinterpret_cast<HMODULE>(module));
  // GetModuleHandleA adds no reference, so a module found here leaves nothing more to release.
  return GetModuleHandleA(path) == nullptr;
}
