// MessageReader: the one way user-message handlers read their fields. Built on
// the handler's stack over the engine's bytes; it never reads past the message.
// A read that would cross the end yields a fixed value and sets the bad-read
// flag, after which every read yields its fixed value, so handlers take short
// messages and use those values as defaults. Multi-byte fields are little-endian.
#pragma once

#include <cstdint>
#include <cstring>

class MessageReader {
 public:
  // A negative size or missing bytes count as an empty message.
  MessageReader(const char* messageName, const void* bytes, int byteCount)
      : name(messageName),
        data(static_cast<const unsigned char*>(bytes)),
        size(bytes != nullptr && byteCount > 0 ? byteCount : 0) {
    text[0] = '\0';
  }
  MessageReader(const MessageReader&) = delete;
  MessageReader& operator=(const MessageReader&) = delete;

  // 0..255; 255 past the end.
  int ReadByte() {
    const unsigned char* p = Take(1);
    return p != nullptr ? p[0] : 255;
  }
  // -128..127; -1 past the end.
  int ReadChar() {
    const unsigned char* p = Take(1);
    return p != nullptr ? static_cast<signed char>(p[0]) : -1;
  }
  // Signed 16-bit; -1 past the end (0xFF 0xFF also reads -1, without the flag).
  int ReadShort() {
    const unsigned char* p = Take(2);
    if (p == nullptr) return -1;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
  }
  // -1 past the end.
  int ReadLong() {
    const unsigned char* p = Take(4);
    if (p == nullptr) return -1;
    const std::uint32_t u =
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(u);
  }
  // The four bytes as they stand; -1.0 past the end.
  float ReadFloat() {
    const unsigned char* p = Take(4);
    if (p == nullptr) return -1.0f;
    float f;
    std::memcpy(&f, p, sizeof(f));
    return f;
  }
  // Ends at a 0 or 255 byte (consumed, not stored), at the end of the message
  // (which sets the flag and keeps what was read) or after kMaxString
  // characters. Returns "" once the flag is set. The text lives in the reader
  // until the next string read.
  const char* ReadString() {
    static const char kEmpty[] = "";
    if (bad) return kEmpty;
    int count = 0;
    for (;;) {
      if (position > size) break;
      if (position == size) {
        bad = 1;
        break;
      }
      const unsigned char c = data[position++];
      if (c == 0 || c == 255) break;
      text[count++] = static_cast<char>(c);
      if (count == kMaxString) break;
    }
    text[count] = '\0';
    return text;
  }

  bool Bad() const { return bad != 0; }

  static constexpr int kMaxString = 2047;

  const char* name;  // kept for the handler; the reads do not use it
  const unsigned char* data;
  int size;
  int position = 0;
  unsigned char bad = 0;
  char text[kMaxString + 1];

 private:
  // The n bytes at the position, or null (setting the flag) when they do not fit.
  const unsigned char* Take(int n) {
    if (bad) return nullptr;
    if (n > size - position) {
      bad = 1;
      return nullptr;
    }
    const unsigned char* p = data + position;
    position += n;
    return p;
  }
};
