// CHudHealth: health, damage direction and damage-type icons, the per-player
// "ScoreAttrib", "HealthInfo" and "Account" records and the "ClCorpse"
// request. Owns the damage icon size globals.
#include "health.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "game_studio_renderer.h"
#include "hud_draw.h"
#include "hud_manager.h"
#include "message_reader.h"
#include "player_hud_info.h"
#include "safe_path.h"
#include "str_util.h"
#include "vec_math.h"
#include "weapon_events.h"

// Keeps the local player's health and damage state and draws it, and stores attributes, health and
// money for each player index. Messages write the members, Draw shows them and lets them fade. A
// damage message feeds two displays: type bits become a column of pulsing icons, and the source
// position becomes four direction strengths in m_Attack. VidInit has to run before drawing,
// because it finds the sprites, the marker positions and the icon size by which the column is
// spaced. Corpse messages keep no state here: they are decoded, given a model path and passed to
// EV_SpawnCorpse.
int g_DamageIconWidth;
int g_DamageIconHeight;

// Entry i belongs to the i-th sprite after "dmg_bio", so this order must match the sprite list. An
// entry with two bits, such as 0x400010, shows its icon for either of them.
const int kDamageIconBits[kDamageIconCount] = {
    0x20000,  0x100000, 0x400010,   0x4000, 0x200008,   0x10000,
    0x40000,  0x100,    0x40000000, 0x800000, 0x200, static_cast<int>(0x80000000u),
};

namespace {


constexpr float kDamageIconLife = 2.0f;  // seconds an icon shows after its last damage

// Player records are used from 1, so 0 is refused too. The handlers test indices from messages
// with this before they touch g_PlayerHudInfo.
bool IsPlayerIndex(int index) { return index >= 1 && index <= kMaxPlayers; }

// A variable that does not exist counts as 0. Fractions are cut off.
int CvarInt(const ConsoleVariable* var) {
  return var != nullptr ? static_cast<int>(var->value) : 0;
}

bool OneOf(int value, std::initializer_list<int> allowed) {
  for (int a : allowed)
    if (a == value) return true;
  return false;
}

// A name placed inside "models/player/%s/%s.mdl" is one path component.
bool IsSafeModelName(const char* name) {
  // Refuses path separators, colons and the parent directory, since the name is put into the path
  // twice: "urban" gives models/player/urban/urban.mdl, while "a/b" is refused.
  return std::strpbrk(name, "/\\:") == nullptr && std::strcmp(name, "..") != 0;
}

// The model of a corpse: the server's choice, or with cl_minmodels one of the
// few models every client has.
void CorpseModelPath(const char* name, int team, int playerIndex, char* out, int size) {
  if (CvarInt(g_Hud.m_MinModels) == 0) {
    // A name containing "models/" is taken as a complete path, anything else as a bare model name.
    // Either kind, when refused, falls through to the message below and gets the first minimal
    // model.
    if (std::strstr(name, "models/") != nullptr) {
      // Kept below the game's model directory.
      if (UTIL_IsSafeRelativePath(name)) {
        Str_CopyBounded(out, name, size);
        return;
      }
    } else if (IsSafeModelName(name)) {
      Str_Format(out, size, "models/player/%s/%s.mdl", name, name);
      return;
    }
    g_Engine.ConsolePrintf("ClCorpse: model name %s rejected\n", name);
    Str_CopyBounded(out, kMinimalModelPaths[0], size);
    return;
  }
  // Index into kMinimalModelPaths. It stays 0 for a team that is neither of the two below.
  int model = 0;
  if (team == kTeamTerrorist) {
    const int t = CvarInt(g_Hud.m_MinT);
    // Only listed numbers are accepted, because the other entries are not for this team: a setting
    // of 6 is used, a setting of 3 becomes 1.
    model = OneOf(t, {1, 5, 6, 8, 11}) ? t : 1;
  } else if (team == kTeamCt) {
    const int ct = CvarInt(g_Hud.m_MinCt);
    // The VIP model takes precedence over the player's own setting. The index is checked first
    // because it comes straight from the message.
    if (IsPlayerIndex(playerIndex) && g_PlayerHudInfo[playerIndex].isVip != 0)
      model = 3;
    else
      model = OneOf(ct, {2, 4, 7, 9, 10}) ? ct : 2;
  }
  Str_CopyBounded(out, kMinimalModelPaths[model], size);
}

// Coordinates arrive as shorts in eighths of a unit: 100 is 12.5.
float ReadCoord(MessageReader& reader) { return static_cast<float>(reader.ReadShort()) * 0.125f; }

int ScreenWidth() { return g_Hud.m_ScreenInfo.width; }
int ScreenHeight() { return g_Hud.m_ScreenInfo.height; }

}  // namespace

