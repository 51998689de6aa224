// POSIX backend of the module loader.
#include <dlfcn.h>

#include "module_loader.h"

// Wraps dlopen, dlsym and dlclose, passing the library handle itself as the opaque HostModule
// pointer, so there is no wrapper to free.
HostModule* Host_LoadModule(const char* path, std::string* error) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    *error = why != nullptr ? why : "dlopen failed";
  }
  return static_cast<HostModule*>(handle);
}

void* Host_ModuleSymbol(HostModule* module, const char* name) {
  return dlsym(static_cast<void*>(module), name);
}

bool Host_UnloadModule(HostModule* module, const char* path) {
  dlclose(static_cast<void*>(module));
  // RTLD_NOLOAD only finds a library that is still mapped, but a hit adds a reference that must be
  // closed again.
  void* still = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (still == nullptr) return true;
  dlclose(still);
  return false;
}
