// The overview file of a level: its grammar, its error messages, what each
// failure leaves, the file name built from the level name, the map image and
// the overview's twelve sprites.
#include <gtest/gtest.h>

#include "overview_fixture.h"

namespace {

// One text that exercises both block types: upper and mixed case keywords, a comment line, words
// outside any block and a quoted path. The two tests that use it expect it to be read to its end.
constexpr char kFullFile[] =
    "// the map of de_test\n"
    "global\n"
    "{\n"
    "  ZOOM 2.5\n"
    "  origin 100 -200.5 30\n"
    "  rotated 1\n"
    "  inset 10 20 300 200\n"
    "}\n"
    "stray words\n"
    "Layer\n"
    "{\n"
    "  image \"overviews/de_test.bmp\"\n"
    "  height -64\n"
    "}\n";

using OverviewFile = OverviewFixture;

// The initial values are what a load leaves for keys the file doesn't set, so a case overrides
// only what its text changes. A default-constructed Expected stands for a level with no settings
// at all.
struct Expected {
  float zoom = 1.0f;
  float origin[3] = {};
  int rotated = 0;
  int inset[4] = {4, 4, 240, 180};  // x, y, width, height
  int layers = 0;
  const char* image = "";
  float height = 0.0f;
};

// Floats are compared exactly, which works because values such as 2.5 and -200.5 have exact binary
// forms. Image and height of layer 0 are compared even when the layer count is 0, since a layer
// block that was cut short leaves its values behind without being counted.
void ExpectOverview(const OverviewMapInfo& o, const Expected& e) {
  EXPECT_EQ(o.zoom, e.zoom);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(o.origin[i], e.origin[i]) << "origin " << i;
  EXPECT_EQ(o.rotated, e.rotated);
  EXPECT_EQ(o.insetX, e.inset[0]);
  EXPECT_EQ(o.insetY, e.inset[1]);
  EXPECT_EQ(o.insetWidth, e.inset[2]);
  EXPECT_EQ(o.insetHeight, e.inset[3]);
  EXPECT_EQ(o.layerCount, e.layers);
  EXPECT_STREQ(o.layerImage[0], e.image);
  EXPECT_EQ(o.layerHeight[0], e.height);
}

TEST_F(OverviewFile, GrammarMessagesAndWhatEachFileLeaves) {
  Expected full;
  full.zoom = 2.5f;
  full.origin[0] = 100.0f;
  full.origin[1] = -200.5f;
  full.origin[2] = 30.0f;
  full.rotated = 1;
  full.inset[0] = 10;
  full.inset[1] = 20;
  full.inset[2] = 300;
  full.inset[3] = 200;
  full.layers = 1;
  full.image = "overviews/de_test.bmp";
  full.height = -64.0f;
  // Shared by two failing files. In the one with the unknown key, "origin 1 2 3" follows "scale",
  // so an origin still at 0 0 0 shows that nothing after the bad key was read.
  Expected zoomOnly;
  zoomOnly.zoom = 3.0f;
  // The refused second layer names b.bmp, so finding a.bmp with a count of 1 shows that the first
  // layer was not overwritten.
  Expected firstLayer;
  firstLayer.layers = 1;
  firstLayer.image = "a.bmp";
  Expected cutLayer;  // the block never closed: its values stay, it does not count
  cutLayer.image = "a.bmp";

  const std::string error = "Error parsing overview file overviews/de_test.txt. ";
  struct Case {
    const char* name;
    std::string file;
    bool ok;
    std::string console;
    Expected expected;
  } cases[] = {
      {"every key, keywords in any case, stray tokens skipped", kFullFile, true, "", full},
      {"an empty file keeps the defaults", "", true, "", Expected{}},
      {"a zoom of 0 keeps 1", "global { zoom 0 }", true, "", Expected{}},
      {"a negative zoom keeps 1", "global { zoom -2 }", true, "", Expected{}},
      {"a second layer is refused", "layer { image a.bmp } layer { image b.bmp }", false,
       error + "( too many layers )\n", firstLayer},
      {"an unknown key stops the parse; what was read stays",
       "global { zoom 3 scale 2 origin 1 2 3 }", false, error + "(scale unknown)\n", zoomOnly},
      {"an unknown layer key", "layer { image a.bmp size 2 }", false, error + "(size unknown)\n",
       cutLayer},
      {"a block without its brace", "global zoom 3", false, error + "(expected { )\n", Expected{}},
      {"the text ends after the keyword", "layer", false, error + "(expected { )\n", Expected{}},
      {"the text ends inside a block", "global { zoom 3", false, error + "(expected } )\n",
       zoomOnly},
      {"the text ends before a value", "layer { image a.bmp height", false,
       error + "(expected } )\n", cutLayer},
  };
  // The cases share one spectator that isn't rebuilt between them, so each load has to reset the
  // record itself. The empty file follows the full one, for example, and must bring the zoom from
  // 2.5 back to 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.levelName = "maps/de_test.bsp";
    host.AddFile("overviews/de_test.txt", c.file);
    host.ClearConsole();
    host.ClearCalls();
    // No case's file sets a zoom of 7, so finding 7 afterwards means the load left the member
    // alone. With "zoom 3 scale 2" the record holds 3 while this stays 7.
    Spectator().m_Zoom = 7.0f;
    EXPECT_EQ(Spectator().LoadOverviewFile(), c.ok);
    EXPECT_EQ(host.Console(HostChannel::kConsole), c.console);
    ExpectOverview(Spectator().m_Overview, c.expected);
    EXPECT_STREQ(Spectator().m_Overview.mapName, "maps/de_test.bsp");
    const std::vector<HostCall> loads = host.Calls("LoadFile");
    // An assertion rather than an expectation, because the next check indexes loads[0]. A failure
    // here leaves the whole test, so the remaining cases don't run.
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].args, (std::vector<HostArg>{HostText("overviews/de_test.txt"), HostInt(5)}));
    EXPECT_EQ(host.LoadedFileCount(), 0) << "the file is freed on every path";
    // The map cameras take the file's zoom only from a file read to its end.
    EXPECT_EQ(Spectator().m_Zoom, c.ok ? c.expected.zoom : 7.0f);
  }
}

