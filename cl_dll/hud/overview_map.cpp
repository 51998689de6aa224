// The spectator's overview map: overviews/<map>.txt, the tiled map image, the
// icons of players and objects with their height lines, the death marks, the
// observed camera as a cone and the screen positions of the player names that
// CHudSpectator::Draw writes. The engine draws it in HUD_DrawNormalTriangles.
// Marker slots hold entity pointers for at most a frame, except the death
// marks (players, which the engine keeps) and the temporary entities the
// temporary-entity update vouches for every frame.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "hud_manager.h"
#include "observer_hud.h"
#include "observer_state.h"
#include "observer_view.h"
#include "player_hud_info.h"
#include "prediction_helpers.h"
#include "safe_path.h"
#include "str_util.h"
#include "vec_math.h"
#include "view.h"

namespace {

constexpr int kTokenSize = 4096;  // what the engine's tokenizer may write
constexpr int kFileNameSize = 255;
constexpr int kLevelFolderLength = 5;     // "maps/"
constexpr int kLevelExtensionLength = 4;  // ".bsp"
constexpr int kLoadFileMode = 5;

constexpr int kEntityPlayer = 1;  // HUD_AddEntity's type of a player

constexpr int kModeChaseFree = 2;
constexpr int kModeRoaming = 3;
constexpr int kModeInEye = 4;
constexpr int kModeMapFree = 5;
constexpr int kModeMapChase = 6;
constexpr int kInsetChaseFree = 2;
constexpr int kInsetInEye = 3;
constexpr int kInsetMapFree = 4;

constexpr int kRenderNormal = 0;
constexpr int kRenderTransTexture = 2;
constexpr int kRenderTransAdd = 5;
constexpr int kCullNone = 1;
constexpr int kTriangles = 0;
constexpr int kQuads = 2;

constexpr float kIconHalfSize = 64.0f;
constexpr float kLineHalfWidth = 4.0f;
constexpr float kNameOffset = 32.0f;
constexpr float kConeLength = 512.0f;
constexpr float kConeHalfAngle = 45.0f;
constexpr double kDeathMarkSeconds = 2.0;

// Reads the next token; false at the end of the text.
bool NextToken(char*& data, char* token) {
  token[0] = '\0';
  if (data == nullptr) return false;
  data = g_Engine.ParseToken(data, token);
  return data != nullptr || token[0] != '\0';
}

bool Is(const char* token, const char* keyword) { return Str_CompareNoCase(token, keyword) == 0; }

float Number(const char* text) { return static_cast<float>(std::atof(text)); }

// Whether the overview is drawn in the pass the engine renders now: the main
// view (draw cycle 0) in the map modes, the inset (1) in the map inset modes.
bool ShownInPass(int drawCycle) {
  if (g_ObserverMode == 0) return false;
  if (drawCycle == 0) return g_ObserverMode == kModeMapFree || g_ObserverMode == kModeMapChase;
  if (drawCycle == 1) return Spectator_InsetMode() >= kInsetMapFree;
  return true;
}

// Whether the inset's pass of this frame draws it: the inset is rendered
// whenever the inset mode is not 0.
bool ShownInInset() { return g_ObserverMode != 0 && Spectator_InsetMode() >= kInsetMapFree; }

// Whether some pass of this frame draws it.
bool ShownInFrame() {
  return ShownInInset() || g_ObserverMode == kModeMapFree || g_ObserverMode == kModeMapChase;
}

void Vertex(const TriangleApi* tri, float u, float v, float x, float y, float z) {
  const float point[3] = {x, y, z};
  tri->SetTexCoord(u, v);
  tri->AddVertexV(point);
}

// The screen point of a world point; false behind the camera.
bool ToScreen(const float* world, float* x, float* y) {
  float screen[3] = {};
  if (g_Engine.TriangleApi->WorldToScreen(world, screen) != 0) return false;
  *x = (screen[0] + 1.0f) * static_cast<float>(g_Hud.m_ScreenInfo.width) * 0.5f;
  *y = (1.0f - screen[1]) * static_cast<float>(g_Hud.m_ScreenInfo.height) * 0.5f;
  return true;
}

}  // namespace

