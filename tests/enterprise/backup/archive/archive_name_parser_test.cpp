// Archive names from volume file names, for folders and for online storage.
#include "enterprise/backup/archive/archive_name_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "enterprise/common/strings/utf8.h"

namespace Backup::Impl {
namespace {

// Checks how an archive name is recovered from a volume file name, together with the type letter,
// the date flag, the extension kind and the naming scheme. The folder and the online parser are
// called in the same way and differ in their rules: only the online one cuts a bare letter before
// the extension, and only the folder one recognises a date at the end. A row gives the fields that
// differ from the defaults, and ExpectParsed compares all five. The last test covers the free
// functions, which need no parser.
struct ParseCase {
  std::u16string file_name;
  std::u16string name;
  char16_t letter = u'U';
  bool date = false;
  bool jvxx = false;
  bool version2 = false;
};

void ExpectParsed(const NameParser& parser, const ParseCase& c) {
  SCOPED_TRACE(ConvertToUtf8(c.file_name));
  const ParsedArchiveName parsed = parser.Parse(c.file_name);
  EXPECT_EQ(parsed.Name, c.name);
  EXPECT_EQ(parsed.TypeLetter, c.letter);
  EXPECT_EQ(parsed.HasDateSuffix, c.date);
  EXPECT_EQ(parsed.IsJvxx, c.jvxx);
  EXPECT_EQ(parsed.IsVersion2Name, c.version2);
}

TEST(ArchiveNameParser, FolderParserKeepsBareLettersAndDates) {
  // A volume number after the letter is dropped, as in "678F2". A date keeps its year, but in
  // "31-12.2020" the separators do not match, so 2020 is cut like a volume number. If cutting the
  // digits would leave nothing, as for "123.jvx", the whole file name comes back with its
  // extension. If a timestamp is all there is, the name is empty and the letter falls back to U.
  const ParseCase cases[] = {
      {u"Archive_full_b1_s1_v1.jvx", u"Archive", u'U', false, false, true},
      {u"Archive_2020_01_02_03_04_05_678F2.jvx", u"Archive", u'F'},
      {u"Archive_2020_01_02_03_04_05_678d.jvx", u"Archive", u'd'},
      {u"_2020_01_02_03_04_05_678F.jvx", u"", u'U'},
      // Three digits before the letter but no whole timestamp: the date test, then the name.
      {u"Archive_2020_01_02_03_04_05678F.jvx", u"Archive_2020_01_02_03_04_05678F"},
      {u"Archive2.jvx", u"Archive"},
      {u"Archive-3.jvxx", u"Archive", u'U', false, true},
      {u"Archive_full_b1_s1-3.jvxx", u"Archive_full_b1_s1", u'U', false, true},
      {u"ArchiveF.jvx", u"ArchiveF"},
      {u"Backup 31.12.2020.jvx", u"Backup 31.12.2020", u'U', true},
      {u"Backup 31-12.2020.jvx", u"Backup 31-12."},
      {u"123.jvx", u"123.jvx"},
      {u"Archive.txt", u"Archive.txt"},
      {u"Archive", u"Archive"},
      {u"Archive.JVX", u"Archive"},
      {u"", u""},
  };
  const auto parser = CreateFolderNameParser();
  for (const ParseCase& c : cases) ExpectParsed(*parser, c);
}

TEST(ArchiveNameParser, OnlineParserCutsBareLettersButA) {
  // Two digits before a letter stay in the name, but three digits without a whole timestamp, as in
  // "Archive123F", keep the letter in the name as well. Without the date test, "31.12.2020" loses
  // its year.
  const ParseCase cases[] = {
      {u"ArchiveF.jvx", u"Archive", u'F'},
      {u"Archivea.jvx", u"Archive", u'a'},
      {u"ArchiveA.jvx", u"ArchiveA", u'U'},
      {u"Archive12F.jvx", u"Archive12", u'F'},
      {u"Archive123F.jvx", u"Archive123F"},
      {u"F.jvx", u"", u'U'},
      {u"Backup 31.12.2020.jvx", u"Backup 31.12."},
      {u"Archive_2020_01_02_03_04_05_678u.jvx", u"Archive", u'u'},
      {u"Archive_full_b1_s1.jvx", u"Archive", u'U', false, false, true},
      {u"Archive.jvx", u"Archive"},
  };
  const auto parser = CreateOnlineNameParser();
  for (const ParseCase& c : cases) ExpectParsed(*parser, c);
}

TEST(ArchiveNameParser, RulesOfEachParser) {
  const char16_t text[] = u"abc";
  const char16_t* start = text;
  const char16_t* cursor = text + 3;
  const auto folder = CreateFolderNameParser();
  const SuffixScanner folder_rules = folder->GetSuffixRules(cursor, start);
  EXPECT_FALSE(folder_rules.BareLetterAllowed);
  EXPECT_TRUE(folder_rules.BareLetterExceptions.empty());
  // The scanner refers to the caller's cursor and start instead of copying them, so both variables
  // must outlive it.
  EXPECT_EQ(&folder_rules.cursor, &cursor);
  EXPECT_EQ(&folder_rules.start, &start);
  const auto online = CreateOnlineNameParser();
  const SuffixScanner online_rules = online->GetSuffixRules(cursor, start);
  EXPECT_TRUE(online_rules.BareLetterAllowed);
  EXPECT_EQ(online_rules.BareLetterExceptions, std::set<char16_t>{u'A'});

  EXPECT_TRUE(folder->EndsWithDate(u"31.12.2020"));
  // Only the shape of the last ten characters counts, not the calendar: year 0000 passes, while
  // "1.12.2020" is one character short.
  EXPECT_TRUE(folder->EndsWithDate(u"x01.02.0000"));
  EXPECT_FALSE(folder->EndsWithDate(u"1.12.2020"));
  EXPECT_FALSE(folder->EndsWithDate(u"31.12.202x"));
  EXPECT_FALSE(folder->EndsWithDate(u"31/12/2020"));
  EXPECT_FALSE(online->EndsWithDate(u"31.12.2020"));
}

struct NamePartCase {
  std::u16string file_name, name;
};

TEST(ArchiveNameParser, ArchiveNamePartOfVolumeFileNames) {
  // For jvxx a number is cut only with its dash, so "A3" stays whole and "A--3" loses one dash.
  // Unlike Parse, this function gives an empty name when the extension does not fit or only digits
  // stand before it.
  const NamePartCase cases[] = {
      {u"Archive12.jvx", u"Archive"}, {u"Archive.JvX", u"Archive"},   {u"12.jvx", u""},
      {u".jvx", u""},                 {u"A-3.jvxx", u"A"},            {u"A-.jvxx", u"A-"},
      {u"-3.jvxx", u"-3"},            {u"A3.jvxx", u"A3"},            {u"7.jvxx", u""},
      {u"A--3.jvxx", u"A-"},          {u"A.jvx.txt", u""},            {u"A", u""},
  };
  for (const NamePartCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.file_name));
    EXPECT_EQ(ArchiveNameFromVolumeFileName(c.file_name), c.name);
  }
  for (const char16_t letter : std::u16string(u"ADFUadfu")) EXPECT_TRUE(IsBackupTypeLetter(letter));
  for (const char16_t other : std::u16string(u"BIbi0_ \u00c4")) EXPECT_FALSE(IsBackupTypeLetter(other));
}

}  // namespace
}  // namespace Backup::Impl