TEST_F(OverviewFile, AFileReadToItsEndSetsTheMapCamerasZoomAndOrigin) {
  host.levelName = "maps/de_test.bsp";
  host.AddFile("overviews/de_test.txt", kFullFile);
  ASSERT_TRUE(Spectator().LoadOverviewFile());
  EXPECT_EQ(Spectator().m_Zoom, 2.5f);
  EXPECT_EQ(Spectator().m_MapOrigin[0], 100.0f);
  EXPECT_EQ(Spectator().m_MapOrigin[1], -200.5f);
  EXPECT_EQ(Spectator().m_MapOrigin[2], 30.0f);
}

// "maps/" and ".bsp" take 9 characters together. "maps/.bsp" is exactly 9 long and leaves an empty
// map name, while "abc" is shorter still, so a length minus 9 would go negative.
TEST_F(OverviewFile, LevelsWithoutAFileKeepTheDefaultsAndTheMapCameras) {
  struct Case {
    const char* name;
    std::string level;
    bool loads;  // a file name was built and asked for
    std::string console;
  } cases[] = {
      {"missing file", "maps/de_none.bsp", true,
       "Couldn't open file overviews/de_none.txt. Using default values for overiew mode.\n"},
      {"no level", "", false, ""},
      {"nothing between folder and extension", "maps/.bsp", false,
       "Level name maps/.bsp has no map name. Using default values for overview mode.\n"},
      {"shorter than folder and extension", "abc", false,
       "Level name abc has no map name. Using default values for overview mode.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.levelName = c.level;
    host.ClearCalls();
    host.ClearConsole();
    // Values that differ from the defaults tell two outcomes apart: the record's zoom must go from
    // 4 back to 1 even though the load fails, while the camera's 2 and 5 must survive it.
    Spectator().m_Overview.zoom = 4.0f;
    Spectator().m_Zoom = 2.0f;
    Spectator().m_MapOrigin[0] = 5.0f;
    EXPECT_FALSE(Spectator().LoadOverviewFile());
    EXPECT_EQ(host.Calls("LoadFile").size(), c.loads ? 1u : 0u);
    EXPECT_EQ(host.Console(HostChannel::kConsole), c.console);
    ExpectOverview(Spectator().m_Overview, Expected{});
    // The level name is recorded even when no map name can be taken from it.
    EXPECT_EQ(Spectator().m_Overview.mapName, c.level);
    EXPECT_EQ(Spectator().m_Zoom, 2.0f);
    EXPECT_EQ(Spectator().m_MapOrigin[0], 5.0f);
  }
}

// The level name is 5 + 80 + 4 = 89 characters, of which the record keeps 63: "maps/" and 58 of
// the m's.
TEST_F(OverviewFile, ALongLevelNameIsCutInTheRecordButNotInTheFileName) {
  const std::string map(80, 'm');
  host.levelName = "maps/" + map + ".bsp";
  host.AddFile("overviews/" + map + ".txt", "global { zoom 2 }");
  // Success depends on the file name carrying all 80 m's. A name built from the cut record would
  // not match the file added above.
  EXPECT_TRUE(Spectator().LoadOverviewFile());
  EXPECT_EQ(Spectator().m_Overview.zoom, 2.0f);
  EXPECT_EQ(std::string(Spectator().m_Overview.mapName), host.levelName.substr(0, 63));
}

TEST_F(OverviewFile, ALongImageNameIsCutTo254Characters) {
  host.levelName = "maps/de_test.bsp";
  // The load must also succeed, so the 46 characters beyond the cut have to be dropped with their
  // token. Read as a key of their own, they would end the parse as unknown.
  host.AddFile("overviews/de_test.txt", "layer { image " + std::string(300, 'i') + " }");
  EXPECT_TRUE(Spectator().LoadOverviewFile());
  EXPECT_EQ(std::string(Spectator().m_Overview.layerImage[0]), std::string(254, 'i'));
}

TEST_F(OverviewFile, TheMapImageIsLoadedForALayerOnly) {
  struct Case {
    const char* name;
    int layers;
    const char* image;
    bool loads;
    std::string console;
  } cases[] = {
      {"a layer", 1, "overviews/de_test.bmp", true, ""},
      {"no layer", 0, "overviews/de_test.bmp", false, ""},
      {"an image outside the game", 1, "../../de_test.bmp", false,
       "Overview image ../../de_test.bmp rejected\n"},
      {"an absolute image", 1, "/etc/de_test.bmp", false,
       "Overview image /etc/de_test.bmp rejected\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.ClearCalls();
    host.ClearConsole();
    // The record is filled in directly, without parsing a file, so the path check under test is
    // the one made when the image is loaded.
    OverviewMapInfo& o = Spectator().m_Overview;
    o.layerCount = c.layers;
    Str_CopyBounded(o.layerImage[0], c.image, sizeof(o.layerImage[0]));
    // This pointer doesn't refer to a real model and serves only as a non-null value. The cases
    // that load nothing must replace it with null.
    Spectator().m_LayerModel = reinterpret_cast<Model*>(&o);  // a stale model is dropped
    Spectator().LoadOverviewSprite();
    const std::vector<HostCall> loads = host.Calls("LoadMapSprite");
    ASSERT_EQ(loads.size(), c.loads ? 1u : 0u);
    if (c.loads) {
      EXPECT_EQ(loads[0].args, (std::vector<HostArg>{HostText(c.image)}));
      ASSERT_NE(Spectator().m_LayerModel, nullptr);
      // The extra character leaves room for the terminating zero after a name of full length.
      char name[kModelNameSize + 1];
      Model_CopyName(Spectator().m_LayerModel, name);
      EXPECT_STREQ(name, c.image);
    } else {
      EXPECT_EQ(Spectator().m_LayerModel, nullptr);
    }
    EXPECT_EQ(host.Console(HostChannel::kConsole), c.console);
  }
}

TEST_F(OverviewFile, TheTwelveSpritesAreLoadedByName) {
  // The fixture's setup has already loaded the sprites once. A fresh spectator and an emptied call
  // list make sure that what is checked comes from the call below.
  g_Hud.m_Spectator = CHudSpectator();
  host.ClearCalls();
  Spectator().LoadOverviewSprites();
  std::vector<std::string> loaded;
  for (const HostCall& c : host.Calls("LoadSprite"))
    loaded.push_back(std::get<std::string>(c.args[0]));
  // Comparing whole vectors fixes the order and the count, so an added, missing or repeated load
  // fails too.
  EXPECT_EQ(loaded,
            (std::vector<std::string>{
                "sprites/iplayer.spr", "sprites/iplayerblue.spr", "sprites/iplayerred.spr",
                "sprites/iplayerdead.spr", "sprites/iplayervip.spr", "sprites/iplayerc4.spr",
                "sprites/tile.spr", "sprites/laserbeam.spr", "sprites/camera.spr",
                "sprites/ic4.spr", "sprites/ibackpack.spr", "sprites/ihostage.spr"}));
  // The list of loads can't show which member received which handle. These checks look up the
  // third, seventh and twelfth sprites through their members, so handles swapped there would be
  // noticed.
  const CHudSpectator& s = Spectator();
  EXPECT_EQ(host.SpritePath(s.m_PlayerRedSprite), "sprites/iplayerred.spr");
  EXPECT_EQ(host.SpritePath(s.m_TileSprite), "sprites/tile.spr");
  EXPECT_EQ(host.SpritePath(s.m_HostageSprite), "sprites/ihostage.spr");
}

}  // namespace
