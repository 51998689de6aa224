// The engine stand-in's own services, called through its raw tables as the
// module would call them.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine_host.h"

namespace hs = host_slot;

// The module's view of the menu exports object: a one-slot destructor in slot 0
// keeps the library's slot numbers (a C++ virtual destructor would take two).
// Not in an unnamed namespace: with no class deriving from it in this file the
// compiler would treat every call through it as unreachable.
class MenuView {
 public:
  // Declaration order fixes the slot numbers: Destroy is 0, Initialize 1, IsActive 3, KeyEvent 5
  // and Cursor 6. The unused methods hold their places, so none may be moved or removed.
  virtual void Destroy() = 0;
  virtual bool Initialize(void* clientFactory) = 0;
  virtual void Unused2() = 0;
  virtual bool IsActive() = 0;
  virtual void Unused4() = 0;
  virtual void KeyEvent(int key, int down) = 0;
  virtual void Cursor(int x, int y) = 0;
  // Takes slot 7 alone despite its name. Higher slots cannot be reached through this class; the
  // tests call those by number with HostCallSlot.
  virtual void Unused7to16() = 0;
};

namespace {

// The template argument is the only statement of a slot's signature here: a wrong one still
// compiles and goes wrong at the call.
template <class Fn>
Fn Slot(SlotTable& table, int slot) {
  return reinterpret_cast<Fn>(table.Get(slot));
}

// Collects tokens until the parser returns null. Each non-null return is both the sign that a
// token was read and the place to resume, so an empty quoted token is kept while the end of the
// text adds nothing.
std::vector<std::string> Tokens(const std::string& text) {
  std::string buffer = text;
  std::vector<std::string> out;
  // Room for the longest token, 4095 characters, and its terminator.
  char token[4096];
  for (char* p = Host_ParseToken(buffer.data(), token); p != nullptr;
       p = Host_ParseToken(p, token))
    out.push_back(token);
  return out;
}

TEST(HostParseToken, FollowsTheEngineRules) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  };
  // Blank text gives no token, but a pair of quotes gives one empty token. Braces split a word
  // without any spaces around them. The last case holds bytes above 127, negative where char is
  // signed, which must not pass for white space.
  const Case kCases[] = {
      {"", {}},
      {"  \t\r\n ", {}},
      {"one two\tthree\nfour", {"one", "two", "three", "four"}},
      {"// only a comment", {}},
      {"a // comment\nb", {"a", "b"}},
      {"\"quoted text\" next", {"quoted text", "next"}},
      {"\"\"", {""}},
      {"\"open quote runs to the end", {"open quote runs to the end"}},
      {"{key}", {"{", "key", "}"}},
      {"\"lang\" { \"Tokens\" { \"k\" \"v\" } }",
       {"lang", "{", "Tokens", "{", "k", "v", "}", "}"}},
      {"x\xC3\xA9y", {"x\xC3\xA9y"}},
  };
  for (const Case& c : kCases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(HostParseToken, CutsLongTokensAt4095Characters) {
  const std::string word(5000, 'w');
  // The excess of an overlong word is dropped, not handed out as a further token: 5000 characters
  // give one token of 4095, and the next is already "tail".
  const std::vector<std::string> tokens = Tokens(word + " tail");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0], std::string(4095, 'w'));
  EXPECT_EQ(tokens[1], "tail");
  // The same cut applies inside quotes, and the parser must still skip to the closing quote to
  // find "tail".
  const std::vector<std::string> quoted = Tokens("\"" + word + "\" tail");
  ASSERT_EQ(quoted.size(), 2u);
  EXPECT_EQ(quoted[0].size(), 4095u);
}

TEST(HostParseToken, EndGivesNullAndEmptyToken) {
  // Starts with old text so that the check below proves the buffer is cleared even when there is
  // nothing to parse.
  char token[4096] = "stale";
  EXPECT_EQ(Host_ParseToken(nullptr, token), nullptr);
  EXPECT_STREQ(token, "");
}

