// Engine stand-in: the counting mode of the HUD's engine services for
// benchmarks. Each replaced slot adds one to its own count and records
// nothing; the answers that need a look-up (sprite sizes, settings, the window
// insets) come from caches filled on the first call, so that a steady frame
// allocates nothing in the stand-in and what a benchmark counts is the
// module's own.
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "engine_host.h"

namespace {

// The values index the local tables array in SetHudCounting, so their order must stay engine_,
// triangle_, render_, mobile_ as listed there. A new table needs an entry in both places.
enum BenchTable : int { kBenchEngine, kBenchTriangle, kBenchRender, kBenchMobile };

// One row of kCounted. fn has lost its type, so the compiler no longer checks that the replacement
// has the signature callers of the slot expect; that has to be matched by hand.
struct CountedSlot {
  BenchTable table;
  int slot;
  const char* name;
  void* fn;
};

}  // namespace

// What counting mode keeps between calls of SetHudCounting. A non-empty replaced map is also the
// mark that counting is on. The counts survive switching off and on again, while the two caches
// are emptied at each switch on.
struct HostBenchState {
  std::map<std::pair<int, int>, void*> replaced;  // (table, slot) -> the slot's former value
  std::map<std::string, long long> counts;        // by slot name, sized at install
  std::map<std::pair<int, int>, std::pair<int, int>> spriteSizes;  // (sprite, frame) -> size
  // The transparent comparator lets Cvar search with a string_view, so a hit builds no std::string
  // and allocates nothing.
  std::map<std::string, HostCvarRecord*, std::less<>> cvars;     // null: no such setting yet
  int (*spriteWidth)(int, int) = nullptr;
  int (*spriteHeight)(int, int) = nullptr;
  HostCvarRecord* (*registerVariable)(const char*, const char*, int) = nullptr;
  void* (*nativeObject)(const char*) = nullptr;
  // Points at the values inside counts. Map nodes do not move when others are added, so the
  // pointers hold as long as nothing is erased from counts.
  long long* slotCounts[64] = {};  // by the index in kCounted
};