// Returns false, with the defaults (and what was read before a parse error)
// in m_Overview, when the level has no overview file or the file is broken.
bool CHudSpectator::LoadOverviewFile() {
  m_Overview = OverviewMapInfo{};
  m_Overview.insetX = 4;
  m_Overview.insetY = 4;
  m_Overview.insetHeight = 180;
  m_Overview.insetWidth = 240;
  m_Overview.zoom = 1.0f;
  const char* level = g_Engine.GetLevelName();
  if (level == nullptr) level = "";
  Str_CopyBounded(m_Overview.mapName, level, sizeof(m_Overview.mapName));
  if (level[0] == '\0') return false;

  // The map part is the level name between "maps/" and ".bsp"; a name with no
  // room for one has no overview file.
  const int mapLength =
      static_cast<int>(std::strlen(level)) - kLevelFolderLength - kLevelExtensionLength;
  if (mapLength <= 0) {
    g_Engine.ConsolePrintf(
        "Level name %s has no map name. Using default values for overview mode.\n", level);
    return false;
  }
  char fileName[kFileNameSize];
  Str_Format(fileName, sizeof(fileName), "overviews/%.*s.txt", mapLength,
             level + kLevelFolderLength);
  char* text = g_Engine.LoadFile(fileName, kLoadFileMode, nullptr);
  if (text == nullptr) {
    g_Engine.ConsolePrintf("Couldn't open file %s. Using default values for overiew mode.\n",
                           fileName);
    return false;
  }

  char token[kTokenSize];
  char* data = text;
  bool ok = true;
  // Reads the block's "{"; false with the message when it is not there.
  auto openBlock = [&]() {
    if (NextToken(data, token) && Is(token, "{")) return true;
    g_Engine.ConsolePrintf("Error parsing overview file %s. (expected { )\n", fileName);
    return false;
  };
  // Reads the next key, or the value of one, inside a block; false with the
  // message at the end of the text.
  auto inBlock = [&]() {
    if (NextToken(data, token)) return true;
    g_Engine.ConsolePrintf("Error parsing overview file %s. (expected } )\n", fileName);
    return false;
  };
  auto unknown = [&]() {
    g_Engine.ConsolePrintf("Error parsing overview file %s. (%s unknown)\n", fileName, token);
    return false;
  };

  while (ok && NextToken(data, token)) {
    if (Is(token, "global")) {
      ok = openBlock();
      while (ok && (ok = inBlock()) && !Is(token, "}")) {
        if (Is(token, "zoom")) {
          if ((ok = inBlock())) {
            // A zoom of 0 or less would divide the map by zero: 1 stays.
            const float zoom = Number(token);
            if (zoom > 0.0f) m_Overview.zoom = zoom;
          }
        } else if (Is(token, "origin")) {
          for (int i = 0; ok && i < 3; ++i)
            if ((ok = inBlock())) m_Overview.origin[i] = Number(token);
        } else if (Is(token, "rotated")) {
          // A number beyond the int range still means rotated.
          if ((ok = inBlock())) m_Overview.rotated = Str_ParseInt(token, 1);
        } else if (Is(token, "inset")) {
          std::int32_t* fields[4] = {&m_Overview.insetX, &m_Overview.insetY, &m_Overview.insetWidth,
                                     &m_Overview.insetHeight};
          for (int i = 0; ok && i < 4; ++i)
            if ((ok = inBlock())) *fields[i] = Predict_FloatToInt(Number(token));
        } else {
          ok = unknown();
        }
      }
    } else if (Is(token, "layer")) {
      if (m_Overview.layerCount >= 1) {
        g_Engine.ConsolePrintf("Error parsing overview file %s. ( too many layers )\n", fileName);
        ok = false;
        break;
      }
      ok = openBlock();
      while (ok && (ok = inBlock()) && !Is(token, "}")) {
        if (Is(token, "image")) {
          if ((ok = inBlock()))
            Str_CopyBounded(m_Overview.layerImage[0], token, sizeof(m_Overview.layerImage[0]));
        } else if (Is(token, "height")) {
          if ((ok = inBlock())) m_Overview.layerHeight[0] = Number(token);
        } else {
          ok = unknown();
        }
      }
      if (ok) ++m_Overview.layerCount;
    }
  }
  g_Engine.FreeFile(text);
  if (!ok) return false;
  m_Zoom = m_Overview.zoom;
  for (int i = 0; i < 3; ++i) m_MapOrigin[i] = m_Overview.origin[i];
  return true;
}

