// Engine stand-in: tables, traps, binding steps and the default engine services.
// Every callback the module reaches is a plain function that finds the host
// under test through EngineHost::Current().
#include "engine_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

#include "host_effects.h"
#include "host_studio.h"
#include "module_loader.h"

#ifndef TC_CLIENT_MODULE
#error "TC_CLIENT_MODULE must name the built client module"
#endif

// These are declared by hand, so each signature has to match its definition in the file named
// beside it. InstallDefaults calls them with the host being built.
void Host_InstallWeaponServices(EngineHost& host);  // host_weapons.cpp
void Host_InstallViewServices(EngineHost& host);    // host_view.cpp
void Host_InstallHookServices(EngineHost& host);    // host_hooks.cpp

namespace {

// Engine callbacks are plain functions with no context argument, so this pointer is their one way
// to the host. The constructor sets it and the destructor clears it.
EngineHost* g_CurrentHost = nullptr;

// The values are template arguments of the traps and also indexes into the array in TableById, so
// both must keep the same order.
enum TableId : int {
  kEngineTable, kTriangleTable, kEffectsTable, kEventTable, kDemoTable, kRenderTable,
  kMobileTable, kStudioTable, kMenuTable,
};

// Every table draws its traps from a list of this length, so no table may have more slots than the
// engine table.
constexpr int kMaxTableSlots = host_slot::kEngineSlots;
// Longest token kept, without its terminator. A buffer handed to Host_ParseToken therefore needs
// 4096 bytes.
constexpr int kTokenMax = 4095;
// Four bytes of size, four ints and 256 two-byte character widths: 4 + 16 + 512 = 532.
constexpr int kScreenInfoSize = 532;
constexpr std::size_t kPlayerInfoSize = 32;

// Each table and slot pair gets a function of its own, so the failure can name the slot although
// the call carries no such information. The test goes on after it, with 0 as the call's result.
template <int Table, int Slot>
std::intptr_t TrapFn() {
  EngineHost& host = EngineHost::Current();
  host.CountTrap();
  const SlotTable* table = host.TableById(Table);
  ADD_FAILURE() << (table != nullptr ? table->Name() : std::string("?")) << " slot " << Slot
                << " was called, but the test gave it no implementation";
  return 0;
}

// Expands the index sequence into an array of trap addresses, built once per table on first use.
// The slot is not checked here and must lie below kMaxTableSlots.
template <int Table, std::size_t... I>
void* TrapOf(int slot, std::index_sequence<I...>) {
  static void* const traps[] = {reinterpret_cast<void*>(&TrapFn<Table, static_cast<int>(I)>)...};
  return traps[slot];
}

// Turns a run-time table id into the template argument TrapOf needs. The studio table is served by
// the default case.
void* TrapFor(int table, int slot) {
  using Seq = std::make_index_sequence<kMaxTableSlots>;
  switch (table) {
    case kEngineTable: return TrapOf<kEngineTable>(slot, Seq{});
    case kTriangleTable: return TrapOf<kTriangleTable>(slot, Seq{});
    case kEffectsTable: return TrapOf<kEffectsTable>(slot, Seq{});
    case kEventTable: return TrapOf<kEventTable>(slot, Seq{});
    case kDemoTable: return TrapOf<kDemoTable>(slot, Seq{});
    case kRenderTable: return TrapOf<kRenderTable>(slot, Seq{});
    case kMobileTable: return TrapOf<kMobileTable>(slot, Seq{});
    case kMenuTable: return TrapOf<kMenuTable>(slot, Seq{});
    default: return TrapOf<kStudioTable>(slot, Seq{});
  }
}

std::string Lower(const std::string& s) {
  std::string out = s;
  // The cast to unsigned char matters for bytes above 127: where char is signed they would be
  // negative, and std::tolower is undefined for those.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Files are found regardless of case and slash direction, as on the engine's file system.
std::string FileKey(const std::string& path) {
  std::string key = Lower(path);
  std::replace(key.begin(), key.end(), '\\', '/');
  return key;
}

std::string FormatV(const char* fmt, va_list ap) {
  if (fmt == nullptr) return "(null format)";
  va_list copy;
  // The measuring pass uses up the argument list it is given, so it works on a copy and leaves the
  // original for the real formatting.
  va_copy(copy, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  // Covers both a formatting error (negative) and an empty result (zero).
  if (n <= 0) return std::string();
  // vsnprintf also writes a terminator, so the buffer is one longer than the text and is trimmed
  // afterwards: "42" needs 3 bytes and ends as 2.
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, ap);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// A null string is recorded as "(null)", so a test can check for it and the recorder never builds
// a string from a null pointer.
std::string Text(const char* s) { return s != nullptr ? std::string(s) : std::string("(null)"); }

HostArg ArgF(float f) { return static_cast<double>(f); }
HostArg ArgI(long long i) { return i; }
HostArg ArgT(const char* s) { return Text(s); }

// A vector adds three arguments, but a null one adds a single "(null)". Arguments recorded after
// it then sit two places earlier.
void PushVec(std::vector<HostArg>& args, const float* v) {
  if (v == nullptr) {
    args.emplace_back(std::string("(null)"));
    return;
  }
  for (int i = 0; i < 3; ++i) args.push_back(ArgF(v[i]));
}

// Reads the rectangle as four consecutive ints. As with PushVec, a null pointer adds one argument
// in place of the full set.
void PushRect(std::vector<HostArg>& args, const void* rect) {
  if (rect == nullptr) {
    args.emplace_back(std::string("(null)"));
    return;
  }
  int r[4];
  std::memcpy(r, rect, sizeof(r));
  for (int v : r) args.push_back(ArgI(v));
}

// Splits a command line into arguments: white space separates, quotes group.
std::vector<std::string> SplitArgs(const std::string& line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && static_cast<unsigned char>(line[i]) <= ' ') ++i;
    if (i >= line.size()) break;
    std::string arg;
    // A quote groups only at the start of an argument, and a missing closing quote takes the rest
    // of the line. For example, say "a b" c gives say, a b and c, while "" gives an empty
    // argument.
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') arg += line[i++];
      if (i < line.size()) ++i;
    } else {
      while (i < line.size() && static_cast<unsigned char>(line[i]) > ' ') arg += line[i++];
    }
    args.push_back(arg);
  }
  return args;
}

}  // namespace

struct EngineHost::Impl {
  // The record's name and string point into the text members of the same object. It must therefore
  // stay at one address, which is why settings hold it by unique_ptr.
  struct Setting {
    HostCvarRecord record{};
    std::string name;
    std::string text;
  };
  std::map<std::string, std::unique_ptr<Setting>> settings;  // by lower-case name
  std::map<std::string, void (*)()> commands;                 // by lower-case name
  std::map<std::string, int (*)(const char*, int, void*)> messages;
  std::map<std::string, void (*)(void*)> events;
  // A command can run another through ClientCommand, so arguments are stacked. The last entry
  // belongs to the command now running.
  std::vector<std::vector<std::string>> argStack;
  std::map<HostChannel, std::string> console;
  std::map<std::string, std::string> files;  // by FileKey
  std::vector<std::string> sprites;          // handle = index + 1
  std::map<std::string, std::pair<int, int>> spriteSizes;
  std::map<std::pair<std::string, int>, std::pair<int, int>> spriteFrameSizes;
  std::vector<std::string> textures;  // id = index + 1
  std::vector<std::string> models;    // index = position + 1
  struct Player {
    std::string name;
    int ping = 0;
    bool local = false;
    std::map<std::string, std::string> info;
  };
  std::map<int, Player> players;  // present slots only
  // Keeps each list returned by GetSpriteList alive for as long as the host, since the module
  // receives a bare pointer to it.
  std::vector<std::unique_ptr<unsigned char[]>> spriteLists;
  std::map<int, std::unique_ptr<ClientEntity>> entities;
  ClientEntity viewModel{};
  std::deque<int> randomLongs;
  std::deque<float> randomFloats;

