// The voice HUD: labels and their layout, the local talking icon, the head
// sprites of talking players, and the label texts. Owns g_VoiceStatusHud, its
// labels and the speaker texture.
#include "voice_status_hud.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "camera.h"
#include "hud_draw.h"
#include "hud_manager.h"
#include "localize.h"
#include "module_globals.h"
#include "player_hud_info.h"
#include "str_util.h"

// Shows who is talking through a column of labels at the right edge, an icon for the local user
// and sprites above players' heads. Speaking events reach UpdateSpeakerStatus, which claims or
// releases a label, and RepositionLabels then stores the pixel positions that Draw reads.
// CreateEntities takes no events and instead polls the voice manager's player states on each call.
// Init supplies the helper, the manager and the textures, and VidInit the head sprite; what has
// not been set is skipped. Labels are pooled: a player index of -1 marks one as free, and it stays
// in the array for reuse.
CVoiceStatusHud g_VoiceStatusHud CL_INIT_ORDER(kInitOrderVoiceStatusHud);
int g_VoiceSpeakerTexture;

namespace {

constexpr int kHudTextureFlags = 0x1801;
constexpr int kRenderParmTextureWidth = 1;
constexpr int kRenderParmTextureHeight = 2;
constexpr int kMinLabelHeight = 32;
constexpr int kLabelAlpha = 180;
constexpr int kTokenSize = 4096;
constexpr char kLocationToken[] = "#Voice_Location";

// Head sprite of a talking player.
constexpr int kRenderTransAdd = 5;
constexpr int kRenderFxNoDissipation = 14;
constexpr int kEffectNoDraw = 0x80;
constexpr float kHeadIconScale = 0.5f;

bool TexturesBound() {
  return g_RenderApi.SelectTextureUnit != nullptr && g_RenderApi.BindTexture != nullptr;
}

// A textured quad in screen pixels; nothing while the extended renderer is not bound.
void DrawTexturedQuad(int texture, float x1, float y1, float x2, float y2) {
  if (!TexturesBound()) return;
  g_RenderApi.SelectTextureUnit(0);
  g_RenderApi.BindTexture(0, texture);
  TriangleApi* tri = g_Engine.TriangleApi;
  tri->SetRenderMode(2);
  tri->SetColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  HudDraw_FillRect(x1, y1, x2, y2);
}

// The translated location format with its placeholders filled, cut to size - 1
// characters: "%s" and '%', any one character and 's' take the name, then the
// location. A digit right after "%s" belongs to the placeholder and is not
// shown ("%s2 ... %s1" still fills by position). Further placeholders stay.
void FillLocationFormat(char* out, int size, const char* format, const char* name,
                        const char* location) {
  const char* const args[2] = {name, location};
  int next = 0;
  int n = 0;
  // One byte is held back for the terminator, so size must be at least 1.
  const int limit = size - 1;
  for (const char* p = format; *p != '\0' && n < limit;) {
    int length = 0;
    // Once both arguments are used, next is 2 and any later '%' is copied as plain text.
    if (p[0] == '%' && next < 2) {
      // Each look ahead happens only after the character before it proved not to be the
      // terminator, so p[2] never lies past the end of the string.
      if (p[1] == 's')
        length = (p[2] >= '1' && p[2] <= '9') ? 3 : 2;
      else if (p[1] != '\0' && p[2] == 's')
        length = 3;
    }
    if (length == 0) {
      out[n++] = *p++;
      continue;
    }
    // Arguments go in by position, not by digit: with "Ann" and "Lobby", "%s1 (%s2)" gives "Ann
    // (Lobby)", and "%s2 (%s1)" gives the same. An argument that does not fit is cut at the limit.
    for (const char* a = args[next++]; *a != '\0' && n < limit; ++a) out[n++] = *a;
    p += length;
  }
  out[n] = '\0';
}

int ScreenWidth() { return g_Hud.m_ScreenInfo.width; }
int ScreenHeight() { return g_Hud.m_ScreenInfo.height; }
int CharHeight() { return g_Hud.m_ScreenInfo.charHeight; }

}  // namespace

IVoiceHud* GetVoiceStatusHud() { return &g_VoiceStatusHud; }

// ---- VoiceLabel ----------------------------------------------------------------

VoiceLabel::~VoiceLabel() {
  std::free(m_Location);
  std::free(m_Name);
}

