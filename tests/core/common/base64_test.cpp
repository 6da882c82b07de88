// Base64 between bytes and UTF-16 text.
#include "core/common/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Common {
namespace {

std::u16string Encode(std::string_view bytes, bool pad) {
  std::u16string text(4 * ((bytes.size() + 2) / 3), u'#');
  const auto* begin = reinterpret_cast<const uint8_t*>(bytes.data());
  char16_t* end = Base64EncodeToU16(text.data(), begin, begin + bytes.size(), kBase64Alphabet, pad);
  text.resize(static_cast<size_t>(end - text.data()));
  return text;
}

std::optional<std::string> Decode(std::u16string_view text, bool strict) {
  std::string bytes(3 * (text.size() / 4 + 1), '#');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  const uint8_t* end = Base64DecodeFromU16(out, text.data(), text.data() + text.size(),
                                           kBase64ReverseTable, strict);
  if (end == nullptr) return std::nullopt;
  bytes.resize(static_cast<size_t>(end - out));
  return bytes;
}

struct EncodeCase {
  std::string_view bytes;
  std::u16string_view padded;
  std::u16string_view unpadded;
};

constexpr EncodeCase kEncodeCases[] = {
    {"", u"", u""},
    {"M", u"TQ==", u"TQ"},
    {"Ma", u"TWE=", u"TWE"},
    {"Man", u"TWFu", u"TWFu"},
    {"foobar", u"Zm9vYmFy", u"Zm9vYmFy"},
    {"fooba", u"Zm9vYmE=", u"Zm9vYmE"},
    {std::string_view("\x00", 1), u"AA==", u"AA"},
    {"\xfb\xff\xbf", u"+/+/", u"+/+/"},
    {"\xff\xff\xff\xff", u"/////w==", u"/////w"},
};

TEST(Base64, EncodesKnownVectors) {
  for (const auto& c : kEncodeCases) {
    SCOPED_TRACE(std::string(c.bytes));
    EXPECT_EQ(Encode(c.bytes, true), c.padded);
    EXPECT_EQ(Encode(c.bytes, false), c.unpadded);
  }
}

TEST(Base64, ReverseTableMarksWhiteSpaceAndPad) {
  EXPECT_EQ(kBase64ReverseTable[u'\t'], kBase64Skipped);
  EXPECT_EQ(kBase64ReverseTable[u'\n'], kBase64Skipped);
  EXPECT_EQ(kBase64ReverseTable[u'\r'], kBase64Skipped);
  EXPECT_EQ(kBase64ReverseTable[u' '], kBase64Skipped);
  EXPECT_EQ(kBase64ReverseTable[0x0b], kBase64Invalid);  // vertical tab
  EXPECT_EQ(kBase64ReverseTable[0x0c], kBase64Invalid);  // form feed
  EXPECT_EQ(kBase64ReverseTable[u'='], kBase64PadEntry);
  EXPECT_EQ(kBase64ReverseTable[u'-'], kBase64Invalid);
  for (unsigned i = 0; i < 64; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kBase64ReverseTable[static_cast<unsigned char>(kBase64Alphabet[i])], i);
  }
}

struct DecodeCase {
  std::u16string_view text;
  std::optional<std::string_view> strict;
  std::optional<std::string_view> lenient;
};

constexpr std::nullopt_t kFails = std::nullopt;

const DecodeCase kDecodeCases[] = {
    {u"", "", ""},
    {u" \t\r\n", "", ""},
    {u"TWFu", "Man", "Man"},
    {u"TWFu\r\n", "Man", "Man"},
    {u"T W\tF\nu", "Man", "Man"},
    {u"TQ==", "M", "M"},
    {u"TQ= =", "M", "M"},
    {u"TQ==  \r\n", "M", "M"},
    {u"TWE=", "Ma", "Ma"},
    {u"TWE= ", "Ma", "Ma"},
    {u"TQ=", kFails, "M"},
    {u"TQ", kFails, "M"},
    {u"TWE", kFails, "Ma"},
    {u"T===", kFails, ""},
    {u"T", kFails, ""},
    {u"====", kFails, ""},
    {u"TWFu=", kFails, "Man"},
    {u"TQ==TWFu", kFails, "M"},
    {u"TWE==", kFails, "Ma"},
    {u"TQ=x", kFails, "M"},
    {u"TW-u", kFails, kFails},
    {u"TWF\x0bu", kFails, kFails},
    {u"TWF\u0175", kFails, kFails},  // low byte is 'u', but above 127
    {u"TQ==\x80", kFails, "M"},
    {u"/////w==", "\xff\xff\xff\xff", "\xff\xff\xff\xff"},
    {u"TR==", "M", "M"},  // bits below the last byte are ignored
};

TEST(Base64, DecodesStrictAndLenient) {
  for (const auto& c : kDecodeCases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(Decode(c.text, true), c.strict);
    EXPECT_EQ(Decode(c.text, false), c.lenient);
  }
}

TEST(Base64, DecodesEveryByteValueBack) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  for (size_t n = 0; n <= 5; ++n) {
    SCOPED_TRACE(n);
    const std::string part = bytes.substr(0, bytes.size() - n);
    EXPECT_EQ(Decode(Encode(part, true), true), part);
    EXPECT_EQ(Decode(Encode(part, false), false), part);
  }
}

}  // namespace
}  // namespace Common