  // The text is replaced first, because assigning it can move its characters and leave the old
  // pointer stale. Text that does not start with a number gives the value 0.
  void SetText(Setting& s, const std::string& text) {
    s.text = text;
    s.record.string = s.text.c_str();
    s.record.value = std::strtof(s.text.c_str(), nullptr);
  }
};

// The default engine services, installed into the tables by InstallDefaults.
struct HostServices {
  static EngineHost& H() { return EngineHost::Current(); }
  static EngineHost::Impl& S() { return H().impl(); }

  // Output is appended, so a channel holds everything printed on it until ClearConsole.
  static void Print(HostChannel channel, const std::string& text) { S().console[channel] += text; }

  // Settings
  static HostCvarRecord* RegisterVariable(const char* name, const char* value, int flags);
  // An unknown setting reads as 0 and is not created by the lookup.
  static float GetCvarFloat(const char* name) {
    const HostCvarRecord* r = H().FindCvar(Text(name));
    return r != nullptr ? r->value : 0.0f;
  }
  static const char* GetCvarString(const char* name) {
    const HostCvarRecord* r = H().FindCvar(Text(name));
    return r != nullptr ? r->string : "";
  }
  // The module may keep this pointer: SetCvar updates the record in place, so later changes show
  // through it until RemoveCvar destroys the setting.
  static HostCvarRecord* GetCvarPointer(const char* name) { return H().FindCvar(Text(name)); }
  static void SetCvarValue(const char* name, float value) {
    HostCvarRecord* r = H().FindCvar(Text(name));
    if (r == nullptr) return;
    char text[64];
    // Whole numbers are written without a fraction, so 1.0 becomes "1". Others get nine
    // significant digits, enough for a float to survive the trip through text: 0.1 becomes
    // "0.100000001".
    if (value == static_cast<float>(static_cast<long long>(value)))
      std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    else
      std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    H().SetCvar(r->name, text, r->flags);
  }
  // Changes existing settings only; an unknown name is ignored. A null value is stored as empty
  // text.
  static void SetCvarString(const char* name, const char* value) {
    HostCvarRecord* r = H().FindCvar(Text(name));
    if (r != nullptr) H().SetCvar(r->name, value != nullptr ? value : "", r->flags);
  }

  // Entities
  static ClientEntity* GetEntityByIndex(int index) {
    auto it = S().entities.find(index);
    return it != S().entities.end() ? it->second.get() : nullptr;
  }
  // Null until an entity exists at localPlayerIndex, whereas GetViewModel has an entity from the
  // start.
  static ClientEntity* GetLocalPlayer() { return GetEntityByIndex(H().localPlayerIndex); }
  static ClientEntity* GetViewModel() { return &S().viewModel; }

  // Random numbers
  static int RandomLong(int low, int high) {
    H().Record("RandomLong", {ArgI(low), ArgI(high)});
    std::deque<int>& queue = S().randomLongs;
    // With nothing queued the result is the low bound, which keeps runs repeatable: RandomLong(30,
    // 45) gives 30. A queued value is returned as it is, even outside the range asked for.
    if (queue.empty()) return low;
    const int value = queue.front();
    queue.pop_front();
    return value;
  }
  static float RandomFloat(float low, float high) {
    H().Record("RandomFloat", {ArgF(low), ArgF(high)});
    std::deque<float>& queue = S().randomFloats;
    // Floats have their own queue, so a RandomLong call in between does not use up a queued float.
    if (queue.empty()) return low;
    const float value = queue.front();
    queue.pop_front();
    return value;
  }

  // Commands
  static void AddCommand(const char* name, void (*fn)()) {
    H().Record("AddCommand", {ArgT(name)});
    if (name == nullptr) return;
    // emplace keeps the first function registered under a name. A second registration is recorded
    // but changes nothing.
    S().commands.emplace(Lower(name), fn);
  }
  static int GetArgCount() {
    return S().argStack.empty() ? 0 : static_cast<int>(S().argStack.back().size());
  }
  // Gives an empty string, not null, for an index out of range or outside a running command. Other
  // results point into the argument stack and last until the command returns.
  static const char* GetArgument(int i) {
    if (S().argStack.empty()) return "";
    const std::vector<std::string>& args = S().argStack.back();
    return i >= 0 && i < static_cast<int>(args.size()) ? args[static_cast<std::size_t>(i)].c_str()
                                                        : "";
  }
  static void ClientCommand(const char* text) {
    H().Record("ClientCommand", {ArgT(text)});
    if (text == nullptr) return;
    std::string piece;
    bool quoted = false;
    for (const char* p = text;; ++p) {
      if (*p == '"') quoted = !quoted;
      // A semicolon or newline ends a command only outside quotes. The quotes stay in the piece
      // for SplitArgs, so a "x;y"; b runs a with the argument x;y, and then b.
      if (*p == '\0' || ((*p == ';' || *p == '\n') && !quoted)) {
        // Each piece runs at once, before the next is read. The result is ignored, so an unknown
        // command leaves only the ClientCommand record behind.
        H().RunCommand(piece);
        piece.clear();
        if (*p == '\0') break;
      } else {
        piece += *p;
      }
    }
  }
  static void ServerCommand(const char* text) { H().Record("ServerCommand", {ArgT(text)}); }
  static int ServerCommandUnreliable(const char* text) {
    H().Record("ServerCommandUnreliable", {ArgT(text)});
    return 1;
  }
  // Unlike ClientCommand, this only records the text; no registered command runs.
  static int FilteredClientCommand(const char* text) {
    H().Record("FilteredClientCommand", {ArgT(text)});
    return 1;
  }

  // Messages and events
  static void HookUserMessage(const char* name, int (*fn)(const char*, int, void*)) {
    H().Record("HookUserMessage", {ArgT(name)});
    // Message names are matched with their exact case, and a later hook replaces the earlier one.
    // Commands differ on both points.
    if (name != nullptr) S().messages[name] = fn;
  }
  static void HookEvent(const char* name, void (*fn)(void*)) {
    H().Record("HookEvent", {ArgT(name)});
    if (name != nullptr) S().events[name] = fn;
  }

