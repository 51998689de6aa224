// VoiceBanList: the players the local user has muted, by the engine's 16-byte
// unique id, in 256 hashed buckets of circular doubly linked lists. Owns its
// nodes; stored in voice_ban.dt of the game directory (a little-endian int32
// version 1, then the ids in ForEach order).
#pragma once

inline constexpr int kVoicePlayerIdSize = 16;

struct VoiceBanNode {
  unsigned char id[kVoicePlayerIdSize];
  VoiceBanNode* next;
  VoiceBanNode* prev;
};

class VoiceBanList {
 public:
  static constexpr int kBucketCount = 256;
  static constexpr int kFileVersion = 1;

  VoiceBanList();
  ~VoiceBanList();
  VoiceBanList(const VoiceBanList&) = delete;
  VoiceBanList& operator=(const VoiceBanList&) = delete;

  void Init();
  void Clear();
  VoiceBanNode* Find(const unsigned char* id) const;
  bool IsBanned(const unsigned char* id) const { return Find(id) != nullptr; }
  // Links the id at the tail of its bucket; false when no node can be allocated.
  bool Add(const unsigned char* id);
  void SetBanned(const unsigned char* id, bool banned);
  // Bucket 0 to 255, each from its head.
  template <class Fn>
  void ForEach(Fn fn) const {
    for (const VoiceBanNode& head : m_Buckets)
      for (const VoiceBanNode* n = head.next; n != &head; n = n->next) fn(n->id);
  }
  int Count() const;

  // Clears the list, then reads <directory>/voice_ban.dt; a missing file or
  // another version leaves it empty. Returns false when nothing was read.
  bool Load(const char* directory);
  // Returns false, writing nothing, when the file cannot be opened.
  bool Save(const char* directory) const;

  static int BucketOf(const unsigned char* id);

 private:
  VoiceBanNode m_Buckets[kBucketCount];  // sentinels
};