bool IsLocalPlayerDead() { return g_Hud.m_Health.m_Health <= 0; }

int CHudHealth::Init() {
  g_Engine.HookUserMessage("Health", [](const char* n, int s, void* d) {
    return g_Hud.m_Health.OnHealth(n, s, d);
  });
  g_Engine.HookUserMessage("Damage", [](const char* n, int s, void* d) {
    return g_Hud.m_Health.OnDamage(n, s, d);
  });
  g_Engine.HookUserMessage("ScoreAttrib", [](const char* n, int s, void* d) {
    return g_Hud.m_Health.OnScoreAttrib(n, s, d);
  });
  g_Engine.HookUserMessage("ClCorpse", [](const char* n, int s, void* d) {
    return g_Hud.m_Health.OnClCorpse(n, s, d);
  });
  g_Engine.HookUserMessage("HealthInfo", [](const char* n, int s, void* d) {
    return g_Hud.m_Health.OnHealthInfo(n, s, d);
  });
  g_Engine.HookUserMessage("Account", [](const char* n, int s, void* d) {
    return g_Hud.m_Health.OnAccount(n, s, d);
  });
  // Starting at 100 keeps IsLocalPlayerDead false until the server has sent a value, and a first
  // message of 100 causes no highlight.
  m_Health = 100;
  m_Fade = 0.0f;
  m_Flags = 0;
  m_DamageBits = 0;
  g_DamageIconWidth = 0;
  g_DamageIconHeight = 0;
  for (float& a : m_Attack) a = 0.0f;
  for (DamageIcon& icon : m_DamageIcons) icon = DamageIcon{};
  // Read by name by the corpse effect.
  g_Engine.RegisterVariable("cl_corpsestay", "600", 1);
  g_Hud.AddElement(this);
  return 1;
}

int CHudHealth::VidInit() {
  char path[64];
  Str_Format(path, sizeof(path), "sprites/%d_pain.spr", kHudResolution);
  m_PainSprite = g_Engine.LoadSprite(path);
  const float halfW = static_cast<float>(ScreenWidth()) / 2.0f;
  const float halfH = static_cast<float>(ScreenHeight()) / 2.0f;
  for (int i = 0; i < kDamageDirectionCount; ++i) {
    const float w = static_cast<float>(g_Engine.GetSpriteWidth(m_PainSprite, i));
    const float h = static_cast<float>(g_Engine.GetSpriteHeight(m_PainSprite, i));
    float x = 0.0f, y = 0.0f;
    // Each marker keeps a gap of twice its own size from the screen centre. With a height of 48 on
    // a 480 high screen, the front marker covers rows 96 to 144 and the back one starts at 336.
    switch (i) {
      case kDamageFront: x = halfW - w / 2.0f; y = halfH - 3.0f * h; break;
      case kDamageRight: x = halfW + 2.0f * w; y = halfH - h / 2.0f; break;
      case kDamageBack: x = halfW - w / 2.0f; y = halfH + 2.0f * h; break;
      default: x = halfW - 3.0f * w; y = halfH - h / 2.0f; break;
    }
    m_PainPos[i][0] = static_cast<int>(x);
    m_PainPos[i][1] = static_cast<int>(y);
  }

  // The icons are the twelve entries after "dmg_bio"; without it there are none.
  const int bio = g_Hud.GetSpriteIndex("dmg_bio");
  m_FirstDamageIcon = bio >= 0 ? bio + 1 : -1;
  m_CrossIcon = g_Hud.GetSpriteIndex("cross");
  SpriteRect rc;
  // The first icon sets the spacing for all twelve, so the column assumes icons of equal size.
  HudSprite_GetRect(&rc, DamageIconSprite(0));
  g_DamageIconWidth = rc.right - rc.left;
  g_DamageIconHeight = rc.bottom - rc.top;
  return 1;
}

// Clears the damage displays but leaves health and its highlight alone. Old icon positions may
// stay, because a newly set bit writes its position again.
void CHudHealth::Reset() {
  for (float& a : m_Attack) a = 0.0f;
  m_DamageBits = 0;
  for (DamageIcon& icon : m_DamageIcons) icon.expiry = 0.0f;
}

