// Engine stand-in, studio services. Model records are 256-byte blocks with the
// name first and the sequence-cache pointer at byte 124, as the engine lays
// them out; their studio data and the group files are exact-size heap copies.
#include "host_studio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "engine_host.h"

namespace {

// Answers the studio renderer's engine calls over fixture models held in memory. AddModel and
// AddGroupFile copy images into the Impl, and Host_InstallStudioDefaults puts the static functions
// of HostStudioServices into the host's studio, engine and event tables. Those functions carry no
// object, so they find their state through EngineHost::Current() at call time, and the host under
// test must be current whenever a slot is called. Many services leave an entry in the host's call
// log, while plain getters just read HostStudio's fields. The two functions at the end go the
// other way and call the renderer through its interface block.
constexpr std::size_t kModelRecordSize = 256;

// Folds a path so that two spellings compare equal: "Models\V_Gun.mdl" and "models/v_gun.mdl" both
// give "models/v_gun.mdl". Both sides of a comparison have to go through it.
std::string Lower(const std::string& s) {
  std::string out = s;
  // tolower is undefined for negative values other than EOF, which a plain char above 127 can be,
  // hence the cast first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// Building a std::string from a null pointer is undefined, so null is logged as the text "(null)".
std::string Text(const char* s) { return s != nullptr ? std::string(s) : std::string("(null)"); }

// Widening is exact but keeps the float's rounding: a logged 0.1f equals
// static_cast<double>(0.1f), not the double 0.1.
HostArg F(float f) { return static_cast<double>(f); }
HostArg I(long long i) { return i; }

// Adds three entries for a vector but a single one for null, so arguments after a null vector sit
// two places earlier in the log.
void PushVec(std::vector<HostArg>& args, const float* v) {
  if (v == nullptr) {
    args.emplace_back(std::string("(null)"));
    return;
  }
  for (int i = 0; i < 3; ++i) args.push_back(F(v[i]));
}

}  // namespace

// Owns the memory behind the raw pointers the services hand out. The blocks are separate heap
// allocations, so growth of the containers moves their owners and leaves the addresses as they
// were.
struct HostStudio::Impl {
  struct ModelEntry {
    std::string name;
    // The address of this block is the model's identity: callers hold it as a Model*, and
    // GetModelData finds the entry by comparing it.
    std::unique_ptr<unsigned char[]> record;
    std::unique_ptr<unsigned char[]> image;  // null: not a studio model
  };
  struct GroupFile {
    std::unique_ptr<unsigned char[]> image;
    std::size_t size = 0;
  };
  std::map<int, ModelEntry> models;  // by the host's model index
  std::vector<std::pair<std::string, GroupFile>> groups;  // by lower-case path
  // Blocks from AllocCleared stay here until the HostStudio is destroyed; no service releases one
  // earlier.
  std::vector<std::unique_ptr<unsigned char[]>> allocations;
  unsigned char chromeRecord[kModelRecordSize] = "sprites/chrome.spr";
  int setupModelWord = 0;  // what SetupModel hands out as body part and sub-model
};

HostStudio::HostStudio() : impl_(std::make_unique<Impl>()) {
  // Points into the Impl on the heap, so it is valid for as long as this HostStudio lives. It has
  // no entry in the models map, so GetModelData answers null for it.
  chromeSprite = reinterpret_cast<Model*>(impl_->chromeRecord);
}

// Defined here because unique_ptr must see the complete Impl to delete it; in the header the type
// is only declared.
HostStudio::~HostStudio() = default;

// The index comes from the host, not from the map's size. If the host gives an index that already
// has an entry, the new entry replaces it and the old record and image are freed, so Model
// pointers taken before then dangle.
int HostStudio::AddModel(const std::string& name, const std::vector<std::uint8_t>& image) {
  Impl::ModelEntry entry;
  entry.name = name;
  entry.record = std::make_unique<unsigned char[]>(kModelRecordSize);
  std::memset(entry.record.get(), 0, kModelRecordSize);
  // At most 63 bytes are copied into the zeroed record, so the name stays terminated and ends well
  // before byte 124. A name of 70 characters keeps its first 63 here, while entry.name holds all
  // of it.
  std::memcpy(entry.record.get(), name.c_str(), std::min(name.size(), std::size_t{63}));
  // With an empty image the pointer stays null, which GetModelData passes on as "no studio data".
  if (!image.empty()) {
    entry.image.reset(new unsigned char[image.size()]);
    std::memcpy(entry.image.get(), image.data(), image.size());
  }
  const int index = EngineHost::Current().ModelIndex(name);
  impl_->models[index] = std::move(entry);
  return index;
}

Model* HostStudio::ModelByIndex(int index) const {
  auto it = impl_->models.find(index);
  return it != impl_->models.end() ? reinterpret_cast<Model*>(it->second.record.get()) : nullptr;
}

// Compares the full stored name, not the shortened copy in the record. The map is walked by rising
// index, so of two names that differ only in case or slashes the lower index wins.
Model* HostStudio::ModelByName(const std::string& name) const {
  for (const auto& [index, m] : impl_->models)
    if (Lower(m.name) == Lower(name)) return reinterpret_cast<Model*>(m.record.get());
  return nullptr;
}

// Files are appended without a check for duplicates. LoadCacheFile stops at the first match, so a
// second file under the same path is not reached.
void HostStudio::AddGroupFile(const std::string& path, const std::vector<std::uint8_t>& image) {
  Impl::GroupFile file;
  file.size = image.size();
  file.image.reset(new unsigned char[std::max<std::size_t>(1, image.size())]);
  if (!image.empty()) std::memcpy(file.image.get(), image.data(), image.size());
  impl_->groups.emplace_back(Lower(path), std::move(file));
}

// The engine's answers, as plain functions that find the host under test.
struct HostStudioServices {
  static EngineHost& H() { return EngineHost::Current(); }
  static HostStudio& S() { return H().StudioHost(); }

