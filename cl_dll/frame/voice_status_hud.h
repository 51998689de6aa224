// CVoiceStatusHud: who is talking. A label per talking player at the right edge
// (team-coloured box, speaker icon, name and location), the local talking icon
// in the lower right corner, and a sprite above each talking player's head.
// Driven by the voice status through IVoiceHud and drawn last on the HUD's draw
// list. g_VoiceStatusHud is built at its rank in module_globals.h; its labels
// are reused, never freed while the module runs, and deleted at unload.
#pragma once

#include "engine_api.h"
#include "hud_base.h"
#include "utl_storage.h"
#include "voice_status.h"

// What the voice status asks the voice HUD, in slot order.
class IVoiceHud {
 public:
  // Keeps the helper and the voice status and appends the HUD to the draw list.
  virtual int Init(IVoiceStatusHelper* helper, IVoiceStatus* status) = 0;
  virtual int VidInit() = 0;
  virtual void CreateEntities() = 0;
  virtual void SetPlayerLocation(int entityIndex, const char* location) = 0;
  // Index -2 is the local player; 1..64 the other players.
  virtual void UpdateSpeakerStatus(int entityIndex, bool talking) = 0;
  virtual void RepositionLabels() = 0;

 protected:
  ~IVoiceHud() = default;
};

inline constexpr int kVoiceLabelTextSize = 512;
inline constexpr int kVoiceLocalSpeaker = -2;

struct VoiceLabel {
  VoiceLabel() = default;
  ~VoiceLabel();
  VoiceLabel(const VoiceLabel&) = delete;
  VoiceLabel& operator=(const VoiceLabel&) = delete;

  // A translated token becomes the location; an untranslated '#' token, null or
  // "" clears it; any other text is ignored.
  void SetLocation(const char* text);
  void SetName(const char* text);
  void BuildText();

  int m_PlayerIndex = -1;        // 0-based; -1 = free
  char* m_Location = nullptr;    // heap copy or null
  char* m_Name = nullptr;        // heap copy or null
  unsigned char m_TextColor[4] = {};
  unsigned char m_BackgroundColor[4] = {};
  unsigned char m_Shown = 0;
  int m_X = 0, m_Y = 0, m_Width = 0, m_Height = 0;
  char m_Text[kVoiceLabelTextSize] = {};
};

class CVoiceStatusHud : public IVoiceHud, public CHudBase {
 public:
  CVoiceStatusHud() = default;
  ~CVoiceStatusHud() override;
  CVoiceStatusHud(const CVoiceStatusHud&) = delete;
  CVoiceStatusHud& operator=(const CVoiceStatusHud&) = delete;

  using CHudBase::Init;
  int Init(IVoiceStatusHelper* helper, IVoiceStatus* status) override;
  int VidInit() override;  // both the IVoiceHud and the CHudBase operation
  void CreateEntities() override;
  void SetPlayerLocation(int entityIndex, const char* location) override;
  void UpdateSpeakerStatus(int entityIndex, bool talking) override;
  void RepositionLabels() override;
  int Draw(float time) override;
  void Shutdown() override;

  // The label of a 0-based player index; null when he has none.
  VoiceLabel* FindLabel(int playerIndex);

  ClientEntity m_HeadEntities[kVoiceMaxPlayers] = {};  // rebuilt each frame
  int m_VoiceIconSprite = 0;  // 0 = none
  float m_IconHeight = 45.0f;  // above a player's origin
  IVoiceStatusHelper* m_Helper = nullptr;
  IVoiceStatus* m_VoiceStatus = nullptr;
  CUtlGrowArray<VoiceLabel*> m_Labels;
  int m_LocalIconTexture = 0;
  unsigned char m_LocalIconShown = 0;
  int m_LocalIconX = 0, m_LocalIconY = 0, m_LocalIconWidth = 0, m_LocalIconHeight = 0;

 private:
  VoiceLabel* TakeFreeLabel();
  void FreeTextures();
};

extern CVoiceStatusHud g_VoiceStatusHud;
extern int g_VoiceSpeakerTexture;  // the speaker icon of every label; 0 = none

IVoiceHud* GetVoiceStatusHud();