// The sprite list index of a damage icon, -1 when the list does not hold it.
int CHudHealth::DamageIconSprite(int icon) const {
  if (m_FirstDamageIcon < 0) return -1;
  const int index = m_FirstDamageIcon + icon;
  // The twelve icons are assumed to follow each other, so a list that ends early is caught here
  // and not by the caller.
  return index < g_Hud.m_SpriteCount ? index : -1;
}

// ---- messages -----------------------------------------------------------------

int CHudHealth::OnHealth(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int value = reader.ReadByte();
  m_Flags |= kHudDrawn;
  // Only a changed value starts the highlight; a repeated one leaves a running fade undisturbed.
  if (value != m_Health) {
    m_Fade = 100.0f;
    m_Health = value;
  }
  return 1;
}

int CHudHealth::OnDamage(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int armor = reader.ReadByte();
  const int damageTaken = reader.ReadByte();
  const int bits = reader.ReadLong();
  float source[3];
  for (float& c : source) c = ReadCoord(reader);

  // Comes before the early return, so damage that took neither armour nor health still shows its
  // type icon.
  UpdateDamageIcons(g_Hud.m_Time, bits);
  if (armor == 0 && damageTaken == 0) return 1;
  ComputeDamageDirection(source);
  if (g_HostVersion != 0 && g_MobileApiPresent != 0) {
    // Damage to health counts twice as much as damage to armour: 10 armour and 20 health give 100.
    // The result is capped at 200, which 50 points of health alone already reach.
    const int life = 2 * armor + 4 * damageTaken;
    g_MobileApi.Vibrate(static_cast<float>(life < 200 ? life : 200), 0);
  }
  return 1;
}

int CHudHealth::OnScoreAttrib(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int index = reader.ReadByte();
  // Read even when the index turns out to be unusable. A value of 5 marks the player as dead and
  // as VIP, with neither bomb nor defuse kit.
  const int flags = reader.ReadByte();
  if (IsPlayerIndex(index)) {
    PlayerHudInfo& info = g_PlayerHudInfo[index];
    info.isDead = static_cast<std::uint8_t>(flags & 1);
    info.hasBomb = (flags >> 1) & 1;
    info.isVip = (flags >> 2) & 1;
    info.hasDefuseKit = (flags >> 3) & 1;
  }
  return 1;
}

int CHudHealth::OnHealthInfo(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int index = reader.ReadByte();
  const int health = reader.ReadLong();
  if (IsPlayerIndex(index)) g_PlayerHudInfo[index].health = health;
  return 1;
}

int CHudHealth::OnAccount(const char* name, int size, void* data) {
  MessageReader reader(name, data, size);
  const int index = reader.ReadByte();
  const int money = reader.ReadLong();
  if (IsPlayerIndex(index)) g_PlayerHudInfo[index].money = money;
  return 1;
}

// The reads must keep the order of the message. The model name comes first but is held back, since
// choosing the path also needs the team and player index at the end.
void CHudHealth::DecodeCorpse(const char* name, int size, void* data, CorpseRequest* out) {
  MessageReader reader(name, data, size);
  char model[64];
  Str_CopyBounded(model, reader.ReadString(), sizeof(model));
  // The origin uses longs in 1/128 units, finer than the eighths used for the angles.
  for (float& c : out->origin) c = static_cast<float>(reader.ReadLong()) / 128.0f;
  for (float& c : out->angles) c = ReadCoord(reader);
  const int delay = reader.ReadLong();  // hundredths of a second
  out->sequence = reader.ReadByte();
  out->playerClass = reader.ReadByte();
  const int team = reader.ReadByte();
  const int playerIndex = reader.ReadByte();
  CorpseModelPath(model, team, playerIndex, out->model, sizeof(out->model));
  // The delay becomes a point in client time: 250 means two and a half seconds from now.
  out->time = g_Engine.GetClientTime() + static_cast<float>(delay) / 100.0f;
}

// Always 0, also when a corpse is asked for.
int CHudHealth::OnClCorpse(const char* name, int size, void* data) {
  CorpseRequest corpse;
  DecodeCorpse(name, size, data, &corpse);
  EV_SpawnCorpse(corpse.origin, corpse.angles, corpse.model, corpse.time, corpse.sequence,
                 corpse.playerClass);
  return 0;
}

// ---- damage -------------------------------------------------------------------

