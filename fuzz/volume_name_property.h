// The properties the volume-name fuzz target checks, shared with the test that replays its
// inputs: a volume URI splits or is refused with a Common::Error, an online volume URI made
// again splits the same way, a current-scheme volume name made again from its fields reads
// the same, and both archive name parsers take any name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "enterprise/backup/archive/archive_name_parser.h"
#include "enterprise/backup/archive/volume_name_parser.h"
#include "enterprise/backup/online/online_uri/impl/online_uri.h"
#include "enterprise/backup/utils/volume_uri_parser.h"
#include "enterprise/common/strings/utf8.h"

namespace VolumeNameFuzz {

inline std::string Utf8(const Common::String& text) { return ConvertToUtf8(text); }

inline Common::String Decimal(uint32_t value) {
  const std::string digits = std::to_string(value);
  return Common::String(digits.begin(), digits.end());
}

// True when an online volume URI, made again by its parser, splits into the same parts.
inline bool SplitsAndRemakes(const Common::String& text, std::string& why) {
  Common::String location;
  Common::String name;
  bool online = false;
  Common::String volume_uri;
  try {
    Backup::Utils::SplitVolumeUri(text, location, name);
    online = GetOnlineProviderKind(text) != OnlineProviderKind::None;
    if (online) volume_uri = Backup::Utils::CreateVolumeNameParser(text)->GetVolumeUri();
  } catch (const Common::Error&) {
    return true;
  }
  if (!online) return true;
  Common::String again_location;
  Common::String again_name;
  try {
    Backup::Utils::SplitVolumeUri(volume_uri, again_location, again_name);
  } catch (const Common::Error& e) {
    why = "the volume URI '" + Utf8(volume_uri) + "' does not split: " + Common::Error::GetDescriptionUtf8(e);
    return false;
  }
  if (again_location != location || again_name != name) {
    why = "'" + Utf8(volume_uri) + "' splits into '" + Utf8(again_location) + "' and '" + Utf8(again_name) +
          "', the input into '" + Utf8(location) + "' and '" + Utf8(name) + "'";
    return false;
  }
  return true;
}

inline const char16_t* TypeWord(uint32_t type) {
  switch (type) {
    case Corvane::Archive::kFullBackup: return u"full";
    case Corvane::Archive::kIncrementalBackup: return u"inc";
    case Corvane::Archive::kDifferentialBackup: return u"diff";
    default: return nullptr;
  }
}

// True when the text is no current-scheme name, or its fields written as a name read back.
inline bool RemadeNameReadsTheSame(const Common::String& text, std::string& why) {
  const Corvane::Archive::VolumeNameParserV2 first(text);
  if (!first.IsValid()) return true;
  const char16_t* word = TypeWord(first.GetBackupType());
  if (word == nullptr) {
    why = "backup type " + std::to_string(first.GetBackupType()) + " of a valid name";
    return false;
  }
  const Common::String remade = first.GetBaseName() + u"_" + word + u"_b" + Decimal(first.GetBNumber()) + u"_s" +
                                Decimal(first.GetSNumber()) + u"_v" + Decimal(first.GetVNumber()) + u"." +
                                first.GetExtension();
  const Corvane::Archive::VolumeNameParserV2 again(remade);
  if (!again.IsValid() || again.GetBaseName() != first.GetBaseName() ||
      again.GetBackupType() != first.GetBackupType() || again.GetBNumber() != first.GetBNumber() ||
      again.GetSNumber() != first.GetSNumber() || again.GetVNumber() != first.GetVNumber() ||
      again.GetExtension() != first.GetExtension()) {
    why = "the name '" + Utf8(remade) + "' made from the fields of '" + Utf8(text) + "' reads otherwise";
    return false;
  }
  return true;
}

// Both archive name parsers and the older volume scheme take the text; an archive name is
// never longer than the file name.
inline bool NameParsersTakeIt(const Common::String& text, std::string& why) {
  for (const auto& parser : {Backup::Impl::CreateFolderNameParser(), Backup::Impl::CreateOnlineNameParser()}) {
    const Backup::Impl::ParsedArchiveName parsed = parser->Parse(text);
    if (parsed.Name.size() > text.size()) {
      why = "the archive name '" + Utf8(parsed.Name) + "' is longer than '" + Utf8(text) + "'";
      return false;
    }
  }
  const Corvane::Archive::VolumeNameParserV1 older(text);
  if (older.IsValid() || older.GetBaseName().size() > text.size()) {
    why = "the older scheme's reading of '" + Utf8(text) + "'";
    return false;
  }
  return true;
}

// The input is UTF-8 text; `why` says what broke.
inline bool PropertiesHold(const uint8_t* data, size_t size, std::string& why) {
  Common::String text;
  Common::Utf8ToUtf16(text, reinterpret_cast<const char*>(data), size);
  return SplitsAndRemakes(text, why) && RemadeNameReadsTheSame(text, why) && NameParsersTakeIt(text, why);
}

}  // namespace VolumeNameFuzz
