// The spectator element's modes and targets, its keys while observing, the
// player names over the overview map and the spec_ commands. A watch-only
// connection changes modes and targets here; a playing one asks the server.
#include "observer_hud.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console_text.h"
#include "hud_draw.h"
#include "hud_manager.h"
#include "observer_bar.h"
#include "observer_state.h"
#include "observer_view.h"
#include "player_hud_info.h"
#include "prediction_helpers.h"
#include "str_util.h"
#include "text_message.h"
#include "vec_math.h"
#include "view.h"

namespace {

constexpr float kButtonRepeatDelay = 0.2f;  // seconds before the next key counts
constexpr float kZoomSpeed = 0.01f;         // per drawn frame while forward or back is held
constexpr float kMoveSpeed = 12.0f;         // units per drawn frame while strafing
// Draw applies these limits only while a zoom key is held in mode 5. The starting zoom that
// ApplyModes takes from the overview may therefore lie outside them until the first zoom key.
constexpr float kMinZoom = 0.5f;
constexpr float kMaxZoom = 3.0f;

// Key bits the element reacts to.
constexpr int kKeyAttack = 0x1;
constexpr int kKeyJump = 0x2;
constexpr int kKeyDuck = 0x4;
constexpr int kKeyForward = 0x8;
constexpr int kKeyBack = 0x10;
constexpr int kKeyUse = 0x20;
constexpr int kKeyMoveLeft = 0x200;
constexpr int kKeyMoveRight = 0x400;
constexpr int kKeyAttack2 = 0x800;

constexpr char kTextMsgDestinationCenter = 4;

bool IsWatchOnly() { return g_Engine.IsSpectateOnly() != 0; }

Vec3 ToVec(const float* v) { return {v[0], v[1], v[2]}; }

// Argument i of the running command as an integer, held to the int range
// (typed text); 0 without digits.
int ArgumentInt(int i) {
  const char* text = g_Engine.GetArgument(i);
  if (text == nullptr) return 0;
  // Parsing in 64 bits lets the range checks below see the real number: typed 3000000000 becomes
  // INT_MAX instead of wrapping. strtoll itself stops at its own limit, so longer digit strings
  // end at the same place.
  const long long v = std::strtoll(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// The switch commands: no argument prints the usage, "t" toggles the setting
// between 0 and 1, anything else is stored as its text.
void SwitchSetting(const char* setting, const char* usage) {
  // The count includes the command name, so 1 means that nothing was typed after it.
  if (g_Engine.GetArgCount() < 2) {
    g_Engine.ConsolePrintf("%s", usage);
    return;
  }
  const char* arg = g_Engine.GetArgument(1);
  if (arg == nullptr) arg = "";
  // A nonzero setting counts as on: 1 and 0.5 both toggle to 0, and only 0 toggles to 1.
  if (std::strcmp(arg, "t") == 0)
    g_Engine.SetCvarValue(setting, g_Engine.GetCvarFloat(setting) == 0.0f ? 1.0f : 0.0f);
  else
    g_Engine.SetCvarString(setting, arg);
}

// A corner of the inset window scaled from 640 x 480 units to the screen. The
// overview file's inset may reach the int range: corners are summed in 64 bits.
int ScaledCorner(std::int64_t units, int screen, float base) {
  // For example, 100 units of 640 on a screen 1280 wide give 200, and 200.5 with the half added
  // for rounding.
  return Predict_FloatToInt(static_cast<float>(units) * static_cast<float>(screen) / base + 0.5f);
}

// Draw skips a name whose depth is not at least 0, so a depth of -1 hides it until a real position
// is stored. The loop includes kOverviewPlayers, so the array needs one entry more than that;
// entry 0 is not drawn.
void NamePositionsOffScreen(OverviewNamePosition* positions) {
  for (int i = 0; i <= kOverviewPlayers; ++i) positions[i] = {0.0f, 0.0f, -1.0f};
}

}  // namespace

int CHudSpectator::Init() {
  g_Hud.AddElement(this);
  m_Flags |= kHudDrawn | kHudThinks;
  m_NextButtonTime = 0.0f;
  m_ZoomSpeed = 0.0f;
  m_MoveSpeed = 0.0f;
  g_SpectatorJumpPending = 0;
  std::memset(&m_Overview, 0, sizeof(m_Overview));
  ClearOverviewMarkers();
  NamePositionsOffScreen(m_NamePositions);
  m_DirectorTarget1 = 0;
  m_DirectorTarget2 = 0;

  g_Engine.AddCommand("spec_mode", CmdSpecMode);
  g_Engine.AddCommand("spec_decal", CmdSpecDecal);
  g_Engine.AddCommand("spec_help", CmdSpecHelp);
  g_Engine.AddCommand("spec_menu", CmdSpecMenu);
  g_Engine.AddCommand("spec_drawnames", CmdSpecDrawNames);
  g_Engine.AddCommand("spec_drawcone", CmdSpecDrawCone);
  g_Engine.AddCommand("spec_drawstatus", CmdSpecDrawStatus);
  g_Engine.AddCommand("hud_saytext", CmdHudSayText);
  g_Engine.AddCommand("spec_autodirector", CmdSpecAutoDirector);
  g_Engine.AddCommand("spec_pip", CmdSpecPip);

  m_DrawNames = g_Engine.RegisterVariable("spec_drawnames_internal", "1", 0);
  m_DrawCone = g_Engine.RegisterVariable("spec_drawcone_internal", "1", 0);
  m_DrawStatus = g_Engine.RegisterVariable("spec_drawstatus_internal", "1", 0);
  m_AutoDirector = g_Engine.RegisterVariable("spec_autodirector_internal", "1", 0);
  m_SayText = g_Engine.RegisterVariable("hud_saytext_internal", "1", 0);
  m_Pip = g_Engine.RegisterVariable("spec_pip_internal", "1", 0);
  // Draw sends the server command only when the setting differs from this value. Starting at 0
  // means a nonzero setting is reported on the first frame drawn while observing, and a setting of
  // 0 is not.
  m_LastAutoDirector = 0.0f;

  if (m_DrawNames == nullptr || m_DrawCone == nullptr || m_DrawStatus == nullptr ||
      m_AutoDirector == nullptr || m_Pip == nullptr) {
    g_Engine.ConsolePrintf("ERROR! Couldn't register all spectator variables.\n");
    return 0;
  }
  return 1;
}

int CHudSpectator::VidInit() {
  LoadOverviewSprites();
  return 1;
}

void CHudSpectator::Reset() {
  const char* level = g_Engine.GetLevelName();
  // A null level name counts as empty. It then equals the name in a cleared overview, and nothing
  // is loaded.
  if (level == nullptr) level = "";
  // The overview keeps at most 63 characters of the level name.
  if (std::strncmp(level, m_Overview.mapName, sizeof(m_Overview.mapName) - 1) != 0) {
    LoadOverviewFile();
    LoadOverviewSprite();
  }
  ClearOverviewMarkers();
  SetCameraStartPosition();
}

void CHudSpectator::InitHUDData() {
  m_DirectorTarget1 = 0;
  m_DirectorTarget2 = 0;
  m_NextButtonTime = 0.0f;
  m_NextDirectorText = 0;
  m_SpectatorCount = 0;
  g_SpectatorJumpPending = 0;
  g_ObserverTarget = 0;
  g_ObserverMode = 0;
  // Clearing the overview also empties its map name, so the Reset call below finds a different
  // level and loads the file and sprite again, even when the map is the same as before.
  std::memset(&m_Overview, 0, sizeof(m_Overview));
  ClearOverviewMarkers();
  NamePositionsOffScreen(m_NamePositions);

  const bool directed = IsWatchOnly() || g_Engine.DemoApi->IsPlayingBack() != 0;
  g_Engine.SetCvarValue("spec_autodirector_internal", directed ? 1.0f : 0.0f);

  Reset();
  // This has to follow Reset, which may still replace the overview. On a watch-only connection
  // mode 2 takes effect here; a playing one sends "specmode 2" and keeps g_ObserverMode at 0 for
  // now. The inset is turned off in both cases.
  ApplyModes(2, 0);
  // ApplyModes may just have picked a target on a watch-only connection. Clearing it lets the next
  // mode change choose again, beginning with the director's targets.
  g_ObserverTarget = 0;
  g_Hud.m_Fov = Predict_FloatToInt(g_Engine.GetCvarFloat("default_fov"));
}

int CHudSpectator::Draw(float time) {
  if (g_ObserverMode == 0) return 0;

  const float autoDirector = SpectatorSetting(m_AutoDirector);
  // Comparing with the last value seen catches a change from any source: the typed command,
  // InitHUDData or an attack key in ButtonsPressed.
  if (autoDirector != m_LastAutoDirector) {
    m_LastAutoDirector = autoDirector;
    char command[64];
    Str_Format(command, sizeof(command), "spec_set_ad %f", autoDirector);
    g_Engine.ClientCommand(command);
    // Only modes 1 and 2 trade places with the setting; the other modes stay as they are. Both
    // calls pass 0 as the inset mode, so the swap also closes the inset.
    if (autoDirector != 0.0f && g_ObserverMode == 2)
      ApplyModes(1, 0);
    else if (autoDirector == 0.0f && g_ObserverMode == 1)
      ApplyModes(2, 0);
  }

  if (g_ObserverMode == 5 && m_ZoomSpeed != 0.0f) {
    // The step is per frame, so the speed follows the frame rate: going from 1.0 to 3.0 takes
    // about 200 drawn frames.
    m_Zoom += m_ZoomSpeed;
    if (m_Zoom < kMinZoom) m_Zoom = kMinZoom;
    if (m_Zoom > kMaxZoom) m_Zoom = kMaxZoom;
  }

  if (m_MoveSpeed != 0.0f && g_ObserverMode != 3) {
    const Vec3 angles = ToVec(g_ViewAngles);
    Vec3 right;
    Math_AnglesToVectors(&angles, nullptr, &right, nullptr);
    // With a right vector of unit length, a frame moves the map origin by the full 12 units
    // whatever the view angles are.
    Math_Normalize(&right);
    m_MapOrigin[0] += right.x * m_MoveSpeed;
    m_MapOrigin[1] += right.y * m_MoveSpeed;
    m_MapOrigin[2] += right.z * m_MoveSpeed;
  }

  if ((g_ObserverMode == 5 || g_ObserverMode == 6) && SpectatorSetting(m_DrawNames) != 0.0f) {
    RefreshPlayerInfo();
    const bool inset = SpectatorSetting(m_Pip) != 0.0f;
    const int width = g_Hud.m_ScreenInfo.width, height = g_Hud.m_ScreenInfo.height;
    const int left = ScaledCorner(m_Overview.insetX, width, 640.0f);
    const int top = ScaledCorner(m_Overview.insetY, height, 480.0f);
    const int right =
        ScaledCorner(std::int64_t{m_Overview.insetX} + m_Overview.insetWidth, width, 640.0f);
    const int bottom =
        ScaledCorner(std::int64_t{m_Overview.insetY} + m_Overview.insetHeight, height, 480.0f);
    for (int i = 1; i <= kOverviewPlayers; ++i) {
      const OverviewNamePosition& p = m_NamePositions[i];
      const char* name = g_PlayerInfo[i].name;
      if (!(p.z >= 0.0f) || name == nullptr) continue;  // a NaN depth is off screen too
      // Names under the inset window are left out so that they don't cover it. The test uses the
      // projected point, not the width of the text, and a point exactly on the border is still
      // drawn.
      if (inset && p.x > left && p.x < right && p.y > top && p.y < bottom) continue;
      const float* color = UTIL_PlayerTeamColor(i);
      SetConsoleTextColor(color[0], color[1], color[2]);
      // Centres the name by assuming about 6 pixels per character: 8 characters at x 400 start at
      // 376. strlen counts bytes, so a multibyte name moves further left.
      const float x = p.x - 3.0f * static_cast<float>(std::strlen(name));
      DrawConsoleString(Predict_FloatToInt(x), Predict_FloatToInt(p.y), name);
    }
  }
  return 1;
}

// A value of -1 keeps the current mode. On a playing connection the main mode is only requested,
// so g_ObserverMode is unchanged when this returns; callers must not assume that the switch has
// happened.
void CHudSpectator::ApplyModes(int mainMode, int insetMode) {
  if (mainMode == -1) mainMode = g_ObserverMode;
  if (insetMode == -1) insetMode = Spectator_InsetMode();
  // The inset is stored before the main mode is examined, because the early returns below would
  // otherwise drop it. CmdSpecPip and the use key depend on this when they change the inset alone.
  g_Engine.SetCvarValue("spec_pip_internal", static_cast<float>(insetMode));

  if (mainMode < 1 || mainMode > 6) {
    g_Engine.ConsolePrintf("Invalid spectator mode.\n");
    return;
  }
  if (mainMode == g_ObserverMode) return;

  if (!IsWatchOnly()) {
    char command[32];
    Str_Format(command, sizeof(command), "specmode %i", mainMode);
    g_Engine.ServerCommand(command);
    return;
  }

  // Mode 3 can be entered without a target; the other modes look for one first. The director's
  // first target is preferred if it can be watched, otherwise the walk takes the next watchable
  // player.
  if (g_ObserverTarget == 0 && mainMode != 3) {
    const int first = Spectator_PlayerIndex(m_DirectorTarget1);
    if (first != 0 && IsWatchablePlayer(g_Engine.GetEntityByIndex(first))) {
      g_ObserverTarget = first;
      g_ObserverTarget2 = Spectator_PlayerIndex(m_DirectorTarget2);
    } else {
      CycleTarget(false);
    }
  }

  g_ObserverMode = mainMode;
  if (mainMode == 3 && g_ObserverTarget != 0) {
    // The chase view of the current target supplies the jump position and angles, so mode 3 begins
    // from where that player was being watched.
    V_ComputeChaseView(g_ObserverTarget, g_ViewClientAngles, g_SpectatorJumpOrigin,
                       g_SpectatorJumpAngles);
    g_Engine.SetViewAngles(g_SpectatorJumpAngles);
    g_SpectatorJumpPending = 1;
  }
  if (mainMode == 5 || mainMode == 6) {
    // The map cameras divide by the zoom: an overview without one keeps 1.
    m_Zoom = m_Overview.zoom > 0.0f ? m_Overview.zoom : 1.0f;
    Math_Copy3(m_MapOrigin, m_Overview.origin);
  }

  char key[32];
  Str_Format(key, sizeof(key), "#Spec_Mode%d", mainMode);
  // The message is built locally in the layout OnTextMsg reads: one destination byte, then the
  // text. The two extra bytes hold that destination and the terminator, and the size passed below
  // counts the terminator too.
  char text[1024 + 2];
  Str_Format(text, sizeof(text), "%c%s", kTextMsgDestinationCenter, ExpandLocalizedKeysStatic(key));
  g_Hud.m_TextMessage.OnTextMsg("TextMsg", static_cast<int>(std::strlen(text)) + 1, text);
}

// With allowOff, repeated calls in modes below 5 go 0, 1, 4, 5, 0, and in the map modes 0, 1, 2,
// 3, 0. Without it the wrap goes to 4 or 2 instead of 0, so the inset stays on.
int CHudSpectator::NextInsetMode(bool allowOff) {
  // The setting is typed text: its integer may be INT_MAX, which has no successor.
  const int current = Spectator_InsetMode();
  int next = current < INT_MAX ? current + 1 : current;
  if (g_ObserverMode < 5) {
    if (next > 5)
      next = allowOff ? 0 : 4;
    else if (next == 2)
      next = 4;  // the free chase inset is skipped in the player modes
  } else if (next > 3) {
    next = allowOff ? 0 : 2;
  }
  return next;
}

// The index check guards the table access, since an entity index outside the player range comes
// back as 0. The name test relies on g_PlayerInfo being current, which is why CycleTarget
// refreshes it before walking.
bool CHudSpectator::IsWatchablePlayer(ClientEntity* entity) {
  if (entity == nullptr || entity->player == 0 || entity->curState.solid == 0) return false;
  const ClientEntity* local = g_Engine.GetLocalPlayer();
  if (local != nullptr && local->index == entity->index) return false;
  const int index = Spectator_PlayerIndex(entity->index);
  return index != 0 && g_PlayerInfo[index].name != nullptr;
}

void CHudSpectator::CycleTarget(bool reverse) {
  if (!IsWatchOnly()) {
    char command[32];
    Str_Format(command, sizeof(command), "follownext %i", reverse ? 1 : 0);
    g_Engine.ServerCommand(command);
    return;
  }

  // A target outside 1..64 (from the server's state) starts the walk at 1, so
  // the walk always comes back to its start within 64 steps.
  int start = Spectator_PlayerIndex(g_ObserverTarget);
  if (start == 0) start = 1;
  // Cleared before the walk so that a search without a result leaves 0, which the code below
  // treats as having no target.
  g_ObserverTarget = 0;
  RefreshPlayerInfo();

  int i = start;
  // The start is tested last: going forward from 63 the order is 64, 1, 2 and so on up to 63. A
  // lone watchable player is therefore found again instead of being lost.
  for (int step = 0; step < kOverviewPlayers; ++step) {
    i += reverse ? -1 : 1;
    if (i > kOverviewPlayers) i = 1;
    if (i < 1) i = kOverviewPlayers;
    if (IsWatchablePlayer(g_Engine.GetEntityByIndex(i))) {
      g_ObserverTarget = i;
      break;
    }
  }

  const ClientEntity* target =
      g_ObserverTarget != 0 ? g_Engine.GetEntityByIndex(g_ObserverTarget) : nullptr;
  if (target == nullptr) {
    g_Engine.DiagnosticPrintf("No observer targets.\n");
    // Without a target the camera goes back to the map's start position, so the pending jump set
    // below has a valid place in both branches.
    Math_Copy3(g_SpectatorJumpOrigin, m_CameraStartOrigin);
    Math_Copy3(g_SpectatorJumpAngles, m_CameraStartAngles);
  } else {
    Math_Copy3(g_SpectatorJumpOrigin, target->origin);
    Math_Copy3(g_SpectatorJumpAngles, target->angles);
  }
  g_SpectatorJumpPending = 1;
}

void CHudSpectator::ButtonsPressed(int buttons) {
  if (g_Hud.m_Intermission != 0 || g_ObserverMode == 0) return;
  const bool watchOnly = IsWatchOnly();
  if (!watchOnly && g_Engine.DemoApi->IsPlayingBack() != 0) return;
  // Presses within 0.2 seconds of the last handled one are dropped whole, not queued. Releases
  // don't pass through this check.
  if (g_Engine.GetClientTime() < m_NextButtonTime) return;

  // The wanted modes are collected in locals and applied once further down, so jump and use
  // pressed together lead to a single ApplyModes call.
  int mainMode = g_ObserverMode;
  int insetMode = Spectator_InsetMode();

  if ((buttons & kKeyDuck) != 0) CHudSpectatorGui::CmdSpecToggleMenu();
  if ((buttons & kKeyUse) != 0) insetMode = NextInsetMode(true);

  if (watchOnly) {
    if ((buttons & kKeyJump) != 0) {
      // Jump steps through 2, 4, 3, 5, 6 and back to 2. Mode 1 leads into this cycle but is not
      // part of it; Draw enters it when the auto director is switched on.
      switch (mainMode) {
        case 1: mainMode = 2; break;
        case 2: mainMode = 4; break;
        case 4: mainMode = 3; break;
        case 3: mainMode = 5; break;
        case 5: mainMode = 6; break;
        default: mainMode = 2; break;
      }
    }
    if ((buttons & (kKeyAttack | kKeyAttack2)) != 0) {
      CycleTarget((buttons & kKeyAttack2) != 0);
      if (g_ObserverMode == 3) {
        g_Engine.SetViewAngles(g_SpectatorJumpAngles);
        g_SpectatorJumpPending = 1;
        g_Hud.m_Health.m_StatusBarPlayer = g_ObserverTarget;
      }
      // Choosing a player by hand ends automatic direction. Draw notices the change on its next
      // frame, tells the server and moves mode 1 to mode 2.
      g_Engine.SetCvarValue("spec_autodirector_internal", 0.0f);
    }
  }

  // Called even if nothing changed: an equal main mode returns early after storing the inset. Jump
  // is handled only when watch-only, so a playing connection requests no main mode from here.
  ApplyModes(mainMode, insetMode);

  // Tested after ApplyModes, so a jump that has just entered mode 5 can start zooming or moving
  // with keys from the same press. If opposite keys arrive together, back and right win because
  // they are assigned last.
  if (g_ObserverMode == 5) {
    if ((buttons & kKeyForward) != 0) m_ZoomSpeed = kZoomSpeed;
    if ((buttons & kKeyBack) != 0) m_ZoomSpeed = -kZoomSpeed;
    if ((buttons & kKeyMoveLeft) != 0) m_MoveSpeed = -kMoveSpeed;
    if ((buttons & kKeyMoveRight) != 0) m_MoveSpeed = kMoveSpeed;
  }
  m_NextButtonTime = g_Engine.GetClientTime() + kButtonRepeatDelay;
}

// There is no mode or time check here, so letting go of a key stops the motion even after the mode
// has changed or during the repeat delay.
void CHudSpectator::ButtonsReleased(int buttons) {
  if ((buttons & (kKeyForward | kKeyBack)) != 0) m_ZoomSpeed = 0.0f;
  if ((buttons & (kKeyMoveLeft | kKeyMoveRight)) != 0) m_MoveSpeed = 0.0f;
}

void CHudSpectator::CmdSpecMode() {
  const int count = g_Engine.GetArgCount();
  if (count < 2) {
    g_Engine.ConsolePrintf("usage:  spec_mode <Main Mode> [<Inset Mode>]\n");
    return;
  }
  // With one argument the inset keeps its mode through -1. More than two arguments do nothing.
  if (count == 2)
    g_Hud.m_Spectator.ApplyModes(ArgumentInt(1), -1);
  else if (count == 3)
    g_Hud.m_Spectator.ApplyModes(ArgumentInt(1), ArgumentInt(2));
}

void CHudSpectator::CmdSpecDecal() {
  if (!IsWatchOnly()) return;
  const Vec3 angles = ToVec(g_ViewAngles);
  Vec3 forward;
  Math_AnglesToVectors(&angles, &forward, nullptr, nullptr);
  // The trace reaches 128 units ahead of the view. A fraction of 1 means it hit nothing, so no
  // spray is requested.
  const float end[3] = {g_ViewOrigin[0] + forward.x * 128.0f, g_ViewOrigin[1] + forward.y * 128.0f,
                        g_ViewOrigin[2] + forward.z * 128.0f};
  const TraceResult* trace = g_Engine.TraceLine(g_ViewOrigin, end, 0, 2, -1);
  if (trace == nullptr || trace->fraction == 1.0f) return;
  char command[256];
  Str_Format(command, sizeof(command), "drc_spray %.2f %.2f %.2f %i", trace->endPos[0],
             trace->endPos[1], trace->endPos[2], trace->entity);
  g_Engine.ServerCommand(command);
}

void CHudSpectator::CmdSpecHelp() {
  const char* text = ExpandLocalizedKeysStatic("#Spec_Help_Text");
  // A missing key expands to its bare name.
  if (text[0] == '\0' || std::strcmp(text, "Spec_Help_Text") == 0) return;
  // Centred by measured width: a 200 pixel text on a 640 pixel screen starts at 220.
  const int x = (g_Hud.m_ScreenInfo.width - GetConsoleStringWidth(text)) / 2;
  DrawConsoleString(x, g_Hud.m_ScreenInfo.height / 3, text);
}

void CHudSpectator::CmdSpecMenu() {
  SwitchSetting("spec_menu_internal", "usage:  spec_menu <0|1>\n");
}

void CHudSpectator::CmdSpecDrawNames() {
  SwitchSetting("spec_drawnames_internal", "usage:  spec_drawnames <0|1>\n");
}

void CHudSpectator::CmdSpecDrawCone() {
  SwitchSetting("spec_drawcone_internal", "usage:  spec_drawcone <0|1>\n");
}

void CHudSpectator::CmdSpecDrawStatus() {
  SwitchSetting("spec_drawstatus_internal", "usage:  spec_drawstatus <0|1>\n");
}

void CHudSpectator::CmdHudSayText() {
  SwitchSetting("hud_saytext_internal", "usage:  hud_saytext <0|1>\n");
}

// Only the setting is stored here. The server command and the swap between modes 1 and 2 follow
// from Draw, which runs them only while observing.
void CHudSpectator::CmdSpecAutoDirector() {
  SwitchSetting("spec_autodirector_internal", "usage:  spec_autodirector <0|1>\n");
}

void CHudSpectator::CmdSpecPip() {
  if (g_Engine.GetArgCount() < 2) {
    g_Engine.ConsolePrintf("usage:  spec_pip <0|1>\n");
    return;
  }
  const char* arg = g_Engine.GetArgument(1);
  if (arg == nullptr) arg = "";
  // Typed text other than "t" goes straight into the setting without passing through ApplyModes;
  // Spectator_InsetMode turns it into a number when it is read.
  if (std::strcmp(arg, "t") != 0) {
    g_Engine.SetCvarString("spec_pip_internal", arg);
    return;
  }
  CHudSpectator& spectator = g_Hud.m_Spectator;
  int inset = 0;
  if (spectator.m_Pip == nullptr || Spectator_InsetMode() == 0) {
    // Turning the inset on reloads the overview first, whatever map it holds. Over the map modes 5
    // and 6 the inset starts in mode 1, over the others in mode 4; if it was already on, it goes
    // to 0.
    spectator.LoadOverviewFile();
    spectator.LoadOverviewSprite();
    inset = g_ObserverMode == 5 || g_ObserverMode == 6 ? 1 : 4;
  }
  spectator.ApplyModes(-1, inset);
}

// The mode has no copy of its own: it is read from the setting on each call, so typed values and
// those stored by ApplyModes take effect alike.
int Spectator_InsetMode() {
  return Predict_FloatToInt(SpectatorSetting(g_Hud.m_Spectator.m_Pip));
}