void CHudSpectator::LoadOverviewSprite() {
  m_LayerModel = nullptr;
  if (m_Overview.layerCount <= 0) return;
  // The image name comes from a file the server may have sent.
  if (!UTIL_IsSafeRelativePath(m_Overview.layerImage[0])) {
    g_Engine.ConsolePrintf("Overview image %s rejected\n", m_Overview.layerImage[0]);
    return;
  }
  m_LayerModel = g_Engine.LoadMapSprite(m_Overview.layerImage[0]);
}

void CHudSpectator::LoadOverviewSprites() {
  m_PlayerSprite = g_Engine.LoadSprite("sprites/iplayer.spr");
  m_PlayerBlueSprite = g_Engine.LoadSprite("sprites/iplayerblue.spr");
  m_PlayerRedSprite = g_Engine.LoadSprite("sprites/iplayerred.spr");
  m_PlayerDeadSprite = g_Engine.LoadSprite("sprites/iplayerdead.spr");
  m_PlayerVipSprite = g_Engine.LoadSprite("sprites/iplayervip.spr");
  m_PlayerC4Sprite = g_Engine.LoadSprite("sprites/iplayerc4.spr");
  m_TileSprite = g_Engine.LoadSprite("sprites/tile.spr");
  m_BeamSprite = g_Engine.LoadSprite("sprites/laserbeam.spr");
  m_CameraSprite = g_Engine.LoadSprite("sprites/camera.spr");
  m_C4Sprite = g_Engine.LoadSprite("sprites/ic4.spr");
  m_BackpackSprite = g_Engine.LoadSprite("sprites/ibackpack.spr");
  m_HostageSprite = g_Engine.LoadSprite("sprites/ihostage.spr");
}

void CHudSpectator::ClearOverviewMarkers() {
  for (int i = 0; i < kOverviewMarkers; ++i) {
    m_Markers[i] = OverviewMarker{};
    m_MarkerTemporary[i] = false;
  }
}

bool CHudSpectator::NoteVisibleEntity(int type, ClientEntity* entity, const char* modelName) {
  if (entity == nullptr) return false;
  int icon = 0;
  if (type == kEntityPlayer) {
    if (entity->curState.solid == 0) return false;
    // Bounded: the records end at player 64.
    if (entity->index < 1 || entity->index > kMaxPlayers) return false;
    const PlayerHudInfo& info = g_PlayerHudInfo[entity->index];
    if (info.hasBomb != 0)
      icon = m_PlayerC4Sprite;
    else if (info.isVip != 0)
      icon = m_PlayerVipSprite;
    else if (info.team == kTeamTerrorist)
      icon = m_PlayerRedSprite;
    else if (info.team == kTeamCt)
      icon = m_PlayerBlueSprite;
    else
      icon = m_PlayerSprite;
  } else {
    if (modelName == nullptr) return false;
    if (Is(modelName, "models/w_c4.mdl"))
      icon = m_C4Sprite;
    else if (Is(modelName, "models/w_backpack.mdl"))
      icon = m_BackpackSprite;
    else if (Str_FindNoCase(modelName, "models/hostage") != nullptr ||
             Str_FindNoCase(modelName, "models/scientist") != nullptr)
      icon = m_HostageSprite;
    else
      return false;
  }
  // Already past: the icon lasts until the next expiry pass, so icons follow
  // the entities the engine offers each frame.
  return AddOverviewMarker(icon, entity, static_cast<double>(g_Engine.GetClientTime()) - 1.0);
}