  // Console
  static void ConsolePrint(const char* text) { Print(HostChannel::kConsole, Text(text)); }
  static void ConsolePrintf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    Print(HostChannel::kConsole, FormatV(fmt, ap));
    va_end(ap);
  }
  static void DiagnosticPrintf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    Print(HostChannel::kDiagnostic, FormatV(fmt, ap));
    va_end(ap);
  }
  static void LinePrintf(int line, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // The line number goes in front of the text, as in "3: text". No newline is added, so
    // successive calls run together unless the format ends with one.
    Print(HostChannel::kOverlay, std::to_string(line) + ": " + FormatV(fmt, ap));
    va_end(ap);
  }
  static void CenterPrint(const char* text) { Print(HostChannel::kCenter, Text(text)); }
  static void ReportError(const char* text) { Print(HostChannel::kError, Text(text)); }
  static void ShowWarning(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    Print(HostChannel::kWarning, FormatV(fmt, ap));
    va_end(ap);
  }

  // Files
  static char* LoadFile(const char* path, int mode, int* length) {
    H().Record("LoadFile", {ArgT(path), ArgI(mode)});
    // Set before anything can fail, so a null path or a missing file leaves a length of 0 along
    // with the null result.
    if (length != nullptr) *length = 0;
    if (path == nullptr) return nullptr;
    auto it = S().files.find(FileKey(path));
    if (it == S().files.end()) return nullptr;
    const std::string& content = it->second;
    // Each load hands out a fresh copy, so changes the module makes to its buffer do not reach the
    // stored file. The extra byte holds a terminator that the reported length leaves out.
    std::unique_ptr<char[]> buffer(new char[content.size() + 1]);
    std::memcpy(buffer.get(), content.data(), content.size());
    buffer[content.size()] = '\0';
    if (length != nullptr) *length = static_cast<int>(content.size());
    char* data = buffer.get();
    // The buffer's address is its key, which lets FreeFile recognise it. Moving the unique_ptr
    // into the map does not move the characters.
    H().loaded_.emplace(data, std::move(buffer));
    return data;
  }
  static void FreeFile(void* buffer) {
    if (buffer == nullptr) return;
    // Erasing the entry frees the buffer. A pointer that was not handed out, or was freed already,
    // erases nothing and fails the test.
    if (H().loaded_.erase(buffer) == 0)
      ADD_FAILURE() << "FreeFile was given a buffer that LoadFile did not hand out";
  }
  static char* ParseToken(char* data, char* token) { return Host_ParseToken(data, token); }

  // Screen, sprites and drawing
  static int GetScreenInfo(void* info) {
    if (info == nullptr) return 0;
    unsigned char* p = static_cast<unsigned char*>(info);
    int size;
    std::memcpy(&size, p, 4);
    // The caller has to fill in the size before the call. With another value nothing is written
    // and the result is 0.
    if (size != kScreenInfoSize) return 0;
    EngineHost& h = H();
    const int ints[4] = {h.screenWidth, h.screenHeight, 0, h.charHeight};
    std::memcpy(p + 4, ints, sizeof(ints));
    // All 256 characters get the same width. The last one is written at 20 + 2 * 255 = 530 and so
    // ends exactly at the record's 532 bytes.
    for (int i = 0; i < 256; ++i) {
      const std::int16_t w = static_cast<std::int16_t>(h.charWidth);
      std::memcpy(p + 20 + 2 * i, &w, 2);
    }
    return 1;
  }
  static int LoadSprite(const char* path) {
    H().Record("LoadSprite", {ArgT(path)});
    if (path == nullptr) return 0;
    std::vector<std::string>& sprites = S().sprites;
    // Loading a path again returns its first handle. Paths are compared exactly, including case,
    // and no file has to exist. The first path gets handle 1, which leaves 0 for a null path.
    auto it = std::find(sprites.begin(), sprites.end(), std::string(path));
    if (it == sprites.end()) it = sprites.insert(sprites.end(), path);
    return static_cast<int>(it - sprites.begin()) + 1;
  }
  // A frame's own size when a test gave one, else the sprite's.
  static std::pair<int, int> SpriteSize(int sprite, int frame) {
    const std::vector<std::string>& sprites = S().sprites;
    // Handles start at 1. An unknown handle measures 0 by 0, as does a sprite whose size no test
    // has set.
    if (sprite < 1 || sprite > static_cast<int>(sprites.size())) return {0, 0};
    const std::string& path = sprites[static_cast<std::size_t>(sprite - 1)];
    auto frameSize = S().spriteFrameSizes.find({path, frame});
    if (frameSize != S().spriteFrameSizes.end()) return frameSize->second;
    auto it = S().spriteSizes.find(path);
    return it != S().spriteSizes.end() ? it->second : std::pair<int, int>{0, 0};
  }
  static int GetSpriteWidth(int sprite, int frame) { return SpriteSize(sprite, frame).first; }
  static int GetSpriteHeight(int sprite, int frame) { return SpriteSize(sprite, frame).second; }
  // Reads a sprite list file: a count, then lines of name, resolution, sprite,
  // x, y, width, height, into 152-byte records that the host keeps.
  static void* GetSpriteList(const char* file, int* count) {
    H().Record("GetSpriteList", {ArgT(file)});
    if (count != nullptr) *count = 0;
    if (file == nullptr) return nullptr;
    auto it = S().files.find(FileKey(file));
    if (it == S().files.end()) return nullptr;
    // Host_ParseToken takes writable text, so it walks over a copy and not the stored file.
    std::string text = it->second;
    char token[kTokenMax + 1];
    char* p = Host_ParseToken(text.data(), token);
    const int declared = p != nullptr ? std::atoi(token) : 0;
    if (declared <= 0) return nullptr;
    constexpr std::size_t kEntry = 152;
    // The trailing parentheses zero the records. That ends the names, which are cut to 63 of their
    // 64 bytes, and leaves the unused bytes 128 to 131 at zero.
    std::unique_ptr<unsigned char[]> list(new unsigned char[kEntry * declared]());
    int n = 0;
    while (n < declared) {
      std::string fields[7];
      int got = 0;
      for (; got < 7; ++got) {
        p = Host_ParseToken(p, token);
        if (p == nullptr) break;
        fields[got] = token;
      }
      // A record cut short by the end of the file is dropped together with any that should follow,
      // so the reported count can be lower than the declared one.
      if (got < 7) break;
      unsigned char* e = list.get() + kEntry * n;
      std::strncpy(reinterpret_cast<char*>(e), fields[0].c_str(), 63);
      std::strncpy(reinterpret_cast<char*>(e + 64), fields[2].c_str(), 63);
      const int x = std::atoi(fields[3].c_str()), y = std::atoi(fields[4].c_str());
      // Written as resolution, left, right, top and bottom, with size turned into far edges: x 10,
      // y 5, width 24, height 8 gives 10, 34, 5, 13 after the resolution.
      const int ints[5] = {std::atoi(fields[1].c_str()), x, x + std::atoi(fields[5].c_str()), y,
                           y + std::atoi(fields[6].c_str())};
      std::memcpy(e + 132, ints, sizeof(ints));
      ++n;
    }
    if (count != nullptr) *count = n;
    void* data = list.get();
    // The data pointer was taken before this move and remains good, because only ownership changes
    // hands.
    S().spriteLists.push_back(std::move(list));
    return data;
  }
  static void SetSprite(int sprite, int r, int g, int b) {
    H().Record("SetSprite", {ArgI(sprite), ArgI(r), ArgI(g), ArgI(b)});
  }
  static void DrawSpriteHoles(int frame, int x, int y, const void* rc) {
    std::vector<HostArg> args{ArgI(frame), ArgI(x), ArgI(y)};
    PushRect(args, rc);
    H().Record("DrawSpriteHoles", std::move(args));
  }
  static void DrawSpriteAdditive(int frame, int x, int y, const void* rc) {
    std::vector<HostArg> args{ArgI(frame), ArgI(x), ArgI(y)};
    PushRect(args, rc);
    H().Record("DrawSpriteAdditive", std::move(args));
  }
  static void FillRectangle(int x, int y, int w, int h, int r, int g, int b, int a) {
    H().Record("FillRectangle", {ArgI(x), ArgI(y), ArgI(w), ArgI(h), ArgI(r), ArgI(g), ArgI(b), ArgI(a)});
  }
  static void FillRectangleBlend(int x, int y, int w, int h, int r, int g, int b, int a) {
    H().Record("FillRectangleBlend", {ArgI(x), ArgI(y), ArgI(w), ArgI(h), ArgI(r), ArgI(g), ArgI(b), ArgI(a)});
  }
  static int DrawCharacter(int x, int y, int ch, int r, int g, int b) {
    H().Record("DrawCharacter", {ArgI(x), ArgI(y), ArgI(ch), ArgI(r), ArgI(g), ArgI(b)});
    return H().charWidth;
  }
  static int DrawConsoleString(int x, int y, const char* text) {
    H().Record("DrawConsoleString", {ArgI(x), ArgI(y), ArgT(text)});
    // Returns the x position just after the text: from x 10 with a character width of 8, "abc"
    // ends at 34.
    return x + H().charWidth * static_cast<int>(Text(text).size());
  }
  static void SetTextColor(float r, float g, float b) {
    H().Record("SetTextColor", {ArgF(r), ArgF(g), ArgF(b)});
  }
  static void GetConsoleStringSize(const char* text, int* width, int* height) {
    if (width != nullptr) *width = H().charWidth * static_cast<int>(std::strlen(text ? text : ""));
    if (height != nullptr) *height = H().charHeight;
  }

  // Triangle drawing
  static void TriSetRenderMode(int mode) { H().Record("SetRenderMode", {ArgI(mode)}); }
  static void TriBegin(int primitive) { H().Record("BeginPrimitive", {ArgI(primitive)}); }
  static void TriEnd() { H().Record("EndPrimitive", {}); }
  static void TriColor4f(float r, float g, float b, float a) {
    H().Record("SetColor4f", {ArgF(r), ArgF(g), ArgF(b), ArgF(a)});
  }
  static void TriColor4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    H().Record("SetColor4ub", {ArgI(r), ArgI(g), ArgI(b), ArgI(a)});
  }
  static void TriTexCoord(float u, float v) { H().Record("SetTexCoord", {ArgF(u), ArgF(v)}); }
  static void TriVertexV(const float* v) {
    std::vector<HostArg> args;
    PushVec(args, v);
    H().Record("AddVertexV", std::move(args));
  }
  static void TriVertex(float x, float y, float z) { H().Record("AddVertex", {ArgF(x), ArgF(y), ArgF(z)}); }
  static void TriBrightness(float b) { H().Record("SetBrightness", {ArgF(b)}); }
  static void TriCullMode(int mode) { H().Record("SetCullMode", {ArgI(mode)}); }
  static int TriBindSpriteFrame(void* sprite, int frame) {
    // Records only whether a sprite was given, since its address would differ from run to run and
    // could not be compared.
    H().Record("BindSpriteFrame", {ArgI(sprite != nullptr), ArgI(frame)});
    return sprite != nullptr ? 1 : 0;
  }
  static void TriFog(const float* color, float start, float end, int on) {
    std::vector<HostArg> args;
    PushVec(args, color);
    args.push_back(ArgF(start));
    args.push_back(ArgF(end));
    args.push_back(ArgI(on));
    H().Record("SetFog", std::move(args));
  }
  static void TriFogParams(float density, int skybox) {
    H().Record("SetFogParams", {ArgF(density), ArgI(skybox)});
  }

  // Sounds
  static void PlaySoundByName(const char* sample, float volume) {
    H().Record("PlaySoundByName", {ArgT(sample), ArgF(volume)});
  }
  static void PlaySoundAtLocation(const char* sample, float volume, const float* origin) {
    std::vector<HostArg> args{ArgT(sample), ArgF(volume)};
    PushVec(args, origin);
    H().Record("PlaySoundAtLocation", std::move(args));
  }
  static void PlayVoiceSound(const char* sample, float volume, int pitch) {
    H().Record("PlayVoiceSound", {ArgT(sample), ArgF(volume), ArgI(pitch)});
  }
  static void EventPlaySound(int ent, const float* origin, int channel, const char* sample,
                             float volume, float attenuation, int flags, int pitch) {
    std::vector<HostArg> args{ArgI(ent)};
    PushVec(args, origin);
    // These follow the origin, whose argument count varies: the channel is argument 4 after a real
    // origin and argument 2 after a null one.
    for (HostArg a : {ArgI(channel), ArgT(sample), ArgF(volume), ArgF(attenuation), ArgI(flags), ArgI(pitch)})
      args.push_back(std::move(a));
    H().Record("PlaySound", std::move(args));
  }
  // Models get indices in the order they are first asked for, from 1.
  static int EventFindModelIndex(const char* name) {
    H().Record("FindModelIndex", {ArgT(name)});
    return H().ModelIndex(Text(name));
  }
  static void EventStopSound(int ent, int channel, const char* sample) {
    H().Record("StopSound", {ArgI(ent), ArgI(channel), ArgT(sample)});
  }

  // Textures
  static int GetRenderParm(int parm, int arg) {
    H().Record("GetRenderParm", {ArgI(parm), ArgI(arg)});
    return 0;
  }
  static int TextureId(const char* name) {
    std::vector<std::string>& textures = S().textures;
    // Every call makes a new id, even for a name used before, unlike LoadSprite. FreeTexture does
    // not give ids back, so TextureName still works for a freed texture.
    textures.push_back(Text(name));
    return static_cast<int>(textures.size());
  }
  static int LoadTexture(const char* name, const unsigned char* buf, int size, int flags) {
    H().Record("LoadTexture", {ArgT(name), ArgI(size), ArgI(flags)});
    return TextureId(name);
  }
  static int CreateTexture(const char* name, int width, int height, const void* pixels,
                           int flags) {
    H().Record("CreateTexture", {ArgT(name), ArgI(width), ArgI(height), ArgI(flags)});
    return TextureId(name);
  }
  static void FreeTexture(int texture) { H().Record("FreeTexture", {ArgI(texture)}); }
  static void BindTexture(int unit, int texture) {
    H().Record("BindTexture", {ArgI(unit), ArgI(texture)});
  }
  static void SelectTextureUnit(int unit) { H().Record("SelectTextureUnit", {ArgI(unit)}); }

  // Touch buttons
  static void TouchButton(const char* slot, const char* name, const char* texture,
                          const char* command, float x1, float y1, float x2, float y2,
                          const unsigned char* color, int round, float aspect, int flags) {
    std::vector<HostArg> args{ArgT(name), ArgT(texture), ArgT(command), ArgF(x1), ArgF(y1), ArgF(x2), ArgF(y2)};
    // A null colour is recorded as four times -1, so the arguments after it keep their positions.
    for (int i = 0; i < 4; ++i) args.push_back(ArgI(color != nullptr ? color[i] : -1));
    args.push_back(ArgI(round));
    args.push_back(ArgF(aspect));
    args.push_back(ArgI(flags));
    H().Record(slot, std::move(args));
  }
  static void TouchAddDefaultButton(const char* name, const char* texture, const char* command,
                                    float x1, float y1, float x2, float y2,
                                    const unsigned char* color, int round, float aspect,
                                    int flags) {
    TouchButton("TouchAddDefaultButton", name, texture, command, x1, y1, x2, y2, color, round,
                aspect, flags);
  }
  static void TouchAddClientButton(const char* name, const char* texture, const char* command,
                                   float x1, float y1, float x2, float y2,
                                   const unsigned char* color, int round, float aspect,
                                   int flags) {
    TouchButton("TouchAddClientButton", name, texture, command, x1, y1, x2, y2, color, round,
                aspect, flags);
  }
  static void TouchRemoveButton(const char* pattern) {
    H().Record("TouchRemoveButton", {ArgT(pattern)});
  }
  static void TouchSetClientOnly(int on) { H().Record("TouchSetClientOnly", {ArgI(on)}); }
  static void TouchResetDefaultButtons() { H().Record("TouchResetDefaultButtons", {}); }

  // Demo
  static int IsRecording() { return H().recording; }
  static int IsPlayingBack() { return H().playingBack; }
  static void DemoWriteBuffer(int size, const unsigned char* data) {
    H().Record("WriteBuffer", {ArgI(size)});
    // Such a pair does not describe a readable range, so the test fails here before the copy below
    // can touch it. A size of 0 with null data is accepted as an empty record.
    if (size < 0 || (size > 0 && data == nullptr)) {
      ADD_FAILURE() << "DemoApi::WriteBuffer was given size " << size << " and data " << data;
      return;
    }
    // Each write becomes a record of its own, copied because the caller may reuse its buffer.
    H().demoRecords_.emplace_back(data, data + size);
  }

  // The menu library
  static void* GetNativeObject(const char* name) {
    H().Record("GetNativeObject", {ArgT(name)});
    // The factory is found only while menuPresent is set, so a test can also play an engine
    // without the menu library.
    if (H().menuPresent && name != nullptr && std::strcmp(name, "MenuFactory") == 0)
      return reinterpret_cast<void*>(&MenuFactory);
    return nullptr;
  }
  static void* MenuFactory(const char* name, int* rc) {
    H().Record("MenuFactory", {ArgT(name)});
    const bool known = name != nullptr && std::strcmp(name, "GameMenuExports001") == 0;
    // The return code is 0 for the one interface name known here and 1 for others, which also get
    // a null object.
    if (rc != nullptr) *rc = known ? 0 : 1;
    return known ? H().MenuObject() : nullptr;
  }
  // The menu functions are called as C++ virtual methods, so each takes the object as an explicit
  // first parameter and uses the this-call convention.
  static void HOST_THISCALL MenuDestroy(void* self) { H().Record("MenuDestroy", {}); }
  static bool HOST_THISCALL MenuInitialize(void* self, void* clientFactory) {
    H().Record("MenuInitialize", {ArgI(clientFactory != nullptr)});
    // Kept so that a test can call back into the module through the factory it passed.
    H().menuClientFactory = clientFactory;
    return H().menuInitResult;
  }
  static bool HOST_THISCALL MenuIsActive(void* self) {
    H().Record("MenuIsActive", {});
    return H().menuActive;
  }
  static void HOST_THISCALL MenuKeyEvent(void* self, int key, int down) {
    H().Record("MenuKeyEvent", {ArgI(key), ArgI(down)});
  }
  static void HOST_THISCALL MenuCursor(void* self, int x, int y) {
    H().Record("MenuCursor", {ArgI(x), ArgI(y)});
  }
  static void HOST_THISCALL MenuShow(void* self, int type, int flags, int extra) {
    H().Record("MenuShow", {ArgI(type), ArgI(flags), ArgI(extra)});
  }
  static void HOST_THISCALL MenuCloseBuyMenu(void* self) { H().Record("MenuCloseBuyMenu", {}); }

  // Players
  // Fills the engine's 32-byte record: name pointer, int16 ping, uint8 local flag.
  static void GetPlayerInfo(int index, void* out) {
    if (out == nullptr) return;
    unsigned char* p = static_cast<unsigned char*>(out);
    // Cleared first, so a slot with no player, or with a player who has no name, reads as a null
    // name pointer.
    std::memset(p, 0, kPlayerInfoSize);
    auto it = S().players.find(index);
    if (it == S().players.end() || it->second.name.empty()) return;
    const char* name = it->second.name.c_str();
    // The offsets follow the pointer size: with 8-byte pointers the ping is at 8 and the local
    // flag at 10. The name points into the host's own string, so it lasts only until that player
    // is renamed or removed.
    std::memcpy(p, &name, sizeof(name));
    const std::int16_t ping = static_cast<std::int16_t>(it->second.ping);
    std::memcpy(p + sizeof(name), &ping, 2);
    p[sizeof(name) + 2] = it->second.local ? 1 : 0;
  }
  static const char* GetPlayerInfoValue(int index, const char* key) {
    auto it = S().players.find(index);
    if (it == S().players.end() || key == nullptr) return "";
    auto value = it->second.info.find(key);
    return value != it->second.info.end() ? value->second.c_str() : "";
  }

  // Game state
  static int GetMaxClients() { return H().maxClients; }
  static float GetClientTime() { return H().clientTime; }
  static const char* GetGameDirectory() { return H().gameDirectory.c_str(); }
  static const char* GetLevelName() { return H().levelName.c_str(); }
  static void GetMousePosition(int* x, int* y) {
    if (x != nullptr) *x = H().mouseX;
    if (y != nullptr) *y = H().mouseY;
  }
};

