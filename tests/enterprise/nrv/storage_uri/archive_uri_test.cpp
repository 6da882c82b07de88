// Tests of composite archive URIs, their locators and tape location URIs.
#include "enterprise/nrv/storage_uri/archive_uri.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enterprise/common/strings/utf8.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

// Checks, mostly by tables of texts, the functions that build, split and parse composite URIs,
// which consist of a storage, a "#" and a yuq locator with GUID segments and an optional query.
// Building and parsing are also run one after the other, so that a name must survive both
// encodings. Tape URIs follow rules of their own and are tested both where the composite functions
// pass them on or refuse them and through their own parser and writer. Where arguments do not fit
// together, the log lines are checked too.
#define Z u"00000000-0000-0000-0000-000000000000"
// These are macros and not constants because the rows join them with neighbouring literals at
// compile time; the pieces without a prefix take on the u of the others. G1 to G4 differ so that a
// swapped segment shows up.
#define G1 u"6F9619FF-8B86-D011-B42D-00C04FC964FF"
#define G2 u"A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90"
#define G3 u"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"
#define G4 u"DEADBEEF-0000-1111-2222-333344445555"

std::string U8(const Common::String& text) { return ConvertToUtf8(text); }

// "level channel | text" of each captured line, without the line tag.
std::vector<std::string> LevelChannelAndText(const TestSupport::LogCapture& capture) {
  std::vector<std::string> lines;
  for (const std::string& line : capture.Lines()) {
    const size_t first = line.find(' ');
    // When no space was found, first + 1 wraps round to 0 and the search simply fails again; the
    // check below then keeps the line whole.
    const size_t second = line.find(' ', first + 1);
    const size_t bar = line.find(" | ");
    if (first == std::string::npos || second == std::string::npos || bar == std::string::npos) {
      lines.push_back(line);
      continue;
    }
    // The cut ends at the first " | ", so bars within the text survive, and bar + 2 keeps the
    // space in front of the text.
    lines.push_back(line.substr(0, second) + " |" + line.substr(bar + 2));
  }
  return lines;
}

