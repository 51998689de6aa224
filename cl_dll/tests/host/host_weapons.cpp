// Engine stand-in: the services weapon prediction calls. Event precache,
// event playback and view-model animation are answered as the engine does and
// recorded (model loading is the studio services'). The precached event names
// live in this file for the one host under test and start empty with each host.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine_host.h"

namespace {

struct WeaponState {
  std::vector<std::string> events;  // index = position + 1
};

WeaponState g_State;

HostArg F(float f) { return static_cast<double>(f); }
HostArg I(long long i) { return i; }
std::string Text(const char* s) { return s != nullptr ? std::string(s) : std::string("(null)"); }

void PushVec(std::vector<HostArg>& args, const float* v) {
  if (v == nullptr) {
    args.emplace_back(std::string("(null)"));
    return;
  }
  for (int i = 0; i < 3; ++i) args.push_back(F(v[i]));
}

EngineHost& H() { return EngineHost::Current(); }

int PrecacheEvent(int type, const char* name) {
  H().Record("PrecacheEvent", {I(type), Text(name)});
  std::vector<std::string>& events = g_State.events;
  const std::string key = Text(name);
  for (std::size_t i = 0; i < events.size(); ++i)
    if (events[i] == key) return static_cast<int>(i) + 1;
  events.push_back(key);
  return static_cast<int>(events.size());
}

void PlaybackEvent(int flags, const void* invoker, int index, float delay, const float* origin,
                   const float* angles, float f1, float f2, int i1, int i2, int b1, int b2) {
  std::vector<HostArg> args{I(flags), I(invoker != nullptr), I(index), F(delay)};
  PushVec(args, origin);
  PushVec(args, angles);
  for (HostArg a : {F(f1), F(f2), I(i1), I(i2), I(b1), I(b2)}) args.push_back(a);
  H().Record("PlaybackEvent", std::move(args));
}

void WeaponAnimation(int sequence, int body) {
  H().Record("WeaponAnimation", {I(sequence), I(body)});
}


}  // namespace

void Host_InstallWeaponServices(EngineHost& host) {
  g_State = WeaponState{};
  SlotTable& e = host.Engine();
  e.Set(host_slot::PrecacheEvent, PrecacheEvent);
  e.Set(host_slot::PlaybackEvent, PlaybackEvent);
  e.Set(host_slot::WeaponAnimation, WeaponAnimation);
}

int EngineHost::EventIndex(const std::string& name) const {
  for (std::size_t i = 0; i < g_State.events.size(); ++i)
    if (g_State.events[i] == name) return static_cast<int>(i) + 1;
  return 0;
}