namespace {

// The replacements are plain functions without a context argument and reach their state through
// this pointer. They use it unchecked, so SetHudCounting sets it before it installs them.
HostBenchState* g_Bench = nullptr;

EngineHost& H() { return EngineHost::Current(); }

template <int I>
void Count() {
  ++*g_Bench->slotCounts[I];
  ++H().hudCalls;
}

template <int I> void CountSetSprite(int, int, int, int) { Count<I>(); }
template <int I> void CountDrawSprite(int, int, int, const void*) { Count<I>(); }
template <int I> void CountFill(int, int, int, int, int, int, int, int) { Count<I>(); }
template <int I> int CountDrawCharacter(int, int, int, int, int, int) {
  Count<I>();
  return H().charWidth;
}
// Returns the x position after the text: with charWidth 8, x 10 and "abc" the answer is 10 + 8 * 3
// = 34. Null text is measured as six characters.
template <int I> int CountDrawConsoleString(int x, int, const char* text) {
  Count<I>();
  return x + H().charWidth * static_cast<int>(text != nullptr ? std::strlen(text) : 6);
}
template <int I> void CountTextColor(float, float, float) { Count<I>(); }
template <int I> void CountSound(const char*, float) { Count<I>(); }
template <int I> void CountPrint(const char*) { Count<I>(); }
template <int I> void CountPrintf(const char*, ...) { Count<I>(); }
// Answers with the lower bound, so that repeated runs take the same path.
template <int I> int CountRandomLong(int low, int) {
  Count<I>();
  return low;
}
template <int I> float CountRandomFloat(float low, float) {
  Count<I>();
  return low;
}
template <int I> int CountSpectateOnly() {
  Count<I>();
  return H().spectateOnly;
}
template <int I> void CountColor4ub(unsigned char, unsigned char, unsigned char, unsigned char) {
  Count<I>();
}
template <int I> void CountVertex(float, float, float) { Count<I>(); }
template <int I> void CountFloat(float) { Count<I>(); }
template <int I> void CountBindTexture(int, int) { Count<I>(); }

// The first request for a sprite and frame asks for both width and height, so whichever getter
// comes first fills the entry for the other. The saved former services are called directly, past
// the counting slots.
std::pair<int, int> SpriteSize(int sprite, int frame) {
  auto [it, added] = g_Bench->spriteSizes.try_emplace({sprite, frame});
  if (added)
    it->second = {g_Bench->spriteWidth(sprite, frame), g_Bench->spriteHeight(sprite, frame)};
  return it->second;
}
template <int I> int CachedSpriteWidth(int sprite, int frame) {
  Count<I>();
  return SpriteSize(sprite, frame).first;
}
template <int I> int CachedSpriteHeight(int sprite, int frame) {
  Count<I>();
  return SpriteSize(sprite, frame).second;
}

// The cache holds the record's address, not its value, so a value changed in place is seen at the
// next read. A null name shares the entry of the empty name.
HostCvarRecord* Cvar(const char* name) {
  const std::string_view key = name != nullptr ? name : "";
  auto it = g_Bench->cvars.find(key);
  // A null answer is stored as well, so a setting that does not exist is not searched for again on
  // each frame.
  if (it == g_Bench->cvars.end())
    it = g_Bench->cvars.emplace(std::string(key), H().FindCvar(std::string(key))).first;
  return it->second;
}
template <int I> float CachedCvarFloat(const char* name) {
  Count<I>();
  const HostCvarRecord* r = Cvar(name);
  return r != nullptr ? r->value : 0.0f;
}
template <int I> const char* CachedCvarString(const char* name) {
  Count<I>();
  const HostCvarRecord* r = Cvar(name);
  return r != nullptr ? r->string : "";
}
// A setting registered after a look-up is seen by the next one.
HostCvarRecord* RegisterVariable(const char* name, const char* value, int flags) {
  // The former service registers first; then the remembered misses are dropped, as one of them may
  // be this name. Entries that found a record stay. erase returns the next iterator, which keeps
  // the loop valid.
  HostCvarRecord* record = g_Bench->registerVariable(name, value, flags);
  for (auto it = g_Bench->cvars.begin(); it != g_Bench->cvars.end();)
    it = it->second == nullptr ? g_Bench->cvars.erase(it) : std::next(it);
  return record;
}

template <int I> void* CountNativeObject(const char* name) {
  // Names other than WindowInsets go to the former service and are not counted.
  if (name == nullptr || std::strcmp(name, "WindowInsets") != 0) return g_Bench->nativeObject(name);
  Count<I>();
  return H().windowInsetsPresent ? static_cast<void*>(H().windowInsets) : nullptr;
}

template <class F>
void* Raw(F fn) {
  return reinterpret_cast<void*>(fn);
}

namespace hs = host_slot;
// The number in each template argument must equal the row's position, because SetHudCounting fills
// slotCounts in row order while Count reads it by I. GetCvarFloat, for example, is row 15 and uses
// CachedCvarFloat<15>. A row inserted in the middle means renumbering those after it.
const CountedSlot kCounted[] = {
    {kBenchEngine, hs::SetSprite, "SetSprite", Raw(&CountSetSprite<0>)},
    {kBenchEngine, hs::DrawSpriteHoles, "DrawSpriteHoles", Raw(&CountDrawSprite<1>)},
    {kBenchEngine, hs::DrawSpriteAdditive, "DrawSpriteAdditive", Raw(&CountDrawSprite<2>)},
    {kBenchEngine, hs::FillRectangle, "FillRectangle", Raw(&CountFill<3>)},
    {kBenchEngine, hs::FillRectangleBlend, "FillRectangleBlend", Raw(&CountFill<4>)},
    {kBenchEngine, hs::DrawCharacter, "DrawCharacter", Raw(&CountDrawCharacter<5>)},
    {kBenchEngine, hs::DrawConsoleString, "DrawConsoleString", Raw(&CountDrawConsoleString<6>)},
    {kBenchEngine, hs::SetTextColor, "SetTextColor", Raw(&CountTextColor<7>)},
    {kBenchEngine, hs::PlaySoundByName, "PlaySoundByName", Raw(&CountSound<8>)},
    {kBenchEngine, hs::ConsolePrint, "ConsolePrint", Raw(&CountPrint<9>)},
    {kBenchEngine, hs::ConsolePrintf, "ConsolePrintf", Raw(&CountPrintf<10>)},
    {kBenchEngine, hs::RandomLong, "RandomLong", Raw(&CountRandomLong<11>)},
    {kBenchEngine, hs::RandomFloat, "RandomFloat", Raw(&CountRandomFloat<12>)},
    {kBenchEngine, hs::GetSpriteWidth, "GetSpriteWidth", Raw(&CachedSpriteWidth<13>)},
    {kBenchEngine, hs::GetSpriteHeight, "GetSpriteHeight", Raw(&CachedSpriteHeight<14>)},
    {kBenchEngine, hs::GetCvarFloat, "GetCvarFloat", Raw(&CachedCvarFloat<15>)},
    {kBenchEngine, hs::GetCvarString, "GetCvarString", Raw(&CachedCvarString<16>)},
    {kBenchEngine, hs::IsSpectateOnly, "IsSpectateOnly", Raw(&CountSpectateOnly<17>)},
    {kBenchTriangle, hs::SetColor4ub, "SetColor4ub", Raw(&CountColor4ub<18>)},
    {kBenchTriangle, hs::AddVertex, "AddVertex", Raw(&CountVertex<19>)},
    {kBenchTriangle, hs::SetBrightness, "SetBrightness", Raw(&CountFloat<20>)},
    {kBenchRender, hs::BindTexture, "BindTexture", Raw(&CountBindTexture<21>)},
    {kBenchMobile, hs::GetNativeObject, "GetNativeObject", Raw(&CountNativeObject<22>)},
};
// slotCounts has 64 entries and is filled without a bounds check.
static_assert(sizeof(kCounted) / sizeof(kCounted[0]) <= 64);

}  // namespace

