// The text forms of registry values.
#include "core/common/registry/linux/reg_value_text.h"

#include <sstream>
#include <string>
#include <vector>

#include "core/common/base64.h"
#include "core/common/number_parsing.h"
#include "core/common/number_writers.h"
#include "core/common/registry/linux/reg_errors.h"
#include "core/common/registry/linux/reg_node.h"

namespace Registry {
namespace {

using Common::RegistryError::kValueTypeUnknown;
using Common::RegistryError::kValueUnreadable;

// DeserializeValue compares these names exactly, case included, and Writer stores them, so a
// changed spelling makes values already stored fail as an unknown type.
constexpr char16_t kString[] = u"TString";
constexpr char16_t kMultiString[] = u"TMultiString";
constexpr char16_t kDword[] = u"Tdword";
constexpr char16_t kQword[] = u"Tqword";
constexpr char16_t kBinary[] = u"TBinaryValue";
constexpr char16_t kTypedBinary[] = u"TTypedBinaryValue";
// The digits of a typed binary's type stand before the first semicolon, at this position.
constexpr size_t kTypeDigits = 8;

Common::String Base64(const std::vector<uint8_t>& bytes) {
  // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8. The
  // resize below cuts the text to what the encoder wrote.
  Common::String text((bytes.size() + 2) / 3 * 4, u'\0');
  char16_t* end = Common::Base64EncodeToU16(text.data(), bytes.data(), bytes.data() + bytes.size(),
                                            Common::kBase64Alphabet, true);
  text.resize(static_cast<size_t>(end - text.data()));
  return text;
}

bool FromBase64(const Common::String& text, std::vector<uint8_t>& bytes) {
  // Three bytes for each whole group of four characters, and three more for an incomplete last
  // group: 6 characters reserve 6 bytes.
  std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
  uint8_t* end =
      Common::Base64DecodeFromU16(out.data(), text.data(), text.data() + text.size(), Common::kBase64ReverseTable, true);
  if (end == nullptr) return false;
  out.resize(static_cast<size_t>(end - out.data()));
  bytes = std::move(out);
  return true;
}

// Formatted extraction, taken only when it ends exactly at the end of the text.
template <typename Number>
bool ReadDecimal(const Common::String& text, Number& number) {
  std::istringstream stream(NarrowLow8(text));
  Number read = 0;
  stream >> read;
  // Only eofbit may be set. "12" reaches the end and passes; "12x" stops early with no bit set,
  // and an empty or overflowing text adds failbit, so these are refused and `number` keeps its
  // value.
  if (stream.rdstate() != std::ios::eofbit) return false;
  number = read;
  return true;
}

template <typename Number>
Common::String WriteDecimal(Number number) {
  std::ostringstream stream;
  stream << number;
  return WidenLow8(stream.str());
}

// A newline ends a line rather than starting another: "a\n" gives {a}, "a\n\n" gives {a, ""}, and
// the empty text gives one empty line.
std::vector<Common::String> SplitLines(const Common::String& text) {
  std::vector<Common::String> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(u'\n', start);
    if (end == Common::String::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    if (end + 1 == text.size()) return lines;
    start = end + 1;
  }
}

// The visitor for RegValueData, with one overload per alternative. It writes straight into the
// caller's strings; a new alternative needs an overload here and a branch in DeserializeValue.
struct Writer {
  Common::String& type;
  Common::String& text;
  void operator()(const Common::String& value) const {
    type = kString;
    text = value;
  }
  void operator()(const std::vector<Common::String>& value) const {
    type = kMultiString;
    text.clear();
    for (size_t i = 0; i < value.size(); ++i) {
      if (i != 0) text.push_back(u'\n');
      text += value[i];
    }
  }
  void operator()(uint32_t value) const {
    type = kDword;
    text = WriteDecimal(value);
  }
  void operator()(uint64_t value) const {
    type = kQword;
    text = WriteDecimal(value);
  }
  void operator()(const std::vector<uint8_t>& value) const {
    type = kBinary;
    text = Base64(value);
  }
  void operator()(const Common::TypedBinary& value) const {
    type = kTypedBinary;
    char16_t digits[12];
    const size_t count = Common::FormatHex(digits, value.Type, Common::kFormatTerminate);
    text.assign(digits, count);
    text.push_back(u';');
    text += Base64(value.Data);
  }
};

Common::Error Unreadable() { return MakeError(kValueUnreadable, REGISTRY_LOCATION("Deserialize")); }

}  // namespace

void SerializeValue(const Common::RegValueData& value, Common::String& type, Common::String& text) {
  Writer writer{type, text};
  boost::apply_visitor(writer, value);
}

Common::Error DeserializeValue(const Common::String& type, const Common::String& text, Common::RegValueData& value) {
  Common::RegValueData read;
  if (type == kString) {
    read = text;
  } else if (type == kMultiString) {
    read = SplitLines(text);
  } else if (type == kDword) {
    uint32_t number = 0;
    // The width of `number` sets the range: 4294967296 is refused here but fits a Tqword.
    if (!ReadDecimal(text, number)) return Unreadable();
    read = number;
  } else if (type == kQword) {
    uint64_t number = 0;
    if (!ReadDecimal(text, number)) return Unreadable();
    read = number;
  } else if (type == kBinary) {
    std::vector<uint8_t> bytes;
    if (!FromBase64(text, bytes)) return Unreadable();
    read = std::move(bytes);
  } else if (type == kTypedBinary) {
    // The first semicolon must stand at index 8, so "0000001F;" passes this check while "1F;" or a
    // text without a semicolon fails it.
    if (text.find(u';') != kTypeDigits) return Unreadable();
    uint64_t tag = 0;
    // c_str() would end the digits at a NUL and let a shorter number through. Without a NUL, find
    // gives npos, which is not below 8.
    if (text.find(u'\0') < kTypeDigits) return Unreadable();
    if (!Common::StringToUInt64(tag, text.substr(0, kTypeDigits).c_str(), 16)) return Unreadable();
    Common::TypedBinary typed;
    // Eight hexadecimal digits reach at most 0xFFFFFFFF, so the cast loses nothing.
    typed.Type = static_cast<uint32_t>(tag);
    if (!FromBase64(text.substr(kTypeDigits + 1), typed.Data)) return Unreadable();
    read = std::move(typed);
  } else {
    return MakeError(kValueTypeUnknown, REGISTRY_LOCATION("Deserialize"));
  }
  // The caller's value changes only here, after every check, so each error return above leaves it
  // as it was.
  value.swap(read);
  return Common::Success;
}

Common::String StripQuotes(const Common::String& stored) {
  const size_t first = stored.find(u'"');
  const size_t last = stored.rfind(u'"');
  // No quote gives npos and a single quote makes both positions equal. Otherwise inner quotes
  // stay: x"a"b"y gives a"b.
  if (first == Common::String::npos || first == last) return stored;
  return stored.substr(first + 1, last - first - 1);
}

}  // namespace Registry
