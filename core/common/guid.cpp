// GUIDs: text form, parsing and generation.
#include "core/common/guid.h"

#include <algorithm>
#include <cstdio>

#include "core/common/random_bytes.h"
#include "core/common/safe_assert.h"
#include "enterprise/common/strings/utf8.h"

namespace Common {
namespace {

constexpr size_t kTextSize = 37;  // 36 characters and the NUL

template <std::endian kByteOrder>
uint64_t ReadField(const uint8_t* at, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    const size_t index = kByteOrder == std::endian::little ? width - 1 - i : i;
    value = (value << 8) | at[index];
  }
  return value;
}

template <std::endian kByteOrder>
void WriteField(uint8_t* at, size_t width, uint64_t value) {
  for (size_t i = 0; i < width; ++i) {
    const size_t index = kByteOrder == std::endian::little ? i : width - 1 - i;
    at[index] = static_cast<uint8_t>(value >> (8 * i));
  }
}

// Writes the text form and its NUL into `text` (kTextSize bytes).
template <typename ByteOrder>
void FormatGuid(const GuidTemplate<ByteOrder>& guid, char* text) {
  const std::array<uint8_t, 16>& bytes = guid.Bytes();
  std::snprintf(text, kTextSize, "%08X-%04hX-%04hX-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.Data1(), guid.Data2(),
                guid.Data3(), bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}

}  // namespace

template <typename ByteOrder>
GuidTemplate<ByteOrder> GuidTemplate<ByteOrder>::FromBytes(std::span<const uint8_t, 16> bytes) {
  GuidTemplate guid;
  std::copy(bytes.begin(), bytes.end(), guid.bytes_.begin());
  return guid;
}

template <typename ByteOrder>
uint32_t GuidTemplate<ByteOrder>::Data1() const {
  return static_cast<uint32_t>(ReadField<ByteOrder::kOrder>(bytes_.data(), 4));
}

template <typename ByteOrder>
uint16_t GuidTemplate<ByteOrder>::Data2() const {
  return static_cast<uint16_t>(ReadField<ByteOrder::kOrder>(bytes_.data() + 4, 2));
}

template <typename ByteOrder>
uint16_t GuidTemplate<ByteOrder>::Data3() const {
  return static_cast<uint16_t>(ReadField<ByteOrder::kOrder>(bytes_.data() + 6, 2));
}

template <typename ByteOrder>
void GuidTemplate<ByteOrder>::SetFields(uint32_t data1, uint16_t data2, uint16_t data3) {
  WriteField<ByteOrder::kOrder>(bytes_.data(), 4, data1);
  WriteField<ByteOrder::kOrder>(bytes_.data() + 4, 2, data2);
  WriteField<ByteOrder::kOrder>(bytes_.data() + 6, 2, data3);
}

template <typename ByteOrder>
std::string GuidTemplate<ByteOrder>::ToString() const {
  char text[kTextSize];
  FormatGuid(*this, text);
  return text;
}

template <typename ByteOrder>
bool GuidTemplate<ByteOrder>::Parse(const char* text) {
  if (text == nullptr) {
    COMMON_SAFE_ASSERT(text != nullptr);
    return false;
  }
  unsigned int data1 = 0;
  unsigned short data2 = 0;
  unsigned short data3 = 0;
  unsigned int data4[8] = {};
  // The widths of the text form; scanf has no zero-padding flag to read.
  const int fields = std::sscanf(text, "%8X-%4hX-%4hX-%2X%2X-%2X%2X%2X%2X%2X%2X", &data1, &data2, &data3, &data4[0],
                                 &data4[1], &data4[2], &data4[3], &data4[4], &data4[5], &data4[6], &data4[7]);
  if (fields != 11) return false;
  SetFields(data1, data2, data3);
  for (size_t i = 0; i < 8; ++i) bytes_[8 + i] = static_cast<uint8_t>(data4[i]);
  return true;
}

template <typename ByteOrder>
bool GuidTemplate<ByteOrder>::Parse(const String& text) {
  return Parse(ConvertToUtf8(text).c_str());
}

template <typename ByteOrder>
bool GuidTemplate<ByteOrder>::Generate(GuidKind kind) {
  switch (kind) {
    case GuidKind::kRandom:
      ReadRandomBytes(bytes_.data(), static_cast<uint32_t>(bytes_.size()));
      bytes_[8] = static_cast<uint8_t>((bytes_[8] & 0x3F) | 0x80);  // the RFC 4122 variant
      SetFields(Data1(), Data2(), static_cast<uint16_t>((Data3() & 0x0FFF) | 0x4000));  // version 4
      return true;
  }
  COMMON_SAFE_ASSERT(false);
  return false;
}

template struct GuidTemplate<LittleEndian>;

bool ParseGuidOrZero(Guid& guid, const char* text) {
  const bool parsed = guid.Parse(text);
  if (!parsed) guid = Guid();
  return parsed;
}

}  // namespace Common

char* GuidToString(char* buffer, const Common::Guid& guid) {
  if (buffer == nullptr) return nullptr;
  Common::FormatGuid(guid, buffer);
  return buffer;
}
