// Binding of the built module, driven through the engine stand-in: F, the
// version checks of Initialize and the optional tables, the default touch
// buttons, the studio interface and the small entry points.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_host.h"
#include "host_studio.h"
#include "model_builder.h"

namespace hs = host_slot;

namespace {

// Compared with the whole error channel, so the line breaks count and a second message would fail
// the test.
constexpr char kRenderError[] =
    "Brumel KVRT version check failed!\nPlease update your Brumel KVRT!\n";
constexpr char kMobileError[] =
    "Brumel Android version check failed!\nPlease update your Brumel Android!\n";

// Each case gets its own host with a freshly loaded module, and the ASSERT in SetUp keeps the case
// from running if loading fails. Nothing is bound yet: a case either calls CallF, Initialize and
// the Bind functions step by step or uses host.Bind() when the steps themselves are not under
// test.
class BindingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.Load()); }
  void TearDown() override { EXPECT_EQ(host.TrapCount(), 0); }
  EngineHost host;
};

TEST_F(BindingTest, FFillsEverySlotWithItsExportAndNullsTheLast) {
  host.CallF();
  for (int i = 0; i < 42; ++i) {
    const char* name = hs::kClientSlotNames[i];
    // The export is looked up by name, independently of the slot table, so two swapped slots both
    // fail.
    void* exported = host.Export(name);
    EXPECT_NE(exported, nullptr) << name;
    EXPECT_EQ(host.ClientSlot(i), exported) << "slot " << i << " " << name;
  }
  // Slots 0 to 41 are named; index 42 is the 43rd slot and must be written as null.
  EXPECT_EQ(host.ClientSlot(42), nullptr);
}

TEST_F(BindingTest, InitializeTakesOnlyVersion7) {
  host.CallF();
  // The refused versions run first because they must leave the call log empty, and the accepted
  // call adds to it.
  for (int version : {6, 8, 0, -7}) {
    EXPECT_EQ(host.Initialize(version), 0) << version;
    EXPECT_TRUE(host.Calls().empty()) << version;
  }
  EXPECT_EQ(host.Initialize(7), 1);
  ASSERT_FALSE(host.Calls().empty());
  // Registering this setting must be the very first engine call, so the front of the log is
  // checked and not just its presence.
  const HostCall& first = host.Calls().front();
  EXPECT_EQ(first.name, "RegisterVariable");
  EXPECT_EQ(first.args, (std::vector<HostArg>{HostText("cl_oldtouchmenus"), HostText("0"),
                                              HostInt(17)}));
  HostCvarRecord* setting = host.FindCvar("cl_oldtouchmenus");
  // An ASSERT, because the next lines dereference the pointer.
  ASSERT_NE(setting, nullptr);
  EXPECT_EQ(setting->flags, 17);
  EXPECT_STREQ(setting->string, "0");
}

// host_ver decides whether binding the render table reports an outdated engine.
TEST(RenderBinding, ReportsEnginesBelow4190) {
  struct Case {
    const char* hostVer;  // null: the engine returns no text at all
    bool reported;
  };
  // The leading number decides: "4190abc" reads as 4190 and " 4300" as 4300. Text without a
  // number, no text at all and a number beyond the int range leave the module's starting version
  // in place, which counts as outdated; so the twenty-digit value is reported although it looks
  // large.
  const Case kCases[] = {
      {"4189", true}, {"4190", false}, {"5000", false}, {"4190abc", false}, {" 4300", false},
      {"", true},     {"abc", true},   {nullptr, true}, {"-1", true},
      {"99999999999999999999", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.hostVer != nullptr ? c.hostVer : "(null)");
    // A new host and module for each row; otherwise a row that stores no version would inherit the
    // one from the row before.
    EngineHost host;
    ASSERT_TRUE(host.Load());
    if (c.hostVer != nullptr)
      host.SetCvar("host_ver", c.hostVer);
    else
      host.Engine().Set(hs::GetCvarString, +[](const char*) -> const char* { return nullptr; });
    // The setting must be in place by now, since Initialize is what reads it.
    host.CallF();
    ASSERT_EQ(host.Initialize(7), 1);
    // An outdated engine is reported, but the table is still accepted.
    EXPECT_EQ(host.BindRender(37), 1);
    EXPECT_EQ(host.Console(HostChannel::kError), c.reported ? kRenderError : "");
    EXPECT_EQ(host.TrapCount(), 0);
  }
}