HostCvarRecord* HostServices::RegisterVariable(const char* name, const char* value,
                                               int flags) {
  H().Record("RegisterVariable", {ArgT(name), ArgT(value), ArgI(flags)});
  if (name == nullptr) return nullptr;
  // A setting that already exists keeps its value and flags, so a test can choose a value before
  // the module registers its default.
  HostCvarRecord* existing = H().FindCvar(name);
  if (existing == nullptr) existing = H().SetCvar(name, value != nullptr ? value : "", flags);
  return existing;
}

// ---- SlotTable ---------------------------------------------------------------

SlotTable::SlotTable(int id, const char* name, int slots) : id_(id), name_(name) {
  slots_.resize(static_cast<std::size_t>(slots));
  // Slots start as traps, so one that never gets a service reports its own table and number when
  // called.
  for (int i = 0; i < slots; ++i) slots_[static_cast<std::size_t>(i)] = TrapFor(id_, i);
}

// A bad slot number fails the test and leaves the table unchanged.
void SlotTable::SetRaw(int slot, void* value) {
  if (slot < 0 || slot >= Size()) {
    ADD_FAILURE() << name_ << " has no slot " << slot;
    return;
  }
  slots_[static_cast<std::size_t>(slot)] = value;
}

void SlotTable::Trap(int slot) { SetRaw(slot, TrapFor(id_, slot)); }

