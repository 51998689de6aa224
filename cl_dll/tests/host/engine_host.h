// Engine stand-in for client tests: loads the built client module by file name
// and drives it only through its exports and the table its F fills, as the
// engine does. Its tables are raw slot arrays built from host_slots.h; a slot
// that no default and no test filled is a trap that fails the test with the
// table's name and slot number.
//
// Usage (one EngineHost at a time; it unloads the module when destroyed, so
// every test case starts from freshly constructed module globals):
//
//   EngineHost host;
//   ASSERT_TRUE(host.Load());
//   host.SetCvar("host_ver", "4190");
//   host.Bind();                                     // F, Initialize, render, mobile
//   host.Engine().Set(host_slot::GetMaxClients, +[]() { return 16; });
//   host.Client<void (*)()>(host_slot::HUD_Init)();
//   EXPECT_EQ(host.SendMessage("ResetHUD", {}), 1);
//   host.RunCommand("gunsmoke");
//   EXPECT_EQ(host.Console(HostChannel::kConsole), "...");
//   EXPECT_EQ(host.Calls("FillRectangle").size(), 2u);
//
// Defaults: settings store, commands, user messages, events, console channels,
// in-memory files, ParseToken, screen info, sprites, models and textures by name, and
// recording of every draw, sound, command, texture and touch-button call;
// players' unique ids and game files on disk (host_voice.cpp).
// Everything else is a trap until a test sets it.
// recording of every draw, sound, command, texture and touch-button call; the
// studio table over fixture models, LoadModel and the shadow's trace slots
// (host_studio.h). Everything else is a trap until a test sets it.
//
// The menu library: with menuPresent set, MobileApi::GetNativeObject of
// "MenuFactory" gives a factory whose "GameMenuExports001" object is built by
// hand in the menu library's layout (slot 0 a one-slot destructor); its calls
// are recorded as "Menu..." and its free slots are traps. Code that calls such a
// hand-built object through a C++ class needs __attribute__((no_sanitize("vptr")))
// in the sanitizer build: the object carries no type information. HostCallSlot
// calls an object of the module by raw slot number, as the menu library does.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine_api.h"  // the engine's records (not its tables: those come from host_slots.h)
#include "host_slots.h"

struct HostModule;
class HostStudio;

// Member functions called across modules by slot: this-call on 32-bit x86.
#if defined(__i386__)
#define HOST_THISCALL __attribute__((thiscall))
#else
#define HOST_THISCALL
#endif

// Calls virtual slot `slot` of a C++ object of another module.
template <class R, class... A>
R HostCallSlot(void* object, int slot, A... args) {
  using Fn = R(HOST_THISCALL*)(void*, A...);
  void** vtable = *static_cast<void***>(object);
  return reinterpret_cast<Fn>(vtable[slot])(object, args...);
}

// One recorded argument: integers, floats (kept exactly as doubles) or texts. A
// float[3] argument is recorded as three floats, a SpriteRect as four ints, a
// colour pointer as four ints, and a null pointer as the text "(null)".
using HostArg = std::variant<long long, double, std::string>;

struct HostCall {
  std::string name;  // the slot's name, e.g. "FillRectangle", "TouchAddDefaultButton"
  std::vector<HostArg> args;
};

enum class HostChannel {
  kConsole,     // ConsolePrint, ConsolePrintf
  kDiagnostic,  // DiagnosticPrintf
  kOverlay,     // LinePrintf, as "<line>: text"
  kCenter,      // CenterPrint
  kError,       // RenderApi::ReportError
  kWarning,     // MobileApi::ShowWarning
};

// The engine's setting record as the engine lays it out.
struct HostCvarRecord {
  const char* name;
  const char* string;
  int flags;
  float value;
};

// A table of pointer-size slots.
class SlotTable {
 public:
  SlotTable(int id, const char* name, int slots);
  SlotTable(const SlotTable&) = delete;
  SlotTable& operator=(const SlotTable&) = delete;