// Each load starts from freshly built globals: the host version read by the
// first load is gone after a reload, so the render check warns again.
TEST(ModuleReload, StartsFromFreshGlobals) {
  EngineHost host;
  ASSERT_TRUE(host.Load());
  host.SetCvar("host_ver", "4300");
  host.CallF();
  ASSERT_EQ(host.Initialize(7), 1);
  ASSERT_EQ(host.BindRender(37), 1);
  EXPECT_EQ(host.Console(HostChannel::kError), "");
  host.Unload();
  ASSERT_TRUE(host.Load());
  // Neither CallF nor Initialize runs after the reload, so host_ver is not read again and the
  // message can only come from the module's starting value.
  ASSERT_EQ(host.BindRender(37), 1);
  EXPECT_EQ(host.Console(HostChannel::kError), kRenderError);
}

TEST_F(BindingTest, RenderTableOfAnotherVersionIsRefused) {
  // 4000 would cause the outdated-engine message if a table were accepted, so the empty error
  // channel shows that a refused table stops before that check.
  host.SetCvar("host_ver", "4000");
  host.CallF();
  ASSERT_EQ(host.Initialize(7), 1);
  for (int version : {36, 38, 0}) EXPECT_EQ(host.BindRender(version), 0) << version;
  EXPECT_EQ(host.Console(HostChannel::kError), "");
}

TEST_F(BindingTest, MobileMismatchReportsThroughTheBoundRenderTable) {
  host.CallF();
  ASSERT_EQ(host.Initialize(7), 1);
  ASSERT_EQ(host.BindRender(37), 1);
  // 1 is the refusal here, unlike in BindRender, where 1 means accepted.
  EXPECT_EQ(host.BindMobile(1), 1);
  EXPECT_EQ(host.Console(HostChannel::kConsole),
            "Client Error: Mobile API version mismatch. Got: 1, want: 2\n");
  EXPECT_EQ(host.Console(HostChannel::kError), kMobileError);
  // A refused table must not be used at all: not even the reset of the buttons may reach the
  // engine.
  EXPECT_TRUE(host.Calls("TouchResetDefaultButtons").empty());
  EXPECT_TRUE(host.Calls("TouchAddDefaultButton").empty());
}

TEST_F(BindingTest, MobileMismatchWithoutRenderTableOnlyPrints) {
  host.CallF();
  ASSERT_EQ(host.Initialize(7), 1);
  // Version 36 is refused on purpose, which leaves the module without a render table to show the
  // error through.
  ASSERT_EQ(host.BindRender(36), 0);
  EXPECT_EQ(host.BindMobile(3), 1);
  EXPECT_EQ(host.Console(HostChannel::kConsole),
            "Client Error: Mobile API version mismatch. Got: 3, want: 2\n");
  EXPECT_EQ(host.Console(HostChannel::kError), "");
}

// One expected TouchAddDefaultButton call, with the fields in argument order. The colour and alpha
// arguments between y2 and round are the same for each button and are written once in the test.
struct Button {
  const char* name;
  const char* texture;
  const char* command;
  // Left, top, right and bottom as fractions of the screen. An edge may pass 1, as the bottom of
  // "drop" does with 1.01043.
  float x1, y1, x2, y2;
  int round;
  // In this table the value agrees with height / (width * 1.77926). For "move" that is 0.551112 /
  // (0.46 * 1.77926), about 0.67335; for "reload" 0.142341 / (0.08 * 1.77926), which is 1.
  float aspect;
  int flags;
};