void* SlotTable::Get(int slot) const {
  return slot >= 0 && slot < Size() ? slots_[static_cast<std::size_t>(slot)] : nullptr;
}

bool SlotTable::IsTrap(int slot) const { return Get(slot) == TrapFor(id_, slot); }

// ---- EngineHost ----------------------------------------------------------------

EngineHost::EngineHost()
    : engine_(kEngineTable, "EngineApi", host_slot::kEngineSlots),
      triangle_(kTriangleTable, "TriangleApi", host_slot::kTriangleSlots),
      effects_(kEffectsTable, "EffectsApi", host_slot::kEffectsSlots),
      event_(kEventTable, "EventApi", host_slot::kEventSlots),
      demo_(kDemoTable, "DemoApi", host_slot::kDemoSlots),
      render_(kRenderTable, "RenderApi", host_slot::kRenderSlots),
      mobile_(kMobileTable, "MobileApi", host_slot::kMobileSlots),
      studio_(kStudioTable, "StudioApi", host_slot::kStudioSlots),
      menu_(kMenuTable, "GameMenuExports", host_slot::kMenuSlots),
      impl_(std::make_unique<Impl>()),
      studioHost_(std::make_unique<HostStudio>()) {
  if (g_CurrentHost != nullptr) ADD_FAILURE() << "only one EngineHost may exist at a time";
  // Set before InstallDefaults, so an installation step that goes through Current() already finds
  // this host.
  g_CurrentHost = this;
  InstallDefaults();
}

