// Archive name parsers.
#include "enterprise/backup/archive/archive_name_parser.h"

#include <cstddef>
#include <string_view>

#include "enterprise/backup/archive/volume_name_parser.h"
#include "enterprise/backup/utils/volume_uri_parser.h"

namespace Backup::Impl {
namespace {

// Turns a volume file name into an archive name, trying the most specific form first. Parse
// settles jvxx and current-scheme names early, then looks for a type letter after a timestamp, a
// bare type letter and a date, and falls back to the plain archive name. Both parsers share that
// one final Parse; they differ only in the two virtual hooks it calls, GetSuffixRules and
// EndsWithDate. The helpers scan raw pointers into strings owned by the caller.
bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// True for an empty range too, which IsEmptyOrDigits relies on.
bool AllDigits(const char16_t* begin, const char16_t* end) {
  for (const char16_t* unit = begin; unit != end; ++unit) {
    if (!IsDigit(*unit)) return false;
  }
  return true;
}

// `text` is empty or holds digits only.
bool IsEmptyOrDigits(const Common::String& text) { return AllDigits(text.data(), text.data() + text.size()); }

// The timestamp form "_yyyy_mm_dd_hh_mm_ss_mmmL" that ends at `end` (its last unit the type
// letter), 25 units long: '_' where the pattern has '_', digits where it has a digit.
constexpr std::u16string_view kTimestampPattern = u"_0000_00_00_00_00_00_000";
constexpr size_t kTimestampLength = kTimestampPattern.size() + 1;

bool EndsWithTimestamp(const char16_t* start, const char16_t* end) {
  // Keeps the step back by 25 units inside the text. `end` must not lie before `start`, since a
  // negative distance would become a huge unsigned value and pass the check.
  if (static_cast<size_t>(end - start) < kTimestampLength) return false;
  const char16_t* unit = end - kTimestampLength;
  for (const char16_t expected : kTimestampPattern) {
    if (expected == u'_' ? *unit != u'_' : !IsDigit(*unit)) return false;
    ++unit;
  }
  return true;
}

class FolderNameParser : public NameParser {
 public:
  ParsedArchiveName Parse(const Common::String& file_name) const final;
  // The scanner holds references to the caller's two pointers, so it must not outlive them.
  SuffixScanner GetSuffixRules(const char16_t*& cursor, const char16_t*& start) const override {
    return SuffixScanner{cursor, start, false, {}};
  }
  bool EndsWithDate(const Common::String& text) const override {
    constexpr std::u16string_view kDatePattern = u"00.00.0000";
    if (text.size() < kDatePattern.size()) return false;
    const char16_t* unit = text.data() + text.size() - kDatePattern.size();
    for (const char16_t expected : kDatePattern) {
      if (expected == u'.' ? *unit != u'.' : !IsDigit(*unit)) return false;
      ++unit;
    }
    return true;
  }
};

class OnlineNameParser final : public FolderNameParser {
 public:
  SuffixScanner GetSuffixRules(const char16_t*& cursor, const char16_t*& start) const override {
    return SuffixScanner{cursor, start, true, {u'A'}};
  }
  bool EndsWithDate(const Common::String&) const override { return false; }
};

// The name before a trailing type letter, with the letter; 'U' stands for an empty name.
void TakeTypeLetter(ParsedArchiveName& result, const char16_t* start, const char16_t* name_end, char16_t letter) {
  result.Name.assign(start, name_end);
  // "F.jvx" read with bare letters allowed leaves no name, so 'U' is reported instead of 'F'.
  result.TypeLetter = result.Name.empty() ? u'U' : letter;
}

ParsedArchiveName FolderNameParser::Parse(const Common::String& file_name) const {
  ParsedArchiveName result;
  if (file_name.empty()) return result;
  result.IsJvxx = Utils::HasJvxxExtension(file_name);
  const Common::String archive_name = ArchiveNameFromVolumeFileName(file_name);
  // No archive name could be told, as with "123.jvx", so the whole file name stands in, extension
  // included.
  if (archive_name.empty()) {
    result.Name = file_name;
    return result;
  }
  if (result.IsJvxx) {
    result.Name = archive_name;
    return result;
  }
  if (const auto volume = Corvane::Archive::CreateVolumeNameParser(file_name); volume->IsValid()) {
    result.IsVersion2Name = true;
    result.Name = volume->GetBaseName();
    return result;
  }
  const char16_t* start = archive_name.data();
  const char16_t* cursor = start + archive_name.size();
  const SuffixScanner rules = GetSuffixRules(cursor, start);
  // Reading the last unit is valid only because an empty archive name has already returned.
  const char16_t letter = rules.cursor[-1];
  if (IsBackupTypeLetter(letter)) {
    const char16_t* letter_at = rules.cursor - 1;
    // Three digits before the letter commit to the timestamp form. "Sales123F" has them but no
    // timestamp, so its letter is not tried as a bare one and stays in the name.
    if (letter_at - rules.start >= 3 && AllDigits(letter_at - 3, letter_at)) {
      if (EndsWithTimestamp(rules.start, rules.cursor)) {
        TakeTypeLetter(result, rules.start, rules.cursor - kTimestampLength, letter);
        return result;
      }
    } else if (rules.BareLetterAllowed && rules.BareLetterExceptions.count(letter) == 0) {
      TakeTypeLetter(result, rules.start, letter_at, letter);
      return result;
    }
  }
  // The date is sought in the file name because archive_name has lost its trailing digits: "Data
  // 31.12.2020.jvx" became "Data 31.12." there.
  const Common::String without_extension = Utils::GetNameWithoutExtension(file_name);
  if (EndsWithDate(without_extension)) {
    result.Name = without_extension;
    result.HasDateSuffix = true;
    return result;
  }
  result.Name = archive_name;
  return result;
}

}  // namespace

std::unique_ptr<NameParser> CreateFolderNameParser() { return std::make_unique<FolderNameParser>(); }
std::unique_ptr<NameParser> CreateOnlineNameParser() { return std::make_unique<OnlineNameParser>(); }

Common::String ArchiveNameFromVolumeFileName(const Common::String& file_name) {
  Common::String base;
  Common::String extension;
  Utils::SplitAtLastDot(file_name, base, extension);
  if (!Utils::HasArchiveExtension(extension)) return Common::String();
  // With this check done, cutting digits below cannot empty the base.
  if (IsEmptyOrDigits(base)) return Common::String();
  if (Utils::HasJvxExtension(extension)) {
    size_t end = base.size();
    while (end > 0 && IsDigit(base[end - 1])) --end;
    base.resize(end);
    return base;
  }
  size_t digits = base.size();
  while (digits > 0 && IsDigit(base[digits - 1])) --digits;
  // "-" and at least one digit, the '-' not the first unit.
  if (digits < base.size() && digits >= 2 && base[digits - 1] == u'-') base.resize(digits - 1);
  return base;
}

bool IsBackupTypeLetter(char16_t unit) {
  switch (unit) {
    case u'A': case u'D': case u'F': case u'U':
    case u'a': case u'd': case u'f': case u'u': return true;
    default: return false;
  }
}

}  // namespace Backup::Impl