// Returns false, storing nothing, without an entity or a free slot.
bool CHudSpectator::AddOverviewMarker(int icon, ClientEntity* entity, double expiry) {
  if (entity == nullptr) return false;  // a null entity marks a free slot
  for (int i = 0; i < kOverviewMarkers; ++i) {
    if (m_Markers[i].entity != nullptr) continue;
    m_Markers[i] = OverviewMarker{icon, entity, expiry};
    m_MarkerTemporary[i] = g_Engine.GetEntityByIndex(entity->index) != entity;
    return true;
  }
  return false;
}

void CHudSpectator::AddDeathMark(int playerIndex) {
  // Bounded: the index comes from the server's death message.
  if (playerIndex < 1 || playerIndex > kMaxPlayers) return;
  ClientEntity* entity = g_Engine.GetEntityByIndex(playerIndex);
  if (entity == nullptr || entity->player == 0) return;
  AddOverviewMarker(m_PlayerDeadSprite, entity,
                    static_cast<double>(g_Engine.GetClientTime()) + kDeathMarkSeconds);
}

void CHudSpectator::ExpireOverviewMarkers() {
  const double now = g_Engine.GetClientTime();
  for (int i = 0; i < kOverviewMarkers; ++i) {
    if (m_Markers[i].expiry >= now) continue;
    m_Markers[i] = OverviewMarker{};
    m_MarkerTemporary[i] = false;
  }
}

void CHudSpectator::ForgetLostTempEntities(const TempEntity* activeList) {
  for (int i = 0; i < kOverviewMarkers; ++i) {
    if (!m_MarkerTemporary[i] || m_Markers[i].entity == nullptr) continue;
    // Compared by address only: a record the engine let go is never read.
    bool active = false;
    for (const TempEntity* te = activeList; te != nullptr && !active; te = te->next)
      active = &te->entity == m_Markers[i].entity;
    if (active) continue;
    m_Markers[i] = OverviewMarker{};
    m_MarkerTemporary[i] = false;
  }
}

void CHudSpectator::DrawOverviewMap() {
  if (ShownInPass(m_DrawCycle)) {
    if (!m_GlClearForced) {
      m_SavedGlClear = g_Engine.GetCvarFloat("gl_clear");
      g_Engine.SetCvarString("gl_clear", "1");
      m_GlClearForced = true;
    }
    DrawOverviewBackground();
    DrawOverviewMarkers();
    // The frame's icons last until its last pass that draws them.
    if (m_DrawCycle != 0 || !ShownInInset()) ExpireOverviewMarkers();
    return;
  }
  // The other pass of this frame draws the map: gl_clear stays forced, and the
  // markers expire once they were drawn there.
  if (ShownInFrame()) return;
  if (m_GlClearForced) {
    g_Engine.SetCvarValue("gl_clear", m_SavedGlClear);
    m_GlClearForced = false;
  }
  // Every frame, so that slots never hold entities of frames long gone.
  ExpireOverviewMarkers();
}