void CHudHealth::ComputeDamageDirection(const float source[3]) {
  // A source at exactly 0, 0, 0 counts as damage without a direction and also removes markers that
  // are still fading.
  if (source[0] == 0.0f && source[1] == 0.0f && source[2] == 0.0f) {
    for (float& a : m_Attack) a = 0.0f;
    return;
  }
  Vec3 d{source[0] - g_Hud.m_Origin[0], source[1] - g_Hud.m_Origin[1],
         source[2] - g_Hud.m_Origin[2]};
  // Measured before the scaling below, which makes d a unit vector and loses the distance.
  const float distance = Math_Length(&d);
  const float inverse = Math_InvSqrt(Math_Dot(&d, &d));
  if (inverse == 0.0f)
    d = Vec3{0.0f, 0.0f, 1.0f};
  else
    Math_Scale(&d, inverse, &d);

  float forward[3], right[3], up[3];
  g_Engine.AnglesToVectors(g_Hud.m_Angles, forward, right, up);

  // Within 50 units all four markers light up at full strength instead of pointing one way.
  if (distance <= 50.0f) {
    for (float& a : m_Attack) a = 1.0f;
    return;
  }
  // Both values are cosines between the source and a view axis. A source 30 degrees right of
  // straight ahead gives about 0.87 and 0.5, so the front and right markers both show. One high
  // overhead can stay under 0.4 on both axes and show none.
  const float f = forward[0] * d.x + forward[1] * d.y + forward[2] * d.z;
  const float s = right[0] * d.x + right[1] * d.y + right[2] * d.z;
  // Only ever raises a strength, so a weak hit does not dim a stronger one that is still fading.
  auto raise = [](float& strength, float value) {
    if (value > strength) strength = value;
  };
  if (f > 0.4f) raise(m_Attack[kDamageFront], f);
  if (f < -0.4f) raise(m_Attack[kDamageBack], -f);
  if (s > 0.4f) raise(m_Attack[kDamageRight], s);
  if (s < -0.4f) raise(m_Attack[kDamageLeft], -s);
}

void CHudHealth::UpdateDamageIcons(float time, int bits) {
  // Types not yet on screen. Only these get a new place in the column.
  const int newBits = bits & ~m_DamageBits;
  for (int i = 0; i < kDamageIconCount; ++i) {
    DamageIcon& icon = m_DamageIcons[i];
    // Tests the icons already shown, not the types in this message, so any further damage message
    // renews every visible icon.
    if ((m_DamageBits & kDamageIconBits[i]) != 0) icon.expiry = time + kDamageIconLife;
    if ((newBits & kDamageIconBits[i]) != 0) {
      // A new icon takes the bottom place and pushes the others up one step: with a width of 32 on
      // a 480 high screen it sits at 416 and the former one moves to 384. A y of 0 means the icon
      // has no place yet.
      icon.x = g_DamageIconHeight / 8;
      icon.y = ScreenHeight() - 2 * g_DamageIconWidth;
      icon.expiry = time + kDamageIconLife;
      for (int k = 0; k < kDamageIconCount; ++k)
        if (k != i && m_DamageIcons[k].y != 0) m_DamageIcons[k].y -= g_DamageIconWidth;
    }
  }
  // Bits gather here; they go away one by one in DrawDamageIcons, or together in Reset.
  m_DamageBits |= bits;
}

// ---- drawing ------------------------------------------------------------------

int CHudHealth::Draw(float time) {
  if ((g_Hud.m_HideFlags & kHideHealth) != 0 || g_Engine.IsSpectateOnly() != 0) return 1;
  DrawHealth();
  if (m_DamageBits != 0) DrawDamageIcons(time);
  // One remaining strength is enough, as DrawPain handles all four in a single call.
  for (float a : m_Attack) {
    if (a != 0.0f) {
      DrawPain();
      break;
    }
  }
  return 1;
}

