// The director messages of a watch-only connection, the camera start position
// and the search of the map's entity text that finds it.
#include <cstdlib>
#include <cstring>

#include "hud_manager.h"
#include "message_reader.h"
#include "observer_hud.h"
#include "observer_state.h"
#include "observer_view.h"
#include "prediction_helpers.h"
#include "str_util.h"
#include "vec_math.h"
#include "view.h"

namespace {

// Decodes one director message per call: a command byte picks the branch, which reads its own
// arguments in the order they were sent. Targets, modes and camera jumps change the view only
// while the auto-director setting is nonzero, though event targets are recorded either way. Camera
// placement is handed over through shared globals: origin and angles go into g_SpectatorJumpOrigin
// and g_SpectatorJumpAngles, then g_SpectatorJumpPending marks them as waiting.
// SetCameraStartPosition uses the same hand-over, filled from the first suitable entity in the map
// text.
constexpr int kTokenSize = 4096;  // the engine's tokenizer fills up to this
constexpr int kKeySize = 256;     // entity keys keep 255 characters
constexpr float kCameraUnit = 8.0f;  // director camera fields are in eighths of a unit

// Up to three numbers separated by single blanks; missing ones are 0.
void ParseVector(const char* text, float* out) {
  // Zeroed first, so text with fewer than three numbers leaves the rest at 0 and nothing of the
  // caller's old values survives.
  for (int i = 0; i < 3; ++i) out[i] = 0.0f;
  const char* p = text;
  for (int i = 0; i < 3 && p != nullptr; ++i) {
    out[i] = std::strtof(p, nullptr);
    // Moves to just behind the next blank. "128 -64 32" gives 128, then -64, then 32, after which
    // strchr finds no blank and the null pointer ends the loop.
    p = std::strchr(p, ' ');
    if (p != nullptr) ++p;
  }
}

}  // namespace

// Arguments are read before the auto-director setting is tested, and what a branch does with them
// after that differs. An unknown command is only reported.
void CHudSpectator::DirectorMessage(int size, const unsigned char* data) {
  MessageReader reader("DRCMsg", data, size);
  const int command = reader.ReadByte();
  const bool autoDirector = SpectatorSetting(m_AutoDirector) != 0.0f;

  switch (command) {
    case kDirectorStart:
      g_LocalTeam = 0;
      // Both handlers are called directly with size 0 and null data, as if their messages had come
      // in empty. The team is cleared before they run.
      g_Hud.OnInitHUD("InitHUD", 0, nullptr);
      g_Hud.OnResetHUD("ResetHUD", 0, nullptr);
      break;

    case kDirectorEvent: {
      // Targets outside 1..64 are no player: they would index the player records.
      m_DirectorTarget1 = Spectator_PlayerIndex(reader.ReadShort());
      m_DirectorTarget2 = Spectator_PlayerIndex(reader.ReadShort());
      m_DirectorFlags = reader.ReadLong();
      if (!autoDirector) break;
      // The comparison must come before the two assignments below, which would make both sides
      // equal. A repeated event with the same pair therefore does not reset the chase camera.
      if (m_DirectorTarget1 != g_ObserverTarget || m_DirectorTarget2 != g_ObserverTarget2)
        V_RequestChaseReset();
      g_ObserverTarget = m_DirectorTarget1;
      g_ObserverTarget2 = m_DirectorTarget2;
      break;
    }

    case kDirectorMode: {
      const int mode = reader.ReadByte();
      if (autoDirector) ApplyModes(mode, -1);
      break;
    }

    case kDirectorCamera: {
      float values[6];
      // Six shorts, origin first and angles after, scaled from eighths: -100 becomes -12.5.
      for (float& v : values) v = static_cast<float>(reader.ReadShort()) / kCameraUnit;
      if (!autoDirector) break;
      Math_Copy3(g_SpectatorJumpOrigin, values);
      Math_Copy3(g_SpectatorJumpAngles, values + 3);
      // The engine's view angles are set at once, while the origin waits in the jump globals until
      // the pending flag is acted on.
      g_Engine.SetViewAngles(g_SpectatorJumpAngles);
      g_SpectatorJumpPending = 1;
      break;
    }

    // Accepted without effect, so that these two commands do not reach the unknown-command report
    // below.
    case kDirectorTimeScale:
    case kDirectorBannerName:
      break;

    case kDirectorMessage: {
      // Records and text buffers are members used in turn, so the pointers passed to AddMessage
      // still point at live storage after this call returns. A record is overwritten once
      // kDirectorTextRecords further texts have arrived.
      const int slot = m_NextDirectorText;
      TextMessage& message = m_DirectorText[slot];
      char* buffer = m_DirectorTextBuffers[slot];
      message.effect = reader.ReadByte();
      const unsigned color = static_cast<unsigned>(reader.ReadLong());
      // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
      // 0x00FF8000 gives 255, 128, 0. The top byte is dropped and alpha is fixed at 255.
      message.r1 = message.r2 = static_cast<std::uint8_t>(color >> 16);
      message.g1 = message.g2 = static_cast<std::uint8_t>(color >> 8);
      message.b1 = message.b2 = static_cast<std::uint8_t>(color);
      message.a1 = message.a2 = 255;
      message.x = reader.ReadFloat();
      message.y = reader.ReadFloat();
      message.fadein = reader.ReadFloat();
      message.fadeout = reader.ReadFloat();
      message.holdtime = reader.ReadFloat();
      message.fxtime = reader.ReadFloat();
      message.name = "HUD_MESSAGE";
      Str_CopyBounded(buffer, reader.ReadString(), kDirectorTextSize);
      message.message = buffer;
      g_Hud.m_Message.AddMessage(&message);
      m_NextDirectorText = (slot + 1) % kDirectorTextRecords;
      break;
    }

    case kDirectorSound: {
      char sample[MessageReader::kMaxString + 1];
      Str_CopyBounded(sample, reader.ReadString(), sizeof(sample));
      const float volume = reader.ReadFloat();
      // Played at g_ViewOrigin, so the sound starts where the viewer is and not at a place in the
      // map.
      g_Engine.EventApi->PlaySound(0, g_ViewOrigin, 4, sample, volume, 0.8f, 0, 100);
      break;
    }

    case kDirectorStatus:
      // Still has to be read, because the spectator count lies behind it.
      reader.ReadLong();  // not used
      m_SpectatorCount = reader.ReadLong();
      break;

    case kDirectorStuffText:
      // The engine filters what a server may run on the client.
      g_Engine.FilteredClientCommand(reader.ReadString());
      break;

    default:
      g_Engine.DiagnosticPrintf("CHudSpectator::DirectorMessage: unknown command %i.\n", command);
      break;
  }
}

