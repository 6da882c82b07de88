// Standard base64 between bytes and 8-bit text, decoded strictly.
#include "enterprise/common/vum/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace Vum {
namespace {

std::string Encode(std::string_view bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3), '#');
  const auto* begin = reinterpret_cast<const uint8_t*>(bytes.data());
  char* end = Base64Encode(text.data(), begin, begin + bytes.size());
  text.resize(static_cast<size_t>(end - text.data()));
  return text;
}

std::optional<std::string> Decode(std::string_view text) {
  std::string bytes((3 * text.size() + 6) / 4, '#');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  const uint8_t* end = Base64Decode(out, text.data(), text.data() + text.size());
  if (end == nullptr) return std::nullopt;
  bytes.resize(static_cast<size_t>(end - out));
  return bytes;
}

struct EncodeCase {
  std::string_view bytes;
  std::string_view text;
};

constexpr EncodeCase kEncodeCases[] = {
    {"", ""},
    {"M", "TQ=="},
    {"Ma", "TWE="},
    {"Man", "TWFu"},
    {"Many", "TWFueQ=="},
    {"\xfb\xef\xbe", "++++"},
    {"\xff\xff", "//8="},
};

TEST(VumBase64, EncodesWithPadding) {
  for (const auto& c : kEncodeCases) {
    SCOPED_TRACE(std::string(c.bytes));
    EXPECT_EQ(Encode(c.bytes), c.text);
  }
}

struct DecodeCase {
  std::string_view text;
  std::optional<std::string_view> bytes;
};

const DecodeCase kDecodeCases[] = {
    {"", ""},
    {" \t\r\n", ""},
    {"TWFu\r\n", "Man"},
    {"T W\tF\nu", "Man"},
    {"TQ==", "M"},
    {"TQ = = \n", "M"},
    {"TWE=", "Ma"},
    {"TWE=\t", "Ma"},
    {"TQ=", std::nullopt},       // two digits, one pad
    {"TQ", std::nullopt},        // two digits, no pad
    {"TWE", std::nullopt},       // three digits, no pad
    {"T==", std::nullopt},       // one digit with pads
    {"====", std::nullopt},      // pads alone
    {"TWFu=", std::nullopt},     // pad after a whole group
    {"TQ==TWFu", std::nullopt},  // digits after a padded group
    {"TWE==", std::nullopt},     // a second pad after one group of three
    {"TQ==x", std::nullopt},
    {"TW\x0b" "Fu", std::nullopt},  // vertical tab is not white space
    {"TW\x0c" "Fu", std::nullopt},  // nor form feed
    {"TW.u", std::nullopt},
    {"TWF\xf5", std::nullopt},  // 0xf5 & 0x7f would be 'u'
    {"TQ==\x80", std::nullopt},
};

TEST(VumBase64, DecodesStrictly) {
  for (const auto& c : kDecodeCases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(Decode(c.text), c.bytes);
  }
}

}  // namespace
}  // namespace Vum
