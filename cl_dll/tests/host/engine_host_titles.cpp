// Engine stand-in: the titles table behind EngineApi::GetTextMessage. Records
// are kept in the engine's byte layout, one heap block per title with its name
// and text, and stay at the same address until the title is set again or removed.
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "engine_host.h"

struct HostTitles {
  struct Entry {
    std::string name;
    std::string text;
    std::unique_ptr<unsigned char[]> record;
  };
  std::map<std::string, Entry> byName;  // by lower-case name
};

namespace {

// effect, 8 colour bytes, six floats, then the name and text pointers (at 36
// and 40 on the engine's 32-bit build, pointer-aligned elsewhere).
constexpr std::size_t kFieldBytes = 36;
constexpr std::size_t kNameOffset = (kFieldBytes + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*);
constexpr std::size_t kRecordSize = kNameOffset + 2 * sizeof(void*);

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

EngineHost& H() { return EngineHost::Current(); }

}  // namespace

struct HostTitleServices {
  static void* GetTextMessage(const char* name) {
    H().Record("GetTextMessage", {HostText(name != nullptr ? name : "(null)")});
    if (name == nullptr) return nullptr;
    HostTitles& titles = *H().titles_;
    auto it = titles.byName.find(Lower(name));
    return it != titles.byName.end() ? it->second.record.get() : nullptr;
  }
};

void EngineHost::InstallTitleServices() {
  titles_ = std::make_shared<HostTitles>();
  engine_.Set(host_slot::GetTextMessage, HostTitleServices::GetTextMessage);
}

void EngineHost::SetTitle(const Title& title) {
  HostTitles::Entry& entry = titles_->byName[Lower(title.name)];
  entry.name = title.name;
  entry.text = title.text;
  entry.record.reset(new unsigned char[kRecordSize]());
  unsigned char* p = entry.record.get();
  std::memcpy(p, &title.effect, 4);
  std::memcpy(p + 4, title.color1, 4);
  std::memcpy(p + 8, title.color2, 4);
  const float floats[6] = {title.x, title.y, title.fadein, title.fadeout, title.holdtime,
                           title.fxtime};
  std::memcpy(p + 12, floats, sizeof(floats));
  const char* name = entry.name.c_str();
  const char* text = title.nullText ? nullptr : entry.text.c_str();
  std::memcpy(p + kNameOffset, &name, sizeof(name));
  std::memcpy(p + kNameOffset + sizeof(void*), &text, sizeof(text));
}

void EngineHost::RemoveTitle(const std::string& name) { titles_->byName.erase(Lower(name)); }

std::vector<std::uint8_t> EngineHost::TitleRecord(const std::string& name) const {
  auto it = titles_->byName.find(Lower(name));
  if (it == titles_->byName.end()) return {};
  const unsigned char* p = it->second.record.get();
  return std::vector<std::uint8_t>(p, p + kRecordSize);
}