  template <class R, class... A>
  void Set(int slot, R (*fn)(A...)) {
    SetRaw(slot, reinterpret_cast<void*>(fn));
  }
  template <class R, class... A>
  void Set(int slot, R (*fn)(A..., ...)) {
    SetRaw(slot, reinterpret_cast<void*>(fn));
  }
  void SetRaw(int slot, void* value);
  void SetWord(int slot, std::intptr_t value) { SetRaw(slot, reinterpret_cast<void*>(value)); }
  void Trap(int slot);  // back to a trap
  void* Get(int slot) const;
  bool IsTrap(int slot) const;
  void** Data() { return slots_.data(); }
  int Size() const { return static_cast<int>(slots_.size()); }
  const std::string& Name() const { return name_; }

 private:
  int id_;
  std::string name_;
  std::vector<void*> slots_;
};

class EngineHost {
 public:
  EngineHost();
  ~EngineHost();
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  // The host under test; the engine's callbacks reach it through this.
  static EngineHost& Current();

  // ---- the module ----
  // Loads the built client module (or another file); fails the test and
  // returns false when it cannot.
  bool Load();
  bool Load(const std::string& path);
  void Unload();
  void* Export(const char* name) const;  // null when not exported
  template <class Fn>
  Fn ExportAs(const char* name) const {
    return reinterpret_cast<Fn>(Export(name));
  }

  // ---- binding, as the engine does it ----
  // Prefills the client table with garbage and calls F.
  void CallF();
  void* ClientSlot(int slot) const { return client_[slot]; }
  template <class Fn>
  Fn Client(int slot) const {
    return reinterpret_cast<Fn>(client_[slot]);
  }
  int Initialize(int version = 7);
  int BindRender(int version = 37);
  int BindMobile(int version = 2);
  // Passes the studio table; *out receives the module's StudioInterface pointer.
  int BindStudio(int version, void** out);
  // F, Initialize, the render and the mobile interface, each expected to succeed.
  void Bind();

  // ---- tables ----
  SlotTable& Engine() { return engine_; }
  SlotTable& Triangle() { return triangle_; }
  SlotTable& Effects() { return effects_; }
  SlotTable& Event() { return event_; }
  SlotTable& Demo() { return demo_; }
  SlotTable& Render() { return render_; }
  SlotTable& Mobile() { return mobile_; }
  SlotTable& Studio() { return studio_; }
  SlotTable& Menu() { return menu_; }  // the menu exports object's virtual table
  int TrapCount() const { return trapCount_; }

  // ---- settings ----
  // Creates or changes a setting as the engine's own would (no registration call recorded).
  HostCvarRecord* SetCvar(const std::string& name, const std::string& value, int flags = 0);
  HostCvarRecord* FindCvar(const std::string& name) const;  // null when absent
  void RemoveCvar(const std::string& name);

  // ---- commands ----
  // Runs one command line (no ';' splitting); false when no command has its name.
  bool RunCommand(const std::string& line);
  bool HasCommand(const std::string& name) const;

  // ---- user messages and events ----
  // Sends the bytes as an exact-size heap copy; -1 when no handler is hooked.
  int SendMessage(const std::string& name, const std::vector<std::uint8_t>& bytes);
  bool HasMessage(const std::string& name) const;
  bool PlayEvent(const std::string& name, void* args);  // false when not hooked

  // ---- console ----
  std::string Console(HostChannel channel) const;
  void ClearConsole();

  // ---- files ----
  void AddFile(const std::string& path, const std::string& content);
  int LoadedFileCount() const { return static_cast<int>(loaded_.size()); }

  // ---- engine state the module queries ----
  int maxClients = 32;
  float clientTime = 0.0f;
  std::string gameDirectory = "tzone";
  std::string levelName;
  int mouseX = 0, mouseY = 0;
  int screenWidth = 640, screenHeight = 480, charHeight = 16, charWidth = 8;
  int recording = 0, playingBack = 0;
  bool menuPresent = false;
  bool menuInitResult = true;   // what the menu's initialise returns
  bool menuActive = false;      // what its is-active returns
  void* menuClientFactory = nullptr;  // the factory the module gave initialise
  void* MenuObject();
  void SetSpriteSize(const std::string& path, int width, int height);
  // A player in slot index (1 to 64) for GetPlayerInfo; RemovePlayer empties it.
  void SetPlayer(int index, const std::string& name, int ping = 0, bool local = false);
  void RemovePlayer(int index);
  // A user-info key of a player for GetPlayerInfoValue ("" when not set).
  void SetPlayerInfoValue(int index, const std::string& key, const std::string& value);