TEST(MakeArchiveStorageUri, BuildsTheCompositeUriOfANamedArchive) {
  // The GUID argument replaces the third segment, while the first two are kept and missing ones
  // filled with zeros: "yuq:/" G1 with an unreadable GUID gives G1, Z, Z. The name is encoded
  // twice, so a space becomes "%20" and then "%2520", and "&" ends as "%2526". Tape rows ignore
  // the name.
  const struct {
    const char16_t* storage;
    const char16_t* guid;  // null: the two-argument form
    const char16_t* name;
    const char16_t* expected;
  } cases[] = {
      {u"smb://fileserver/share/dir", nullptr, u"Daily",
       u"//fileserver/share/dir/#yuq:/" Z "/" Z "/" Z "?archive_name%3dDaily"},
      {u"file:/var/backup/#yuq:/" G1 "/" G2 "/" G3, G4, u"Daily",
       u"/var/backup/#yuq:/" G1 "/" G2 "/" G4 "?archive_name%3dDaily"},
      // Lower-case GUIDs come back upper-case, a segment that is no GUID as the zero GUID.
      {u"/var/backup/#yuq:/6f9619ff-8b86-d011-b42d-00c04fc964ff/not-a-guid/" G3,
       u"deadbeef-0000-1111-2222-333344445555", u"N", u"/var/backup/#yuq:/" G1 "/" Z "/" G4 "?archive_name%3dN"},
      {u"/var/backup/#yuq:/" G1, u"no guid", u"N", u"/var/backup/#yuq:/" G1 "/" Z "/" Z "?archive_name%3dN"},
      // An empty storage, and no name.
      {u"", nullptr, u"Daily", u"#yuq:/" Z "/" Z "/" Z "?archive_name%3dDaily"},
      {u"/var/backup", G1, u"", u"/var/backup/#yuq:/" Z "/" Z "/" G1},
      // The name is encoded in the locator's query.
      {u"/var/backup", G1, u"Daily & more",
       u"/var/backup/#yuq:/" Z "/" Z "/" G1 "?archive_name%3dDaily%2520%2526%2520more"},
      // A tape keeps its head and next id and takes the GUID text as it is.
      {u"ujep:/tape?H/P/" G1 "/" G2 "#F", G3, u"any", u"ujep:/tape?H/" G3 "/" G2},
      {u"ujep:/tape?LIB1", u"g3", u"any", u"ujep:/tape?LIB1/g3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.storage));
    // A null GUID selects the overload without one, which is expected to write the zero GUID as
    // third segment; it is never passed on as a null text.
    const Common::String made = c.guid == nullptr ? NRV::MakeArchiveStorageUri(c.storage, c.name)
                                                  : NRV::MakeArchiveStorageUri(c.storage, c.guid, c.name);
    EXPECT_EQ(U8(made), U8(c.expected));
  }
}

TEST(MakeArchiveStorageUri, TheNameTravelsInTheLocatorsQuery) {
  const Common::String made = NRV::MakeArchiveStorageUri(u"smb://fileserver/share", G2, u"Daily Backup 7");
  Common::String storage;
  Common::String locator;
  // The two parts are used below, so a failed split ends the test here.
  ASSERT_TRUE(SplitBackupUri(made, storage, locator));
  EXPECT_EQ(storage, u"//fileserver/share/");
  const YuqLocator parsed = ParseYuqUri(locator);
  EXPECT_EQ(parsed.Segments, (std::vector<Common::String>{Z, Z, G2}));
  // The query is written as "archive_name%3dDaily%2520Backup%25207". Decoding it once restores "="
  // and leaves "%20"; decoding the value again restores the spaces.
  EXPECT_EQ(parsed.Query, (UriUtils::QueryMap{{u"archive_name", u"Daily Backup 7"}}));
}

TEST(SplitBackupUri, SplitsAtTheLastHash) {
  // A false result does not mean that the outputs were left alone. With text on both sides of the
  // last "#", both are set even if the tail is no usable locator, as for "/var/backup/#file:/x";
  // with an empty side or no "#" they stay as they were. Callers must go by the result.
  const struct {
    const char16_t* text;
    bool split;
    const char16_t* storage;
    const char16_t* locator;
  } cases[] = {
      {u"/var/backup/#yuq:/A", true, u"/var/backup/", u"yuq:/A"},
      {u"/var/a#b/#yuq:/A", true, u"/var/a#b/", u"yuq:/A"},
      {u"/var/backup/#file:/x", false, u"/var/backup/", u"file:/x"},
      {u"/var/backup/#YUQ:/A", false, u"/var/backup/", u"YUQ:/A"},
      {u"/var/backup/#yuq:", false, u"/var/backup/", u"yuq:"},
      {u"/var/backup#", false, u"untouched", u"untouched"},
      {u"#yuq:/A", false, u"untouched", u"untouched"},
      {u"yuq:/A", false, u"untouched", u"untouched"},
      {u"", false, u"untouched", u"untouched"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.text));
    // The marker text tells an output that was not written from one that was set to empty.
    Common::String storage = u"untouched";
    Common::String locator = u"untouched";
    EXPECT_EQ(SplitBackupUri(c.text, storage, locator), c.split);
    EXPECT_EQ(U8(storage), U8(c.storage));
    EXPECT_EQ(U8(locator), U8(c.locator));
  }
}