void CHudSpectator::DrawOverviewBackground() {
  const TriangleApi* tri = g_Engine.TriangleApi;
  Model* tile = g_Engine.GetSpritePointer(m_TileSprite);
  int columns = 8;
  int rows = 6;
  if (m_LayerModel != nullptr) {
    // The image is cut into 4k x 3k frames.
    const int frames = Model_SpriteFrameCount(m_LayerModel);
    const int k = frames >= 12 ? static_cast<int>(std::sqrt(static_cast<double>(frames / 12))) : 0;
    columns = 4 * k;
    rows = 3 * k;
  }
  const float z = (90.0f - g_ViewAngles[0]) / 90.0f * m_Overview.layerHeight[0];
  tri->SetRenderMode(kRenderTransTexture);
  tri->SetCullMode(kCullNone);
  tri->SetColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  if (columns == 0 || rows == 0) return;

  // A cleared overview (before the level's file is read) has zoom 0, which
  // would put the tiles at infinity: it draws at zoom 1.
  const float zoom = m_Overview.zoom > 0.0f ? m_Overview.zoom : 1.0f;
  const float* origin = m_Overview.origin;
  const float s = zoom * 1.3333334f;
  int frame = 0;
  auto quad = [&](float x, float y, float stepX, float stepY, const float (&uv)[4][2]) {
    if (m_LayerModel != nullptr)
      tri->BindSpriteFrame(m_LayerModel, frame);
    else
      tri->BindSpriteFrame(tile, 0);
    ++frame;
    tri->BeginPrimitive(kQuads);
    Vertex(tri, uv[0][0], uv[0][1], x, y, z);
    Vertex(tri, uv[1][0], uv[1][1], x + stepX, y, z);
    Vertex(tri, uv[2][0], uv[2][1], x + stepX, y + stepY, z);
    Vertex(tri, uv[3][0], uv[3][1], x, y + stepY, z);
    tri->EndPrimitive();
    tri->SetRenderMode(kRenderNormal);
  };

  if (m_Overview.rotated != 0) {
    static constexpr float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float stepX = 8192.0f / zoom / static_cast<float>(columns);
    const float stepY = -(8192.0f / s) / static_cast<float>(rows);
    float y = 4096.0f / s + origin[1];
    for (int row = 0; row < rows; ++row, y += stepY) {
      float x = origin[0] - 4096.0f / zoom;
      for (int column = 0; column < columns; ++column, x += stepX) quad(x, y, stepX, stepY, kUv);
    }
  } else {
    // The image's rows run along the world's x axis.
    static constexpr float kUv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const float stepX = -(8192.0f / zoom) / static_cast<float>(columns);
    const float stepY = -(8192.0f / s) / static_cast<float>(rows);
    float x = 4096.0f / s + origin[0];
    for (int row = 0; row < rows; ++row, x += stepX) {
      float y = 4096.0f / zoom + origin[1];
      for (int column = 0; column < columns; ++column, y += stepY) quad(x, y, stepX, stepY, kUv);
    }
  }
}