// The order matters: row i is compared with the call at position i + 1. A button added, removed or
// moved in the module needs the same change here, along with the counts 34 and 35.
const Button kButtons[34] = {
    {"move", "", "_move", 0, 0.444444f, 0.46f, 0.995556f, 0, 0.673353f, 0},
    {"look", "", "_look", 0.47f, 0.248889f, 1, 0.604444f, 0, 0.377044f, 0},
    {"joy", "touch/gfx/joy", "_joy", 0.29f, 0.187234f, 0.41f, 0.400745f, 0, 1, 1},
    {"dpad", "touch/gfx/dpad", "_dpad", 0.17f, 0.187234f, 0.29f, 0.400745f, 0, 1, 1},
    {"invprev", "touch/gfx/left", "invprev", 0, 0.323404f, 0.08f, 0.465745f, 2, 1, 1},
    {"invnext", "touch/gfx/right", "invnext", 0.08f, 0.323404f, 0.16f, 0.465745f, 2, 1, 1},
    {"reload", "touch/gfx/reload", "+reload", 0.68f, 0.680851f, 0.76f, 0.823192f, 2, 1, 0},
    {"use", "touch/gfx/use", "+use", 0.7f, 0.544681f, 0.78f, 0.687022f, 2, 1, 0},
    {"spraypaint", "touch/gfx/spraypaint", "impulse 201", 0.7f, 0.817021f, 0.78f, 0.959362f, 2,
     1, 0},
    {"drop", "touch/gfx/drop", "drop", 0.78f, 0.868085f, 0.86f, 1.01043f, 2, 1, 0},
    {"jump", "touch/gfx/jump", "+jump", 0.88f, 0.8f, 0.98f, 0.977926f, 2, 1, 0},
    {"attack", "touch/gfx/attack", "+attack", 0.76f, 0.612766f, 0.91f, 0.879655f, 2, 1, 0},
    {"attack2", "touch/gfx/attack2", "+attack2", 0.9f, 0.578723f, 1, 0.756649f, 2, 1, 0},
    {"w5", "touch/gfx/w_c4", "slot5", 0.76f, 0.102128f, 0.84f, 0.244469f, 2, 1, 0},
    {"w1", "touch/gfx/w_rifle", "slot1", 0.78f, 0.238298f, 0.86f, 0.380639f, 2, 1, 0},
    {"w2", "touch/gfx/w_pistol", "slot2", 0.84f, 0.13617f, 0.92f, 0.278511f, 2, 1, 0},
    {"w4", "touch/gfx/w_grenade", "slot4", 0.88f, 0.017021f, 0.96f, 0.159362f, 2, 1, 0},
    {"w3", "touch/gfx/w_knife", "slot3", 0.92f, 0.13617f, 1, 0.278511f, 2, 1, 0},
    {"flight", "touch/gfx/flaghtlight", "impulse 100", 0.28f, 0.851064f, 0.36f, 0.993405f, 2, 1,
     1},
    {"light", "touch/gfx/light", "toggle_light", 0.36f, 0.851064f, 0.44f, 0.993405f, 2, 1, 0},
    {"buy", "touch/gfx/buy", "buy", 0.44f, 0.851064f, 0.52f, 0.993405f, 2, 1, 0},
    {"score", "touch/gfx/score", "scoreboard", 0.52f, 0.851064f, 0.6f, 0.993405f, 2, 1, 0},
    {"nightvision", "touch/gfx/nightvision", "nightvision;toggle_plusminus", 0.36f, 0.714894f,
     0.44f, 0.857235f, 2, 1, 1},
    {"minus_nvg", "touch/gfx/minus", "nvgadjustdown", 0.34f, 0.629787f, 0.4f, 0.736543f, 2, 1, 1},
    {"plus_nvg", "touch/gfx/plus", "nvgadjustup", 0.4f, 0.629787f, 0.46f, 0.736543f, 2, 1, 1},
    {"numbers", "touch_default/show_weapons", "exec touch_default/numbers.cfg", 0.44f, 0.714894f,
     0.52f, 0.857235f, 2, 1, 1},
    {"duck", "touch/gfx/duck", "+duck", 0, 0.817021f, 0.1f, 0.994947f, 2, 1, 512},
    {"duck_sw", "touch/gfx/duck", "crouchtoggle", 0.1f, 0.817021f, 0.2f, 0.994947f, 2, 1, 1},
    {"change_team", "touch/gfx/change_team", "chooseteam", 0.54f, 0, 0.62f, 0.142341f, 2, 1, 0},
    {"exit", "touch/gfx/exit", "cancelselect", 0.46f, 0, 0.54f, 0.142341f, 2, 1, 0},
    {"touch_edit", "touch/gfx/settings", "touch_enableedit", 0.38f, 0, 0.46f, 0.142341f, 2, 1, 0},
    {"cmd", "touch/gfx/cmdmenu", "exec touch/cmd/cmd", 0.1f, 0.248889f, 0.2f, 0.426815f, 2, 1, 1},
    {"radio", "touch/gfx/radio", "showformmenu 38", 0, 0.248889f, 0.1f, 0.426815f, 2, 1, 0},
    {"walk", "touch/gfx/walk", "+speed", 0, 0.64f, 0.1f, 0.817926f, 2, 1, 0},
};