TEST(HostSettings, RegisteringAnExistingNameReturnsItsRecord) {
  EngineHost host;
  using Register = HostCvarRecord* (*)(const char*, const char*, int);
  auto reg = Slot<Register>(host.Engine(), hs::RegisterVariable);
  HostCvarRecord* first = reg("cl_test", "5", 1);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->name, "cl_test");
  EXPECT_STREQ(first->string, "5");
  EXPECT_EQ(first->value, 5.0f);
  EXPECT_EQ(first->flags, 1);
  // Names match without regard to case, and the second registration leaves the first text "5" in
  // place instead of taking "9". The call is recorded all the same, hence two records.
  EXPECT_EQ(reg("CL_TEST", "9", 3), first);
  EXPECT_STREQ(first->string, "5");
  EXPECT_EQ(host.Calls("RegisterVariable").size(), 2u);
}

TEST(HostSettings, TextAndValueStayInStep) {
  EngineHost host;
  // The record is kept across all the changes below, so both setters have to update it in place,
  // text and number together.
  HostCvarRecord* r = host.SetCvar("zoom", "1.2");
  auto setValue = Slot<void (*)(const char*, float)>(host.Engine(), hs::SetCvarValue);
  auto setString = Slot<void (*)(const char*, const char*)>(host.Engine(), hs::SetCvarString);
  auto getString = Slot<const char* (*)(const char*)>(host.Engine(), hs::GetCvarString);
  auto getFloat = Slot<float (*)(const char*)>(host.Engine(), hs::GetCvarFloat);
  EXPECT_EQ(getFloat("zoom"), 1.2f);
  setValue("zoom", 3.0f);
  // A whole number is written without decimals, so 3.0f reads "3".
  EXPECT_STREQ(r->string, "3");
  EXPECT_STREQ(getString("zoom"), "3");
  setValue("zoom", 0.5f);
  // The text is parsed back instead of compared, which leaves its exact format for fractions open.
  EXPECT_EQ(std::strtof(r->string, nullptr), 0.5f);
  setString("zoom", "abc");
  // Text without a leading number counts as 0; with one, the rest is ignored, so "42 rest" gives
  // 42.
  EXPECT_EQ(r->value, 0.0f);
  setString("zoom", "42 rest");
  EXPECT_EQ(getFloat("zoom"), 42.0f);
  // An unknown name gives empty text from the string getter but null from the pointer getter.
  EXPECT_STREQ(getString("missing"), "");
  EXPECT_EQ(Slot<HostCvarRecord* (*)(const char*)>(host.Engine(), hs::GetCvarPointer)("missing"),
            nullptr);
}

// Commands are plain function pointers and cannot capture, so the handler below leaves its results
// in these globals and finds the host through EngineHost::Current().
int g_ArgCount;
std::string g_Args;

TEST(HostCommands, RunSetsTheArgumentsDuringTheCall) {
  EngineHost host;
  auto add = Slot<void (*)(const char*, void (*)())>(host.Engine(), hs::AddCommand);
  add("say", +[] {
    EngineHost& h = EngineHost::Current();
    g_ArgCount = Slot<int (*)()>(h.Engine(), hs::GetArgCount)();
    auto arg = Slot<const char* (*)(int)>(h.Engine(), hs::GetArgument);
    g_Args.clear();
    // The loop runs one index past the last argument on purpose. That index must answer empty
    // text, which shows up as the closing "[]" in the expected strings.
    for (int i = 0; i <= g_ArgCount; ++i) g_Args += std::string("[") + arg(i) + "]";
  });
  EXPECT_TRUE(host.RunCommand("say hello \"two words\""));
  EXPECT_EQ(g_ArgCount, 3);
  EXPECT_EQ(g_Args, "[say][hello][two words][]");
  EXPECT_FALSE(host.RunCommand("unknown 1"));
  // The semicolon splits the text into two commands that run before the call returns. The second
  // overwrites g_Args, so only its arguments are seen, while the log holds one call with the whole
  // text.
  Slot<void (*)(const char*)>(host.Engine(), hs::ClientCommand)("say a; say b c");
  EXPECT_EQ(g_Args, "[say][b][c][]");
  ASSERT_EQ(host.Calls("ClientCommand").size(), 1u);
  EXPECT_EQ(host.Calls("ClientCommand")[0].args[0], HostArg(std::string("say a; say b c")));
}