void VoiceLabel::SetLocation(const char* text) {
  // A null or empty text skips the lookup and falls through to the clearing code at the end, as
  // does a failed lookup. A result equal to the input counts as untranslated.
  const char* translated = text != nullptr && text[0] != '\0' ? Localize_Lookup(text) : nullptr;
  if (translated != nullptr && std::strcmp(translated, text) != 0) {
    // An unchanged location needs neither a new copy nor a rebuilt text.
    if (m_Location != nullptr && std::strcmp(m_Location, translated) == 0) return;
    std::free(m_Location);
    m_Location = Str_DuplicateN(translated, -1);
    BuildText();
    return;
  }
  // A plain name is not a location the label shows; an untranslated token clears it.
  if (translated != nullptr && text[0] != '#') return;
  std::free(m_Location);
  m_Location = nullptr;
  BuildText();
}

void VoiceLabel::SetName(const char* text) {
  std::free(m_Name);
  // The label keeps its own copy because it outlives the caller's player info. A null name empties
  // the label text.
  m_Name = text != nullptr ? Str_DuplicateN(text, -1) : nullptr;
  BuildText();
}

void VoiceLabel::BuildText() {
  if (m_Name == nullptr) {
    m_Text[0] = '\0';
    return;
  }
  if (m_Location == nullptr) {
    Str_Format(m_Text, sizeof(m_Text), "%s   ", m_Name);
    return;
  }
  const char* format = Localize_Lookup(kLocationToken);
  // Getting the token itself back means there is no translation, so the built-in layout is used.
  if (format == nullptr || std::strcmp(format, kLocationToken) == 0)
    Str_Format(m_Text, sizeof(m_Text), "%s @ %s   ", m_Name, m_Location);
  else
    FillLocationFormat(m_Text, sizeof(m_Text), format, m_Name, m_Location);
}

// ---- CVoiceStatusHud -----------------------------------------------------------

CVoiceStatusHud::~CVoiceStatusHud() {
  // The array holds plain pointers, so the labels are deleted one by one. The textures are
  // released by FreeTextures, not here.
  for (int i = 0; i < m_Labels.Count(); ++i) delete m_Labels[i];
}

void CVoiceStatusHud::FreeTextures() {
  if (g_RenderApi.FreeTexture != nullptr) {
    if (m_LocalIconTexture != 0) g_RenderApi.FreeTexture(m_LocalIconTexture);
    if (g_VoiceSpeakerTexture != 0) g_RenderApi.FreeTexture(g_VoiceSpeakerTexture);
  }
  // The handles are zeroed so that a second call frees nothing twice and drawing skips the icon.
  m_LocalIconTexture = 0;
  g_VoiceSpeakerTexture = 0;
}

int CVoiceStatusHud::Init(IVoiceStatusHelper* helper, IVoiceStatus* status) {
  m_Helper = helper;
  m_VoiceStatus = status;
  m_VoiceIconSprite = 0;
  g_Hud.AddElement(this);
  m_Flags = kHudDrawn | kHudThinks;
  // A repeated Init loads the textures again; the old ones would leak.
  FreeTextures();
  if (g_RenderApi.LoadTexture != nullptr) {
    m_LocalIconTexture =
        g_RenderApi.LoadTexture("gfx/form/icntlk_pl.tga", nullptr, 0, kHudTextureFlags);
    g_VoiceSpeakerTexture =
        g_RenderApi.LoadTexture("gfx/form/speaker4.tga", nullptr, 0, kHudTextureFlags);
  }
  m_LocalIconShown = 0;
  return 1;
}

int CVoiceStatusHud::VidInit() {
  // This default stands when the file is missing or its first token does not start with a digit:
  // "60" sets 60, while "-10" leaves 45.
  m_IconHeight = 45.0f;
  char* file = g_Engine.LoadFile("scripts/voicemodel.txt", 5, nullptr);
  if (file != nullptr) {
    char token[kTokenSize];
    // Makes the digit test fail cleanly if the parser writes no token.
    token[0] = '\0';
    g_Engine.ParseToken(file, token);
    if (std::isdigit(static_cast<unsigned char>(token[0])))
      m_IconHeight = std::strtof(token, nullptr);
    g_Engine.FreeFile(file);
  }
  m_VoiceIconSprite = g_Engine.LoadSprite("sprites/voiceicon.spr");
  return 1;
}

