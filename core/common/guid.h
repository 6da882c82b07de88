// GUIDs: 16-byte identifiers, their text form and random version-4 generation.
//
//   Common::Guid id;
//   id.Generate(Common::GuidKind::kRandom);
//   std::string text = id.ToString();  // "8F01AC13-F59E-4851-9204-DE1FD77E36B4"
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>

#include "core/common/string.h"

namespace Common {

enum class GuidKind : uint32_t { kRandom = 0 };

// The byte order of a GUID's numeric fields in storage.
struct LittleEndian {
  static constexpr std::endian kOrder = std::endian::little;
};

// A GUID as 16 bytes: Data1 (32 bits), Data2 and Data3 (16 bits each), stored in the order
// of `ByteOrder`, then the 8 bytes of Data4. The default value is all zeros.
template <typename ByteOrder>
struct GuidTemplate {
 public:
  constexpr GuidTemplate() = default;
  static GuidTemplate FromBytes(std::span<const uint8_t, 16> bytes);

  const std::array<uint8_t, 16>& Bytes() const { return bytes_; }
  uint32_t Data1() const;
  uint16_t Data2() const;
  uint16_t Data3() const;
  std::span<const uint8_t, 8> Data4() const { return std::span<const uint8_t, 8>(bytes_.data() + 8, 8); }

  // "%08X-%04hX-%04hX-%02X%02X-%02X%02X%02X%02X%02X%02X": upper case, no braces.
  std::string ToString() const;

  // Reads the text form with the C library's formatted input: lower case, shorter fields and
  // blanks before a field are accepted, anything after the last field is ignored, a brace
  // fails. False, and the GUID unchanged, unless all 11 fields convert; a null text also fails
  // a safe assertion.
  bool Parse(const char* text);
  // The same, of the text's UTF-8 form.
  bool Parse(const String& text);

  // kRandom: 16 random bytes with the version-4 and RFC 4122 variant bits set; true. Any
  // other kind fails a safe assertion and returns false, the GUID unchanged.
  bool Generate(GuidKind kind);

  friend bool operator==(const GuidTemplate&, const GuidTemplate&) = default;

 private:
  void SetFields(uint32_t data1, uint16_t data2, uint16_t data3);

  std::array<uint8_t, 16> bytes_{};
};

using Guid = GuidTemplate<LittleEndian>;
extern template struct GuidTemplate<LittleEndian>;

// Parse; on failure the GUID becomes all zeros. Returns Parse's result.
bool ParseGuidOrZero(Guid& guid, const char* text);

}  // namespace Common

// Writes the text form of `guid` and its NUL into `buffer` (at least 37 bytes) and returns
// it; a null buffer returns null.
char* GuidToString(char* buffer, const Common::Guid& guid);