  // ---- entities ----
  // The engine's client entities by index (0 the world, players from 1). Entity
  // creates a zeroed record with its index on first use; GetEntityByIndex gives
  // null for an index never created, GetLocalPlayer the entity at
  // localPlayerIndex (null when absent), GetViewModel the view-model entity.
  ClientEntity& Entity(int index);
  void RemoveEntity(int index);
  ClientEntity& ViewModel();
  int localPlayerIndex = 1;

  // ---- scripted random draws ----
  // RandomLong and RandomFloat hand out the queued values of their kind in
  // order, then low once the queue is empty; each draw is recorded as
  // "RandomLong" / "RandomFloat" with its low and high, since the number and
  // order of draws is behaviour.
  void QueueRandomLong(int value);
  void QueueRandomFloat(float value);

  // ---- input (host_input.cpp) ----
  // GetViewAngles answers viewAngles and SetViewAngles writes it, both
  // recorded with the angles; GetClientMaxSpeed answers clientMaxSpeed (0 =
  // no limit); LookupBinding answers the key bound to a command (the name as
  // the module passes it, without '+'), null when unbound, recorded with the
  // command; KeyEvent records the key and its state; GetWindowCenterX/Y answer
  // windowCenterX/Y; IsSpectateOnly answers spectateOnly.
  float viewAngles[3] = {};
  float clientMaxSpeed = 0.0f;
  int windowCenterX = 320, windowCenterY = 240;
  int spectateOnly = 0;
  std::map<std::string, std::string> bindings;
  // ---- weapon prediction services (host_weapons.cpp) ----
  // PrecacheEvent gives each event file an index from 1 in the order first
  // asked for. Recorded: "PrecacheEvent" (type, name), "PlaybackEvent" (flags,
  // invoker present as 0/1, index, delay, origin as three floats, angles as
  // three floats, f1, f2, i1, i2, b1, b2) and "WeaponAnimation" (sequence, body).
  // Model indices are shared by FindModelIndex, LoadModel and the studio
  // services' fixture models.
  int EventIndex(const std::string& name) const;  // 0 when never precached
  int ModelIndex(const std::string& name);        // finds or adds, from 1
  // ---- entity hooks (host_hooks.h): temporary entities, lights, effects ----
  // EventApi::GetLocalViewHeight answers localViewHeight.
  float localViewHeight[3] = {0.0f, 0.0f, 17.0f};
  // ---- voice: player ids and game files on disk ----
  // GetPlayerUniqueId gives the id set here for a player index, and 0 (no id)
  // for any other index.
  void SetPlayerUniqueId(int index, const std::array<std::uint8_t, 16>& id);
  void RemovePlayerUniqueId(int index);
  // The module reads and writes voice_ban.dt itself, relative to the engine's
  // working directory. UseDiskGameDirectory makes a fresh temporary directory
  // the working directory, holding an empty directory named gameDirectory,
  // until the host is destroyed; the paths below are relative to it.
  void UseDiskGameDirectory();
  bool WriteDiskFile(const std::string& path, const std::string& bytes);
  // "" with *exists false when the file is missing.
  std::string ReadDiskFile(const std::string& path, bool* exists = nullptr) const;
  // ---- HUD element services (engine_host_hud.cpp) ----
  // AnglesToVectors computes the engine's direction vectors and is recorded
  // with the angles; MobileApi::Vibrate
  // is recorded as "Vibrate" with its life and flags. SetSpriteFrameSize gives
  // one frame of a sprite its own size for GetSpriteWidth / GetSpriteHeight
  // (other frames keep the SetSpriteSize one).
  void SetSpriteFrameSize(const std::string& path, int frame, int width, int height);
  // ---- view services (host_view.cpp) ----
  // CalcShake is recorded; ApplyShake is recorded with the origin and angles
  // it was given (three floats each) and the factor, then adds shakeOrigin and
  // shakeAngles times the factor (zero: no shake).
  float shakeOrigin[3] = {};
  float shakeAngles[3] = {};
  // ---- client exports and voice HUD services (host_exports.cpp) ----
  // CreateVisibleEntity keeps a copy of each entity in visibleEntities and is
  // recorded with its type and origin. GetRenderParm 1 and 2 answer the width and height
  // SetTextureSize gave a texture's name, 0 otherwise. ProbeModulePath is the
  // second module, which exports CreateInterface with the one name "HostProbe001"
  // (an object whose slot 1 returns 42).
  std::vector<ClientEntity> visibleEntities;
  void SetTextureSize(const std::string& name, int width, int height);
  static const char* ProbeModulePath();
  std::string SpritePath(int sprite) const;    // "" for an unknown handle
  std::string TextureName(int texture) const;  // "" for an unknown id
  // ---- scoreboard and radar (host_scores.cpp) ----
  // MobileApi::GetNativeObject("WindowInsets") gives windowInsets (left, top,
  // right, bottom fractions) while windowInsetsPresent, else null; recorded.
  bool windowInsetsPresent = false;
  float windowInsets[4] = {};
  // ---- message of the day, night vision, scope and scenario (host_overlays.cpp) ----
  // RenderApi::LoadTexture answers 0, still recorded, for a name listed in
  // missingTextures (a texture file the game lacks); other names as before.
  std::vector<std::string> missingTextures;
  // ---- studio models, player records and draw state (host_studio.h) ----
  HostStudio& StudioHost() { return *studioHost_; }
  // ---- particles and weather (host_particles.cpp) ----
  // TriangleApi::GetMatrix answers projection for 0x0BA7 and modelView for
  // 0x0BA6 (column-major 4x4, identity at first; other values give zeros),
  // recorded as "GetMatrix" with the value; SetView fills both for an eye at
  // origin looking along angles (degrees) with a vertical field of view.
  // WorldToScreen projects through them (non-zero behind the eye).
  // IsBoxVisible answers boxVisible, recorded with mins and maxs; LightAtPoint
  // answers lightColor, recorded with the point. GetSpritePointer gives every
  // loaded sprite a model record of the engine's layout named for its path,
  // with the frame count SetSpriteFrames gave it (1 by default), recorded with
  // the handle; null for a handle LoadSprite never gave out.
  // SetTriangleCounting(true) makes the triangle drawing slots and
  // AnglesToVectors count their calls in triangleCalls without recording, for
  // benchmarks; set it before Initialize, which copies AnglesToVectors.
  float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int boxVisible = 1;
  float lightColor[3] = {255.0f, 255.0f, 255.0f};
  long long triangleCalls = 0;
  void SetView(const float* origin, const float* angles, float fovY = 90.0f, float aspect = 4.0f / 3.0f);
  void SetSpriteFrames(const std::string& path, int frames);
  int SpriteFrames(const std::string& path) const;  // 1 unless SetSpriteFrames gave one
  void SetTriangleCounting(bool on);
  // ---- spectator overview map (host_overview.cpp) ----
  // LoadMapSprite gives a sprite model record of the engine's layout named for
  // the image, with the frame count SetSpriteFrames gave that name (1 by
  // default) as it was when loaded, and is recorded with the name; null while
  // mapSpritesMissing. Overview files are served by AddFile, and the engine's
  // setting gl_clear starts at "0".
  bool mapSpritesMissing = false;

