// Archive names told from volume file names, for folder-like locations and for online
// storage: the volume name schemes plus the names that carry a timestamp, a bare backup type
// letter or a date.
//
//   auto parser = Backup::Impl::CreateOnlineNameParser();
//   parser->Parse(u"ArchiveF.jvx");  // Name u"Archive", TypeLetter 'F'
//
// Parsers hold no state; each instance is used by one thread at a time.
#pragma once
#include <memory>
#include <set>

#include "core/common/non_copyable.h"
#include "core/common/string.h"

namespace Backup::Impl {

struct ParsedArchiveName {
  Common::String Name;
  char16_t TypeLetter = u'U';
  bool HasDateSuffix = false;
  bool IsJvxx = false;           // the file name ends with ".jvxx"
  bool IsVersion2Name = false;   // the name followed the current volume name scheme
};

// The rules for a backup type letter at the end of an archive name, over a text scanned
// backwards from `cursor` down to `start` (both the caller's).
struct SuffixScanner {
  const char16_t*& cursor;
  const char16_t*& start;
  bool BareLetterAllowed = false;
  std::set<char16_t> BareLetterExceptions;
};

class NameParser : private Common::NonCopyable {
 public:
  NameParser() = default;
  virtual ~NameParser() = default;
  // The archive that the volume file `file_name` belongs to. Never throws.
  virtual ParsedArchiveName Parse(const Common::String& file_name) const = 0;
  virtual SuffixScanner GetSuffixRules(const char16_t*& cursor, const char16_t*& start) const = 0;
  // True when the text ends with a date written day.month.year ("31.12.2020").
  virtual bool EndsWithDate(const Common::String& text) const = 0;
};

// For every location kind but online storage: no bare type letters, dates kept.
std::unique_ptr<NameParser> CreateFolderNameParser();
// For online storage: bare type letters other than 'A' cut off, no dates.
std::unique_ptr<NameParser> CreateOnlineNameParser();

// The archive name part of a volume file name with the extension ".jvx" or ".jvxx" (any case):
// trailing digits cut for ".jvx", a trailing "-" and digits for ".jvxx". Empty for any other
// extension and for a base of digits only.
Common::String ArchiveNameFromVolumeFileName(const Common::String& file_name);
// 'A', 'D', 'F', 'U' in either case.
bool IsBackupTypeLetter(char16_t unit);

}  // namespace Backup::Impl