  // The call is logged before the sizes are checked, so a refused request shows up in the log as
  // well.
  static void* AllocCleared(int count, int size) {
    H().Record("AllocCleared", {I(count), I(size)});
    if (count <= 0 || size <= 0) return nullptr;
    // Both numbers are positive here, so the casts keep their values. Multiplied as int they could
    // overflow: 50000 * 50000 is 2,500,000,000, above the largest 32-bit int.
    const std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(size);
    // The empty parentheses after the array size zero the block; without them its bytes would be
    // unset.
    std::unique_ptr<unsigned char[]> block(new unsigned char[bytes]());
    // Taken before the move below, which leaves block empty.
    void* data = block.get();
    S().impl().allocations.push_back(std::move(block));
    return data;
  }
  // Reads the data pointer stored in the first bytes of the cache slot; a zeroed slot therefore
  // reads as not loaded. memcpy is used because the slot may lie at an address not aligned for a
  // pointer.
  static void* CacheCheck(void* cache) {
    if (cache == nullptr) return nullptr;
    void* data;
    std::memcpy(&data, cache, sizeof(data));
    return data;
  }
  // Stores the address of the group's own copy in the cache slot, where CacheCheck reads it back.
  // For an unknown path the slot is left as it was, so a caller sees failure only by checking the
  // slot again.
  static void LoadCacheFile(const char* path, void* cache) {
    H().Record("LoadCacheFile", {Text(path)});
    if (path == nullptr || cache == nullptr) return;
    for (auto& [key, file] : S().impl().groups) {
      if (key == Lower(path)) {
        void* data = file.image.get();
        std::memcpy(cache, &data, sizeof(data));
        return;
      }
    }
  }
  // Matches by record address and never reads through the argument. Null means either an unknown
  // model or a known one registered without an image.
  static StudioHeader* GetModelData(Model* model) {
    for (auto& [index, m] : S().impl().models)
      if (reinterpret_cast<Model*>(m.record.get()) == model)
        return reinterpret_cast<StudioHeader*>(m.image.get());
    return nullptr;
  }
  static Model* GetModelByIndex(int index) { return S().ModelByIndex(index); }
  static ClientEntity* GetCurrentEntity() { return S().current; }
  // Indices are 0-based: 0 to 63 give a pointer into the host's own array, so writes by the
  // renderer persist, while -1 and 64 give null.
  static StudioPlayerInfo* GetPlayerInfo(int index) {
    return index >= 0 && index < kHostStudioPlayers ? &S().playerInfo[index] : nullptr;
  }
  static EntityState* GetPlayerState(int index) {
    return index >= 0 && index < kHostStudioPlayers ? &S().playerState[index] : nullptr;
  }
  static void GetTimes(int* frameCount, double* now, double* previous) {
    *frameCount = S().frameCount;
    *now = S().now;
    *previous = S().previous;
  }
  static ConsoleVariable* GetCvar(const char* name) {
    return reinterpret_cast<ConsoleVariable*>(H().FindCvar(Text(name)));
  }
  // Each sizeof is that of a float[3] member, so three floats are copied per vector. The four
  // outputs must be non-null.
  static void GetViewInfo(float* origin, float* up, float* right, float* forward) {
    std::memcpy(origin, S().viewOrigin, sizeof(S().viewOrigin));
    std::memcpy(up, S().viewUp, sizeof(S().viewUp));
    std::memcpy(right, S().viewRight, sizeof(S().viewRight));
    std::memcpy(forward, S().viewForward, sizeof(S().viewForward));
  }
  static Model* GetChromeSprite() { return S().chromeSprite; }
  // Hands out the addresses of the counters, not their values, so the renderer's increments land
  // in HostStudio where a test can read them.
  static void GetModelCounters(int** first, int** second) {
    *first = &S().counters[0];
    *second = &S().counters[1];
  }
  static void GetAliasScale(float* x, float* y) {
    *x = S().aliasScale[0];
    *y = S().aliasScale[1];
  }
  // The four matrix getters give a flat pointer to live storage, not a copy. A 3x4 matrix is 12
  // floats by rows, so bone 2, row 1, column 3 is at 2 * 12 + 1 * 4 + 3 = 31.
  static float* GetBoneTransform() { return &S().bones[0][0][0]; }
  static float* GetLightTransform() { return &S().lights[0][0][0]; }
  static float* GetAliasTransform() { return &S().alias[0][0]; }
  static float* GetRotationMatrix() { return &S().rotation[0][0]; }
  // Both outputs get the address of the same int, so a write through one is seen through the
  // other. The body part number is logged but does not change the answer.
  static void SetupModel(int bodyPart, void** bodyPartOut, void** subModelOut) {
    H().Record("SetupModel", {I(bodyPart)});
    *bodyPartOut = &S().impl().setupModelWord;
    *subModelOut = &S().impl().setupModelWord;
  }
  static int CheckBoundingBox() { return S().visible; }
  // Logs the entity's index, or -1 for null, and leaves the lighting record untouched.
  static void DynamicLight(ClientEntity* ent, StudioLighting* lighting) {
    H().Record("DynamicLight", {I(ent != nullptr ? ent->index : -1)});
  }
  // Gives the same light for each call, pointing straight down, so shading results can be
  // predicted. The lighting record itself must be non-null; the direction vector it points to is
  // the caller's and may be absent.
  static void EntityLight(StudioLighting* lighting) {
    H().Record("EntityLight", {});
    lighting->ambientLight = 96;
    lighting->shadeLight = 160;
    for (float& c : lighting->color) c = 1.0f;
    if (lighting->lightDirection != nullptr) {
      lighting->lightDirection[0] = 0.0f;
      lighting->lightDirection[1] = 0.0f;
      lighting->lightDirection[2] = -1.0f;
    }
  }
  static void SetupLighting(StudioLighting* lighting) { H().Record("SetupLighting", {}); }
  // Logs the render state as it stands at the draw. SetRenderMode and SetRenderAmount leave no log
  // entry of their own, so this is where their effect becomes visible.
  static void DrawPoints() {
    H().Record("DrawPoints", {I(S().renderMode), I(S().renderAmount), I(S().forceFaceFlags)});
  }
  static void SetRemapColors(int top, int bottom) {
    H().Record("SetRemapColors", {I(top), I(bottom)});
  }
  // playerModel holds model indices and starts at 0, below the first registered index, so a player
  // has no model until the test sets one.
  static Model* SetupPlayerModel(int index) {
    H().Record("SetupPlayerModel", {I(index)});
    return index >= 0 && index < kHostStudioPlayers ? S().ModelByIndex(S().playerModel[index])
                                                    : nullptr;
  }
  static void ClientEvents() { H().Record("ClientEvents", {}); }
  static int GetForceFaceFlags() { return S().forceFaceFlags; }
  static void SetForceFaceFlags(int flags) {
    H().Record("SetForceFaceFlags", {I(flags)});
    S().forceFaceFlags = flags;
  }
  static void SetHeader(StudioHeader* header) {
    char name[65] = "(null)";
    if (header != nullptr) {
      // Copies the 64 bytes from offset 8, so the header must be at least 72 bytes long. The
      // terminator added after them covers a name that fills all 64.
      std::memcpy(name, reinterpret_cast<const char*>(header) + 8, 64);
      name[64] = '\0';
    }
    H().Record("SetHeader", {std::string(name)});
  }
  // Reads the name as a C string from the start of the record, which works because AddModel leaves
  // a zero byte after it.
  static void SetRenderModel(Model* model) {
    H().Record("SetRenderModel",
               {model != nullptr ? std::string(reinterpret_cast<const char*>(model))
                                 : std::string("(null)")});
  }
  static void SetupRenderer(int mode) { H().Record("SetupRenderer", {I(mode)}); }
  static void RestoreRenderer() { H().Record("RestoreRenderer", {}); }
  static void SetChromeOrigin() { H().Record("SetChromeOrigin", {}); }
  static int IsHardware() { return S().hardware; }
  static void SetRenderMode(int mode) { S().renderMode = mode; }
  static void SetRenderAmount(int amount) { S().renderAmount = amount; }
  // With all four points present the log entry has 1 + 4 * 3 = 13 arguments; a null point takes up
  // one instead of three.
  static void RenderShadow(int sprite, float* p1, float* p2, float* p3, float* p4) {
    std::vector<HostArg> args = {I(sprite)};
    for (const float* p : {p1, p2, p3, p4}) PushVec(args, p);
    H().Record("RenderShadow", std::move(args));
  }