  // ---- titles (engine_host_titles.cpp) ----
  // GetTextMessage answers from a titles table that the test sets, with
  // records in the engine's layout (effect, two colours, six floats, name and
  // text pointers), found by name ignoring case; null for a missing name. Each
  // lookup is recorded as "GetTextMessage" with the name. TitleRecord gives the
  // bytes of the record handed out, so a test can check nobody wrote them.
  struct Title {
    std::string name;
    int effect = 0;
    std::uint8_t color1[4] = {255, 255, 255, 255};
    std::uint8_t color2[4] = {0, 0, 0, 0};
    float x = -1.0f, y = -1.0f;
    float fadein = 0.0f, fadeout = 0.0f, holdtime = 0.0f, fxtime = 0.0f;
    std::string text;
    bool nullText = false;  // the record's text pointer is null
  };
  void SetTitle(const Title& title);
  void RemoveTitle(const std::string& name);
  std::vector<std::uint8_t> TitleRecord(const std::string& name) const;  // empty when absent

  // ---- benchmarks and fuzzing (host_bench.cpp) ----
  // SetHudCounting(true) makes the HUD's drawing, sound, console, random and
  // spectate-only slots (and the triangle slots SetColor4ub, AddVertex,
  // SetBrightness, the render slot BindTexture, the "WindowInsets" native
  // object) count their calls without recording: hudCalls counts them all and
  // HudCallCounts by slot name. RandomLong and RandomFloat answer low;
  // GetSpriteWidth/Height and GetCvarFloat/String answer from caches filled on
  // each first call, so that a steady frame allocates nothing in the stand-in.
  // Set it before Bind: the module keeps copies of the tables it is given.
  // HookedMessages (engine_host.cpp) lists the user messages hooked so far, in
  // name order.
  long long hudCalls = 0;
  void SetHudCounting(bool on);
  std::map<std::string, long long> HudCallCounts() const;
  std::vector<std::string> HookedMessages() const;
  // ---- the map's entity text (host_observer.cpp) ----
  // SetMapEntityText gives the world entity (index 0) a brush model record of
  // the engine's layout named for the level, its entity-text pointer (byte 300)
  // at a copy of text, or null with nullText; ClearMapModel takes the model
  // away again (the world entity stays).
  void SetMapEntityText(const std::string& text, bool nullText = false);
  void ClearMapModel();

