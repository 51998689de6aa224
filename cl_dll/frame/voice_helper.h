// The game's voice helper: team colours of the voice labels, the height of the
// local talking icon, whether labels may show, and player locations. Its one
// object g_VoiceStatusHelper lives from load to unload.
#pragma once

#include "voice_status.h"

class CTacOpsVoiceStatusHelper : public IVoiceStatusHelper {
 public:
  // White, or the team colour of players 1..64.
  void TeamTextColor(int entityIndex, int color[3]) override;
  int GetLabelYOffset() override;
  bool CanShowLabels() override;
  // The location of players 1..64; "" for any other index.
  const char* GetPlayerLocation(int entityIndex) override;
  virtual void ExtraHook() {}
};

extern CTacOpsVoiceStatusHelper g_VoiceStatusHelper;
