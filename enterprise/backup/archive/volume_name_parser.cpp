// Volume name parsers.
#include "enterprise/backup/archive/volume_name_parser.h"

#include <string_view>

#include "core/common/number_parsing.h"

namespace Corvane::Archive {
namespace {

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// The text after the last '.' (without it) and the text before it; without a '.' the whole
// name is the base.
void SplitExtension(const Common::String& name, Common::String& base, Common::String& extension) {
  const size_t dot = name.rfind(u'.');
  if (dot == Common::String::npos) {
    base = name;
    extension.clear();
    return;
  }
  base = name.substr(0, dot);
  extension = name.substr(dot + 1);
}

// Cuts the longest run of trailing digits off `text` and delivers the low 32 bits of its
// value. No digits, or a value past 64 bits, leaves `text` as it was.
bool TakeTrailingNumber(Common::String& text, uint32_t& number) {
  size_t start = text.size();
  while (start > 0 && IsDigit(text[start - 1])) --start;
  if (start == text.size()) return false;
  uint64_t value = 0;
  if (!Common::StringToUInt64(value, text.c_str() + start, 10)) return false;
  number = static_cast<uint32_t>(value);
  text.resize(start);
  return true;
}

// A trailing number preceded by `marker`: the text becomes what stands before the marker and
// the number is delivered; success only when that rest is not empty.
bool TakeMarkedNumber(Common::String& text, char16_t marker, uint32_t& number) {
  Common::String rest = text;
  uint32_t value = 0;
  if (!TakeTrailingNumber(rest, value)) return false;
  if (rest.empty() || rest.back() != marker) return false;
  rest.pop_back();
  text = std::move(rest);
  number = value;
  return !text.empty();
}

// '_' + `tag` + number at the end: the text becomes what stands before the '_' and the number
// is delivered; success only when that rest is not empty. Without the whole form nothing
// changes.
bool TakeTaggedNumber(Common::String& text, char16_t tag, uint32_t& number) {
  Common::String rest = text;
  uint32_t value = 0;
  if (!TakeMarkedNumber(rest, tag, value)) return false;
  if (rest.back() != u'_') return false;
  rest.pop_back();
  text = std::move(rest);
  number = value;
  return !text.empty();
}

// '_' + `word` at the end, compared exactly, is cut off.
bool TakeTypeWord(Common::String& text, std::u16string_view word) {
  if (text.size() < word.size() + 1) return false;
  const size_t start = text.size() - word.size();
  if (std::u16string_view(text).substr(start) != word || text[start - 1] != u'_') return false;
  text.resize(start - 1);
  return true;
}

}  // namespace

VolumeNameParserV2::VolumeNameParserV2(const Common::String& file_name) {
  Common::String text;
  Common::String extension;
  SplitExtension(file_name, text, extension);
  uint32_t discarded = 0;
  TakeMarkedNumber(text, u'-', discarded);
  uint32_t v_number = 1;
  TakeTaggedNumber(text, u'v', v_number);
  uint32_t s_number = 1;
  if (!TakeTaggedNumber(text, u's', s_number)) return;
  uint32_t b_number = 1;
  if (!TakeTaggedNumber(text, u'b', b_number)) return;
  uint32_t type = kFullBackup;
  if (TakeTypeWord(text, u"full")) {
    type = kFullBackup;
  } else if (TakeTypeWord(text, u"diff")) {
    type = kDifferentialBackup;
  } else if (TakeTypeWord(text, u"inc")) {
    type = kIncrementalBackup;
  } else {
    return;
  }
  valid_ = true;
  base_name_ = std::move(text);
  backup_type_ = type;
  b_number_ = b_number;
  s_number_ = s_number;
  v_number_ = v_number;
  extension_ = std::move(extension);
}

VolumeNameParserV1::VolumeNameParserV1(const Common::String& file_name) {
  Common::String base;
  SplitExtension(file_name, base, extension_);
  Common::String rest = base;
  uint32_t discarded = 0;
  TakeTrailingNumber(rest, discarded);
  if (!rest.empty() && rest.back() == u')') {
    rest.pop_back();
    if (TakeMarkedNumber(rest, u'(', discarded)) {
      base_name_ = std::move(rest);
      return;
    }
  }
  base_name_ = std::move(base);
}

std::unique_ptr<VolumeNameParser> CreateVolumeNameParser(const Common::String& file_name) {
  auto current = std::make_unique<VolumeNameParserV2>(file_name);
  if (current->IsValid()) return current;
  return std::make_unique<VolumeNameParserV1>(file_name);
}

}  // namespace Corvane::Archive
