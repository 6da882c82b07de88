// The error byte form: literal forms both ways, malformed input, the parsed kind, interning.
#include "core/common/error_byte_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/common/parameterized_error.h"
#include "tests/support/error_matchers.h"

namespace Common {
namespace {

using namespace std::literals;
using TestSupport::FailNthRecordAllocation;
using TestSupport::HasCode;

// The order here is the order of the values passed to Make: the number for Unit first, then the
// wide string for path.
constexpr ErrorParameterSpec kUnitPathParams[] = {
    {"Unit", ErrorParameterType::kNumber},
    {"path", ErrorParameterType::kWide},
};
// The names list, not the spec array, decides which entries are written and in what order. $module
// has no spec because the kind answers it without a value from the caller.
constinit const ParameterizedErrorKind kUnitPathKind("Unit,path,$module", kUnitPathParams);
// Lists a name it has no value for.
constexpr ErrorParameterSpec kUnitParams[] = {{"Unit", ErrorParameterType::kNumber}};
constinit const ParameterizedErrorKind kUnitGhostKind("Unit,ghost", kUnitParams);

// Code 0x00FA0021, id 0x1122334455667788, text "Bad unit", Unit = 5, path = "/é", a.cpp, Read,
// line 7.
constexpr std::string_view kOuterRecord =
    "\x21\x00\xFA\x00"
    "\x88\x77\x66\x55\x44\x33\x22\x11"
    "Bad unit\0"
    "Unit\0" "N" "\x05\x00\x00\x00\x00\x00\x00\x00"
    "path\0" "W" "/\xC3\xA9\0"
    "$module\0" "A" "vesk_backup_command_addon_glxa64_42608\0"
    "$file\0" "A" "a.cpp\0"
    "$func\0" "A" "Read\0"
    "$line\0" "N" "\x07\x00\x00\x00\x00\x00\x00\x00"
    "\0"sv;
// Code 0x0149000A, id 2, the 8-bit text "caf" 0xE9 (each byte one unit, so U+00E9 is C3 A9).
constexpr std::string_view kInnerRecord =
    "\x0A\x00\x49\x01"
    "\x02\x00\x00\x00\x00\x00\x00\x00"
    "caf\xC3\xA9\0"
    "$module\0" "A" "vesk_backup_command_addon_glxa64_42608\0"
    "\0"sv;

// Takes a view rather than a C string because the forms contain NUL bytes. With an sv literal the
// length comes from the literal, so inner NULs stay in and the implicit last one stays out.
std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Records follow the version byte back to back, with no record count and no lengths: 1 + 134 + 67
// = 202 bytes. A reader finds the end of a record by its closing NUL alone, which is why the tests
// below can cut or damage the form at computed offsets.
std::vector<uint8_t> TwoRecordForm() {
  std::vector<uint8_t> bytes{0x01};
  for (std::string_view part : {kOuterRecord, kInnerRecord}) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

// The in-memory counterpart of TwoRecordForm. The two must be changed together, since one test
// expects this chain to serialize to exactly those bytes.
Error TwoRecordError() {
  Error error = kUnitPathKind.Make(0x00FA0021, u"Bad unit", {uint64_t{5}, u"/\u00E9"},
                                   ErrorLocation{0x1122334455667788, "a.cpp", "Read", 7});
  error.SetReason(Error(0x0149000A, "caf\xE9", ErrorLocation{2, nullptr, nullptr, 0}));
  return error;
}

// The length has to come back through the argument, because the bytes contain NULs and cannot be
// measured afterwards. The array is copied before its owner frees it at the end of this function.
std::vector<uint8_t> SerializeToVector(const Error& error) {
  uint32_t size = 0;
  std::unique_ptr<uint8_t[]> bytes = error.Serialize(size);
  return std::vector<uint8_t>(bytes.get(), bytes.get() + size);
}

// An empty vector may give a null data() along with size 0, so Read({}) can pass a null pointer.
Error Read(const std::vector<uint8_t>& bytes) {
  return Error::Deserialize(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

size_t ChainLength(const Error& error) {
  size_t length = 0;
  // Walks with a counted copy of the error, so the record being looked at stays alive while its
  // reason is fetched. The empty error has a null head and gives length 0.
  for (Error e = error; e.GetHead() != nullptr; e = e.GetReason()) ++length;
  return length;
}

// Building a std::string from null is undefined, and EXPECT_EQ on two char pointers would compare
// addresses. This turns an absent string into a printable value instead.
std::string Str(const char* text) { return text != nullptr ? text : "(none)"; }

void ExpectOuterRecord(const Error& e) {
  EXPECT_THAT(e, HasCode(0x00FA0021u));
  EXPECT_EQ(e.GetText(), u"Bad unit");
  const ErrorLocation location = e.GetLocation();
  EXPECT_EQ(location.id, 0x1122334455667788u);
  EXPECT_EQ(Str(location.file), "a.cpp");
  EXPECT_EQ(Str(location.function), "Read");
  EXPECT_EQ(location.line, 7u);
  // $file, $func and $line were taken into the location when read, so the names list leaves them
  // out. $module stays an ordinary parameter.
  EXPECT_STREQ(e.GetParameterNames(), "Unit,path,$module");
  EXPECT_EQ(e.GetNumberParameter("Unit"), 5u);
  // The next line builds a string from this pointer, so a null must end the helper here.
  ASSERT_NE(e.GetWideParameter("path"), nullptr);
  EXPECT_EQ(std::u16string(e.GetWideParameter("path")), u"/\u00E9");
  EXPECT_STREQ(e.GetAsciiParameter("$module"), "vesk_backup_command_addon_glxa64_42608");
  // Each value answers only under its own type.
  EXPECT_EQ(e.GetAsciiParameter("path"), nullptr);
  // A number has no null to report a mismatch with: asking for a wide value as a number gives 0,
  // the same as a stored zero.
  EXPECT_EQ(e.GetNumberParameter("path"), 0u);
  EXPECT_EQ(e.GetWideParameter("Unit"), nullptr);
}

void ExpectInnerRecord(const Error& e) {
  EXPECT_THAT(e, HasCode(0x0149000Au));
  EXPECT_EQ(e.GetText(), u"caf\u00E9");
  const ErrorLocation location = e.GetLocation();
  EXPECT_EQ(location.id, 2u);
  EXPECT_EQ(location.file, nullptr);
  EXPECT_EQ(location.function, nullptr);
  EXPECT_EQ(location.line, 0u);
  EXPECT_STREQ(e.GetParameterNames(), "$module");
  EXPECT_STREQ(e.GetAsciiParameter("$module"), "vesk_backup_command_addon_glxa64_42608");
}

// Checks a read chain against the first `records` records of the two-record form.
void ExpectTwoRecordPrefix(const Error& e, size_t records) {
  // A failed ASSERT leaves this helper, not the calling test. That is enough to keep the head from
  // being dereferenced below when the chain is shorter than expected, and lets callers go on with
  // their next case.
  ASSERT_EQ(ChainLength(e), records);
  if (records == 0) {
    EXPECT_EQ(e.GetHead(), nullptr);
    return;
  }
  // Whatever kind wrote the record, reading gives it the one parsed kind, which answers from the
  // entries found in the bytes.
  EXPECT_EQ(e.GetHead()->kind, &kParsedErrorRecordKind);
  ExpectOuterRecord(e);
  if (records > 1) ExpectInnerRecord(e.GetReason());
}

TEST(ErrorByteForm, EmptyErrorIsTheVersionByteAlone) {
  EXPECT_EQ(SerializeToVector(Error()), std::vector<uint8_t>{0x01});
  // A right version byte with nothing after it is a complete form, not a truncated one; it has the
  // same result as unreadable input, the null head.
  EXPECT_EQ(Read({0x01}).GetHead(), nullptr);
}

TEST(ErrorByteForm, WritesAChainOfTwoRecordsWithParameters) {
  EXPECT_EQ(SerializeToVector(TwoRecordError()), TwoRecordForm());
}

TEST(ErrorByteForm, ReadsAChainOfTwoRecordsWithParameters) {
  const Error e = Read(TwoRecordForm());
  ExpectTwoRecordPrefix(e, 2);
  // The head carries the returned value's reference, the inner record its link's.
  EXPECT_EQ(e.GetHead()->count, 1u);
  // Read through the raw head because GetReason() would itself hold a reference and make this 2.
  // The copies taken by the checks above have been released by now.
  EXPECT_EQ(e.GetHead()->reason->count, 1u);
  // Written again, the parsed chain gives the same bytes.
  EXPECT_EQ(SerializeToVector(e), TwoRecordForm());
}

// Three UTF-16 units become seven bytes. The surrogate pair has to be joined into one four-byte
// sequence; encoding its halves apart would give two three-byte sequences, which are not valid
// UTF-8.
TEST(ErrorByteForm, Utf16TextBothWays) {
  // U+20AC is E2 82 AC; U+1F600 (a surrogate pair) is F0 9F 98 80.
  const std::vector<uint8_t> form = Bytes(
      "\x01"
      "\x10\x00\x00\x00"
      "\x20\x00\x00\x00\x00\x00\x00\x00"
      "\xE2\x82\xAC\xF0\x9F\x98\x80\0"
      "$module\0" "A" "vesk_backup_command_addon_glxa64_42608\0"
      "\0"sv);
  EXPECT_EQ(SerializeToVector(Error(0x10, u"\u20AC\U0001F600", ErrorLocation{0x20, nullptr, nullptr, 0})), form);
  const Error e = Read(form);
  EXPECT_THAT(e, HasCode(0x10u));
  EXPECT_EQ(e.GetText(), u"\u20AC\U0001F600");
  EXPECT_EQ(e.GetLocation().id, 0x20u);
  EXPECT_EQ(ChainLength(e), 1u);
}

TEST(ErrorByteForm, SmallestRecord) {
  // Version, code, id, the empty text's NUL, the NUL ending the entries.
  const std::vector<uint8_t> smallest = Bytes("\x01\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\0\0"sv);
  // 1 + 4 + 8 + 1 + 1 = 15 bytes.
  ASSERT_EQ(smallest.size(), 15u);
  const Error e = Read(smallest);
  EXPECT_THAT(e, HasCode(5u));
  EXPECT_EQ(e.GetText(), u"");
  EXPECT_STREQ(e.GetParameterNames(), "");
  // The parsed kind has no generic answers.
  EXPECT_EQ(e.GetAsciiParameter("$module"), nullptr);
  EXPECT_EQ(ChainLength(e), 1u);
  EXPECT_EQ(SerializeToVector(e), smallest);
  // One byte less: the entries never end.
  EXPECT_EQ(Read(std::vector<uint8_t>(smallest.begin(), smallest.end() - 1)).GetHead(), nullptr);
}

// Cuts the form at every length from 0 to 202. A record counts as soon as its closing NUL is
// inside the input, and a partial record after it is dropped without harming the ones before.
TEST(ErrorByteForm, TruncatedInputKeepsTheCompleteRecords) {
  const std::vector<uint8_t> form = TwoRecordForm();
  // 1 + 134 = 135, the first length that holds the whole outer record.
  const size_t first_end = 1 + kOuterRecord.size();
  for (size_t length = 0; length <= form.size(); ++length) {
    SCOPED_TRACE(length);
    // An exact-size copy, so reading past `length` is caught by ASan.
    const std::vector<uint8_t> prefix(form.begin(), form.begin() + length);
    // Lengths 0 to 134 leave no record, 135 to 201 leave the first, and 202 gives both.
    const size_t records = length == form.size() ? 2 : length >= first_end ? 1 : 0;
    ExpectTwoRecordPrefix(Read(prefix), records);
  }
}

// A case overwrites bytes in place, so the form keeps its length and the offsets of all other
// fields. The `records` field is also the number of records before the damaged one.
struct CorruptionCase {
  const char* what;
  size_t offset;             // from the start of the form
  std::string_view replace;  // the bytes written there
  size_t records;            // what is left of the chain
};

// Reading stops at the first record that breaks a rule and returns what was complete before it.
// Damage in the first record therefore gives the empty error, and damage in the second gives a
// chain of one.
TEST(ErrorByteForm, CorruptedInputKeepsTheRecordsBeforeTheFault) {
  // The 1 added to each position below is the version byte, which the record constants do not
  // include. The inner record starts at 135.
  const size_t inner = 1 + kOuterRecord.size();
  // The type byte follows the name and its NUL: "path" is at 35 in the record, plus 5 is 40, plus
  // the version byte is 41. Two bytes further, at 43, is the C3 that begins the accented letter.
  const size_t outer_path_type = 1 + kOuterRecord.find("path") + 5;
  // Code and id take 4 + 8 = 12 bytes, so the text starts at 13. Its NUL is at 21; once that is
  // overwritten the text runs on through "Unit", and the bytes after it no longer line up as
  // entries.
  const size_t outer_text = 1 + 12;
  // 135 + 12 = 147. Four bytes in is the A9 of the accented letter; replacing it leaves C3 without
  // its continuation byte.
  const size_t inner_text = inner + 12;
  // "$module" and its NUL take 8 bytes, which puts the type byte at 135 + 18 + 8 = 161.
  const size_t inner_module_type = inner + kInnerRecord.find("$module") + 8;
  const CorruptionCase cases[] = {
      {"another version byte", 0, "\x02"sv, 0},
      {"code 0 in the first record", 1, "\0\0\0\0"sv, 0},
      {"unknown type byte in the first record", outer_path_type, "X"sv, 0},
      {"invalid UTF-8 in a W value", outer_path_type + 2, "\xFF"sv, 0},
      {"invalid UTF-8 in the first text", outer_text, "\x80"sv, 0},
      {"first text running into its entries", 1 + kOuterRecord.find("Bad unit") + 8, "x"sv, 0},
      {"unknown type byte in the second record", inner_module_type, "X"sv, 1},
      {"invalid UTF-8 in the second text", inner_text + 4, "x"sv, 1},
      {"code 0 in the second record", inner, "\0\0\0\0"sv, 1},
      {"second record's entries never end", TwoRecordForm().size() - 1, "x"sv, 1},
  };
  for (const CorruptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that damage does not add up.
    std::vector<uint8_t> form = TwoRecordForm();
    // The memcpy below has no bounds of its own; a wrong offset in the table must stop the test
    // before it writes past the buffer.
    ASSERT_LE(c.offset + c.replace.size(), form.size());
    std::memcpy(form.data() + c.offset, c.replace.data(), c.replace.size());
    ExpectTwoRecordPrefix(Read(form), c.records);
  }
}

TEST(ErrorByteForm, TrailingBytesShorterThanARecordStartAreIgnored) {
  // A record needs 12 bytes for its code and id. 1 and 11 fall short of that, 12 leaves no byte
  // for the text, and 40 leaves 28 bytes without a NUL among them.
  for (size_t extra : {1u, 11u, 12u, 40u}) {
    SCOPED_TRACE(extra);
    std::vector<uint8_t> form = TwoRecordForm();
    form.insert(form.end(), extra, 0xFF);  // 12 or more: a record without a text end
    ExpectTwoRecordPrefix(Read(form), 2);
  }
}

TEST(ErrorByteForm, ShortOrForeignInputIsTheEmptyError) {
  EXPECT_EQ(Error::Deserialize(nullptr, 0).GetHead(), nullptr);
  EXPECT_EQ(Read({}).GetHead(), nullptr);
  // The version byte is right, but only 11 bytes follow it, one short of a code and id.
  EXPECT_EQ(Read(std::vector<uint8_t>(12, 0x01)).GetHead(), nullptr);
  std::vector<uint8_t> form = TwoRecordForm();
  // Thirteen bytes hold the version, code and id in full and stop just before the text.
  form.resize(13);
  EXPECT_EQ(Read(form).GetHead(), nullptr);
}

// The text of this record is the C library's message for the errno value, so it is not compared as
// literal bytes. The fixed start and the fixed tail are checked around it, and the text itself by
// comparing both errors.
TEST(ErrorByteForm, PosixRecordRoundTrip) {
  Error posix;
  posix.AddPosixError(2);
  const std::vector<uint8_t> form = SerializeToVector(posix);
  // Code F1 FF 00 00, then the id of AddPosixError's site.
  ASSERT_GE(form.size(), 13u);
  // Integers are stored low byte first: the code is 0x0000FFF1 and the id 0x864495755EF16712.
  EXPECT_EQ(std::vector<uint8_t>(form.begin(), form.begin() + 13),
            Bytes("\x01\xF1\xFF\x00\x00\x12\x67\xF1\x5E\x75\x95\x44\x86"sv));
  // The line entry 5A 01 is 0x15A = 346, the same number that is part of the id.
  const std::string tail = "code\0" "N" "\x02\x00\x00\x00\x00\x00\x00\x00"
                           "$module\0" "A" "vesk_backup_command_addon_glxa64_42608\0"
                           "$file\0" "A" "core/common/error.cpp\0"
                           "$func\0" "A" "AddPosixError\0"
                           "$line\0" "N" "\x5A\x01\x00\x00\x00\x00\x00\x00"
                           "\0"s;
  // Keeps form.end() - tail.size() from pointing before the buffer.
  ASSERT_GE(form.size(), tail.size());
  EXPECT_EQ(std::string(form.end() - tail.size(), form.end()), tail);

  const Error e = Read(form);
  EXPECT_THAT(e, HasCode(0xFFF1u));
  EXPECT_EQ(e.GetNumberParameter("code"), 2u);
  EXPECT_STREQ(e.GetAsciiParameter("$module"), "vesk_backup_command_addon_glxa64_42608");
  EXPECT_EQ(e.GetText(), posix.GetText());
  EXPECT_EQ(e.GetLocation().line, 346u);
}

// File, function and line are written independently of each other: a null name or a line of 0 has
// no entry. Nothing is lost by that, since reading a record without these entries gives null and 0
// again. The id is in the fixed part and is written in any case.
TEST(ErrorByteForm, NoLocationEntriesWithoutFileFunctionOrLine) {
  const std::string form = "\x01" "\x07\x00\x00\x00" "\x09\x00\x00\x00\x00\x00\x00\x00" "\0"
                           "$module\0" "A" "vesk_backup_command_addon_glxa64_42608\0" "\0"s;
  const std::vector<uint8_t> expected(form.begin(), form.end());
  EXPECT_EQ(SerializeToVector(Error(7, ErrorLocation{9, nullptr, nullptr, 0})), expected);
  // A file alone, and a line of 0 left out.
  const std::string with_file = "\x01" "\x07\x00\x00\x00" "\x09\x00\x00\x00\x00\x00\x00\x00" "\0"
                                "$module\0" "A" "vesk_backup_command_addon_glxa64_42608\0"
                                "$file\0" "A" "f.cpp\0" "\0"s;
  EXPECT_EQ(SerializeToVector(Error(7, ErrorLocation{9, "f.cpp", nullptr, 0})),
            std::vector<uint8_t>(with_file.begin(), with_file.end()));
}

// The writer goes by the names list, and "ghost" is in it without a spec or a value. It still gets
// a well-formed entry, so the list survives the round trip, and after reading it is a real number
// parameter of value 0. This kind does not list $module, so no such entry appears.
TEST(ErrorByteForm, NameTheKindCannotAnswerIsWrittenAsNumberZero) {
  const std::string form = "\x01" "\x03\x00\x00\x00" "\x00\x00\x00\x00\x00\x00\x00\x00" "\0"
                           "Unit\0" "N" "\x04\x00\x00\x00\x00\x00\x00\x00"
                           "ghost\0" "N" "\x00\x00\x00\x00\x00\x00\x00\x00" "\0"s;
  // A null text is written like an empty one, as a lone NUL.
  const Error e = kUnitGhostKind.Make(3, nullptr, {uint64_t{4}}, ErrorLocation{});
  EXPECT_EQ(SerializeToVector(e), std::vector<uint8_t>(form.begin(), form.end()));
  const Error read = Read(SerializeToVector(e));
  EXPECT_STREQ(read.GetParameterNames(), "Unit,ghost");
  EXPECT_EQ(read.GetNumberParameter("ghost"), 0u);
  EXPECT_EQ(read.GetNumberParameter("Unit"), 4u);
}

// The entry holds 0x0000000100000009. The location's line is 32 bits wide, so the upper half is
// dropped and 9 is left; the entry is still taken as the location's line and not listed as a
// parameter.
TEST(ErrorByteForm, LineKeepsTheLow32Bits) {
  const std::string form = "\x01" "\x03\x00\x00\x00" "\x00\x00\x00\x00\x00\x00\x00\x00" "\0"
                           "$line\0" "N" "\x09\x00\x00\x00\x01\x00\x00\x00" "\0"s;
  const Error e = Read(std::vector<uint8_t>(form.begin(), form.end()));
  EXPECT_EQ(e.GetLocation().line, 9u);
  EXPECT_STREQ(e.GetParameterNames(), "");
}

// A location name is recognized together with its type: $file must be an A entry and $line an N
// entry. With the types swapped both become ordinary parameters, so their values remain readable
// and the location keeps its defaults.
TEST(ErrorByteForm, LocationNamesWithAnotherTypeAreParameters) {
  const std::string form = "\x01" "\x03\x00\x00\x00" "\x00\x00\x00\x00\x00\x00\x00\x00" "\0"
                           "$file\0" "N" "\x01\x00\x00\x00\x00\x00\x00\x00"
                           "$line\0" "A" "x\0" "\0"s;
  const Error e = Read(std::vector<uint8_t>(form.begin(), form.end()));
  EXPECT_EQ(e.GetLocation().file, nullptr);
  EXPECT_EQ(e.GetLocation().line, 0u);
  EXPECT_STREQ(e.GetParameterNames(), "$file,$line");
  EXPECT_EQ(e.GetNumberParameter("$file"), 1u);
  EXPECT_STREQ(e.GetAsciiParameter("$line"), "x");
}

TEST(ErrorByteForm, NameWithACommaEndsTheReading) {
  // No writer makes such a name: it would split into two in the record's names list.
  std::vector<uint8_t> form = TwoRecordForm();
  const size_t inner_module = 1 + kOuterRecord.size() + kInnerRecord.find("$module");
  // Turns "$module" into "$mo,ule". The fault is in the second record, so the first one is kept.
  form[inner_module + 3] = ',';
  ExpectTwoRecordPrefix(Read(form), 1);
  const std::string alone = "\x01" "\x03\x00\x00\x00" "\x00\x00\x00\x00\x00\x00\x00\x00" "\0"
                            "a,b\0" "N" "\x01\x00\x00\x00\x00\x00\x00\x00" "\0"s;
  // The same fault in the first record leaves nothing, though the rest of that record is well
  // formed.
  EXPECT_EQ(Read(std::vector<uint8_t>(alone.begin(), alone.end())).GetHead(), nullptr);
}

// The first entry owns the name for all types. Asking for "d" as a wide string gives null, not the
// second entry's value, because the search is by name and the type is checked afterwards. The
// names list still shows both.
TEST(ErrorByteForm, ParsedKindAnswersTheFirstOfEqualNames) {
  const std::string form = "\x01" "\x03\x00\x00\x00" "\x00\x00\x00\x00\x00\x00\x00\x00" "\0"
                           "d\0" "A" "first\0"
                           "d\0" "W" "second\0" "\0"s;
  const Error e = Read(std::vector<uint8_t>(form.begin(), form.end()));
  EXPECT_STREQ(e.GetParameterNames(), "d,d");
  EXPECT_STREQ(e.GetAsciiParameter("d"), "first");
  EXPECT_EQ(e.GetWideParameter("d"), nullptr);
}

// Names are given unsorted, with one twice and some being prefixes of others, so that a lookup
// which relies on the list order or compares only part of a name would fail here.
TEST(ErrorByteForm, ParsedKindFindsEachNameWhateverTheListOrder) {
  const std::string form = "\x01" "\x03\x00\x00\x00" "\x00\x00\x00\x00\x00\x00\x00\x00" "\0"
                           "m\0" "N" "\x01\x00\x00\x00\x00\x00\x00\x00"
                           "b\0" "A" "bee\0"
                           "ab\0" "N" "\x03\x00\x00\x00\x00\x00\x00\x00"
                           "a\0" "N" "\x04\x00\x00\x00\x00\x00\x00\x00"
                           "b\0" "N" "\x05\x00\x00\x00\x00\x00\x00\x00"
                           "zz\0" "W" "zed\0" "\0"s;
  const Error e = Read(std::vector<uint8_t>(form.begin(), form.end()));
  EXPECT_STREQ(e.GetParameterNames(), "m,b,ab,a,b,zz");
  // Holds the expected answer under all three types; 0 and null stand for "no such value". The
  // absent names include the empty one, some that would sort before, between and after the present
  // ones, and "b,zz", which occurs literally inside the names list but is not a name.
  struct Case {
    const char* name;
    uint64_t number;
    const char* ascii;
    const char16_t* wide;
  } const cases[] = {
      {"m", 1, nullptr, nullptr},  {"b", 0, "bee", nullptr}, {"ab", 3, nullptr, nullptr},
      {"a", 4, nullptr, nullptr},  {"zz", 0, nullptr, u"zed"}, {"", 0, nullptr, nullptr},
      {"0", 0, nullptr, nullptr},  {"aa", 0, nullptr, nullptr}, {"abc", 0, nullptr, nullptr},
      {"c", 0, nullptr, nullptr},  {"zzz", 0, nullptr, nullptr}, {"b,zz", 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For "b" this expects 0, not 5: the first "b" is a string, and the later number of that name
    // is not reached.
    EXPECT_EQ(e.GetNumberParameter(c.name), c.number);
    EXPECT_EQ(Str(e.GetAsciiParameter(c.name)), Str(c.ascii));
    const char16_t* wide = e.GetWideParameter(c.name);
    // Compares contents, with null mapped to a marker, since the pointers themselves would differ.
    EXPECT_EQ(wide != nullptr ? std::u16string(wide) : u"(none)", c.wide != nullptr ? c.wide : u"(none)");
  }
}

// One record of `count` number parameters whose names are not in order: "p" and (7919 i mod
// count) for parameter i, valued i.
std::vector<uint8_t> ManyParameterForm(uint32_t count) {
  // The fixed part of the record, 14 bytes with the version byte and the NUL of an empty text.
  std::string form = "\x01" "\x03\x00\x00\x00" "\x00\x00\x00\x00\x00\x00\x00\x00" "\0"s;
  for (uint32_t i = 0; i < count; ++i) {
    // The names are distinct only if `count` shares no factor with 7919, as is the case for 40000.
    // The product is taken in 64 bits so that it cannot wrap for larger counts.
    form += "p" + std::to_string(uint64_t{7919} * i % count) + '\0' + 'N';
    // Writes the value as eight bytes, low byte first. `i` has 32 bits, so the upper four bytes
    // are written as plain zeros; shifting it by 32 or more would be undefined.
    for (int byte = 0; byte < 8; ++byte) form.push_back(static_cast<char>(byte < 4 ? (i >> (8 * byte)) & 0xff : 0));
  }
  form.push_back('\0');
  return std::vector<uint8_t>(form.begin(), form.end());
}

TEST(ErrorByteForm, ARecordOfFortyThousandParametersWritesBackTheSameBytes) {
  const std::vector<uint8_t> form = ManyParameterForm(40000);
  // The fixed bytes are 14 + 1 = 15. An entry takes 11 bytes besides its digits, 440000 in all,
  // and the numbers 0 to 39999 have 10 + 180 + 2700 + 36000 + 150000 = 188890 digits. Together
  // that is 628905.
  ASSERT_EQ(form.size(), 628905u);
  const Error e = Read(form);
  EXPECT_EQ(SerializeToVector(e), form);
  // 7919 i mod 40000 for i = 0, 1, 39999 and 5051 (7919 * 5051 = 39998869).
  EXPECT_EQ(e.GetNumberParameter("p0"), 0u);
  EXPECT_EQ(e.GetNumberParameter("p7919"), 1u);
  EXPECT_EQ(e.GetNumberParameter("p32081"), 39999u);
  EXPECT_EQ(e.GetNumberParameter("p38869"), 5051u);
  // The names end at p39999, so this one is absent. Its 0 looks the same as the value of p0; the
  // nonzero lookups above are the ones that prove a name was found.
  EXPECT_EQ(e.GetNumberParameter("p40000"), 0u);
  const std::string description = Error::GetDescriptionUtf8(e);
  // The description keeps the order of the entries: 7919 and 15838 are the names for i = 1 and 2,
  // although they are far apart in sorted order.
  EXPECT_NE(description.find("\n| p7919: 0x1\n| p15838: 0x2\n"), std::string::npos);
}

// The parsed parameters belong to the record, so a clone has to bring along both the values and
// what is needed to find them by name. Two holders of the head force SetReason to clone instead of
// changing it in place.
TEST(ErrorByteForm, SharedParsedHeadIsClonedWithItsParameters) {
  Error e = Read(TwoRecordForm());
  const Error shared = e;
  e.SetReason(Error(9, ErrorLocation{}));
  ASSERT_NE(e.GetHead(), shared.GetHead());
  EXPECT_EQ(e.GetNumberParameter("Unit"), 5u);
  EXPECT_EQ(std::u16string(e.GetWideParameter("path")), u"/\u00E9");
  EXPECT_THAT(e.GetReason(), HasCode(9u));
  // The other holder still sees the old inner record, not the reason set on the clone.
  ExpectTwoRecordPrefix(shared, 2);
}

TEST(ErrorByteForm, EqualFileNamesShareOneInternedCopy) {
  const Error first = Read(TwoRecordForm());
  const Error second = Read(TwoRecordForm());
  ASSERT_NE(first.GetLocation().file, nullptr);
  // Compares addresses, not contents: two separate reads of equal names must give the same
  // pointer.
  EXPECT_EQ(first.GetLocation().file, second.GetLocation().file);
  EXPECT_EQ(first.GetLocation().function, second.GetLocation().function);
  EXPECT_EQ(first.GetLocation().file, InternFileName("a.cpp"));
  std::string name = "interned.cpp";
  const char* interned = InternFileName(name.c_str());
  EXPECT_NE(interned, name.c_str());
  // Overwrites the caller's string after interning; the interned name must be a copy that does not
  // depend on it.
  name.assign("changed");
  EXPECT_STREQ(interned, "interned.cpp");
  EXPECT_EQ(InternFileName(nullptr), nullptr);
}

// The threads race to intern the same names. The pointer is kept after the Error it came from is
// destroyed at the end of the statement, so this also relies on interned names outliving the
// records that use them.
TEST(ErrorByteForm, ConcurrentReadersInternOneCopy) {
  const std::vector<uint8_t> form = TwoRecordForm();
  // Sized before the threads start and not resized after, and a thread writes only its own
  // element, so the vector needs no lock.
  std::vector<const char*> files(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < files.size(); ++i) {
    // `i` is captured by value because the loop changes it while the threads run; the rest is
    // captured by reference and outlives them thanks to the joins.
    threads.emplace_back([&, i] {
      for (int n = 0; n < 200; ++n) files[i] = Read(form).GetLocation().file;
    });
  }
  for (std::thread& t : threads) t.join();
  for (const char* file : files) EXPECT_EQ(file, InternFileName("a.cpp"));
}

TEST(ErrorByteForm, ExhaustedMemoryEndsTheReading) {
  const std::vector<uint8_t> form = TwoRecordForm();
  // Moves the failure one allocation further on each pass. With one allocation per record, 1
  // leaves no record, 2 leaves the first, and at 3 only two allocations are seen, so the whole
  // chain is there and the loop ends.
  for (int fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    FailNthRecordAllocation fail(fail_at);
    const Error e = Read(form);
    if (fail.Seen() < fail_at) {  // nothing left to fail
      ExpectTwoRecordPrefix(e, 2);
      break;
    }
    // A failed allocation while reading shortens the chain. It does not add the out-of-memory
    // record that a failed constructor gives.
    ExpectTwoRecordPrefix(e, static_cast<size_t>(fail_at - 1));
  }
}

}  // namespace
}  // namespace Common
