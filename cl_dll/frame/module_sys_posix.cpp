// POSIX backend of the module loader.
#include <dlfcn.h>

#include "module_sys.h"

ModuleHandle* Sys_LoadModule(const char* path) {
  return static_cast<ModuleHandle*>(dlopen(path, RTLD_NOW | RTLD_LOCAL));
}

void Sys_UnloadModule(ModuleHandle* module) { dlclose(module); }

ModuleProc Sys_ModuleEntry(ModuleHandle* module, const char* entry) {
  return reinterpret_cast<ModuleProc>(dlsym(module, entry));
}

ModuleProc Sys_LoadedModuleEntry(const char* module, const char* entry) {
  void* handle = dlopen(module, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  // The module stays mapped: its own load holds it.
  ModuleProc proc = reinterpret_cast<ModuleProc>(dlsym(handle, entry));
  dlclose(handle);
  return proc;
}