TEST(ParseYuqUri, ReadsUpToFiveSegmentsAndTheDecodedQuery) {
  // The fifth segment takes all that is left, so "a/b/c/d/e/f" ends in "e/f". An empty segment in
  // the middle counts, one after a closing slash does not, and a fragment is dropped. The scheme
  // is matched by case, and a text with another scheme gives an empty locator, not an error.
  const struct {
    const char16_t* text;
    std::vector<Common::String> segments;
    UriUtils::QueryMap query;
  } cases[] = {
      {u"yuq:/a/b/c/d/e/f", {u"a", u"b", u"c", u"d", u"e/f"}, {}},
      {u"yuq:/a//b", {u"a", u"", u"b"}, {}},
      {u"yuq:/a/b/", {u"a", u"b"}, {}},
      {u"yuq:/a?k=v#x", {u"a"}, {{u"k", u"v"}}},
      {u"yuq:/a#x", {u"a"}, {}},
      {u"yuq:/", {}, {}},
      {u"yuq:/" G1 "/" G2 "/" G3 "?archive_name%3dDaily", {G1, G2, G3}, {{u"archive_name", u"Daily"}}},
      // Decoded before it is split: an encoded "&" or "=" splits there.
      {u"yuq:/a?k=x%26y%3dz", {u"a"}, {{u"k", u"x"}, {u"y", u"z"}}},
      {u"yuq:/a?Key=1&key=2", {u"a"}, {{u"Key", u"1"}, {u"key", u"2"}}},
      {u"YUQ:/a/b", {}, {}},
      {u"file:/a", {}, {}},
      {u"", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.text));
    const YuqLocator parsed = ParseYuqUri(c.text);
    EXPECT_EQ(parsed.Segments, c.segments);
    EXPECT_EQ(parsed.Query, c.query);
  }
}

TEST(ParseYuqUri, AMalformedQueryLosesItsEntriesFromTheMalformedOneOn) {
  // The first decoding leaves "%zz" in the second pair, which ParseQuery cannot decode.
  const YuqLocator parsed = ParseYuqUri(u"yuq:/a/b?k=v&m=%25zz&n=w");
  EXPECT_EQ(parsed.Segments, (std::vector<Common::String>{u"a", u"b"}));
  // The first decoding gives "k=v&m=%zz&n=w". The pair k=v is stored, m fails, and n=w is lost
  // although it is well formed.
  EXPECT_EQ(parsed.Query, (UriUtils::QueryMap{{u"k", u"v"}}));
  // An escape the first decoding refuses loses the whole query.
  EXPECT_TRUE(ParseYuqUri(u"yuq:/a?k=v&m=%zz").Query.empty());
}

TEST(MakeYuqUri, WritesThreeSegmentsAndTheArchiveName) {
  // An empty name leaves out the query altogether, including the "?".
  EXPECT_EQ(U8(MakeYuqUri(G1, G2, G3, u"")), U8(u"yuq:/" G1 "/" G2 "/" G3));
  EXPECT_EQ(U8(MakeYuqUri(G1, G2, G3, u"Daily")), U8(u"yuq:/" G1 "/" G2 "/" G3 "?archive_name%3dDaily"));
  const YuqLocator back = ParseYuqUri(MakeYuqUri(G1, G2, G3, u"Nightly 2 of 3"));
  EXPECT_EQ(back.Segments, (std::vector<Common::String>{G1, G2, G3}));
  EXPECT_EQ(back.Query, (UriUtils::QueryMap{{u"archive_name", u"Nightly 2 of 3"}}));
}

TEST(GetStorageUriAndHelper, SplitsACompositeUriAndKeepsAnyOtherText) {
  const StorageUriAndLocator composite = GetStorageUriAndHelper(u"smb://h/s#yuq:/" G1 "?k=v");
  // The storage part comes back as written; it is not turned into "//h/s/" as
  // MakeArchiveStorageUri and MakeBackupUri would do.
  EXPECT_EQ(composite.StorageUri, u"smb://h/s");
  EXPECT_EQ(composite.Locator.Segments, (std::vector<Common::String>{G1}));
  EXPECT_EQ(composite.Locator.Query, (UriUtils::QueryMap{{u"k", u"v"}}));

  const StorageUriAndLocator plain = GetStorageUriAndHelper(u"smb://h/s#frag");
  // "#frag" is no yuq locator, so the text is not split and the "#" stays part of the storage.
  EXPECT_EQ(plain.StorageUri, u"smb://h/s#frag");
  EXPECT_TRUE(plain.Locator.Segments.empty());
  EXPECT_TRUE(plain.Locator.Query.empty());
}