EngineHost::~EngineHost() {
  // Unloading can run the module's own cleanup code, which may still call the engine. The host
  // must therefore stay current until this is over.
  Unload();
  LeaveDiskGameDirectory();
  g_CurrentHost = nullptr;
}

EngineHost& EngineHost::Current() {
  if (g_CurrentHost == nullptr) {
    std::fprintf(stderr, "engine callback with no EngineHost alive\n");
    // There is no host to return a reference to, and a recorded test failure would not stop the
    // caller, so the process ends here.
    std::abort();
  }
  return *g_CurrentHost;
}

const SlotTable* EngineHost::TableById(int id) const {
  // Listed in the order of TableId. A table added to one must be added to the other, and the bound
  // below raised with it.
  const SlotTable* tables[] = {&engine_, &triangle_, &effects_, &event_, &demo_,
                               &render_, &mobile_,   &studio_,  &menu_};
  return id >= 0 && id < 9 ? tables[id] : nullptr;
}

// Replaces traps with working services. Slots not filled here or by the steps called below remain
// traps, so a newly used engine function fails its test until it gets a service.
void EngineHost::InstallDefaults() {
  using S = HostServices;
  namespace hs = host_slot;
  SlotTable& e = engine_;
  e.Set(hs::LoadSprite, S::LoadSprite);
  e.Set(hs::GetSpriteHeight, S::GetSpriteHeight);
  e.Set(hs::GetSpriteWidth, S::GetSpriteWidth);
  e.Set(hs::SetSprite, S::SetSprite);
  e.Set(hs::DrawSpriteHoles, S::DrawSpriteHoles);
  e.Set(hs::DrawSpriteAdditive, S::DrawSpriteAdditive);
  e.Set(hs::GetSpriteList, S::GetSpriteList);
  e.Set(hs::FillRectangle, S::FillRectangle);
  e.Set(hs::GetScreenInfo, S::GetScreenInfo);
  e.Set(hs::RegisterVariable, S::RegisterVariable);
  e.Set(hs::GetCvarFloat, S::GetCvarFloat);
  e.Set(hs::GetCvarString, S::GetCvarString);
  e.Set(hs::AddCommand, S::AddCommand);
  e.Set(hs::HookUserMessage, S::HookUserMessage);
  e.Set(hs::ServerCommand, S::ServerCommand);
  e.Set(hs::ClientCommand, S::ClientCommand);
  e.Set(hs::GetPlayerInfo, S::GetPlayerInfo);
  e.Set(hs::PlaySoundByName, S::PlaySoundByName);
  e.Set(hs::DrawCharacter, S::DrawCharacter);
  e.Set(hs::DrawConsoleString, S::DrawConsoleString);
  e.Set(hs::SetTextColor, S::SetTextColor);
  e.Set(hs::GetConsoleStringSize, S::GetConsoleStringSize);
  e.Set(hs::ConsolePrint, S::ConsolePrint);
  e.Set(hs::CenterPrint, S::CenterPrint);
  e.Set(hs::GetMaxClients, S::GetMaxClients);
  e.Set(hs::SetCvarValue, S::SetCvarValue);
  e.Set(hs::GetArgCount, S::GetArgCount);
  e.Set(hs::GetArgument, S::GetArgument);
  e.Set(hs::ConsolePrintf, S::ConsolePrintf);
  e.Set(hs::DiagnosticPrintf, S::DiagnosticPrintf);
  e.Set(hs::LinePrintf, S::LinePrintf);
  e.Set(hs::GetMousePosition, S::GetMousePosition);
  e.Set(hs::GetLocalPlayer, S::GetLocalPlayer);
  e.Set(hs::GetViewModel, S::GetViewModel);
  e.Set(hs::GetEntityByIndex, S::GetEntityByIndex);
  e.Set(hs::GetClientTime, S::GetClientTime);
  e.Set(hs::PlaySoundAtLocation, S::PlaySoundAtLocation);
  e.Set(hs::RandomFloat, S::RandomFloat);
  e.Set(hs::RandomLong, S::RandomLong);
  e.Set(hs::HookEvent, S::HookEvent);
  e.Set(hs::GetGameDirectory, S::GetGameDirectory);
  e.Set(hs::GetCvarPointer, S::GetCvarPointer);
  e.Set(hs::GetLevelName, S::GetLevelName);
  e.Set(hs::LoadFile, S::LoadFile);
  e.Set(hs::ParseToken, S::ParseToken);
  e.Set(hs::FreeFile, S::FreeFile);
  // These slots hold the addresses of other tables, not functions. Through them the module reaches
  // the triangle, effects, event and demo services from the engine table alone.
  e.SetRaw(hs::TriangleApi, triangle_.Data());
  e.SetRaw(hs::EffectsApi, effects_.Data());
  e.SetRaw(hs::EventApi, event_.Data());
  e.SetRaw(hs::DemoApi, demo_.Data());
  e.Set(hs::GetPlayerInfoValue, S::GetPlayerInfoValue);
  e.Set(hs::ServerCommandUnreliable, S::ServerCommandUnreliable);
  e.Set(hs::SetCvarString, S::SetCvarString);
  e.Set(hs::PlayVoiceSound, S::PlayVoiceSound);
  e.Set(hs::FillRectangleBlend, S::FillRectangleBlend);
  e.Set(hs::FilteredClientCommand, S::FilteredClientCommand);

  SlotTable& t = triangle_;
  // The first entry of this table's setup is a plain number, so it is stored as a word and not as
  // a callback.
  t.SetWord(hs::TriVersion, 1);
  t.Set(hs::SetRenderMode, S::TriSetRenderMode);
  t.Set(hs::BeginPrimitive, S::TriBegin);
  t.Set(hs::EndPrimitive, S::TriEnd);
  t.Set(hs::SetColor4f, S::TriColor4f);
  t.Set(hs::SetColor4ub, S::TriColor4ub);
  t.Set(hs::SetTexCoord, S::TriTexCoord);
  t.Set(hs::AddVertexV, S::TriVertexV);
  t.Set(hs::AddVertex, S::TriVertex);
  t.Set(hs::SetBrightness, S::TriBrightness);
  t.Set(hs::SetCullMode, S::TriCullMode);
  t.Set(hs::BindSpriteFrame, S::TriBindSpriteFrame);
  t.Set(hs::SetFog, S::TriFog);
  t.Set(hs::SetFogParams, S::TriFogParams);

  event_.Set(hs::EvPlaySound, S::EventPlaySound);
  event_.Set(hs::EvStopSound, S::EventStopSound);
  event_.Set(hs::EvFindModelIndex, S::EventFindModelIndex);

  demo_.Set(hs::IsRecording, S::IsRecording);
  demo_.Set(hs::IsPlayingBack, S::IsPlayingBack);
  demo_.Set(hs::WriteBuffer, S::DemoWriteBuffer);

  SlotTable& r = render_;
  r.Set(hs::GetRenderParm, S::GetRenderParm);
  r.Set(hs::LoadTexture, S::LoadTexture);
  r.Set(hs::CreateTexture, S::CreateTexture);
  r.Set(hs::FreeTexture, S::FreeTexture);
  r.Set(hs::BindTexture, S::BindTexture);
  r.Set(hs::SelectTextureUnit, S::SelectTextureUnit);
  r.Set(hs::ReportError, S::ReportError);

  SlotTable& m = mobile_;
  m.SetWord(hs::MobileVersion, 2);
  m.Set(hs::TouchAddClientButton, S::TouchAddClientButton);
  m.Set(hs::TouchAddDefaultButton, S::TouchAddDefaultButton);
  m.Set(hs::TouchRemoveButton, S::TouchRemoveButton);
  m.Set(hs::TouchSetClientOnly, S::TouchSetClientOnly);
  m.Set(hs::TouchResetDefaultButtons, S::TouchResetDefaultButtons);
  m.Set(hs::ShowWarning, S::ShowWarning);
  m.Set(hs::GetNativeObject, S::GetNativeObject);

  InstallHudServices();

  // Set raw: the this-call attribute is not part of what Set deduces.
  menu_.SetRaw(hs::MenuDestroy, reinterpret_cast<void*>(&S::MenuDestroy));
  menu_.SetRaw(hs::MenuInitialize, reinterpret_cast<void*>(&S::MenuInitialize));
  menu_.SetRaw(hs::MenuIsActive, reinterpret_cast<void*>(&S::MenuIsActive));
  menu_.SetRaw(hs::MenuKeyEvent, reinterpret_cast<void*>(&S::MenuKeyEvent));
  menu_.SetRaw(hs::MenuCursor, reinterpret_cast<void*>(&S::MenuCursor));
  menu_.SetRaw(hs::MenuShow, reinterpret_cast<void*>(&S::MenuShow));
  menu_.SetRaw(hs::MenuCloseBuyMenu, reinterpret_cast<void*>(&S::MenuCloseBuyMenu));

  InstallInputDefaults();
  Host_InstallWeaponServices(*this);
  Host_InstallViewServices(*this);
  Host_InstallHookServices(*this);
  Host_InstallEffectsServices(*this);
  InstallVoiceDefaults();
  InstallTitleServices();
  InstallScoreDefaults();
  InstallOverlayServices();

  // The engine's own settings that the module reads.
  SetCvar("host_ver", "4190");
  SetCvar("developer", "0");
  SetCvar("vid_width", "640");
  SetCvar("vid_height", "480");
  SetCvar("cl_charset", "utf-8");
  SetCvar("con_charset", "cp1252");
  SetCvar("ui_language", "english");
  Host_InstallStudioDefaults(*this);
  InstallParticleServices();
  InstallExportServices();
  InstallOverviewServices();
}

