// The engine stand-in's second module: a tiny library that offers one object by
// name through its own CreateInterface, for the client's module helpers to load.
// Its object answers slot 1 with 42; slot 0 is a one-slot destructor.
#include <cstring>

#if defined(_WIN32)
#define PROBE_EXPORT extern "C" __declspec(dllexport)
#else
#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

class HostProbeInterface {
 public:
  virtual void DestructorSlot() {}
  virtual int Answer() { return 42; }
};

namespace {

HostProbeInterface g_Probe;

}  // namespace

PROBE_EXPORT void* CreateInterface(const char* name, int* returnCode) {
  const bool known = name != nullptr && std::strcmp(name, "HostProbe001") == 0;
  if (returnCode != nullptr) *returnCode = known ? 0 : 1;
  return known ? &g_Probe : nullptr;
}
