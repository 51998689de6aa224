// Engine stand-in: the input services (view angles, the client speed limit,
// key bindings and key events, the window centre, the spectate-only flag),
// answered from the host's input fields and recorded in its call log.
#include <string>

#include "engine_host.h"

namespace {

// Serves the module's input queries from plain fields of the current host. A test sets those
// fields, the module calls through the slots that InstallInputDefaults fills, and each call leaves
// a log record. SetViewAngles writes back to the same field that GetViewAngles reads, so a change
// by the module shows up in its next query.
EngineHost& H() { return EngineHost::Current(); }

std::vector<HostArg> Angles(const float* v) {
  if (v == nullptr) return {std::string("(null)")};
  return {HostFloat(v[0]), HostFloat(v[1]), HostFloat(v[2])};
}

void GetViewAngles(float* angles) {
  if (angles != nullptr)
    for (int i = 0; i < 3; ++i) angles[i] = H().viewAngles[i];
  // Logged after the copy, so the record holds the angles handed out and not the caller's old
  // buffer.
  H().Record("GetViewAngles", Angles(angles));
}

void SetViewAngles(const float* angles) {
  if (angles != nullptr)
    for (int i = 0; i < 3; ++i) H().viewAngles[i] = angles[i];
  // With null the host's angles stay as they were, and the record says "(null)".
  H().Record("SetViewAngles", Angles(angles));
}

float GetClientMaxSpeed() {
  H().Record("GetClientMaxSpeed", {});
  return H().clientMaxSpeed;
}

const char* LookupBinding(const char* command) {
  H().Record("LookupBinding", {HostText(command != nullptr ? command : "(null)")});
  if (command == nullptr) return nullptr;
  auto it = H().bindings.find(command);
  // The pointer refers to the host's own string, so it is good until that binding is changed or
  // removed.
  return it != H().bindings.end() ? it->second.c_str() : nullptr;
}

void KeyEvent(int key, int down) { H().Record("KeyEvent", {HostInt(key), HostInt(down)}); }

int GetWindowCenterX() {
  H().Record("GetWindowCenterX", {});
  return H().windowCenterX;
}

int GetWindowCenterY() {
  H().Record("GetWindowCenterY", {});
  return H().windowCenterY;
}

int IsSpectateOnly() {
  H().Record("IsSpectateOnly", {});
  return H().spectateOnly;
}

}  // namespace

void EngineHost::InstallInputDefaults() {
  namespace hs = host_slot;
  engine_.Set(hs::GetViewAngles, GetViewAngles);
  engine_.Set(hs::SetViewAngles, SetViewAngles);
  engine_.Set(hs::GetClientMaxSpeed, GetClientMaxSpeed);
  engine_.Set(hs::LookupBinding, LookupBinding);
  engine_.Set(hs::KeyEvent, KeyEvent);
  engine_.Set(hs::GetWindowCenterX, GetWindowCenterX);
  engine_.Set(hs::GetWindowCenterY, GetWindowCenterY);
  engine_.Set(hs::IsSpectateOnly, IsSpectateOnly);
}
