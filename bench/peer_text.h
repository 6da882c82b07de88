// Text forms the nlohmann::json peers write: UTF-8 of our UTF-16 texts and a GUID as 32
// upper-case hex digits.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/common/guid.h"
#include "enterprise/common/strings/utf8.h"

namespace Bench::PeerText {

inline std::string Narrow(const std::u16string& text) {
  std::string out;
  Common::Utf16ToUtf8(out, text.data(), text.size());
  return out;
}

inline std::u16string Wide(const std::string& text) {
  std::u16string out;
  Common::Utf8ToUtf16(out, text.data(), text.size());
  return out;
}

inline std::string GuidText(const Common::Guid& guid) {
  static const char kDigits[] = "0123456789ABCDEF";
  const auto bytes = guid.Bytes();
  std::string text(32, '0');
  for (size_t i = 0; i < 16; ++i) {
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return text;
}

// The GUID of GuidText's form; digits past the text are zero.
inline Common::Guid GuidFrom(const std::string& text) {
  std::array<uint8_t, 16> bytes{};
  const auto digit = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10); };
  for (size_t i = 0; i < 16 && 2 * i + 1 < text.size(); ++i) {
    bytes[i] = static_cast<uint8_t>(digit(text[2 * i]) << 4 | digit(text[2 * i + 1]));
  }
  return Common::Guid::FromBytes(bytes);
}

}  // namespace Bench::PeerText