int g_MessageSize;
std::string g_MessageBytes;

TEST(HostMessages, HandlerGetsAnExactCopy) {
  EngineHost host;
  using Handler = int (*)(const char*, int, void*);
  auto hook = Slot<void (*)(const char*, Handler)>(host.Engine(), hs::HookUserMessage);
  // Returns 1 only when the name arrives intact, so the result of SendMessage checks both the name
  // and the passing on of the handler's return value.
  hook("Money", +[](const char* name, int size, void* data) {
    g_MessageSize = size;
    g_MessageBytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
    return std::string(name) == "Money" ? 1 : 0;
  });
  EXPECT_EQ(host.SendMessage("Money", {1, 2, 3}), 1);
  EXPECT_EQ(g_MessageSize, 3);
  EXPECT_EQ(g_MessageBytes, std::string("\x01\x02\x03", 3));
  // An empty payload still reaches the handler, with size 0. A message without a handler gives -1
  // instead, which this handler never returns.
  EXPECT_EQ(host.SendMessage("Money", {}), 1);
  EXPECT_EQ(g_MessageSize, 0);
  EXPECT_EQ(host.SendMessage("Unhooked", {1}), -1);
}

TEST(HostFiles, LoadGivesATerminatedCopyAndFreeReleasesIt) {
  EngineHost host;
  host.AddFile("resource/Tacops_English.txt", "abc");
  auto load = Slot<char* (*)(const char*, int, int*)>(host.Engine(), hs::LoadFile);
  auto freeFile = Slot<void (*)(void*)>(host.Engine(), hs::FreeFile);
  int length = -1;
  // The lookup ignores case and takes a backslash for a slash, so this finds the file added above.
  // The length of 3 leaves out the terminator.
  char* data = load("RESOURCE\\tacops_english.txt", 5, &length);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(length, 3);
  EXPECT_STREQ(data, "abc");
  EXPECT_EQ(host.LoadedFileCount(), 1);
  freeFile(data);
  EXPECT_EQ(host.LoadedFileCount(), 0);
  EXPECT_EQ(load("missing.txt", 5, &length), nullptr);
  // The variable still held 3 from the first load, so this shows that a failed load sets it to 0.
  EXPECT_EQ(length, 0);
  char other[4];
  // The pointer is to a local array, not a loaded file. The macro expects the host to report a
  // test failure containing this text, and passes only if it does.
  EXPECT_NONFATAL_FAILURE(freeFile(other), "LoadFile did not hand out");
}

TEST(HostConsole, KeepsEachChannelApart) {
  EngineHost host;
  Slot<void (*)(const char*, ...)>(host.Engine(), hs::ConsolePrintf)("%s=%d\n", "a", 1);
  // ConsolePrint takes finished text, so the "%d" must come out unchanged and not be read as a
  // format.
  Slot<void (*)(const char*)>(host.Engine(), hs::ConsolePrint)("raw %d");
  Slot<void (*)(const char*, ...)>(host.Engine(), hs::DiagnosticPrintf)("diag %i", 7);
  Slot<void (*)(int, const char*, ...)>(host.Engine(), hs::LinePrintf)(15, "p %d", 3);
  Slot<void (*)(const char*)>(host.Render(), hs::ReportError)("bad");
  EXPECT_EQ(host.Console(HostChannel::kConsole), "a=1\nraw %d");
  EXPECT_EQ(host.Console(HostChannel::kDiagnostic), "diag 7");
  // The overlay channel puts the line number in front of the formatted text.
  EXPECT_EQ(host.Console(HostChannel::kOverlay), "15: p 3");
  EXPECT_EQ(host.Console(HostChannel::kError), "bad");
  EXPECT_EQ(host.Console(HostChannel::kWarning), "");
}