// Repeating the current mode changes no slot. Without the test on replaced, a second switch on
// would save the counting functions as the former values, and the real services could not be put
// back.
void EngineHost::SetHudCounting(bool on) {
  if (bench_ == nullptr) bench_ = std::make_shared<HostBenchState>();
  HostBenchState& s = *bench_;
  g_Bench = &s;
  SlotTable* tables[] = {&engine_, &triangle_, &render_, &mobile_};
  if (on && s.replaced.empty()) {
    // These must be read before the loop below replaces the slots; afterwards Get would return the
    // cached versions, which would then call themselves.
    s.spriteWidth = reinterpret_cast<int (*)(int, int)>(engine_.Get(hs::GetSpriteWidth));
    s.spriteHeight = reinterpret_cast<int (*)(int, int)>(engine_.Get(hs::GetSpriteHeight));
    s.registerVariable = reinterpret_cast<HostCvarRecord* (*)(const char*, const char*, int)>(
        engine_.Get(hs::RegisterVariable));
    s.nativeObject = reinterpret_cast<void* (*)(const char*)>(mobile_.Get(hs::GetNativeObject));
    s.spriteSizes.clear();
    s.cvars.clear();
    int i = 0;
    for (const CountedSlot& c : kCounted) {
      SlotTable& t = *tables[c.table];
      s.replaced[{c.table, c.slot}] = t.Get(c.slot);
      t.SetRaw(c.slot, c.fn);
      // Creates the count at zero the first time and finds the existing one later, so counts add
      // up over several periods of counting.
      s.slotCounts[i++] = &s.counts[c.name];
    }
    // RegisterVariable is not in kCounted, as it is not counted. Saving it in replaced lets the
    // restoring loop treat it like the others.
    s.replaced[{kBenchEngine, hs::RegisterVariable}] = engine_.Get(hs::RegisterVariable);
    engine_.Set(hs::RegisterVariable, RegisterVariable);
  } else if (!on && !s.replaced.empty()) {
    for (const auto& [where, fn] : s.replaced) tables[where.first]->SetRaw(where.second, fn);
    s.replaced.clear();
  }
}

// Returns a copy, so a caller can take one before and one after a frame and subtract. Slots that
// were installed but not called appear with zero; before the first SetHudCounting the map is
// empty.
std::map<std::string, long long> EngineHost::HudCallCounts() const {
  return bench_ != nullptr ? bench_->counts : std::map<std::string, long long>{};
}