  // ---- recording ----
  const std::vector<HostCall>& Calls() const { return calls_; }
  std::vector<HostCall> Calls(const std::string& name) const;
  void ClearCalls() { calls_.clear(); }
  const std::vector<std::vector<std::uint8_t>>& DemoRecords() const { return demoRecords_; }
  void Record(const std::string& name, std::vector<HostArg> args);

  // Callback plumbing for host.cpp; not for tests.
  struct Impl;
  Impl& impl() { return *impl_; }
  void CountTrap() { ++trapCount_; }
  const SlotTable* TableById(int id) const;

 private:
  void InstallDefaults();
  void InstallInputDefaults();
  void InstallVoiceDefaults();   // host_voice.cpp
  void LeaveDiskGameDirectory();  // host_voice.cpp
  void InstallHudServices();
  void InstallTitleServices();
  void InstallExportServices();  // host_exports.cpp
  void InstallParticleServices();  // host_particles.cpp
  void InstallScoreDefaults();  // host_scores.cpp
  void InstallOverviewServices();  // host_overview.cpp
  void InstallOverlayServices();  // host_overlays.cpp

  HostModule* module_ = nullptr;
  std::string modulePath_;
  SlotTable engine_, triangle_, effects_, event_, demo_, render_, mobile_, studio_, menu_;
  void** menuObject_ = nullptr;  // the object: its first word points at menu_
  void* client_[host_slot::kClientSlots] = {};
  int trapCount_ = 0;
  std::vector<HostCall> calls_;
  std::vector<std::vector<std::uint8_t>> demoRecords_;
  std::map<void*, std::unique_ptr<char[]>> loaded_;
  std::unique_ptr<Impl> impl_;
  std::map<int, std::array<std::uint8_t, 16>> uniqueIds_;
  std::string diskRoot_, diskOldCwd_;  // empty unless UseDiskGameDirectory ran
  std::unique_ptr<HostStudio> studioHost_;
  std::shared_ptr<struct HostTitles> titles_;  // engine_host_titles.cpp
  std::shared_ptr<struct HostParticleState> particles_;  // host_particles.cpp
  std::shared_ptr<struct HostOverviewState> overview_;    // host_overview.cpp
  std::shared_ptr<struct HostBenchState> bench_;  // host_bench.cpp
  std::shared_ptr<struct HostMapModel> mapModel_;        // host_observer.cpp
  std::map<std::string, std::pair<int, int>> textureSizes_;
  friend struct HostServices;
  friend struct HostVoiceServices;
  friend struct HostTitleServices;
  friend struct HostExportServices;
};

// The engine's tokenizer: skips white space and // comments, returns a quoted
// string without its quotes, { and } as tokens of their own, and cuts a token
// at 4095 characters (the rest of it is skipped). token must hold 4096 bytes.
// Returns the text after the token, or null with token "" at the end.
char* Host_ParseToken(char* data, char* token);

// Equality of two recorded arguments with a float given as float.
inline HostArg HostFloat(float f) { return static_cast<double>(f); }
inline HostArg HostInt(long long i) { return i; }
inline HostArg HostText(const std::string& s) { return s; }