TEST(HostTables, UnfilledSlotIsATrapNamingTableAndSlot) {
  EngineHost host;
  struct Case {
    SlotTable* table;
    int slot;
    const char* message;
  };
  const Case kCases[] = {
      {&host.Engine(), 1, "EngineApi slot 1 was called"},
      {&host.Engine(), 44, "EngineApi slot 44 was called"},
      {&host.Effects(), 1, "EffectsApi slot 1 was called"},
      {&host.Render(), 20, "RenderApi slot 20 was called"},
      {&host.Mobile(), 2, "MobileApi slot 2 was called"},
      {&host.Studio(), 44, "StudioApi slot 44 was called"},
  };
  for (const Case& c : kCases) {
    EXPECT_TRUE(c.table->IsTrap(c.slot));
    // A trap is called only for the failure it reports, so a signature without arguments serves
    // for every table here.
    auto fn = Slot<std::intptr_t (*)()>(*c.table, c.slot);
    EXPECT_NONFATAL_FAILURE(fn(), c.message);
  }
  // One count for the whole host: the six cases over five tables add up.
  EXPECT_EQ(host.TrapCount(), 6);
  EXPECT_FALSE(host.Engine().IsTrap(hs::ConsolePrint));
  // Trapping a filled slot replaces its service, so a test can turn a service off.
  host.Engine().Trap(hs::ConsolePrint);
  EXPECT_TRUE(host.Engine().IsTrap(hs::ConsolePrint));
}

TEST(HostTables, SubTablesSitInTheirEngineSlots) {
  EngineHost host;
  // Each EngineApi slot must hold the very address of the sub-table's data, so a change made
  // through the host's accessor is seen by whoever reads the slot.
  EXPECT_EQ(host.Engine().Get(hs::TriangleApi), host.Triangle().Data());
  EXPECT_EQ(host.Engine().Get(hs::EffectsApi), host.Effects().Data());
  EXPECT_EQ(host.Engine().Get(hs::EventApi), host.Event().Data());
  EXPECT_EQ(host.Engine().Get(hs::DemoApi), host.Demo().Data());
}

TEST(HostSprites, ListFileBecomesEngineRecords) {
  EngineHost host;
  // After the entry count, each line holds name, resolution, sprite file, left, top, width and
  // height. The second entry's 8 16 32 10 thus becomes right 8 + 32 = 40 and bottom 16 + 10 = 26.
  host.AddFile("sprites/hud.txt",
               "2\nnumber_0 640 640hud7 0 0 20 24\nd_knife 320 320hud1 8 16 32 10\n");
  int count = 0;
  auto list = Slot<unsigned char* (*)(const char*, int*)>(host.Engine(), hs::GetSpriteList);
  unsigned char* entries = list("sprites/hud.txt", &count);
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(count, 2);
  // Records are 152 bytes apart, with the name at 0, the sprite file at 64 and five ints from 132:
  // the resolution, then left, right, top and bottom. That order differs from the list file's.
  EXPECT_STREQ(reinterpret_cast<char*>(entries + 152), "d_knife");
  EXPECT_STREQ(reinterpret_cast<char*>(entries + 152 + 64), "320hud1");
  int ints[5];
  std::memcpy(ints, entries + 152 + 132, sizeof(ints));
  EXPECT_EQ(ints[0], 320);
  EXPECT_EQ(ints[1], 8);   // left
  EXPECT_EQ(ints[2], 40);  // right
  EXPECT_EQ(ints[3], 16);  // top
  EXPECT_EQ(ints[4], 26);  // bottom
  auto load = Slot<int (*)(const char*)>(host.Engine(), hs::LoadSprite);
  host.SetSpriteSize("sprites/640hud7.spr", 20, 24);
  const int handle = load("sprites/640hud7.spr");
  // Loading the same sprite again must give the same handle, not a new one.
  EXPECT_EQ(load("sprites/640hud7.spr"), handle);
  EXPECT_EQ(Slot<int (*)(int, int)>(host.Engine(), hs::GetSpriteWidth)(handle, 0), 20);
  EXPECT_EQ(Slot<int (*)(int, int)>(host.Engine(), hs::GetSpriteHeight)(handle, 0), 24);
  auto model = Slot<int (*)(const char*)>(host.Event(), hs::EvFindModelIndex);
  const int rifle = model("models/rshell.mdl");
  // A model index is nonzero, differs between names and stays the same when a name is asked for
  // again.
  EXPECT_NE(rifle, 0);
  EXPECT_NE(model("models/pshell.mdl"), rifle);
  EXPECT_EQ(model("models/rshell.mdl"), rifle);
}