TEST_F(BindingTest, MobileTableAddsTheDefaultButtonsAfterOneReset) {
  host.Bind();
  std::vector<HostCall> touch;
  // rfind with position 0 can match only at the start, so this keeps the names beginning with
  // "Touch" and drops the other calls made while binding.
  for (const HostCall& c : host.Calls())
    if (c.name.rfind("Touch", 0) == 0) touch.push_back(c);
  // One reset plus 34 buttons. An ASSERT, because the loop below indexes up to 34.
  ASSERT_EQ(touch.size(), 35u);
  EXPECT_EQ(touch[0].name, "TouchResetDefaultButtons");
  for (int i = 0; i < 34; ++i) {
    const Button& b = kButtons[i];
    // Skips the reset at position 0.
    const HostCall& c = touch[static_cast<std::size_t>(i) + 1];
    EXPECT_EQ(c.name, "TouchAddDefaultButton") << b.name;
    const std::vector<HostArg> expected = {
        HostText(b.name), HostText(b.texture), HostText(b.command), HostFloat(b.x1),
        HostFloat(b.y1),  HostFloat(b.x2),     HostFloat(b.y2),     HostInt(255),
        HostInt(255),     HostInt(255),        HostInt(150),        HostInt(b.round),
        HostFloat(b.aspect), HostInt(b.flags)};
    EXPECT_EQ(c.args, expected) << "button " << i + 1 << " " << b.name;
  }
  EXPECT_EQ(host.Console(HostChannel::kConsole), "");
}

TEST_F(BindingTest, StudioInterfaceIsHandedOutForVersion1Only) {
  host.Bind();
  for (int version : {0, 2}) {
    // The address of host serves as a marker: a refused version must not write out, not even a
    // null.
    void* out = &host;
    EXPECT_EQ(host.BindStudio(version, &out), 0) << version;
    EXPECT_EQ(out, &host) << version;
  }
  void* out = nullptr;
  EXPECT_EQ(host.BindStudio(1, &out), 1);
  ASSERT_NE(out, nullptr);
  // The interface is read as three pointer-sized words, without needing its type: the version,
  // then two entries that must be set.
  void* words[3];
  std::memcpy(words, out, sizeof(words));
  int version;
  // Copies just the int. With 64-bit pointers the rest of the first word is padding, whose content
  // is not defined.
  std::memcpy(&version, &words[0], sizeof(version));
  EXPECT_EQ(version, 1);
  EXPECT_NE(words[1], nullptr);
  EXPECT_NE(words[2], nullptr);
}

TEST_F(BindingTest, DemoReadBufferReportsBadSizesAndTypes) {
  host.Bind();
  auto read = host.Client<void (*)(int, unsigned char*)>(hs::Demo_ReadBuffer);
  struct Case {
    std::vector<unsigned char> bytes;
    const char* message;
  };
  // The size is judged before the type: the 12 zero bytes hold type 0, yet the message names the
  // size. Four bytes hold a full type but no payload. The final row is a valid record and must
  // stay silent.
  const Case kCases[] = {
      {std::vector<unsigned char>(12, 0), "Demo_ReadBuffer: unexpected size 12\n"},
      {{}, "Demo_ReadBuffer: unexpected size 0\n"},
      {{1, 0, 0, 0}, "Demo_ReadBuffer: unexpected size 4\n"},
      {{2, 0, 0, 0, 0, 0, 0xB4, 0x42}, "Demo_ReadBuffer: unexpected demo buffer type 2, skipping.\n"},
      {{1, 0, 0, 0, 0, 0, 0xB4, 0x42}, ""},
  };
  for (const Case& c : kCases) {
    // Each row is compared with the whole channel, so text from the row before has to go.
    host.ClearConsole();
    std::vector<unsigned char> bytes = c.bytes;
    // The empty record is passed as null, so the reader must reject size 0 before it touches the
    // data.
    read(static_cast<int>(bytes.size()), bytes.empty() ? nullptr : bytes.data());
    EXPECT_EQ(host.Console(HostChannel::kDiagnostic), c.message);
  }
}

TEST_F(BindingTest, HullBoundsForTheThreeHulls) {
  host.Bind();
  auto bounds = host.Client<int (*)(int, float*, float*)>(hs::HUD_GetHullBounds);
  struct Case {
    int hull;
    int result;
    float mins[3];
    float maxs[3];
  };
  constexpr float u = 7.5f;  // left in place when the hull is unknown
  // Hull 0 is 72 units high (-36 to 36) and hull 1 is 36 (-18 to 18). Hull 2 is a point: its zeros
  // must really be written, which the 7.5 filled in beforehand makes visible.
  const Case kCases[] = {
      {0, 1, {-16, -16, -36}, {16, 16, 36}}, {1, 1, {-16, -16, -18}, {16, 16, 18}},
      {2, 1, {0, 0, 0}, {0, 0, 0}},          {3, 0, {u, u, u}, {u, u, u}},
      {-1, 0, {u, u, u}, {u, u, u}},         {1000, 0, {u, u, u}, {u, u, u}},
  };
  for (const Case& c : kCases) {
    float mins[3] = {u, u, u}, maxs[3] = {u, u, u};
    EXPECT_EQ(bounds(c.hull, mins, maxs), c.result) << c.hull;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(mins[i], c.mins[i]) << c.hull;
      EXPECT_EQ(maxs[i], c.maxs[i]) << c.hull;
    }
  }
}

