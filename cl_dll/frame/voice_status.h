// CVoiceStatus: the client's voice-chat manager. Its one global g_VoiceStatus
// records who is speaking (from HUD_VoiceStatus), keeps the ban list of muted
// players and its file, tells the server the local mutes and whether voice is
// enabled, and takes the server's masks of audible and server-muted players.
// Masks hold bit i for the player with entity index i + 1, players 1..32 only.
#pragma once

#include <cstdint>

#include "voice_ban_list.h"

inline constexpr int kVoiceMaxPlayers = 32;

// The game's voice helper, implemented by the voice HUD's game side.
class IVoiceStatusHelper {
 public:
  virtual ~IVoiceStatusHelper() = default;
  virtual void TeamTextColor(int entityIndex, int color[3]) = 0;
  virtual int GetLabelYOffset() = 0;
  virtual bool CanShowLabels() = 0;
  virtual const char* GetPlayerLocation(int entityIndex) { return ""; }
};

// What the voice HUD asks the voice manager, in slot order.
class IVoiceStatus {
 public:
  // 1 speaking, 2 muted, 3 no id (or never heard), 4 heard before but silent now.
  virtual int GetPlayerState(int bitIndex) = 0;
  virtual bool IsLocalTalking() = 0;
  virtual bool IsServerAcknowledged() = 0;

 protected:
  ~IVoiceStatus() = default;  // never deleted through this interface
};

class CVoiceStatus : public IVoiceStatusHelper, public IVoiceStatus {
 public:
  CVoiceStatus() = default;
  // Saves the ban list to the game directory it was loaded from.
  ~CVoiceStatus() override;
  CVoiceStatus(const CVoiceStatus&) = delete;
  CVoiceStatus& operator=(const CVoiceStatus&) = delete;

  // Forwarded to the game helper; without one, white labels at offset 0 that may show.
  void TeamTextColor(int entityIndex, int color[3]) override;
  int GetLabelYOffset() override;
  bool CanShowLabels() override;

  int GetPlayerState(int bitIndex) override;
  bool IsLocalTalking() override { return m_LocalTalking != 0; }
  bool IsServerAcknowledged() override { return m_ServerAcked != 0; }

  // Runs at every CHud::Init: registers the settings, command and messages and
  // loads the ban list again, saving the one it holds first.
  void Init(IVoiceStatusHelper* helper);
  void Frame(double time);
  void UpdateServerState(bool force);
  void UpdateSpeakerStatus(int entityIndex, bool talking);
  bool IsMuted(int entityIndex);
  bool IsHearable(int entityIndex) const;
  void SetPlayerBlockedState(int entityIndex, bool blocked);
  bool IsAttackSuppressed() const { return m_AttackSuppressed != 0; }

  int HandleVoiceMaskMsg(const char* name, int size, void* data);
  int HandleReqStateMsg(const char* name, int size, void* data);
  static void CmdShowBanned();

  float m_LastUpdateServerState = 0.0f;  // client time
  int m_ServerVoiceState = -1;           // last VModEnable sent, or the server's byte
  std::uint32_t m_SpeakingPlayers = 0;
  std::uint32_t m_AudiblePlayers = 0;       // from the server
  std::uint32_t m_SpokenPlayers = 0;        // since the map began
  std::uint32_t m_ServerBannedPlayers = 0;  // from the server
  IVoiceStatusHelper* m_Helper = nullptr;
  unsigned char m_AttackSuppressed = 0;
  unsigned char m_LocalTalking = 0;
  unsigned char m_ServerAcked = 0;
  VoiceBanList m_BanList;
  unsigned char m_BanListLoaded = 0;
  char* m_GameDirectory = nullptr;  // heap copy; where the ban list is saved

 private:
  bool DebugOn() const;
  void SaveAndForgetBanList();
};

extern CVoiceStatus g_VoiceStatus;

CVoiceStatus* GetVoiceStatus();