TEST(HostPlayers, InfoFillsTheEngineRecord) {
  EngineHost host;
  host.SetPlayer(3, "Gign", 48, true);
  host.SetPlayerInfoValue(3, "*bot", "1");
  auto info = Slot<void (*)(int, void*)>(host.Engine(), hs::GetPlayerInfo);
  unsigned char record[32];
  // Filled with a nonzero pattern so that bytes the host leaves untouched would show; the check of
  // the last byte relies on it.
  std::memset(record, 0xCC, sizeof(record));
  info(3, record);
  const char* name;
  std::memcpy(&name, record, sizeof(name));
  EXPECT_STREQ(name, "Gign");
  // The record starts with the name pointer, followed by a 16-bit ping and a one-byte flag.
  // Offsets build on the pointer's size, so they hold for 32-bit and 64-bit builds.
  std::int16_t ping;
  std::memcpy(&ping, record + sizeof(name), 2);
  EXPECT_EQ(ping, 48);
  EXPECT_EQ(record[sizeof(name) + 2], 1);
  EXPECT_EQ(record[31], 0);
  // Removal clears the info values as well as the name, so "*bot" answers empty text afterwards.
  host.RemovePlayer(3);
  info(3, record);
  std::memcpy(&name, record, sizeof(name));
  EXPECT_EQ(name, nullptr);
  auto value = Slot<const char* (*)(int, const char*)>(host.Engine(), hs::GetPlayerInfoValue);
  EXPECT_STREQ(value(3, "*bot"), "");
  // Info values can be set for a number that SetPlayer never filled.
  host.SetPlayerInfoValue(4, "*bot", "1");
  EXPECT_STREQ(value(4, "*bot"), "1");
  EXPECT_STREQ(value(4, "model"), "");
}

TEST(HostRecording, DrawsAndSoundsKeepTheirArguments) {
  EngineHost host;
  Slot<void (*)(int, int, int, int, int, int, int, int)>(host.Engine(), hs::FillRectangle)(
      1, 2, 3, 4, 255, 160, 0, 153);
  const float origin[3] = {1.5f, -2.0f, 0.25f};
  Slot<void (*)(const char*, float, const float*)>(host.Engine(), hs::PlaySoundAtLocation)(
      "weapons/ric1.wav", 0.8f, origin);
  Slot<void (*)(int, int, int, const void*)>(host.Engine(), hs::DrawSpriteAdditive)(3, 10, 20,
                                                                                   nullptr);
  // Calls through different slots share one log, in the order they were made.
  ASSERT_EQ(host.Calls().size(), 3u);
  EXPECT_EQ(host.Calls()[0].args, (std::vector<HostArg>{HostInt(1), HostInt(2), HostInt(3),
                                                        HostInt(4), HostInt(255), HostInt(160),
                                                        HostInt(0), HostInt(153)}));
  // The vector is stored by value as three separate floats after the sample and the volume.
  EXPECT_EQ(host.Calls()[1].args,
            (std::vector<HostArg>{HostText("weapons/ric1.wav"), HostFloat(0.8f),
                                  HostFloat(1.5f), HostFloat(-2.0f), HostFloat(0.25f)}));
  // A null pointer argument is recorded as the text "(null)".
  EXPECT_EQ(host.Calls("DrawSpriteAdditive")[0].args,
            (std::vector<HostArg>{HostInt(3), HostInt(10), HostInt(20), HostText("(null)")}));
}

TEST(HostEntities, LookupsGiveOnlyCreatedEntities) {
  EngineHost host;
  auto byIndex = Slot<ClientEntity* (*)(int)>(host.Engine(), hs::GetEntityByIndex);
  auto local = Slot<ClientEntity* (*)()>(host.Engine(), hs::GetLocalPlayer);
  EXPECT_EQ(byIndex(3), nullptr);
  EXPECT_EQ(local(), nullptr);
  // Entity() creates the entity on first use, whereas the slot lookups above must not create one.
  ClientEntity& player = host.Entity(3);
  player.curState.moveType = 5;
  EXPECT_EQ(byIndex(3), &player);
  EXPECT_EQ(byIndex(3)->index, 3);
  host.localPlayerIndex = 3;
  EXPECT_EQ(local(), &player);
  // localPlayerIndex stays 3 here. The local player is looked up at each call, so removing the
  // entity is enough to make the answer null.
  host.RemoveEntity(3);
  EXPECT_EQ(local(), nullptr);
  EXPECT_EQ(Slot<ClientEntity* (*)()>(host.Engine(), hs::GetViewModel)(), &host.ViewModel());
}