void CHudHealth::DrawHealth() {
  int alpha = 100;
  // At 15 or less the display stays at full brightness, and the fade is not counted down
  // meanwhile.
  if (m_Health <= 15) {
    alpha = 255;
  } else if (m_Fade > 0.0f) {
    m_Fade -= static_cast<float>(g_Hud.m_FrameTime * 20.0);
    if (m_Fade <= 0.0f) m_Fade = 0.0f;
    // A fresh change gives 228, falling to the resting 100 over five seconds.
    alpha = static_cast<int>(m_Fade / 100.0f * 128.0f + 100.0f);
  }
  const HudRgb base = m_Health < 26 ? HudRgb{250, 0, 0} : HudColor_Unpack(g_Hud.m_HudColor);
  const HudRgb color = HudColor_Scale(base, alpha);
  // Tested after the fade, so a highlight also runs out while the player has no suit.
  if (!g_Hud.HasSuit()) return;

  SpriteRect cross;
  HudSprite_GetRect(&cross, m_CrossIcon);
  const int crossWidth = cross.right - cross.left;
  const int digitHeight = g_Hud.m_DigitHeight;
  const int y = ScreenHeight() - digitHeight - digitHeight / 2;
  g_Engine.SetSprite(HudSprite_GetHandle(m_CrossIcon), color.r, color.g, color.b);
  g_Engine.DrawSpriteAdditive(0, crossWidth / 2, y, &cross);

  const int x = crossWidth + g_Hud.m_DigitWidth / 2;
  // The server reports health above 255 through "HealthInfo" only.
  const ClientEntity* local = g_Engine.GetLocalPlayer();
  // Without a local player the index is 0, which fails the player check and leads to the plain
  // m_Health number.
  const int localIndex = local != nullptr ? local->index : 0;
  if (IsPlayerIndex(localIndex) && g_PlayerHudInfo[localIndex].health > 255)
    HudDraw_Number(x, y, g_PlayerHudInfo[localIndex].health, color.r, color.g, color.b);
  else
    HudDraw_NumberFlags(x, y, kNumberDrawZero | kNumberThreeDigits, m_Health, color.r, color.g,
                        color.b);
}

void CHudHealth::DrawDamageIcons(float time) {
  // |sin| of 1 would give 256; the pulse stays a byte.
  int alpha = static_cast<int>(std::fabs(std::sin(2.0f * time)) * 256.0f);
  if (alpha > 255) alpha = 255;
  const HudRgb color = HudColor_Scale(HudColor_Unpack(g_Hud.m_HudColor), alpha);

  for (int i = 0; i < kDamageIconCount; ++i) {
    const DamageIcon& icon = m_DamageIcons[i];
    const int sprite = DamageIconSprite(i);
    // An icon without a sprite is skipped here, but its bit still expires in the loop below.
    if ((m_DamageBits & kDamageIconBits[i]) == 0 || sprite < 0) continue;
    SpriteRect rc;
    HudSprite_GetRect(&rc, sprite);
    g_Engine.SetSprite(HudSprite_GetHandle(sprite), color.r, color.g, color.b);
    g_Engine.DrawSpriteAdditive(0, icon.x, icon.y, &rc);
  }

  // An icon outlives its time until the pulse is dark, so it vanishes unseen.
  for (int i = 0; i < kDamageIconCount; ++i) {
    DamageIcon& icon = m_DamageIcons[i];
    if ((m_DamageBits & kDamageIconBits[i]) == 0) continue;
    // Limits the remaining time to one icon life, so that an icon does not linger if the clock has
    // gone back since its expiry was set.
    if (icon.expiry > time + kDamageIconLife) icon.expiry = time + kDamageIconLife;
    if (time < icon.expiry || alpha >= 40) continue;
    // Saved first, because the reset on the next line clears y and the loop below needs the old
    // place.
    const int removedY = icon.y;
    icon = DamageIcon{};
    for (int k = 0; k < kDamageIconCount; ++k) {
      DamageIcon& other = m_DamageIcons[k];
      // Icons above the removed one have a smaller y and move down to close the gap: with 416, 384
      // and 352, removing 384 brings 352 down to 384.
      if (k != i && other.y != 0 && other.y < removedY) other.y += g_DamageIconWidth;
    }
    m_DamageBits &= ~kDamageIconBits[i];
  }
}

void CHudHealth::DrawPain() {
  const float drop = static_cast<float>(g_Hud.m_FrameTime * 2.0);
  for (int i = 0; i < kDamageDirectionCount; ++i) {
    float& strength = m_Attack[i];
    // The same limit that ComputeDamageDirection uses for lighting a marker. A full marker loses 2
    // per second and so disappears after about 0.3 seconds.
    if (strength <= 0.4f) {
      strength = 0.0f;
      continue;
    }
    // Never darker than half: a strength of 0.8 gives 204, one of 0.45 gives 127.
    const int shade = static_cast<int>((strength > 0.5f ? strength : 0.5f) * 255.0f);
    g_Engine.SetSprite(m_PainSprite, shade, shade, shade);
    // The direction is also the frame number, matching the order in which VidInit measured the
    // frames.
    g_Engine.DrawSpriteAdditive(i, m_PainPos[i][0], m_PainPos[i][1], nullptr);
    strength -= drop;
    if (strength < 0.0f) strength = 0.0f;
  }
}
