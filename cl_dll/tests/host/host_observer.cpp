// Engine stand-in: the world's brush model record with the map's entity text,
// which the spectator searches for its camera start.
#include <cstring>
#include <memory>
#include <string>

#include "engine_host.h"

namespace {

constexpr std::size_t kMapModelSize = 512;
constexpr std::size_t kEntityTextAt = 300;  // the engine's offset of the text pointer
constexpr std::size_t kModelNameMax = 63;

}  // namespace

struct HostMapModel {
  std::unique_ptr<unsigned char[]> record;
  std::unique_ptr<char[]> text;
};

void EngineHost::SetMapEntityText(const std::string& text, bool nullText) {
  auto model = std::make_shared<HostMapModel>();
  model->record = std::make_unique<unsigned char[]>(kMapModelSize);
  std::memset(model->record.get(), 0, kMapModelSize);
  std::strncpy(reinterpret_cast<char*>(model->record.get()), levelName.c_str(), kModelNameMax);
  char* pointer = nullptr;
  if (!nullText) {
    model->text = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(model->text.get(), text.c_str(), text.size() + 1);
    pointer = model->text.get();
  }
  std::memcpy(model->record.get() + kEntityTextAt, &pointer, sizeof(pointer));
  Entity(0).model = reinterpret_cast<Model*>(model->record.get());
  mapModel_ = std::move(model);
}

void EngineHost::ClearMapModel() {
  Entity(0).model = nullptr;
  mapModel_.reset();
}