TEST(HostRandom, QueuedDrawsComeInOrderThenLow) {
  EngineHost host;
  auto randomLong = Slot<int (*)(int, int)>(host.Engine(), hs::RandomLong);
  auto randomFloat = Slot<float (*)(float, float)>(host.Engine(), hs::RandomFloat);
  // Whole and fractional draws have separate queues: the float drawn between 7 and 3 does not
  // disturb their order. Once a queue is empty, the low bound is returned.
  host.QueueRandomLong(7);
  host.QueueRandomLong(3);
  host.QueueRandomFloat(0.25f);
  EXPECT_EQ(randomLong(0, 10), 7);
  // A queued value is returned as it stands, even though 0.25 lies below the requested range.
  EXPECT_EQ(randomFloat(0.5f, 1.0f), 0.25f);
  EXPECT_EQ(randomLong(0, 10), 3);
  EXPECT_EQ(randomLong(2, 10), 2);
  EXPECT_EQ(randomFloat(0.5f, 1.0f), 0.5f);
  const std::vector<HostCall> longs = host.Calls("RandomLong");
  ASSERT_EQ(longs.size(), 3u);
  EXPECT_EQ(longs[2].args, (std::vector<HostArg>{HostInt(2), HostInt(10)}));
  EXPECT_EQ(host.Calls("RandomFloat").size(), 2u);
}

TEST(HostMenu, FactoryIsOfferedOnlyWhenTheLibraryIsPresent) {
  EngineHost host;
  using Lookup = void* (*)(const char*);
  auto lookup = Slot<Lookup>(host.Mobile(), hs::GetNativeObject);
  EXPECT_EQ(lookup("MenuFactory"), nullptr);
  // The flag is read at each lookup, so the same slot that just answered null now offers the
  // factory.
  host.menuPresent = true;
  auto factory = reinterpret_cast<void* (*)(const char*, int*)>(lookup("MenuFactory"));
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(lookup("Other"), nullptr);
  int rc = -1;
  // A wrong interface name gives null and return code 1; the right one gives the host's own menu
  // object and 0.
  EXPECT_EQ(factory("GameMenuExports002", &rc), nullptr);
  EXPECT_EQ(rc, 1);
  void* menu = factory("GameMenuExports001", &rc);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(menu, host.MenuObject());
}

// A hand-built object carries no type information for the vptr sanitizer.
__attribute__((no_sanitize("vptr"))) void DriveMenu(MenuView* menu, void* factory) {
  // Relies on the calling test having set menuInitResult to false and menuActive to true.
  EXPECT_FALSE(menu->Initialize(factory));
  EXPECT_TRUE(menu->IsActive());
  menu->KeyEvent(13, 1);
  menu->Cursor(320, 240);
}

// A function of its own, because the attribute covers only the function it stands on and the
// virtual call has to be inside it.
__attribute__((no_sanitize("vptr"))) void DestroyMenu(MenuView* menu) { menu->Destroy(); }

__attribute__((no_sanitize("vptr"))) void CallUnused(MenuView* menu) { menu->Unused4(); }