  // EngineApi
  // A name never registered gets a record without studio data, as the engine
  // loads any model file; the index is the host's model index of the name.
  static Model* LoadModel(const char* name, int* index) {
    H().Record("LoadModel", {Text(name)});
    if (name == nullptr) {
      if (index != nullptr) *index = 0;
      return nullptr;
    }
    Model* model = S().ModelByName(name);
    // The index from AddModel is turned straight back into the new record, so the caller gets a
    // model that has a name but no studio data.
    if (model == nullptr) model = S().ModelByIndex(S().AddModel(name, {}));
    if (index != nullptr) *index = H().ModelIndex(name);
    return model;
  }

  // EventApi: the player shadow's trace.
  static void SetupPlayerPrediction(int predict, int includeLocal) {
    H().Record("SetupPlayerPrediction", {I(predict), I(includeLocal)});
  }
  static void PushMoveStates() { H().Record("PushMoveStates", {}); }
  static void PopMoveStates() { H().Record("PopMoveStates", {}); }
  static void SetSolidPlayers(int player) { H().Record("SetSolidPlayers", {I(player)}); }
  static void SetTraceHull(int hull) { H().Record("SetTraceHull", {I(hull)}); }
  static void PlayerTrace(const float* start, const float* end, int flags, int ignore,
                          TraceResult* tr) {
    std::vector<HostArg> args;
    PushVec(args, start);
    PushVec(args, end);
    args.push_back(I(flags));
    args.push_back(I(ignore));
    H().Record("PlayerTrace", std::move(args));
    // Copies the 68 bytes of the prepared answer over the caller's record, so HostTrace must keep
    // the field layout of TraceResult. The start and end points do not influence the result.
    if (tr != nullptr) std::memcpy(tr, &S().trace, sizeof(HostTrace));
  }
};

// A HostWorld built after this replaces the EvSetTraceHull and EvPlayerTrace entries with traces
// over its brushes and puts these back when it is destroyed.
void Host_InstallStudioDefaults(EngineHost& host) {
  using S = HostStudioServices;
  namespace hs = host_slot;
  SlotTable& t = host.Studio();
  t.Set(hs::StAllocCleared, S::AllocCleared);
  t.Set(hs::StCacheCheck, S::CacheCheck);
  t.Set(hs::StLoadCacheFile, S::LoadCacheFile);
  t.Set(hs::StGetModelData, S::GetModelData);
  t.Set(hs::StGetModelByIndex, S::GetModelByIndex);
  t.Set(hs::StGetCurrentEntity, S::GetCurrentEntity);
  t.Set(hs::StGetPlayerInfo, S::GetPlayerInfo);
  t.Set(hs::StGetPlayerState, S::GetPlayerState);
  t.Set(hs::StGetTimes, S::GetTimes);
  t.Set(hs::StGetCvar, S::GetCvar);
  t.Set(hs::StGetViewInfo, S::GetViewInfo);
  t.Set(hs::StGetChromeSprite, S::GetChromeSprite);
  t.Set(hs::StGetModelCounters, S::GetModelCounters);
  t.Set(hs::StGetAliasScale, S::GetAliasScale);
  t.Set(hs::StGetBoneTransform, S::GetBoneTransform);
  t.Set(hs::StGetLightTransform, S::GetLightTransform);
  t.Set(hs::StGetAliasTransform, S::GetAliasTransform);
  t.Set(hs::StGetRotationMatrix, S::GetRotationMatrix);
  t.Set(hs::StSetupModel, S::SetupModel);
  t.Set(hs::StCheckBoundingBox, S::CheckBoundingBox);
  t.Set(hs::StDynamicLight, S::DynamicLight);
  t.Set(hs::StEntityLight, S::EntityLight);
  t.Set(hs::StSetupLighting, S::SetupLighting);
  t.Set(hs::StDrawPoints, S::DrawPoints);
  t.Set(hs::StSetRemapColors, S::SetRemapColors);
  t.Set(hs::StSetupPlayerModel, S::SetupPlayerModel);
  t.Set(hs::StClientEvents, S::ClientEvents);
  t.Set(hs::StGetForceFaceFlags, S::GetForceFaceFlags);
  t.Set(hs::StSetForceFaceFlags, S::SetForceFaceFlags);
  t.Set(hs::StSetHeader, S::SetHeader);
  t.Set(hs::StSetRenderModel, S::SetRenderModel);
  t.Set(hs::StSetupRenderer, S::SetupRenderer);
  t.Set(hs::StRestoreRenderer, S::RestoreRenderer);
  t.Set(hs::StSetChromeOrigin, S::SetChromeOrigin);
  t.Set(hs::StIsHardware, S::IsHardware);
  t.Set(hs::StSetRenderMode, S::SetRenderMode);
  t.Set(hs::StSetRenderAmount, S::SetRenderAmount);
  t.Set(hs::StRenderShadow, S::RenderShadow);

  host.Engine().Set(hs::LoadModel, S::LoadModel);

  SlotTable& ev = host.Event();
  ev.Set(hs::EvSetupPlayerPrediction, S::SetupPlayerPrediction);
  ev.Set(hs::EvPushMoveStates, S::PushMoveStates);
  ev.Set(hs::EvPopMoveStates, S::PopMoveStates);
  ev.Set(hs::EvSetSolidPlayers, S::SetSolidPlayers);
  ev.Set(hs::EvSetTraceHull, S::SetTraceHull);
  ev.Set(hs::EvPlayerTrace, S::PlayerTrace);

  host.SetCvar("cl_himodels", "0");
  host.SetCvar("r_drawentities", "1");
  HostStudio& studio = host.StudioHost();
  // The other elements are zero from their initialisers, so this makes an identity rotation
  // without translation. It does not clear values a test has written elsewhere in the matrix.
  for (int r = 0; r < 3; ++r) studio.rotation[r][r] = 1.0f;
  // Left at its zero initialiser, the fraction would report a hit at the very start of the trace.
  studio.trace.fraction = 1.0f;
}

// Treats the interface as three pointer-sized words and calls the second one; the first is not
// used here. The block must hold at least three words, and the signature in the cast must match
// the module's function.
int HostStudioDrawModel(void* studioInterface, int flags) {
  void* words[3];
  std::memcpy(words, studioInterface, sizeof(words));
  return reinterpret_cast<int (*)(int)>(words[1])(flags);
}

// Same layout as in HostStudioDrawModel, with the third word taking the player's state as an extra
// argument.
int HostStudioDrawPlayer(void* studioInterface, int flags, EntityState* player) {
  void* words[3];
  std::memcpy(words, studioInterface, sizeof(words));
  return reinterpret_cast<int (*)(int, EntityState*)>(words[2])(flags, player);
}