void CVoiceStatusHud::CreateEntities() {
  if (m_VoiceIconSprite == 0 || m_VoiceStatus == nullptr) return;
  // Without a local player no entity can be compared against him.
  const ClientEntity* local = g_Engine.GetLocalPlayer();
  if (local == nullptr) return;

  // Icons are packed from entry 0, and each player in the loop takes at most one.
  int used = 0;
  for (int i = 0; i < kVoiceMaxPlayers; ++i) {
    if (m_VoiceStatus->GetPlayerState(i) != 1) continue;
    const ClientEntity* player = g_Engine.GetEntityByIndex(i + 1);
    // A message number below the local player's means this player was not in the latest update, so
    // his origin may be stale.
    if (player == nullptr || player->curState.messageNum < local->curState.messageNum) continue;
    if ((player->curState.effects & kEffectNoDraw) != 0) continue;
    // The local player gets an icon only in third person, where his own model is in view.
    if (player == local && !g_CamThirdPerson) continue;

    // The entry is a member rather than a local variable, so the address handed to the engine
    // stays valid after this function returns.
    ClientEntity& icon = m_HeadEntities[used++];
    std::memset(&icon, 0, sizeof(icon));
    icon.curState.renderMode = kRenderTransAdd;
    icon.curState.renderAmount = 255;
    icon.curState.renderFx = kRenderFxNoDissipation;
    icon.curState.frameRate = 1.0f;
    icon.curState.frame = 0.0f;
    icon.curState.scale = kHeadIconScale;
    icon.baseline.renderAmount = 255;
    icon.model = g_Engine.GetSpritePointer(m_VoiceIconSprite);
    icon.origin[0] = player->origin[0];
    icon.origin[1] = player->origin[1];
    icon.origin[2] = player->origin[2] + m_IconHeight;
    g_Engine.CreateVisibleEntity(0, &icon);
  }
}

// Passing -1 finds the first free label, which is how TakeFreeLabel uses it.
VoiceLabel* CVoiceStatusHud::FindLabel(int playerIndex) {
  for (int i = 0; i < m_Labels.Count(); ++i)
    if (m_Labels[i]->m_PlayerIndex == playerIndex) return m_Labels[i];
  return nullptr;
}

void CVoiceStatusHud::SetPlayerLocation(int entityIndex, const char* location) {
  // Index 0 would become -1 below and match a free label instead of a player's.
  if (entityIndex < 1) return;
  VoiceLabel* label = FindLabel(entityIndex - 1);
  if (label == nullptr) return;
  label->SetLocation(location);
  RepositionLabels();
}

// A free label, or a new one at the end; null when none can be allocated.
VoiceLabel* CVoiceStatusHud::TakeFreeLabel() {
  // The label returned is still marked free; the caller claims it by setting m_PlayerIndex.
  VoiceLabel* label = FindLabel(-1);
  if (label != nullptr) return label;
  label = new (std::nothrow) VoiceLabel;
  if (label == nullptr) return nullptr;
  // A failed append leaves the label owned by nobody, so it is deleted here.
  if (m_Labels.Append(label) < 0) {
    delete label;
    return nullptr;
  }
  return label;
}