TEST_F(BindingTest, ConnectionlessPacketsAreNeverAnswered) {
  host.Bind();
  auto packet =
      host.Client<int (*)(const void*, const char*, char*, int*)>(hs::HUD_ConnectionlessPacket);
  char response[16] = "untouched";
  // Starts non-zero so that the reset to 0 can be seen; it stands for the room the caller offers.
  int size = 2048;
  EXPECT_EQ(packet(nullptr, "ping", response, &size), 0);
  EXPECT_EQ(size, 0);
  EXPECT_STREQ(response, "untouched");
  // A null size pointer must be accepted too.
  EXPECT_EQ(packet(nullptr, "ping", response, nullptr), 0);
}

// Out-of-range indices must not reach the 65 player records (the sanitizers
// catch a stray access).
TEST_F(BindingTest, PlayerRecordsIgnoreIndicesOutsideTheirRange) {
  host.Bind();
  auto team = host.Client<int (*)(int)>(hs::HUD_GetPlayerTeam);
  // 64 is the last record and 65 the first index beyond it. Indices 1 and 64 also give 0, because
  // no team has been set in the fresh module.
  for (int index : {-1, 0, 1, 64, 65, 1 << 30}) EXPECT_EQ(team(index), 0) << index;
  auto voice = host.Client<void (*)(int, int)>(hs::HUD_VoiceStatus);
  // Raises the client limit far above the 65 records, so that for 65 and 999 the array's own bound
  // has to stop the access.
  host.maxClients = 1000;
  for (int index : {-1, 0, 65, 999, 1 << 30}) {
    // Talking and silence store different values, so both are tried with each index.
    voice(index, 1);
    voice(index, 0);
  }
}

// One game as the engine drives it, from binding to shutdown; every engine call
// the module makes on the way must be one the host provides.
TEST_F(BindingTest, GameLifecycleRunsThroughTheEntryPoints) {
  host.Bind();
  void* studio = nullptr;
  ASSERT_EQ(host.BindStudio(1, &studio), 1);
  host.Client<void (*)()>(hs::HUD_Init)();
  EXPECT_EQ(host.Client<int (*)()>(hs::HUD_VidInit)(), 1);
  HostStudio& models = host.StudioHost();
  // A small model with one bone, one default sequence and one body part holding a single model,
  // enough for the draw calls below.
  MbModelDesc box;
  box.bones = {MbBone{"root"}};
  box.sequences = {MbSequence{}};
  MbBodyPart part;
  part.name = "body";
  part.models.resize(1);
  box.bodyparts = {part};
  ClientEntity& entity = host.Entity(3);
  entity.model = models.ModelByIndex(models.AddModel("models/w_box.mdl", mb_build(box).main));
  // The renderer asks the host for the entity to draw, so this must be set before the first draw
  // call.
  models.current = &entity;
  for (int frame = 1; frame <= 3; ++frame) {
    host.Client<void (*)(double)>(hs::HUD_Frame)(frame * 0.1);
    // The studio side keeps its own frame count and clock, which are moved in step with the times
    // 0.1, 0.2 and 0.3 given to the client calls.
    models.frameCount = frame;
    models.now = frame * 0.1;
    EXPECT_EQ(HostStudioDrawModel(studio, 3), 1);
    unsigned char data[32] = {};
    EXPECT_EQ(host.Client<int (*)(void*, float)>(hs::HUD_UpdateClientData)(data, frame * 0.1f), 1);
    EXPECT_EQ(host.Client<int (*)(float, int)>(hs::HUD_Redraw)(frame * 0.1f, 0), 1);
  }
  host.Client<void (*)()>(hs::HUD_Reset)();
  host.Client<void (*)()>(hs::HUD_Shutdown)();
  // Files the module obtained from the host must have been given back by the end of shutdown.
  EXPECT_EQ(host.LoadedFileCount(), 0);
}

}  // namespace
