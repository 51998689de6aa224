// The voice ban list and its file. The file is read and written with the C
// library directly: the engine's file services only load.
#include "voice_ban_list.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "str_util.h"

namespace {

// Keeps a set of 16-byte player ids in hashed circular lists and copies it to and from a small
// binary file. Lookups, additions and removals hash the id to one bucket, whose array element is a
// sentinel that carries no id. Load empties the list before it reads, and Save writes the version
// followed by whatever ForEach yields. The sentinels must be linked to themselves before any other
// use, which the constructor does.
constexpr char kBanFileName[] = "voice_ban.dt";
constexpr int kPathSize = 512;

// False when the path does not fit: a cut path would name another file.
bool BanFilePath(const char* directory, char (&path)[kPathSize]) {
  if (directory == nullptr) return false;
  return Str_Format(path, kPathSize, "%s/%s", directory, kBanFileName) < kPathSize;
}

}  // namespace

VoiceBanList::VoiceBanList() { Init(); }

VoiceBanList::~VoiceBanList() { Clear(); }

void VoiceBanList::Init() {
  // An empty bucket is a sentinel pointing at itself, so walks stop at the head's address and
  // linking needs no null tests.
  for (VoiceBanNode& head : m_Buckets) head.next = head.prev = &head;
}

void VoiceBanList::Clear() {
  for (VoiceBanNode& head : m_Buckets) {
    VoiceBanNode* n = head.next;
    while (n != &head) {
      // The link is read before the node that holds it is deleted.
      VoiceBanNode* next = n->next;
      delete n;
      n = next;
    }
  }
  // The heads still point at deleted nodes here; relinking makes the list usable again.
  Init();
}

int VoiceBanList::BucketOf(const unsigned char* id) {
  // The byte order does not affect the sum, so ids with the same bytes rearranged share a bucket.
  // Bytes 200 and 100 with the rest zero give 300 % 256 = 44. Find therefore compares whole ids.
  unsigned sum = 0;
  for (int i = 0; i < kVoicePlayerIdSize; ++i) sum += id[i];
  return static_cast<int>(sum % kBucketCount);
}

VoiceBanNode* VoiceBanList::Find(const unsigned char* id) const {
  const VoiceBanNode& head = m_Buckets[BucketOf(id)];
  for (VoiceBanNode* n = head.next; n != &head; n = n->next)
    if (std::memcmp(n->id, id, kVoicePlayerIdSize) == 0) return n;
  return nullptr;
}

bool VoiceBanList::Add(const unsigned char* id) {
  // No duplicate check is made here; SetBanned calls Find first.
  VoiceBanNode* node = new (std::nothrow) VoiceBanNode;
  if (node == nullptr) return false;
  std::memcpy(node->id, id, kVoicePlayerIdSize);
  VoiceBanNode& head = m_Buckets[BucketOf(id)];
  node->next = &head;
  node->prev = head.prev;
  head.prev->next = node;
  head.prev = node;
  return true;
}

void VoiceBanList::SetBanned(const unsigned char* id, bool banned) {
  VoiceBanNode* node = Find(id);
  if (banned) {
    if (node == nullptr) Add(id);
    return;
  }
  if (node == nullptr) return;
  // A neighbour may be the sentinel itself, so first, last and sole nodes unlink the same way.
  node->prev->next = node->next;
  node->next->prev = node->prev;
  delete node;
}

int VoiceBanList::Count() const {
  int count = 0;
  ForEach([&count](const unsigned char*) { ++count; });
  return count;
}

bool VoiceBanList::Load(const char* directory) {
  Clear();
  char path[kPathSize];
  if (!BanFilePath(directory, path)) return false;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  unsigned char version[4];
  const bool ours = std::fread(version, 1, sizeof(version), file) == sizeof(version) &&
                    version[0] == kFileVersion && version[1] == 0 && version[2] == 0 &&
                    version[3] == 0;
  // Ids up to the end of the file; a trailing partial id is ignored.
  unsigned char id[kVoicePlayerIdSize];
  while (ours && std::fread(id, 1, sizeof(id), file) == sizeof(id))
    if (!Add(id)) break;
  std::fclose(file);
  return ours;
}

bool VoiceBanList::Save(const char* directory) const {
  char path[kPathSize];
  if (!BanFilePath(directory, path)) return false;
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const unsigned char version[4] = {kFileVersion, 0, 0, 0};
  bool ok = std::fwrite(version, 1, sizeof(version), file) == sizeof(version);
  ForEach([&](const unsigned char* id) {
    ok = ok && std::fwrite(id, 1, kVoicePlayerIdSize, file) == kVoicePlayerIdSize;
  });
  // The file is closed before ok is looked at, so it closes after a failed write too, and an error
  // in flushing buffered data also counts.
  return std::fclose(file) == 0 && ok;
}