TEST(HostMenu, CompiledInterfaceReachesTheSlotsByNumber) {
  EngineHost host;
  host.menuActive = true;
  host.menuInitResult = false;
  MenuView* menu = static_cast<MenuView*>(host.MenuObject());
  // Only its address matters: it stands for the client factory and is compared, never called.
  int marker = 0;
  DriveMenu(menu, &marker);
  EXPECT_EQ(host.menuClientFactory, &marker);
  HostCallSlot<void>(host.MenuObject(), hs::MenuShow, 2, 1, 0);
  HostCallSlot<void>(host.MenuObject(), hs::MenuCloseBuyMenu);
  // The object is called again further down, so destroying it has to be a mere record that leaves
  // it usable.
  DestroyMenu(menu);
  std::vector<std::string> names;
  for (const HostCall& c : host.Calls()) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"MenuInitialize", "MenuIsActive", "MenuKeyEvent",
                                             "MenuCursor", "MenuShow", "MenuCloseBuyMenu",
                                             "MenuDestroy"}));
  EXPECT_EQ(host.Calls("MenuKeyEvent")[0].args, (std::vector<HostArg>{HostInt(13), HostInt(1)}));
  EXPECT_EQ(host.Calls("MenuCursor")[0].args, (std::vector<HostArg>{HostInt(320), HostInt(240)}));
  EXPECT_EQ(host.Calls("MenuShow")[0].args,
            (std::vector<HostArg>{HostInt(2), HostInt(1), HostInt(0)}));
  EXPECT_NONFATAL_FAILURE(CallUnused(menu), "GameMenuExports slot 4 was called");
}

// An object compiled into another module, called by slot as the menu library does.
class ClientSide {
 public:
  // Holds slot 0 so that Twice is slot 1 and Name slot 2.
  virtual void Slot0() {}
  virtual int Twice(int v) { return 2 * v + bias; }
  virtual const char* Name() { return "client"; }
  int bias = 1;
};

TEST(HostMenu, CallSlotReachesACompiledObject) {
  ClientSide object;
  // The bias is read through the object, so 2 * 20 + 1 = 41 shows that both the object pointer and
  // the argument arrive.
  EXPECT_EQ(HostCallSlot<int>(&object, 1, 20), 41);
  EXPECT_STREQ(HostCallSlot<const char*>(&object, 2), "client");
}

}  // namespace

TEST(HostInput, ViewAnglesBindingsAndKeysAnswerAndRecord) {
  EngineHost host;
  auto get = Slot<void (*)(float*)>(host.Engine(), hs::GetViewAngles);
  auto set = Slot<void (*)(const float*)>(host.Engine(), hs::SetViewAngles);
  const float angles[3] = {1.0f, 2.5f, -3.0f};
  set(angles);
  float out[3] = {};
  get(out);
  EXPECT_EQ(std::vector<float>(out, out + 3), std::vector<float>(angles, angles + 3));
  EXPECT_EQ(host.viewAngles[1], 2.5f);
  const std::vector<HostArg> recorded = {HostFloat(1.0f), HostFloat(2.5f), HostFloat(-3.0f)};
  EXPECT_EQ(host.Calls("SetViewAngles")[0].args, recorded);
  // Reading the angles records the values handed out, so both calls carry the same arguments.
  EXPECT_EQ(host.Calls("GetViewAngles")[0].args, recorded);

  auto lookup = Slot<const char* (*)(const char*)>(host.Engine(), hs::LookupBinding);
  host.bindings["attack"] = "MOUSE1";
  EXPECT_STREQ(lookup("attack"), "MOUSE1");
  EXPECT_EQ(lookup("jump"), nullptr);
  // A null name is answered with null like an unbound one, and it is recorded too, which makes
  // three calls.
  EXPECT_EQ(lookup(nullptr), nullptr);
  EXPECT_EQ(host.Calls("LookupBinding").size(), 3u);

  Slot<void (*)(int, int)>(host.Engine(), hs::KeyEvent)(241, 1);
  EXPECT_EQ(host.Calls("KeyEvent")[0].args, (std::vector<HostArg>{HostInt(241), HostInt(1)}));

  host.clientMaxSpeed = 250.0f;
  host.windowCenterX = 400;
  host.windowCenterY = 300;
  host.spectateOnly = 1;
  EXPECT_EQ(Slot<float (*)()>(host.Engine(), hs::GetClientMaxSpeed)(), 250.0f);
  EXPECT_EQ(Slot<int (*)()>(host.Engine(), hs::GetWindowCenterX)(), 400);
  EXPECT_EQ(Slot<int (*)()>(host.Engine(), hs::GetWindowCenterY)(), 300);
  EXPECT_EQ(Slot<int (*)()>(host.Engine(), hs::IsSpectateOnly)(), 1);
  // Confirms that no slot used above was still a trap.
  EXPECT_EQ(host.TrapCount(), 0);
}
