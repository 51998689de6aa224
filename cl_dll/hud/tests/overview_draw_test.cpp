// The overview map's drawing: the background tiles by the image's frame count
// with their corners, the marker slots (icons by entity, the 128 slots, expiry
// every frame, death marks, temporary entities the engine let go), the icons
// and height lines, the name positions, the camera cone, gl_clear, and the
// hooks that feed it (HUD_AddEntity, the smoke event, the death notice,
// HUD_TempEntUpdate, HUD_DrawNormalTriangles).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "host_effects.h"
#include "host_world.h"
#include "module_exports.h"
#include "overview_fixture.h"
#include "player_hud_info.h"
#include "weapon_events.h"

namespace {

constexpr double kTolerance = 0.01;  // world units: float steps summed over a map 8192 wide

using OverviewDraw = OverviewFixture;

// Texture coordinates are compared exactly because the corners expected by the tests are plain 0
// or 1, while positions come out of float steps and trigonometry and get the tolerance.
void ExpectVertex(const DrawnVertex& v, double u, double t, double x, double y, double z) {
  EXPECT_EQ(v.u, u);
  EXPECT_EQ(v.v, t);
  EXPECT_NEAR(v.x, x, kTolerance);
  EXPECT_NEAR(v.y, y, kTolerance);
  EXPECT_NEAR(v.z, z, kTolerance);
}

// ---- background ----

TEST_F(OverviewDraw, TheImageIsCutByItsFrameCount) {
  struct Case {
    const char* name;
    // With 0 layers no image applies and the placeholder tiles are expected, so frames has no
    // bearing on that case.
    int layers;
    bool missing;  // the engine cannot load the image
    int frames;
    size_t quads;
    // Compared for each quad drawn, so the empty name in the 11-frame case is not looked at: with
    // 0 quads the loop over them does not run.
    const char* sprite;
  } cases[] = {
      {"192 frames: 16 x 12", 1, false, 192, 192, "overviews/de_test.bmp"},
      {"48 frames: 8 x 6", 1, false, 48, 48, "overviews/de_test.bmp"},
      {"11 frames: nothing", 1, false, 11, 0, ""},
      {"no layer: 8 x 6 placeholder tiles", 0, false, 0, 48, "sprites/tile.spr"},
      {"an image the engine cannot load: placeholder tiles", 1, true, 192, 48, "sprites/tile.spr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverviewMapInfo& o = Spectator().m_Overview;
    o.zoom = 1.0f;
    o.layerCount = c.layers;
    Str_CopyBounded(o.layerImage[0], "overviews/de_test.bmp", sizeof(o.layerImage[0]));
    // The frame count and the missing flag have to be in place before LoadOverviewSprite, which is
    // where the image is fetched. Changing them afterwards would leave the draw working from the
    // previous case's image.
    host.SetSpriteFrames("overviews/de_test.bmp", c.frames);
    host.mapSpritesMissing = c.missing;
    Spectator().LoadOverviewSprite();
    // Drops the calls made while loading, so that the fixed positions checked below count from the
    // first call of the draw itself.
    host.ClearCalls();
    Spectator().DrawOverviewBackground();
    const std::vector<DrawnPrimitive> quads = Primitives();
    ASSERT_EQ(quads.size(), c.quads);
    for (size_t i = 0; i < quads.size(); ++i) {
      EXPECT_EQ(quads[i].type, 2);
      EXPECT_EQ(quads[i].sprite, c.sprite);
      // The image's frames in drawing order; the placeholder always frame 0.
      EXPECT_EQ(quads[i].frame,
                c.sprite == std::string("sprites/tile.spr") ? 0 : static_cast<long long>(i));
      EXPECT_EQ(quads[i].vertices.size(), 4u);
    }
    const std::vector<HostCall> calls = host.Calls();
    // Holds for the 11-frame case too: the render mode, cull mode and colour are set up before the
    // tile count is known to matter, so four calls are made even when no quad follows.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[1].name, "SetRenderMode");
    EXPECT_EQ(calls[1].args[0], HostInt(2));
    EXPECT_EQ(calls[2].name, "SetCullMode");
    EXPECT_EQ(calls[2].args[0], HostInt(1));
    EXPECT_EQ(calls[3].name, "SetColor4f");
    // Each quad goes back to normal rendering.
    EXPECT_EQ(host.Calls("SetRenderMode").size(), 1 + c.quads);
  }
}

// Pins the tile grid in world units for both orientations. The first quad gives the winding and
// texture corners, the second the direction of the inner loop, and the last the far end of both
// loops, so a reversed or short loop shows up in at least one of them.
TEST_F(OverviewDraw, QuadCornersOfRotatedAndUnrotatedImages) {
  // Zoom 2 around (100, 200); the view pitched 45: the image lies at half its height.
  SetPitch(45.0f);
  OverviewMapInfo& o = Spectator().m_Overview;
  o.zoom = 2.0f;
  o.origin[0] = 100.0f;
  o.origin[1] = 200.0f;
  o.layerHeight[0] = 50.0f;
  // With s = 2.6667 the short side spans 8192 / s = 3072 units, or 1536 either way from the
  // origin, and six tiles of 512. The long side spans 8192 / 2 = 4096, eight tiles of 512.
  // Rotated, the first corner is therefore (-1948, 1736) and the last (2148, -1336).
  const double s = 2.0 * 1.3333334;
  // The layer height 50 times the factor 0.5 that a pitch of 45 gives.
  const double z = 25.0;
  struct Case {
    const char* name;
    int rotated;
    // first quad's corners (u, v, x, y), the second quad's first corner (x, y)
    // and the last quad's third corner (x, y): the loops' directions and extent
    double first[4][4];
    double second[2];
    double last[2];
  } cases[] = {
      {"rotated: rows down y, columns along x",
       1,
       {{0, 0, 100 - 2048, 200 + 4096 / s},
        {1, 0, 100 - 2048 + 512, 200 + 4096 / s},
        {1, 1, 100 - 2048 + 512, 200 + 4096 / s - 8192 / s / 6},
        {0, 1, 100 - 2048, 200 + 4096 / s - 8192 / s / 6}},
       {100 - 2048 + 512, 200 + 4096 / s},
       {100 + 2048, 200 - 4096 / s}},
      {"unrotated: rows down x, columns down y",
       0,
       {{0, 0, 100 + 4096 / s, 200 + 2048},
        {0, 1, 100 + 4096 / s - 512, 200 + 2048},
        {1, 1, 100 + 4096 / s - 512, 200 + 2048 - 8192 / s / 6},
        {1, 0, 100 + 4096 / s, 200 + 2048 - 8192 / s / 6}},
       {100 + 4096 / s, 200 + 2048 - 8192 / s / 6},
       {100 - 4096 / s, 200 - 2048}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    o.rotated = c.rotated;
    host.ClearCalls();
    Spectator().DrawOverviewBackground();
    const std::vector<DrawnPrimitive> quads = Primitives();
    ASSERT_EQ(quads.size(), 48u);
    for (int i = 0; i < 4; ++i)
      ExpectVertex(quads[0].vertices[i], c.first[i][0], c.first[i][1], c.first[i][2], c.first[i][3],
                   z);
    EXPECT_NEAR(quads[1].vertices[0].x, c.second[0], kTolerance);
    EXPECT_NEAR(quads[1].vertices[0].y, c.second[1], kTolerance);
    // Index 47 is the last of 8 x 6 tiles, and its third corner is the one diagonally opposite the
    // corner where the first tile began.
    EXPECT_NEAR(quads[47].vertices[2].x, c.last[0], kTolerance);
    EXPECT_NEAR(quads[47].vertices[2].y, c.last[1], kTolerance);
  }
}

TEST_F(OverviewDraw, AnOverviewWithoutAZoomDrawsAtZoomOne) {
  // The overview cleared for a new level holds zoom 0 until its file is read.
  OverviewMapInfo& o = Spectator().m_Overview;
  o.origin[0] = 100.0f;
  auto draw = [&](float zoom) {
    o.zoom = zoom;
    host.ClearCalls();
    Spectator().DrawOverviewBackground();
    return Primitives();
  };
  const std::vector<DrawnPrimitive> one = draw(1.0f);
  ASSERT_EQ(one.size(), 48u);
  // The tile extents divide by the zoom, so 0 gives no finite size and -2 would turn the map
  // around. Both have to fall back to 1.
  for (const float zoom : {0.0f, -2.0f}) {
    SCOPED_TRACE(zoom);
    const std::vector<DrawnPrimitive> quads = draw(zoom);
    ASSERT_EQ(quads.size(), one.size());
    for (size_t i = 0; i < quads.size(); ++i)
      for (size_t v = 0; v < 4; ++v) {
        // Exact equality is intended: the fallback has to run the same arithmetic as a real zoom
        // of 1, so even rounding may not differ.
        EXPECT_EQ(quads[i].vertices[v].x, one[i].vertices[v].x) << i;
        EXPECT_EQ(quads[i].vertices[v].y, one[i].vertices[v].y) << i;
      }
  }
}

// ---- marker slots ----

TEST_F(OverviewDraw, VisibleEntitiesGetTheirIcons) {
  // The sprite handles are read through this reference while the table below is built, so they
  // must be loaded by then, and a case's icon is the handle itself rather than a file name.
  const CHudSpectator& s = Spectator();
  struct Case {
    const char* name;
    int type;
    int team, bomb, vip, solid;
    const char* model;
    int icon;  // 0: no marker
  } cases[] = {
      {"terrorist", 1, kTeamTerrorist, 0, 0, 3, "models/player.mdl", s.m_PlayerRedSprite},
      {"counter-terrorist", 1, kTeamCt, 0, 0, 3, nullptr, s.m_PlayerBlueSprite},
      {"spectator team", 1, kTeamSpectator, 0, 0, 3, nullptr, s.m_PlayerSprite},
      {"bomb carrier", 1, kTeamTerrorist, 1, 0, 3, nullptr, s.m_PlayerC4Sprite},
      {"VIP", 1, kTeamCt, 0, 1, 3, nullptr, s.m_PlayerVipSprite},
      {"bomb before VIP", 1, kTeamCt, 1, 1, 3, nullptr, s.m_PlayerC4Sprite},
      {"player with solid 0", 1, kTeamCt, 0, 0, 0, nullptr, 0},
      {"the bomb, any case", 0, 0, 0, 0, 0, "MODELS/W_C4.MDL", s.m_C4Sprite},
      {"the backpack", 0, 0, 0, 0, 0, "models/w_backpack.mdl", s.m_BackpackSprite},
      {"a hostage", 0, 0, 0, 0, 0, "models/hostageB.mdl", s.m_HostageSprite},
      {"a scientist", 0, 0, 0, 0, 0, "models/scientist.mdl", s.m_HostageSprite},
      {"anything else", 0, 0, 0, 0, 0, "models/w_ak47.mdl", 0},
      {"no model name", 0, 0, 0, 0, 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the table so that this case's marker lands in slot 0, the one inspected below.
    Spectator().ClearOverviewMarkers();
    ClientEntity& e = Player(5, 0, 0, 0);
    e.curState.solid = c.solid;
    PlayerHudInfo& info = g_PlayerHudInfo[5];
    // The player record outlives the loop's turn, so team, bomb and VIP are all written for each
    // case. Leaving one out would let the bomb carrier's flag leak into the VIP case.
    info.team = static_cast<std::int16_t>(c.team);
    info.hasBomb = c.bomb;
    info.isVip = c.vip;
    // The return value and the slot have to agree: a refused entity returns false and leaves slot
    // 0 with icon 0, a null entity and expiry 0.
    EXPECT_EQ(Spectator().NoteVisibleEntity(c.type, &e, c.model), c.icon != 0);
    const OverviewMarker& m = Spectator().m_Markers[0];
    EXPECT_EQ(m.icon, c.icon);
    EXPECT_EQ(m.entity, c.icon != 0 ? &e : nullptr);
    // Already past: it lasts until the next expiry pass.
    EXPECT_EQ(m.expiry, c.icon != 0 ? 9.0 : 0.0);
  }
  EXPECT_FALSE(Spectator().NoteVisibleEntity(1, nullptr, "models/player.mdl"));
  ClientEntity& stranger = Player(65, 0, 0, 0);
  EXPECT_FALSE(Spectator().NoteVisibleEntity(1, &stranger, nullptr)) << "no record past player 64";
}

TEST_F(OverviewDraw, The129thEntityOfAFrameGetsNoIcon) {
  // Sized once and not grown afterwards, because the markers hold the addresses of these elements.
  std::vector<ClientEntity> entities(129);
  for (int i = 0; i < 128; ++i)
    EXPECT_TRUE(Spectator().NoteVisibleEntity(0, &entities[i], "models/w_c4.mdl")) << i;
  EXPECT_FALSE(Spectator().NoteVisibleEntity(0, &entities[128], "models/w_c4.mdl"));
  EXPECT_FALSE(Spectator().AddOverviewMarker(1, nullptr, 20.0)) << "null marks a free slot";
  // The next frame's expiry frees them all.
  host.clientTime = 10.02f;
  Spectator().ExpireOverviewMarkers();
  EXPECT_TRUE(MarkedEntities().empty());
  EXPECT_TRUE(Spectator().NoteVisibleEntity(0, &entities[128], "models/w_c4.mdl"));
}

// The comparison is strict. At client time 10 the marker with expiry 10.0 stays and the one with
// 9.5 goes, and a freed slot has its icon cleared along with its entity.
TEST_F(OverviewDraw, MarkersExpireOnceTheirTimeHasPassed) {
  ClientEntity a{}, b{};
  Spectator().AddOverviewMarker(7, &a, 10.0);
  Spectator().AddOverviewMarker(8, &b, 9.5);
  Spectator().ExpireOverviewMarkers();  // client time 10
  EXPECT_EQ(MarkedEntities(), (std::vector<const ClientEntity*>{&a}));
  EXPECT_EQ(Spectator().m_Markers[1].icon, 0);
}

TEST_F(OverviewDraw, ADeadPlayerIsMarkedForTwoSeconds) {
  Player(3, 0, 0, 0);
  // Entity 4 exists and its index lies in the player range, so it can be refused only for not
  // being a player. The other indices in the list cover zero, an unused player number, numbers
  // beyond the players and a negative one.
  ClientEntity& thing = host.Entity(4);  // not a player
  for (int index : {0, 4, 9, 65, 255, -1}) Spectator().AddDeathMark(index);
  EXPECT_TRUE(MarkedEntities().empty());
  Spectator().AddDeathMark(3);
  ASSERT_EQ(MarkedEntities(), (std::vector<const ClientEntity*>{&host.Entity(3)}));
  EXPECT_EQ(Spectator().m_Markers[0].icon, Spectator().m_PlayerDeadSprite);
  // Marked at client time 10, so the expiry is 12: still there at 11.9, gone at 12.1.
  host.clientTime = 11.9f;
  Spectator().ExpireOverviewMarkers();
  EXPECT_EQ(MarkedEntities().size(), 1u);
  host.clientTime = 12.1f;
  Spectator().ExpireOverviewMarkers();
  EXPECT_TRUE(MarkedEntities().empty());
  (void)thing;
}

TEST_F(OverviewDraw, TheDeathNoticeMarksTheVictim) {
  Player(3, 0, 0, 0);
  // The second byte is the victim, so the mark has to land on entity 3 and not on entity 2. The
  // mark is made although no observer mode is set, unlike the entities offered through
  // HUD_AddEntity.
  std::vector<std::uint8_t> msg = {2, 3, 0};
  AppendString(msg, "ak47");
  EXPECT_EQ(host.SendMessage("DeathMsg", msg), 1);
  ASSERT_EQ(MarkedEntities(), (std::vector<const ClientEntity*>{&host.Entity(3)}));
  EXPECT_EQ(Spectator().m_Markers[0].icon, Spectator().m_PlayerDeadSprite);
  EXPECT_EQ(Spectator().m_Markers[0].expiry, 12.0);
}

TEST_F(OverviewDraw, EntitiesOfferedWhileObservingAreNoted) {
  Player(2, 0, 0, 0);
  g_PlayerHudInfo[2].team = kTeamCt;
  // The return value is 1 whether or not a marker is made: noting the entity is a side effect and
  // must not keep the engine from adding it.
  EXPECT_EQ(HUD_AddEntity(1, &host.Entity(2), "models/player.mdl"), 1);
  EXPECT_TRUE(MarkedEntities().empty()) << "not observing";
  g_ObserverMode = 5;
  EXPECT_EQ(HUD_AddEntity(1, &host.Entity(2), "models/player.mdl"), 1);
  ASSERT_EQ(MarkedEntities(), (std::vector<const ClientEntity*>{&host.Entity(2)}));
  EXPECT_EQ(Spectator().m_Markers[0].icon, Spectator().m_PlayerBlueSprite);
}

TEST_F(OverviewDraw, MarkersExpireEveryFrameWhetherTheMapIsShownOrNot) {
  Player(3, 0, 0, 0);
  Spectator().AddDeathMark(3);
  // Past the mark's expiry of 12. Were expiry tied to drawing the map, marks made during normal
  // play would keep their slots and entity pointers until the map was next opened.
  host.clientTime = 13.0f;
  HUD_DrawNormalTriangles();  // not observing
  EXPECT_TRUE(MarkedEntities().empty());
  EXPECT_TRUE(Primitives().empty());
}

TEST_F(OverviewDraw, TheInsetMapDrawsTheIconsTheMainViewDidNot) {
  // Free chase with the map in the inset: the main view's pass leaves the
  // frame's icons to the inset's pass, which draws and then expires them.
  g_ObserverMode = 2;
  SetInset(4);
  ClientEntity bomb{};
  // A noted entity's expiry already lies in the past, so a single expiry pass removes it. That is
  // why the main view's pass must not run one while the inset has yet to draw.
  ASSERT_TRUE(Spectator().NoteVisibleEntity(0, &bomb, "models/w_c4.mdl"));
  // Cycle 0 is the main view's pass and cycle 1 the inset's. Both passes of a frame go through
  // HUD_DrawNormalTriangles.
  Spectator().m_DrawCycle = 0;
  HUD_DrawNormalTriangles();
  EXPECT_TRUE(Primitives().empty());
  EXPECT_EQ(MarkedEntities().size(), 1u);
  Spectator().m_DrawCycle = 1;
  HUD_DrawNormalTriangles();
  size_t icons = 0;
  for (const DrawnPrimitive& p : Primitives()) icons += p.sprite == "sprites/ic4.spr";
  EXPECT_EQ(icons, 1u);
  EXPECT_TRUE(MarkedEntities().empty());
}

TEST_F(OverviewDraw, WithTheMapInBothPassesTheMainViewKeepsTheNames) {
  g_ObserverMode = 5;
  SetInset(4);
  SetPitch(0.0f);
  Player(2, 100, 50, 0);
  ASSERT_TRUE(Spectator().NoteVisibleEntity(1, &host.Entity(2), "models/player.mdl"));
  auto icons = [&]() {
    size_t n = 0;
    for (const DrawnPrimitive& p : Primitives()) n += p.sprite == "sprites/iplayer.spr";
    return n;
  };
  // The two eyes differ so that the player projects to different screen points. If the inset's
  // pass rewrote the names, x and y would change and the comparison below would catch it.
  const float mainEye[3] = {0, 0, 1000}, insetEye[3] = {500, 0, 300}, down[3] = {90, 0, 0};
  host.SetView(mainEye, down);
  Spectator().m_DrawCycle = 0;
  HUD_DrawNormalTriangles();
  EXPECT_EQ(icons(), 1u);
  // A copy, not a reference: it has to keep the main pass's values while the second pass runs, or
  // the check would compare the array with itself.
  const OverviewNamePosition name = Spectator().m_NamePositions[2];
  ASSERT_EQ(name.z, 1.0f);

  host.ClearCalls();
  host.SetView(insetEye, down);
  Spectator().m_DrawCycle = 1;
  HUD_DrawNormalTriangles();
  EXPECT_EQ(icons(), 1u) << "the frame's icon is still there for the inset";
  EXPECT_EQ(Spectator().m_NamePositions[2].x, name.x);
  EXPECT_EQ(Spectator().m_NamePositions[2].y, name.y);
  EXPECT_EQ(Spectator().m_NamePositions[2].z, 1.0f);
  EXPECT_TRUE(MarkedEntities().empty());
}

// ---- temporary entities ----

class OverviewTempEntities : public OverviewFixture {
 protected:
  // The engine's records: a list of heap records the test frees when the
  // engine lets them go, so that a read of one afterwards is caught.
  TempEntity* NewPuff(float x, float y) {
    // Each record has its own heap block, so its address stays fixed when the vector grows, which
    // the active list and the markers rely on.
    records.push_back(std::make_unique<TempEntity>());
    TempEntity* te = records.back().get();
    te->flags = 0x40000;  // not drawn: the update touches nothing else
    te->dieTime = 30.0f;
    te->entity.origin[0] = x;
    te->entity.origin[1] = y;
    // Pushed at the head, so the active list runs from the newest puff to the oldest.
    te->next = active;
    active = te;
    return te;
  }
  // Takes the record off the active list without freeing it. Walking the links themselves rather
  // than the records lets the head be removed like any other entry.
  void Unlink(TempEntity* te) {
    for (TempEntity** p = &active; *p != nullptr; p = &(*p)->next)
      if (*p == te) {
        *p = te->next;
        break;
      }
  }
  // Frees the record but leaves its empty slot in the vector. The record has to be off the active
  // list first, because the next update walks that list.
  void Release(TempEntity* te) {
    for (auto& r : records)
      if (r.get() == te) r.reset();
  }
  void Update(double clientTime) {
    host.clientTime = static_cast<float>(clientTime);
    // Receives the records that die in this update and is then dropped. They still belong to the
    // records vector, so nothing is lost.
    TempEntity* freeList = nullptr;
    HUD_TempEntUpdate(0.1, clientTime, 800.0, &freeList, &active, nullptr, nullptr);
  }
  // Icons drawn with the puff sprite, shown in the map mode.
  int DrawnPuffs() {
    // Mode 5 shows the map in the main view, so one call both draws the markers and reads the
    // entity behind each of them.
    g_ObserverMode = 5;
    host.ClearCalls();
    HUD_DrawNormalTriangles();
    int n = 0;
    for (const DrawnPrimitive& p : Primitives()) n += p.sprite == "sprites/puff.spr";
    return n;
  }

  std::vector<std::unique_ptr<TempEntity>> records;
  TempEntity* active = nullptr;
};

TEST_F(OverviewTempEntities, APuffIsHeldOnlyWhileTheEngineKeepsItActive) {
  const int icon = g_Engine.LoadSprite("sprites/puff.spr");
  TempEntity* kept = NewPuff(100, 100);
  TempEntity* expired = NewPuff(200, 200);
  TempEntity* taken = NewPuff(300, 300);
  // Expiry 24 lies well beyond the times used here, so a marker that disappears was dropped
  // because its record left the active list and not because its time ran out.
  for (TempEntity* te : {kept, expired, taken})
    ASSERT_TRUE(Spectator().AddOverviewMarker(icon, &te->entity, 24.0));
  Update(10.0);
  EXPECT_EQ(MarkedEntities().size(), 3u);

  // One dies and the update hands it back to the engine; the engine takes
  // another off its list itself.
  expired->dieTime = 10.5f;
  Unlink(taken);
  Update(11.0);
  EXPECT_EQ(MarkedEntities(), (std::vector<const ClientEntity*>{&kept->entity}));
  // Freed before drawing on purpose: if a marker still pointed at either record, DrawnPuffs would
  // read freed memory instead of just counting wrong.
  Release(expired);
  Release(taken);
  EXPECT_EQ(DrawnPuffs(), 1);

  // A level change empties the list: nothing is held.
  active = nullptr;
  Update(11.1);
  EXPECT_TRUE(MarkedEntities().empty());
  Release(kept);
  EXPECT_EQ(DrawnPuffs(), 0);
}

TEST_F(OverviewTempEntities, PlayersAreNotHeldByTheTemporaryList) {
  Player(3, 0, 0, 0);
  Spectator().AddDeathMark(3);
  // The list holds no record for the player's entity, yet its mark stays: dropping markers that
  // are absent from the list applies to temporary entities alone.
  Update(10.0);  // an empty list
  EXPECT_EQ(MarkedEntities().size(), 1u);
}

TEST_F(OverviewTempEntities, TheSmokeCloudsFirstPuffIsOnTheMapForFourteenSeconds) {
  g_Hud.m_GasPuffSprite = g_Engine.LoadSprite("sprites/puff.spr");
  host.clientTime = 100.0f;
  EventArgs args{};
  args.origin[2] = 10.0f;
  EV_Handle_createsmoke(&args);
  // The cloud spawns 20 puffs but takes a single marker slot, for the first one. Its expiry is the
  // client time 100 plus 14 seconds.
  ASSERT_EQ(Host_Effects().spawned.size(), 20u);
  const TempEntity* first = Host_Effects().spawned[0];
  ASSERT_EQ(MarkedEntities(), (std::vector<const ClientEntity*>{&first->entity}));
  EXPECT_EQ(Spectator().m_Markers[0].icon, g_Hud.m_GasPuffSprite);
  EXPECT_EQ(Spectator().m_Markers[0].expiry, 114.0);
  EXPECT_TRUE(Spectator().m_MarkerTemporary[0]);

  Spectator().ClearOverviewMarkers();
  // With no allocation left the event gets no puff to point at, so it must add no marker rather
  // than one with a null entity.
  Host_Effects().allocationsLeft = 0;
  EV_Handle_createsmoke(&args);
  EXPECT_TRUE(MarkedEntities().empty()) << "no puff, no icon";
}

// ---- icons, height lines, names and the cone ----

TEST_F(OverviewDraw, APlayerIconWithItsHeightLine) {
  SetPitch(45.0f);  // q = 0.5
  Spectator().m_Overview.layerHeight[0] = 40.0f;
  g_Hud.m_HudColor = 0x336699;
  Player(2, 100, 200, 300, 90.0f);  // facing +y: right is +x
  ClientEntity bomb{};
  bomb.origin[0] = 50.0f;
  Spectator().AddOverviewMarker(Spectator().m_PlayerRedSprite, &host.Entity(2), 20.0);
  Spectator().AddOverviewMarker(Spectator().m_C4Sprite, &bomb, 20.0);
  host.ClearCalls();
  Spectator().DrawOverviewMarkers();
  const std::vector<DrawnPrimitive> p = Primitives();
  ASSERT_EQ(p.size(), 4u);

  EXPECT_EQ(p[0].sprite, "sprites/iplayerred.spr");
  EXPECT_EQ(p[0].renderMode, 2);
  EXPECT_EQ(p[0].color, (std::vector<double>{1, 1, 1, 1}));
  // The icon reaches 64 units from its centre (100, 200), and its first corner is forward plus
  // right: +y and +x at yaw 90, hence (164, 264). The height is 300 x 0.5 = 150.
  ExpectVertex(p[0].vertices[0], 1, 0, 164, 264, 150);
  ExpectVertex(p[0].vertices[1], 0, 0, 164, 136, 150);
  ExpectVertex(p[0].vertices[2], 0, 1, 36, 136, 150);
  ExpectVertex(p[0].vertices[3], 1, 1, 36, 264, 150);

  // Two crossed quads from the player (its height halved) down to the layer.
  for (int i : {1, 2}) {
    EXPECT_EQ(p[i].sprite, "sprites/laserbeam.spr");
    EXPECT_EQ(p[i].renderMode, 5);
    ASSERT_EQ(p[i].color.size(), 4u);
    // Divided in float and then widened, as a stored float colour would be. A division in double
    // would give a slightly different 0.2 for 0x33 and fail the exact comparison.
    EXPECT_EQ(p[i].color[0], static_cast<double>(0x33 / 255.0f));
    EXPECT_EQ(p[i].color[1], static_cast<double>(0x66 / 255.0f));
    EXPECT_EQ(p[i].color[2], static_cast<double>(0x99 / 255.0f));
    EXPECT_EQ(p[i].color[3], static_cast<double>(0.3f));
  }
  // The line's quads reach 4 units from the player along each axis, one along either diagonal.
  // They run from 149.5, just under the icon at 150, down to the layer at 40 x 0.5 = 20.
  ExpectVertex(p[1].vertices[0], 1, 0, 104, 204, 149.5);
  ExpectVertex(p[1].vertices[1], 0, 0, 96, 196, 149.5);
  ExpectVertex(p[1].vertices[2], 0, 1, 96, 196, 20);
  ExpectVertex(p[1].vertices[3], 1, 1, 104, 204, 20);
  ExpectVertex(p[2].vertices[0], 1, 0, 96, 204, 149.5);
  ExpectVertex(p[2].vertices[1], 0, 0, 104, 196, 149.5);

  // The bomb: its icon only, facing yaw 0 (right is -y).
  EXPECT_EQ(p[3].sprite, "sprites/ic4.spr");
  ExpectVertex(p[3].vertices[0], 1, 0, 114, -64, 0);
}

TEST_F(OverviewDraw, NamePositionsStartOffScreenAndFollowThePlayersInView) {
  // Looks at a newly constructed element rather than the fixture's, so the starting values are
  // those of construction. A negative z means the name is not to be shown.
  for (const OverviewNamePosition& n : CHudSpectator().m_NamePositions) EXPECT_LT(n.z, 0.0f);

  // The eye 1000 above the map looking down; one player in view, one above the eye.
  const float eye[3] = {0, 0, 1000}, down[3] = {90, 0, 0};
  host.SetView(eye, down);
  SetPitch(0.0f);  // heights kept: q = 1
  Player(1, 100, 50, 0);
  Player(7, 0, 0, 2000);
  // A visible position left over from an earlier frame. Drawing has to turn it negative again once
  // the player is behind the eye, or the name would hang at its old place.
  Spectator().m_NamePositions[7] = {1, 2, 1};
  Spectator().AddOverviewMarker(Spectator().m_PlayerSprite, &host.Entity(1), 20.0);
  Spectator().AddOverviewMarker(Spectator().m_PlayerSprite, &host.Entity(7), 20.0);
  Spectator().DrawOverviewMarkers();

  auto project = [&](float x, float y, float z, float* sx, float* sy) {
    const float world[3] = {x, y, z};
    float screen[3];
    // The projection yields -1 to 1 with y upwards and returns 0 for a point in front of the eye.
    // The lines after it map that to 640 x 480 with y downwards.
    ASSERT_EQ(g_Engine.TriangleApi->WorldToScreen(world, screen), 0);
    *sx = (screen[0] + 1.0f) * 640 * 0.5f;
    *sy = (1.0f - screen[1]) * 480 * 0.5f;
  };
  float x, y, ox, oy;
  project(100, 50, 0, &x, &y);
  // The player's position moved 32 units along both axes. The screen distance between the two
  // points is how far below the player the name is placed, so it shrinks and grows with the map's
  // scale.
  project(132, 82, 0, &ox, &oy);
  const OverviewNamePosition& n = Spectator().m_NamePositions[1];
  EXPECT_FLOAT_EQ(n.x, x);
  EXPECT_FLOAT_EQ(n.y, y + std::hypot(ox - x, oy - y));
  EXPECT_EQ(n.z, 1.0f);
  // At the screen's centre a wrong sign or scale in x would go unnoticed, so the player must be
  // seen to project elsewhere.
  EXPECT_NE(n.x, 320.0f) << "off the centre";
  EXPECT_LT(Spectator().m_NamePositions[7].z, 0.0f) << "behind the eye";
  for (int i = 2; i <= kOverviewPlayers; ++i) {
    if (i != 7) {
      EXPECT_LT(Spectator().m_NamePositions[i].z, 0.0f) << i;
    }
  }
}

TEST_F(OverviewDraw, TheConeOfAFreeRoamingCamera) {
  SetPitch(45.0f);  // q = 0.5
  g_ObserverMode = 3;
  const float sim[3] = {10, 20, 30};
  std::memcpy(g_ViewSimOrigin, sim, sizeof(sim));
  g_ViewClientAngles[0] = 30.0f;  // the cone lies flat whatever the pitch
  g_ViewClientAngles[1] = 90.0f;
  // The cone needs both an active inset and the console variable set. Each of the last two cases
  // turns off one of them.
  struct Case {
    const char* name;
    int inset;
    const char* cone;
    bool drawn;
  } cases[] = {
      {"inset on", 1, "1", true},
      {"inset off", 0, "1", false},
      {"cone off", 1, "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetInset(c.inset);
    host.SetCvar("spec_drawcone_internal", c.cone);
    host.ClearCalls();
    Spectator().DrawOverviewMarkers();
    const std::vector<DrawnPrimitive> p = Primitives();
    ASSERT_EQ(p.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    EXPECT_EQ(p[0].type, 0);
    EXPECT_EQ(p[0].sprite, "sprites/camera.spr");
    EXPECT_EQ(p[0].renderMode, 5);
    EXPECT_EQ(p[0].color[3], 1.0);
    // Each edge is 512 long and lies 45 degrees off the yaw, which makes about 362 units along
    // both axes. At yaw 90 the left corner is (10 - d, 20 + d). The height is 30 x 0.5 = 15.
    const double d = 512.0 * std::sqrt(0.5);
    ExpectVertex(p[0].vertices[0], 0, 0, 10 - d, 20 + d, 15);
    ExpectVertex(p[0].vertices[1], 0, 1, 10, 20, 15);
    ExpectVertex(p[0].vertices[2], 1, 1, 10 + d, 20 + d, 15);
    EXPECT_EQ(host.Calls("SetRenderMode").back().args[0], HostInt(0));
  }
}

// The observed player's camera from the views: in his eyes, or behind him
// by cl_chasedist (an empty world: nothing stops the camera).
class OverviewCone : public OverviewFixture {
 protected:
  void SetUp() override {
    OverviewFixture::SetUp();
    // Saved after the base set-up and put back before the base tear-down, since this global
    // pointer is redirected to a variable belonging to the case's own host.
    savedChaseDist_ = g_ViewSettings.chaseDist;
    g_ViewSettings.chaseDist =
        reinterpret_cast<ConsoleVariable*>(host.SetCvar("cl_chasedist", "112"));
    // The chase state and last angles are globals shared by the cases of one process, so a
    // distance or angle left by an earlier one would shift the expected camera.
    g_ObserverView = ObserverViewState();
    for (float& v : g_ViewLastAngles) v = 0.0f;
    SetPitch(45.0f);  // q = 0.5
    ClientEntity& target = Player(3, 100, 200, 0, 90.0f);
    target.angles[0] = 5.0f;  // a model pitch: the eyes look 15 degrees up
    g_ObserverTarget = 3;
    g_ObserverTarget2 = 0;
    g_ViewClientAngles[0] = 30.0f;
    g_ViewClientAngles[1] = 180.0f;
  }
  void TearDown() override {
    g_ViewSettings.chaseDist = savedChaseDist_;
    g_ObserverView = ObserverViewState();
    for (float& v : g_ViewLastAngles) v = 0.0f;
    g_ObserverTarget = 0;
    OverviewFixture::TearDown();
  }

  // The cone drawn from a camera at eye looking along yaw, heights scaled by q.
  static void ExpectCone(const DrawnPrimitive& p, const double (&eye)[3], double yaw, double q) {
    EXPECT_EQ(p.type, 0);
    EXPECT_EQ(p.sprite, "sprites/camera.spr");
    ASSERT_EQ(p.vertices.size(), 3u);
    const double rad = 3.14159265358979323846 / 180.0;
    const double a = (yaw + 45.0) * rad, b = (yaw - 45.0) * rad;
    ExpectVertex(p.vertices[0], 0, 0, eye[0] + 512 * std::cos(a), eye[1] + 512 * std::sin(a),
                 eye[2] * q);
    ExpectVertex(p.vertices[1], 0, 1, eye[0], eye[1], eye[2] * q);
    ExpectVertex(p.vertices[2], 1, 1, eye[0] + 512 * std::cos(b), eye[1] + 512 * std::sin(b),
                 eye[2] * q);
  }

  HostWorld world_;
  ConsoleVariable* savedChaseDist_ = nullptr;
};

TEST_F(OverviewCone, InTheEyesAndBehindThePlayer) {
  const double rad = 3.14159265358979323846 / 180.0;
  // Free chase: the client's angles (pitch 30, yaw 180) back the camera away
  // from the eyes, 28 above the origin; locked chase: the player's own angles
  // (his model pitch negated, yaw 90).
  const double freeEye[3] = {100 + 112 * std::cos(30 * rad), 200, 28 + 112 * std::sin(30 * rad)};
  // Backing away from a view tilted 5 degrees up lowers the camera: y is 200 - 111.6 = 88.4 and z
  // is 28 - 9.8 = 18.2. The free camera looks 30 degrees down and so rises instead, to 28 + 56 =
  // 84. Both heights are halved when drawn.
  const double lockedEye[3] = {100, 200 - 112 * std::cos(5 * rad), 28 - 112 * std::sin(5 * rad)};
  const double inEye[3] = {100, 200, 28};
  struct Case {
    const char* name;
    // The two numberings differ. For the main view 1 is locked chase, 2 free chase, 4 in-eye and 5
    // or 6 the map; for the inset in-eye is 3 and the map 4 or 5, because the inset has no number
    // for free roaming.
    int mode, inset;
    const double* eye;
    double yaw;
  } cases[] = {
      {"in-eye main view, map inset", 4, 4, inEye, 90},
      {"map main view, in-eye inset", 5, 3, inEye, 90},
      {"free chase main view, map inset", 2, 4, freeEye, 180},
      {"map main view, free chase inset", 6, 2, freeEye, 180},
      {"map main view, locked chase inset", 5, 1, lockedEye, 90},
      {"locked chase main view, map inset", 1, 5, lockedEye, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_ObserverMode = c.mode;
    SetInset(c.inset);
    host.ClearCalls();
    Spectator().DrawOverviewMarkers();
    const std::vector<DrawnPrimitive> p = Primitives();
    ASSERT_EQ(p.size(), 1u);
    ExpectCone(p[0], {c.eye[0], c.eye[1], c.eye[2]}, c.yaw, 0.5);
  }
}

TEST_F(OverviewCone, DrawingItLeavesTheChaseCamerasAsTheViewLeftThem) {
  // The director's cameras turn and back away per call: the cone must not
  // move them a second time in the frame, nor take the chase reset the view
  // has yet to see.
  Spectator().m_AutoDirector =
      reinterpret_cast<ConsoleVariable*>(host.SetCvar("spec_autodirector_internal", "1"));
  Player(1, -300, 0, 0);  // the local player
  struct Case {
    const char* name;
    int target;
  } cases[] = {
      {"the automatic director's camera", 3},
      {"the server director's camera on the local player", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_ObserverTarget = c.target;
    g_ObserverMode = 5;
    SetInset(1);
    // Set again for each case with values that a further camera step would disturb: a distance of
    // 50 short of the 112 in cl_chasedist, a nonzero frame time, a pending reset and last angles
    // away from the target's.
    g_ObserverView = ObserverViewState();
    g_ObserverView.frameTime = 0.1f;
    g_ObserverView.chaseDistance = 50.0f;
    g_ObserverView.chaseReset = true;
    const float last[3] = {10.0f, 20.0f, 0.0f};
    std::memcpy(g_ViewLastAngles, last, sizeof(last));
    host.ClearCalls();
    Spectator().DrawOverviewMarkers();
    // Shows that the cone was really computed and drawn. Without it, untouched state would prove
    // nothing.
    ASSERT_EQ(Primitives().size(), 1u);
    EXPECT_TRUE(g_ObserverView.chaseReset);
    EXPECT_EQ(g_ObserverView.chaseDistance, 50.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_ViewLastAngles[i], last[i]) << i;
  }
}

// ---- gl_clear ----

TEST_F(OverviewDraw, GlClearIsForcedWhileTheMapIsShownAndRestoredTheFrameAfter) {
  host.SetCvar("gl_clear", "2");
  auto frame = [&](int mode) {
    g_ObserverMode = mode;
    Spectator().m_DrawCycle = 0;
    HUD_DrawNormalTriangles();
    // Returned as a copy, since the variable's text can be replaced by the next frame or SetCvar.
    return std::string(host.FindCvar("gl_clear")->string);
  };
  EXPECT_EQ(frame(2), "2");
  EXPECT_EQ(frame(5), "1");
  // A change made while the map is up does not replace the saved value: leaving the map brings
  // back the 2 from before it appeared, not this 1.
  host.SetCvar("gl_clear", "1");
  EXPECT_EQ(frame(6), "1");
  EXPECT_EQ(frame(2), "2") << "the value saved when the map appeared";
  EXPECT_EQ(frame(2), "2");
  // The saved value has been used up by now, so a later setting has to survive further frames
  // without the map.
  host.SetCvar("gl_clear", "0");
  EXPECT_EQ(frame(2), "0") << "restored once only";
}

TEST_F(OverviewDraw, GlClearStaysForcedAcrossBothPassesOfAFrame) {
  host.SetCvar("gl_clear", "0");
  struct Case {
    const char* name;
    int mode, inset;
  } cases[] = {
      {"the map in the main view, a chase inset", 5, 1},
      {"a chase main view, the map in the inset", 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_ObserverMode = c.mode;
    SetInset(c.inset);
    // Four passes make two whole frames, main view then inset. In the second case pass 2 matters
    // most: a chase view drawn between two map passes must not restore the variable, or it would
    // flip within each frame.
    for (int pass = 0; pass < 4; ++pass) {
      Spectator().m_DrawCycle = pass % 2;
      HUD_DrawNormalTriangles();
      // The first pass is not checked, because in the second case it draws the chase view before
      // the map has appeared at all.
      if (pass > 0) {
        EXPECT_STREQ(host.FindCvar("gl_clear")->string, "1") << "pass " << pass;
      }
    }
    // Leaving observer mode ends the forcing at the next call, which also puts the variable back
    // to 0 for the next case.
    g_ObserverMode = 0;
    HUD_DrawNormalTriangles();
    EXPECT_STREQ(host.FindCvar("gl_clear")->string, "0");
  }
}

}  // namespace