// The order of the names decides, not the order in the map: each name searches the whole entity
// text again, so a trigger_camera at the end wins over an info_player_start at the beginning.
void CHudSpectator::SetCameraStartPosition() {
  static const char* const kStartEntities[] = {"trigger_camera", "info_player_start",
                                               "info_player_deathmatch", "info_player_coop"};
  bool found = false;
  for (const char* name : kStartEntities) {
    if (UTIL_FindEntityInMap(name, m_CameraStartOrigin, m_CameraStartAngles)) {
      found = true;
      break;
    }
  }
  if (!found) {
    // A failed search leaves the values of the last block it read in the two vectors, so they are
    // cleared here.
    for (int i = 0; i < 3; ++i) m_CameraStartOrigin[i] = m_CameraStartAngles[i] = 0.0f;
  }
  Math_Copy3(g_SpectatorJumpOrigin, m_CameraStartOrigin);
  Math_Copy3(g_SpectatorJumpAngles, m_CameraStartAngles);
  g_SpectatorJumpPending = 1;
}

// Returns true at the first block whose classname equals className. Origin and angles also serve
// as working storage, so their content means nothing after false. A null className matches no
// block.
bool UTIL_FindEntityInMap(const char* className, float* origin, float* angles) {
  const ClientEntity* world = g_Engine.GetEntityByIndex(0);
  if (world == nullptr || world->model == nullptr) return false;
  char* data = Model_EntityText(world->model);
  if (data == nullptr) return false;

  char token[kTokenSize];
  for (;;) {
    data = g_Engine.ParseToken(data, token);
    // The regular end of the text, which returns false without a message. Any other token in this
    // place must be an opening brace.
    if (data == nullptr || token[0] == '\0' || std::strcmp(token, "}") == 0) return false;
    if (std::strcmp(token, "{") != 0) {
      g_Engine.DiagnosticPrintf("UTIL_FindEntityInMap: expected {\n");
      return false;
    }

    // Each block starts from zero, so a match never keeps values of an
    // earlier block that lacked the key.
    for (int i = 0; i < 3; ++i) origin[i] = angles[i] = 0.0f;
    // Only noted here and acted on after the closing brace, since origin and angles may follow the
    // classname within the block.
    bool matched = false;
    for (;;) {
      data = g_Engine.ParseToken(data, token);
      if (data == nullptr) {
        g_Engine.DiagnosticPrintf("UTIL_FindEntityInMap: EOF without closing brace\n");
        return false;
      }
      if (std::strcmp(token, "}") == 0) break;

      char key[kKeySize];
      // Copied because reading the value overwrites token. Trailing blanks are trimmed so that the
      // exact comparisons below still match.
      Str_CopyBounded(key, token, sizeof(key));
      Str_TrimRight(key);

      data = g_Engine.ParseToken(data, token);
      if (data == nullptr) {
        g_Engine.DiagnosticPrintf("UTIL_FindEntityInMap: EOF without closing brace\n");
        return false;
      }
      if (std::strcmp(token, "}") == 0) {
        g_Engine.DiagnosticPrintf("UTIL_FindEntityInMap: closing brace without data");
        return false;
      }

      if (std::strcmp(key, "classname") == 0) {
        if (className != nullptr && std::strcmp(token, className) == 0) matched = true;
      } else if (std::strcmp(key, "angle") == 0) {
        // One number stands for all three angles: 90 gives 0, 90, 0, while -1 gives a first angle
        // of -90 and -2 one of 90. If a block holds both "angle" and "angles", the later one wins,
        // as each rewrites all three values.
        const float a = std::strtof(token, nullptr);
        angles[0] = angles[1] = angles[2] = 0.0f;
        if (a >= 0.0f)
          angles[1] = a;
        else
          angles[0] = Predict_FloatToInt(a) == -1 ? -90.0f : 90.0f;  // straight up or down
      } else if (std::strcmp(key, "angles") == 0) {
        ParseVector(token, angles);
      } else if (std::strcmp(key, "origin") == 0) {
        ParseVector(token, origin);
      }
    }
    if (matched) return true;
  }
}
