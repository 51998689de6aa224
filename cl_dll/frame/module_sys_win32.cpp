// Windows backend of the module loader.
#include <windows.h>

#include "module_sys.h"

ModuleHandle* Sys_LoadModule(const char* path) {
  return reinterpret_cast<ModuleHandle*>(LoadLibraryA(path));
}

void Sys_UnloadModule(ModuleHandle* module) { FreeLibrary(reinterpret_cast<HMODULE>(module)); }

ModuleProc Sys_ModuleEntry(ModuleHandle* module, const char* entry) {
  return reinterpret_cast<ModuleProc>(
      reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(module), entry)));
}

ModuleProc Sys_LoadedModuleEntry(const char* module, const char* entry) {
  // GetModuleHandle takes no reference, so there is nothing to release.
  HMODULE handle = GetModuleHandleA(module);
  if (handle == nullptr) return nullptr;
  return reinterpret_cast<ModuleProc>(reinterpret_cast<void*>(GetProcAddress(handle, entry)));
}