void CHudSpectator::DrawOverviewMarkers() {
  const TriangleApi* tri = g_Engine.TriangleApi;
  const float q = (90.0f - g_ViewAngles[0]) / 90.0f;
  const float layerZ = q * m_Overview.layerHeight[0];
  const float lineR = static_cast<float>((g_Hud.m_HudColor >> 16) & 0xFF) / 255.0f;
  const float lineG = static_cast<float>((g_Hud.m_HudColor >> 8) & 0xFF) / 255.0f;
  const float lineB = static_cast<float>(g_Hud.m_HudColor & 0xFF) / 255.0f;
  tri->SetCullMode(kCullNone);
  // The names are drawn over the main view: the inset's projection leaves them.
  const bool names = m_DrawCycle != 1;
  if (names)
    for (OverviewNamePosition& name : m_NamePositions) name.z = -1.0f;

  for (const OverviewMarker& marker : m_Markers) {
    if (marker.icon == 0 || marker.entity == nullptr) continue;
    const ClientEntity& entity = *marker.entity;
    tri->BindSpriteFrame(g_Engine.GetSpritePointer(marker.icon), 0);
    tri->SetRenderMode(kRenderTransTexture);
    const Vec3 angles{entity.angles[0], entity.angles[1], entity.angles[2]};
    Vec3 forward, right;
    Math_AnglesToVectors(&angles, &forward, &right, nullptr);
    float o[3] = {entity.origin[0], entity.origin[1], entity.origin[2]};
    tri->BeginPrimitive(kQuads);
    tri->SetColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const float corners[4][4] = {{1, 0, 1, 1}, {0, 0, 1, -1}, {0, 1, -1, -1}, {1, 1, -1, 1}};
    for (const float* c : corners) {
      const float r = c[2] * kIconHalfSize, f = c[3] * kIconHalfSize;
      Vertex(tri, c[0], c[1], o[0] + r * right.x + f * forward.x,
             o[1] + r * right.y + f * forward.y, (o[2] + r * right.z + f * forward.z) * q);
    }
    tri->EndPrimitive();
    if (entity.player == 0) continue;

    // The height line from the player down (or up) to the map, two crossed quads.
    o[2] *= q;
    tri->SetRenderMode(kRenderTransAdd);
    tri->BindSpriteFrame(g_Engine.GetSpritePointer(m_BeamSprite), 0);
    tri->SetColor4f(lineR, lineG, lineB, 0.3f);
    for (const float side : {1.0f, -1.0f}) {
      const float dx = kLineHalfWidth * side, dy = kLineHalfWidth;
      tri->BeginPrimitive(kQuads);
      Vertex(tri, 1, 0, o[0] + dx, o[1] + dy, o[2] - q);
      Vertex(tri, 0, 0, o[0] - dx, o[1] - dy, o[2] - q);
      Vertex(tri, 0, 1, o[0] - dx, o[1] - dy, layerZ);
      Vertex(tri, 1, 1, o[0] + dx, o[1] + dy, layerZ);
      tri->EndPrimitive();
    }

    // Bounded: name positions exist for players 1..64 only.
    if (!names || entity.index < 1 || entity.index > kOverviewPlayers) continue;
    float x, y, offsetX = 0.0f, offsetY = 0.0f;
    if (!ToScreen(o, &x, &y)) continue;
    const float offset[3] = {o[0] + kNameOffset, o[1] + kNameOffset, o[2]};
    if (!ToScreen(offset, &offsetX, &offsetY)) {
      offsetX = x;
      offsetY = y;
    }
    const Vec3 d{offsetX - x, offsetY - y, 0.0f};
    m_NamePositions[entity.index] = OverviewNamePosition{x, y + Math_Length(&d), 1.0f};
  }

  if (Spectator_InsetMode() == 0 || SpectatorSetting(m_DrawCone) == 0.0f) return;
  const int inset = Spectator_InsetMode();
  float camera[3] = {};
  float cameraAngles[3] = {};
  // The cone only shows the camera: the chase cameras' state (distance, reset,
  // the director's last angles) is left as the view set it, so that drawing
  // the map neither turns nor backs the cameras a second time in a frame.
  const ObserverViewState viewState = g_ObserverView;
  float lastAngles[3];
  std::memcpy(lastAngles, g_ViewLastAngles, sizeof(lastAngles));
  if (inset == kInsetInEye || g_ObserverMode == kModeInEye) {
    V_ComputeInEyeView(g_ObserverTarget, camera, cameraAngles);
  } else if (inset == kInsetChaseFree || g_ObserverMode == kModeChaseFree) {
    V_ComputeChaseView(g_ObserverTarget, g_ViewClientAngles, camera, cameraAngles);
  } else if (g_ObserverMode == kModeRoaming) {
    for (int i = 0; i < 3; ++i) {
      camera[i] = g_ViewSimOrigin[i];
      cameraAngles[i] = g_ViewClientAngles[i];
    }
  } else {
    V_ComputeChaseView(g_ObserverTarget, nullptr, camera, cameraAngles);
  }
  g_ObserverView = viewState;
  std::memcpy(g_ViewLastAngles, lastAngles, sizeof(lastAngles));
  cameraAngles[0] = 0.0f;
  tri->SetRenderMode(kRenderTransAdd);
  tri->BindSpriteFrame(g_Engine.GetSpritePointer(m_CameraSprite), 0);
  tri->SetColor4f(lineR, lineG, lineB, 1.0f);
  const Vec3 angles{cameraAngles[0], cameraAngles[1], cameraAngles[2]};
  Vec3 forward;
  Math_AnglesToVectors(&angles, &forward, nullptr, nullptr);
  const Vec3 f{forward.x * kConeLength, forward.y * kConeLength, forward.z * kConeLength};
  Vec3 a, b;
  Matrix3x4 turn;
  const Vec3 left{0.0f, kConeHalfAngle, 0.0f}, rightTurn{0.0f, -kConeHalfAngle, 0.0f};
  Math_AnglesToMatrix(&left, turn);
  Math_TransformPoint(&f, turn, &a);
  Math_AnglesToMatrix(&rightTurn, turn);
  Math_TransformPoint(&f, turn, &b);
  tri->BeginPrimitive(kTriangles);
  Vertex(tri, 0, 0, camera[0] + a.x, camera[1] + a.y, (camera[2] + a.z) * q);
  Vertex(tri, 0, 1, camera[0], camera[1], camera[2] * q);
  Vertex(tri, 1, 1, camera[0] + b.x, camera[1] + b.y, (camera[2] + b.z) * q);
  tri->EndPrimitive();
  tri->SetRenderMode(kRenderNormal);
}