// The reverse of LoadSprite: handle 1 is the first path loaded. An unknown handle gives an empty
// string.
std::string EngineHost::SpritePath(int sprite) const {
  const std::vector<std::string>& sprites = impl_->sprites;
  return sprite >= 1 && sprite <= static_cast<int>(sprites.size())
             ? sprites[static_cast<std::size_t>(sprite - 1)]
             : std::string();
}

std::string EngineHost::TextureName(int texture) const {
  const std::vector<std::string>& textures = impl_->textures;
  return texture >= 1 && texture <= static_cast<int>(textures.size())
             ? textures[static_cast<std::size_t>(texture - 1)]
             : std::string();
}

void* EngineHost::MenuObject() {
  // Imitates a C++ object, whose first word points to its table of virtual functions. The module
  // gets the address of that word, and its virtual calls then land in the menu slots.
  menuObject_ = menu_.Data();
  return &menuObject_;
}

bool EngineHost::Load() { return Load(TC_CLIENT_MODULE); }

bool EngineHost::Load(const std::string& path) {
  // Loading over a module would lose the handle needed to unload it, so a second load is refused
  // and fails the test.
  if (module_ != nullptr) {
    ADD_FAILURE() << "the module is already loaded";
    return false;
  }
  std::string error;
  module_ = Host_LoadModule(path.c_str(), &error);
  if (module_ == nullptr) {
    ADD_FAILURE() << "cannot load " << path << ": " << error;
    return false;
  }
  // Unload needs the path again to check that the module has really gone.
  modulePath_ = path;
  return true;
}

void EngineHost::Unload() {
  // Nothing to do without a module, so a test may unload by itself and the destructor can still
  // call this.
  if (module_ == nullptr) return;
  if (!Host_UnloadModule(module_, modulePath_.c_str()))
    ADD_FAILURE() << modulePath_ << " stayed loaded; its globals would leak into the next load";
  module_ = nullptr;
}

void* EngineHost::Export(const char* name) const {
  if (module_ == nullptr) {
    ADD_FAILURE() << "no module loaded to look up " << name;
    return nullptr;
  }
  return Host_ModuleSymbol(module_, name);
}

void EngineHost::CallF() {
  // Each slot is given its own marker first, 0xDEADBEE0 plus its index. A slot that F does not
  // fill keeps its marker and can be told from one that F set to null.
  for (int i = 0; i < host_slot::kClientSlots; ++i)
    client_[i] = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0xDEADBEE0u + i));
  auto f = ExportAs<void (*)(void**)>("F");
  if (f == nullptr) {
    ADD_FAILURE() << "the module does not export F";
    return;
  }
  f(client_);
}

int EngineHost::Initialize(int version) {
  // The entry point is taken from the client table, so CallF has to run before this.
  auto init = Client<int (*)(void**, int)>(host_slot::Initialize);
  return init(engine_.Data(), version);
}

int EngineHost::BindRender(int version) {
  auto bind = ExportAs<int (*)(int, void**, void*)>("HUD_GetRenderInterface");
  if (bind == nullptr) {
    ADD_FAILURE() << "the module does not export HUD_GetRenderInterface";
    // -1 marks a missing export; otherwise the result is whatever the module answered.
    return -1;
  }
  return bind(version, render_.Data(), nullptr);
}

int EngineHost::BindMobile(int version) {
  auto bind = ExportAs<int (*)(void**)>("HUD_MobilityInterface");
  if (bind == nullptr) {
    ADD_FAILURE() << "the module does not export HUD_MobilityInterface";
    return -1;
  }
  // Overwrites the default version just before the call, so the module sees the version this test
  // asks for.
  mobile_.SetWord(host_slot::MobileVersion, version);
  return bind(mobile_.Data());
}

int EngineHost::BindStudio(int version, void** out) {
  // Like Initialize, this uses the table that CallF fills. The module receives the studio table
  // and the caller's out pointer.
  auto bind = Client<int (*)(int, void**, void**)>(host_slot::HUD_GetStudioModelInterface);
  return bind(version, out, studio_.Data());
}

// The usual start-up: CallF comes first because Initialize is called through the table it fills.
// The checks do not stop the test, so each later step runs even after a wrong answer. Success is 1
// for the first two and 0 for the mobile interface.
void EngineHost::Bind() {
  CallF();
  EXPECT_EQ(Initialize(7), 1);
  EXPECT_EQ(BindRender(37), 1);
  EXPECT_EQ(BindMobile(2), 0);
}