TEST(GetStorageUriAndHelper, RefusesATapeText) {
  for (const char16_t* tape : {u"ujep:/tape?LIB1", u"ujep:///tape?LIB1", u"omvx:/tape"}) {
    SCOPED_TRACE(U8(tape));
    // ExpectThrows hands back the caught error, so that its code, text and origin can all be
    // checked.
    const Common::Error error = ExpectThrows<Common::Error>([&] { (void)GetStorageUriAndHelper(tape); });
    EXPECT_THAT(error, HasCode(0xFFFFFFFFu));
    EXPECT_THAT(error, TextIs("Internal Error."));
    // Pins the refusal to this function, since the code and text alone are too general to tell
    // where it arose.
    EXPECT_STREQ(error.GetLocation().function, "GetStorageUriAndHelper");
  }
}

TEST(MakeBackupUri, JoinsAStorageWithItsLocator) {
  // A URI that already is composite is normalized and the storage argument ignored, even when it
  // is "anything" or empty. Two equal locators and a tape URI come back as given.
  const struct {
    const char16_t* storage;
    const char16_t* uri;
    const char16_t* expected;
  } cases[] = {
      {u"smb://fileserver/share", u"yuq:/" G1 "/" G2 "/" G3, u"//fileserver/share/#yuq:/" G1 "/" G2 "/" G3},
      {u"anything", u"file:/var/backup/#yuq:/" G1 "/" G2 "/" G3, u"/var/backup/#yuq:/" G1 "/" G2 "/" G3},
      {u"", u"file:/var/backup/#yuq:/" G1, u"/var/backup/#yuq:/" G1},
      {u"yuq:/" G1, u"yuq:/" G1, u"yuq:/" G1},
      {u"smb://fileserver/share", u"ujep:/tape?LIB1", u"ujep:/tape?LIB1"},
  };
  // One capture spans all rows, as none of them may take the logging path.
  TestSupport::LogCapture capture(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.storage) + " " + U8(c.uri));
    EXPECT_EQ(U8(MakeBackupUri(c.storage, c.uri)), U8(c.expected));
  }
  EXPECT_TRUE(capture.Lines().empty());
}

