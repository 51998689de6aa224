// The HUD sprite list: the engine's entries of sprites/hud.txt, of which only
// those at resolution 640 are kept, in list order, in three parallel arrays
// (handles, rectangles, 24-character names) owned by g_Hud; and the lookups
// that every element uses to find its sprites.
#include <cstring>
#include <new>

#include "hud_draw.h"
#include "hud_manager.h"
#include "str_util.h"

void CHud::ForgetSpriteList() {
  delete[] m_SpriteHandles;
  delete[] m_SpriteRects;
  delete[] m_SpriteNames;
  m_SpriteHandles = nullptr;
  m_SpriteRects = nullptr;
  m_SpriteNames = nullptr;
  m_SpriteList = nullptr;
  m_SpriteCount = 0;
  m_SpriteListCount = 0;
  // The digits pointed into the arrays just freed; none are drawn until VidInit finds them again.
  m_Number0Index = -1;
}

namespace {

int LoadListedSprite(const SpriteListEntry& entry) {
  char path[128];
  // The engine's field need not be terminated.
  Str_Format(path, sizeof(path), "sprites/%.*s.spr", static_cast<int>(sizeof(entry.sprite)),
             entry.sprite);
  return g_Engine.LoadSprite(path);
}

}  // namespace

// Reads the list once; a list already held only has its handles loaded again.
void CHud::LoadSpriteList() {
  const bool fresh = m_SpriteList == nullptr;
  if (fresh) {
    int total = 0;
    SpriteListEntry* list = g_Engine.GetSpriteList("sprites/hud.txt", &total);
    if (list == nullptr || total <= 0) return;
    int count = 0;
    for (int i = 0; i < total; ++i)
      if (list[i].resolution == kHudResolution) ++count;
    const int length = count > 0 ? count : 1;
    m_SpriteHandles = new (std::nothrow) int[length];
    m_SpriteRects = new (std::nothrow) SpriteRect[length];
    m_SpriteNames = new (std::nothrow) char[length][kSpriteNameSize];
    if (m_SpriteHandles == nullptr || m_SpriteRects == nullptr || m_SpriteNames == nullptr) {
      static const char kNoMemory[] = "CHud::VidInit(): Cannot allocate memory";
      g_Engine.ConsolePrint(kNoMemory);
      if (g_HostVersion != 0) g_RenderApi.ReportError(kNoMemory);
      // Dropped, so that the next VidInit asks the engine again.
      ForgetSpriteList();
      return;
    }
    m_SpriteList = list;
    m_SpriteListCount = total;
    m_SpriteCount = count;
  }
  int n = 0;
  for (int i = 0; i < m_SpriteListCount; ++i) {
    const SpriteListEntry& e = m_SpriteList[i];
    if (e.resolution != kHudResolution) continue;
    m_SpriteHandles[n] = LoadListedSprite(e);
    if (fresh) {
      m_SpriteRects[n] = e.rect;
      // The first 24 characters, not terminated when the name is that long.
      const void* end = std::memchr(e.name, '\0', kSpriteNameSize);
      const std::size_t length =
          end != nullptr ? static_cast<const char*>(end) - e.name : kSpriteNameSize;
      std::memset(m_SpriteNames[n], 0, kSpriteNameSize);
      std::memcpy(m_SpriteNames[n], e.name, length);
    }
    ++n;
  }
}

int CHud::GetSpriteIndex(const char* name) {
  if (name != nullptr && m_SpriteNames != nullptr) {
    for (int i = 0; i < m_SpriteCount; ++i)
      if (std::strncmp(m_SpriteNames[i], name, kSpriteNameSize) == 0) return i;
  }
  g_Engine.ConsolePrintf("GetSpriteIndex: %s sprite not found\n", name != nullptr ? name : "");
  return -1;
}

int GetSpriteIndex(const char* name) { return g_Hud.GetSpriteIndex(name); }

// Indexes at the count or above are not checked: they come from GetSpriteIndex.
int HudSprite_GetHandle(int index) { return index >= 0 ? g_Hud.m_SpriteHandles[index] : 0; }

SpriteRect* HudSprite_GetRect(SpriteRect* out, int index) {
  if (index >= 0)
    *out = g_Hud.m_SpriteRects[index];
  else
    *out = SpriteRect{};
  return out;
}