void CVoiceStatusHud::UpdateSpeakerStatus(int entityIndex, bool talking) {
  if (entityIndex == kVoiceLocalSpeaker) {
    if (!talking) {
      m_LocalIconShown = 0;
    } else if (m_LocalIconTexture != 0) {
      auto parm = [this](int which) {
        return g_RenderApi.GetRenderParm != nullptr
                   ? g_RenderApi.GetRenderParm(which, m_LocalIconTexture)
                   : 0;
      };
      m_LocalIconWidth = parm(kRenderParmTextureWidth);
      m_LocalIconHeight = parm(kRenderParmTextureHeight);
      const int offset = m_Helper != nullptr ? m_Helper->GetLabelYOffset() : 0;
      // Places the icon 10 pixels from the right edge and above the helper's offset. On a 640 by
      // 480 screen with a 64 by 64 icon and an offset of 36, that is x 566 and y 380.
      m_LocalIconX = ScreenWidth() - m_LocalIconWidth - 10;
      m_LocalIconY = ScreenHeight() - m_LocalIconHeight - offset;
      m_LocalIconShown = 1;
    }
  } else if (entityIndex >= 1 && entityIndex <= kMaxPlayers) {
    VoiceLabel* label = FindLabel(entityIndex - 1);
    // A player who already has a label keeps it unchanged, so repeated talking events do not take
    // a second one.
    if (talking && label == nullptr) {
      label = TakeFreeLabel();
      if (label != nullptr) {
        // Zeroed so that the name is not garbage if the engine fills in nothing.
        PlayerInfo info{};
        g_Engine.GetPlayerInfo(entityIndex, &info);
        int color[3] = {255, 255, 255};
        if (m_Helper != nullptr) m_Helper->TeamTextColor(entityIndex, color);
        const unsigned char text[4] = {255, 255, 255, 255};
        std::memcpy(label->m_TextColor, text, sizeof(text));
        for (int i = 0; i < 3; ++i)
          label->m_BackgroundColor[i] = static_cast<unsigned char>(color[i]);
        label->m_BackgroundColor[3] = kLabelAlpha;
        label->SetName(info.name);
        label->SetLocation(m_Helper != nullptr ? m_Helper->GetPlayerLocation(entityIndex) : "");
        label->m_PlayerIndex = entityIndex - 1;
        label->m_Shown = m_Helper == nullptr || m_Helper->CanShowLabels() ? 1 : 0;
      }
    } else if (!talking && label != nullptr) {
      label->m_Shown = 0;
      // Releases the label for the next speaker; the object and its text stay allocated.
      label->m_PlayerIndex = -1;
    }
  }
  RepositionLabels();
}

void CVoiceStatusHud::RepositionLabels() {
  const int height = CharHeight() > kMinLabelHeight ? CharHeight() : kMinLabelHeight;
  int y = ScreenHeight() / 2;
  // Hidden labels take a row as well, so visible ones do not jump when a speaker above them stops.
  // On a 640 by 480 screen with 14-pixel characters, height is 32 and the rows start at y 240 and
  // 274. A 100-pixel text gives x 502 and width 130, which ends at 632.
  for (int i = 0; i < m_Labels.Count(); ++i) {
    VoiceLabel* label = m_Labels[i];
    const int textWidth = HudDraw_StringWidth(label->m_Text);
    label->m_X = ScreenWidth() - textWidth - height - 6;
    label->m_Y = y;
    label->m_Height = height;
    label->m_Width = textWidth + height - 2;  // every label ends 8 pixels from the right edge
    y += height + 2;
  }
}

int CVoiceStatusHud::Draw(float time) {
  // Stored positions are in HUD units. The textured quads take screen pixels and are multiplied by
  // this scale, while the fill and text calls get the unscaled values.
  const float s = g_Hud.m_Scale;
  if (m_LocalIconShown != 0 && m_LocalIconTexture != 0) {
    DrawTexturedQuad(m_LocalIconTexture, m_LocalIconX * s, m_LocalIconY * s,
                     (m_LocalIconX + m_LocalIconWidth) * s, (m_LocalIconY + m_LocalIconHeight) * s);
  }
  for (int i = 0; i < m_Labels.Count(); ++i) {
    const VoiceLabel& l = *m_Labels[i];
    if (l.m_Shown == 0) continue;
    const unsigned char* bg = l.m_BackgroundColor;
    g_Engine.FillRectangleBlend(l.m_X, l.m_Y, l.m_Width, l.m_Height, bg[0], bg[1], bg[2], bg[3]);
    // The speaker picture is a square two units smaller than the label height, with one unit free
    // above and below: 30 by 30 in a label 32 high.
    DrawTexturedQuad(g_VoiceSpeakerTexture, l.m_X * s, (l.m_Y + 1) * s,
                     (l.m_X + l.m_Height - 2) * s, (l.m_Y + l.m_Height - 1) * s);
    const int textX = l.m_X + l.m_Height - 1;
    // Half of the spare height centres the text vertically: (32 - 14) / 2 puts it 9 units below
    // the label's top.
    HudDraw_String(textX, l.m_Y + (l.m_Height - CharHeight()) / 2, textX + l.m_Width, l.m_Text,
                   l.m_TextColor[0], l.m_TextColor[1], l.m_TextColor[2], 0.0f);
  }
  return 1;
}

// Only the textures go here; the labels live until the destructor.
void CVoiceStatusHud::Shutdown() { FreeTextures(); }