TEST(MakeBackupUri, ArgumentsThatFormNoCompositeUriAreLoggedAndTheUriReturned) {
  // The first row lacks a storage, the second a locator, and the third has its locator in the
  // storage's place. An empty storage leaves two spaces in a row in the logged line.
  const struct {
    const char16_t* storage;
    const char16_t* uri;
    const char* line;
  } cases[] = {
      {u"", u"yuq:/" G1, "3 nrv | MakeBackupUri unexpected arguments  yuq:/6F9619FF-8B86-D011-B42D-00C04FC964FF"},
      {u"smb://fileserver/share", u"file:/var/backup",
       "3 nrv | MakeBackupUri unexpected arguments smb://fileserver/share file:/var/backup"},
      {u"yuq:/" G1, u"file:/var/backup",
       "3 nrv | MakeBackupUri unexpected arguments yuq:/6F9619FF-8B86-D011-B42D-00C04FC964FF file:/var/backup"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Made anew for each row, so the list compared below holds that row's line alone.
    TestSupport::LogCapture capture(1);
    EXPECT_EQ(MakeBackupUri(c.storage, c.uri), c.uri);
    EXPECT_EQ(LevelChannelAndText(capture), (std::vector<std::string>{c.line}));
  }
}

TEST(MakeBackupUri, LogsUriTextsWithoutTheirPasswords) {
  TestSupport::LogCapture capture(1);
  // The returned text stays as it was given.
  EXPECT_EQ(MakeBackupUri(u"", u"ftp://u:secret@h/x"), u"ftp://u:secret@h/x");
  // Both arguments carry a password this time, as each is written to the log and has to be
  // stripped separately.
  EXPECT_EQ(MakeBackupUri(u"ftp://u:secret@h/x", u"smb://v:secret@h/y"), u"smb://v:secret@h/y");
  EXPECT_EQ(LevelChannelAndText(capture),
            (std::vector<std::string>{"3 nrv | MakeBackupUri unexpected arguments  ftp://u@h/x",
                                      "3 nrv | MakeBackupUri unexpected arguments ftp://u@h/x smb://v@h/y"}));
  // Looks through the uncut lines, since LevelChannelAndText removes a part that the comparison
  // above therefore does not cover.
  for (const std::string& line : capture.Lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST(NormalizeEventStorageUri, BringsEventUrisIntoTheCompositeForm) {
  // A file or share URI loses its scheme and its last segment, Daily.jvx, and keeps a locator
  // after the "#". A bare locator, a tape URI and an empty text come back unchanged.
  const struct {
    const char16_t* uri;
    const char16_t* expected;
  } cases[] = {
      {u"file:/var/backup/Daily.jvx", u"/var/backup/"},
      {u"smb://fileserver/share/Daily.jvx#yuq:/" G1, u"//fileserver/share/#yuq:/" G1},
      {u"yuq:/" G1, u"yuq:/" G1},
      {u"ujep:/tape?lib1", u"ujep:/tape?lib1"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.uri));
    EXPECT_EQ(U8(NormalizeEventStorageUri(c.uri)), U8(c.expected));
  }
}

TEST(ParseTapeUri, ReadsHeadPathAndIds) {
  const struct {
    const char16_t* uri;
    // The values are given in the order Head, Path, Id, Fragment, NextId. The first GUID segment
    // becomes the id and the one after it the next id; the path is what lies between head and id,
    // with its separators. A head standing alone is upper-cased and its fragment dropped,
    // "lib1#frag" giving "LIB1", while "h/p" keeps its case and "H/P/Q#x" yields the fragment "X".
    TapeLocation expected;
  } cases[] = {
      {u"ujep:/tape?lib1", {u"LIB1", u"", u"", u"", u""}},
      {u"ujep:/tape?lib1#frag", {u"LIB1", u"", u"", u"", u""}},
      {u"ujep:/tape?H/P/" G1 "/" G2 "#f", {u"H", u"/P/", G1, u"F", G2}},
      {u"ujep:/tape?H\\P\\" G1, {u"H", u"\\P\\", G1, u"", u""}},
      {u"ujep:/tape?H/" G1, {u"H", u"", G1, u"", u""}},
      {u"ujep:/tape?H/" G1 "/" G2, {u"H", u"", G1, u"", G2}},
      {u"ujep:/tape?H/P/Q#x", {u"H", u"/P/Q", u"", u"X", u""}},
      {u"ujep:/tape?h/p", {u"h", u"/p", u"", u"", u""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.uri));
    const TapeLocation tape = ParseTapeUri(Uri(c.uri));
    EXPECT_EQ(U8(tape.Head), U8(c.expected.Head));
    EXPECT_EQ(U8(tape.Path), U8(c.expected.Path));
    EXPECT_EQ(U8(tape.Id), U8(c.expected.Id));
    EXPECT_EQ(U8(tape.Fragment), U8(c.expected.Fragment));
    EXPECT_EQ(U8(tape.NextId), U8(c.expected.NextId));
  }
}

TEST(MakeTapeUri, WritesTheQueryAndTheFragmentOnlyWithAnId) {
  const struct {
    // Without an id, the next id and the fragment are left out, as in the first row. Separators
    // are added only where missing: "P" gets one in front, "/P" one before the GUID, and "\P\"
    // none. An empty head still leaves the "/" before the id.
    TapeLocation tape;
    const char16_t* expected;
  } cases[] = {
      {{u"LIB1", u"", u"", u"F", u"N"}, u"ujep:/tape?LIB1"},
      {{u"H", u"P", u"", u"", u""}, u"ujep:/tape?H/P"},
      {{u"H", u"\\P\\", G1, u"", u""}, u"ujep:/tape?H\\P\\" G1},
      {{u"H", u"/P", G1, u"F", G2}, u"ujep:/tape?H/P/" G1 "/" G2 "#F"},
      {{u"", u"", G1, u"", u""}, u"ujep:/tape?/" G1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.expected));
    EXPECT_EQ(U8(MakeTapeUri(c.tape).ToString()), U8(c.expected));
  }
}

}  // namespace