HostCvarRecord* EngineHost::SetCvar(const std::string& name, const std::string& value, int flags) {
  auto& slot = impl_->settings[Lower(name)];
  // The spelling of the name and the flags are fixed when the setting is created. A later call
  // changes only the value, even if it passes other flags.
  if (slot == nullptr) {
    slot = std::make_unique<Impl::Setting>();
    slot->name = name;
    slot->record.name = slot->name.c_str();
    slot->record.flags = flags;
  }
  impl_->SetText(*slot, value);
  return &slot->record;
}

HostCvarRecord* EngineHost::FindCvar(const std::string& name) const {
  auto it = impl_->settings.find(Lower(name));
  return it != impl_->settings.end() ? &it->second->record : nullptr;
}

// Destroys the record as well, so pointers to it obtained earlier must not be used again.
void EngineHost::RemoveCvar(const std::string& name) { impl_->settings.erase(Lower(name)); }

bool EngineHost::RunCommand(const std::string& line) {
  std::vector<std::string> args = SplitArgs(line);
  if (args.empty()) return false;
  auto it = impl_->commands.find(Lower(args[0]));
  if (it == impl_->commands.end() || it->second == nullptr) return false;
  // Pushed before the call so that GetArgCount and GetArgument see this command, and popped after
  // it so that an outer command gets its own arguments back.
  impl_->argStack.push_back(std::move(args));
  it->second();
  impl_->argStack.pop_back();
  return true;
}

bool EngineHost::HasCommand(const std::string& name) const {
  return impl_->commands.count(Lower(name)) != 0;
}

int EngineHost::SendMessage(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  auto it = impl_->messages.find(name);
  // -1 means no handler is hooked; otherwise the handler's own result is returned.
  if (it == impl_->messages.end() || it->second == nullptr) return -1;
  // Exactly the message's size, so a read past its end is caught.
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes.size()]);
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  return it->second(name.c_str(), static_cast<int>(bytes.size()), copy.get());
}

bool EngineHost::HasMessage(const std::string& name) const {
  return impl_->messages.count(name) != 0;
}

std::vector<std::string> EngineHost::HookedMessages() const {
  std::vector<std::string> names;
  // The map is ordered, so the names come out sorted and not in the order they were hooked.
  for (const auto& [name, fn] : impl_->messages)
    if (fn != nullptr) names.push_back(name);
  return names;
}

bool EngineHost::PlayEvent(const std::string& name, void* args) {
  auto it = impl_->events.find(name);
  // False tells the test that no handler ran; the handler itself returns nothing.
  if (it == impl_->events.end() || it->second == nullptr) return false;
  it->second(args);
  return true;
}

std::string EngineHost::Console(HostChannel channel) const {
  auto it = impl_->console.find(channel);
  return it != impl_->console.end() ? it->second : std::string();
}

void EngineHost::ClearConsole() { impl_->console.clear(); }

void EngineHost::AddFile(const std::string& path, const std::string& content) {
  // Stored under the folded key, so "Sprites\Hud.txt" and "sprites/hud.txt" are one file, and
  // adding it again replaces its content.
  impl_->files[FileKey(path)] = content;
}

void EngineHost::SetSpriteSize(const std::string& path, int width, int height) {
  // Sprite paths are not folded as file paths are, so this must be spelled exactly as the module
  // passes it to LoadSprite.
  impl_->spriteSizes[path] = {width, height};
}

void EngineHost::SetPlayer(int index, const std::string& name, int ping, bool local) {
  // Creates the player if needed. For an existing one the info values set earlier are kept.
  Impl::Player& player = impl_->players[index];
  player.name = name;
  player.ping = ping;
  player.local = local;
}

void EngineHost::SetSpriteFrameSize(const std::string& path, int frame, int width, int height) {
  impl_->spriteFrameSizes[{path, frame}] = {width, height};
}

// The info values go too, so a player added again at this index starts without them.
void EngineHost::RemovePlayer(int index) { impl_->players.erase(index); }

void EngineHost::SetPlayerInfoValue(int index, const std::string& key, const std::string& value) {
  // Also creates a missing player, but without a name, and GetPlayerInfo reports such a player as
  // an empty slot.
  impl_->players[index].info[key] = value;
}

std::vector<HostCall> EngineHost::Calls(const std::string& name) const {
  std::vector<HostCall> out;
  // Returns copies in the order the calls were made, so a test can hold on to them while more are
  // recorded.
  for (const HostCall& c : calls_)
    if (c.name == name) out.push_back(c);
  return out;
}

ClientEntity& EngineHost::Entity(int index) {
  std::unique_ptr<ClientEntity>& slot = impl_->entities[index];
  // Created on first use; until then GetEntityByIndex gives null for this index. The reference
  // stays good until RemoveEntity.
  if (slot == nullptr) {
    slot = std::make_unique<ClientEntity>();
    slot->index = index;
  }
  return *slot;
}

void EngineHost::RemoveEntity(int index) { impl_->entities.erase(index); }

ClientEntity& EngineHost::ViewModel() { return impl_->viewModel; }

int EngineHost::ModelIndex(const std::string& name) {
  std::vector<std::string>& models = impl_->models;
  auto it = std::find(models.begin(), models.end(), name);
  // Asking for an unknown name adds it, so a test and the module get the same number for a model
  // whichever asks first. The first name gets 1.
  if (it == models.end()) it = models.insert(models.end(), name);
  return static_cast<int>(it - models.begin()) + 1;
}

void EngineHost::QueueRandomLong(int value) { impl_->randomLongs.push_back(value); }

void EngineHost::QueueRandomFloat(float value) { impl_->randomFloats.push_back(value); }

void EngineHost::Record(const std::string& name, std::vector<HostArg> args) {
  calls_.push_back({name, std::move(args)});
}

// Copies the next token and returns the position after it, or null when only white space and
// comments remain. An empty quoted token also gives empty text, so the end must be recognised by
// the null result.
char* Host_ParseToken(char* data, char* token) {
  token[0] = '\0';
  if (data == nullptr) return nullptr;
  // Bytes are read as unsigned, so those above 127, as in UTF-8 text, do not count as white space.
  unsigned char* p = reinterpret_cast<unsigned char*>(data);
  for (;;) {
    while (*p != '\0' && *p <= ' ') ++p;
    if (*p == '\0') return nullptr;
    if (p[0] == '/' && p[1] == '/') {
      while (*p != '\0' && *p != '\n') ++p;
      // More white space or another comment can follow, so the search starts over.
      continue;
    }
    break;
  }
  int len = 0;
  if (*p == '"') {
    // Reading goes on to the closing quote even when the token is full. The excess is dropped
    // instead of turning up as the next token.
    for (++p; *p != '\0' && *p != '"'; ++p)
      if (len < kTokenMax) token[len++] = static_cast<char>(*p);
    if (*p == '"') ++p;
  } else if (*p == '{' || *p == '}') {
    // A brace is a token by itself and also ends a plain word, so a{b gives a, { and b.
    token[len++] = static_cast<char>(*p++);
  } else {
    // Comments are recognised only between tokens, so a//b stays one word.
    for (; *p > ' ' && *p != '{' && *p != '}'; ++p)
      if (len < kTokenMax) token[len++] = static_cast<char>(*p);
  }
  token[len] = '\0';
  return reinterpret_cast<char*>(p);
}
