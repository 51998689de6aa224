// Engine stand-in, voice services: players' unique ids and a temporary working
// directory for the game files the module reads and writes itself.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine_host.h"

namespace fs = std::filesystem;

// Answers player id lookups from the host's map and gives a test a temporary directory as working
// directory, so that files opened by relative path land there. UseDiskGameDirectory has to come
// before WriteDiskFile and ReadDiskFile, and LeaveDiskGameDirectory goes back and deletes the
// tree. diskRoot_ is their shared state: empty means no directory is in use. The working directory
// belongs to the whole process, not to one host.
struct HostVoiceServices {
  // An unknown player returns 0 and leaves id untouched; otherwise 16 bytes are written, so the
  // buffer must hold that many.
  static int GetPlayerUniqueId(int index, unsigned char* id) {
    EngineHost& host = EngineHost::Current();
    auto it = host.uniqueIds_.find(index);
    if (it == host.uniqueIds_.end() || id == nullptr) return 0;
    std::memcpy(id, it->second.data(), it->second.size());
    return 1;
  }
};

void EngineHost::InstallVoiceDefaults() {
  engine_.Set(host_slot::GetPlayerUniqueId, HostVoiceServices::GetPlayerUniqueId);
}

void EngineHost::SetPlayerUniqueId(int index, const std::array<std::uint8_t, 16>& id) {
  uniqueIds_[index] = id;
}

void EngineHost::RemovePlayerUniqueId(int index) { uniqueIds_.erase(index); }

void EngineHost::UseDiskGameDirectory() {
  if (!diskRoot_.empty()) return;
  std::random_device rd;
  std::error_code ec;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path root = fs::temp_directory_path(ec) / ("tc-host-" + std::to_string(rd()));
    // Without a temporary path another random name would not help, so the loop ends.
    if (ec) break;
    // False means an existing name or an error. Going on only with a directory made here keeps
    // remove_all from deleting someone else's.
    if (!fs::create_directory(root, ec)) continue;
    fs::create_directories(root / gameDirectory, ec);
    diskOldCwd_ = fs::current_path(ec).string();
    fs::current_path(root, ec);
    if (ec) {
      ADD_FAILURE() << "cannot enter " << root.string() << ": " << ec.message();
      fs::remove_all(root, ec);
      diskOldCwd_.clear();
      return;
    }
    diskRoot_ = root.string();
    return;
  }
  ADD_FAILURE() << "cannot create a temporary game directory";
}

void EngineHost::LeaveDiskGameDirectory() {
  if (diskRoot_.empty()) return;
  std::error_code ec;
  // Leaves the directory before deleting it, since some platforms refuse to remove the current
  // one.
  fs::current_path(diskOldCwd_, ec);
  fs::remove_all(diskRoot_, ec);
  diskRoot_.clear();
  diskOldCwd_.clear();
}

bool EngineHost::WriteDiskFile(const std::string& path, const std::string& bytes) {
  if (diskRoot_.empty()) {
    ADD_FAILURE() << "WriteDiskFile needs UseDiskGameDirectory first";
    return false;
  }
  // Opening does not create parent directories; a path below a missing one fails and returns
  // false.
  std::ofstream out(fs::path(diskRoot_) / path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string EngineHost::ReadDiskFile(const std::string& path, bool* exists) const {
  // Lets the caller tell a missing file from an empty one, as both return an empty string.
  if (exists != nullptr) *exists = false;
  if (diskRoot_.empty()) return std::string();
  std::ifstream in(fs::path(diskRoot_) / path, std::ios::binary);
  if (!in) return std::string();
  if (exists != nullptr) *exists = true;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}
