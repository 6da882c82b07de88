// Error chains as text: every part of a block, the end of a chain, the empty error and a
// long chain.
#include "text_format/error_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/standin_control.h"

namespace TextFormat {
namespace {

// Record kinds whose answers the tests choose; their records are owned by the tests.
void KeepRecord(Common::ErrorRecord*) {}
Common::ErrorRecord* NoClone(const Common::ErrorRecord*) { return nullptr; }
void OuterText(Common::String& out, const Common::ErrorRecord*) { out = u"Copy failed."; }
void InnerText(Common::String& out, const Common::ErrorRecord*) { out = u"Inner."; }
uint64_t Number(const Common::ErrorRecord*, const char* name) { return std::strcmp(name, "Count") == 0 ? 42 : 0; }
// A null answer means that the name has no value of this type, while an empty string is a value
// and is written as nothing after the equals sign. Count is null both here and in Wide, so its
// number is written, as 42 and 0x2A.
const char* Ascii(const Common::ErrorRecord*, const char* name) {
  if (std::strcmp(name, "Note") == 0) return "ascii";
  if (std::strcmp(name, "Blank") == 0) return "";
  return nullptr;
}
const char16_t* Wide(const Common::ErrorRecord*, const char* name) {
  if (std::strcmp(name, "Path") == 0) return u"C:\\data";
  if (std::strcmp(name, "None") == 0) return u"";
  return nullptr;
}
// The parameter lines follow the order of this comma-separated list, so the expected text changes
// with it.
const char* AllNames(const Common::ErrorRecord*) { return "Path,None,Note,Blank,Count"; }
const char* NoNames(const Common::ErrorRecord*) { return ""; }

constexpr Common::ErrorRecordKind kOuterKind = {KeepRecord, NoClone, OuterText, Number, Ascii, Wide, AllNames};
constexpr Common::ErrorRecordKind kInnerKind = {KeepRecord, NoClone, InnerText, Number, Ascii, Wide, NoNames};

// The record points to its kind and its reason without copying either, so both must outlive it.
// Location fields stay unset until a test fills them in.
Common::ErrorRecord MakeRecord(const Common::ErrorRecordKind& kind, uint32_t code, Common::ErrorRecord* reason) {
  Common::ErrorRecord record{};
  record.count = 1;  // held by the test
  record.code = code;
  record.reason = reason;
  record.kind = &kind;
  return record;
}

class ErrorFormatTest : public ::testing::Test {
 protected:
  // The expected texts are English, so the language is set before each test and does not depend on
  // what ran earlier.
  void SetUp() override { PlatformStandin::SetLanguage("en"); }
};

TEST_F(ErrorFormatTest, WritesEachPartOfABlockAndStopsAtAReasonOfCodeZero) {
  // The chain is built from its end, as each record needs the address of its reason. The hidden
  // record has a code of its own but sits behind the one with code 0, so neither may appear in the
  // text.
  Common::ErrorRecord hidden = MakeRecord(kInnerKind, 0x7, nullptr);
  Common::ErrorRecord zero = MakeRecord(kInnerKind, 0, &hidden);
  Common::ErrorRecord inner = MakeRecord(kInnerKind, 0x2, &zero);
  inner.location_id = 0x1234ABCD;
  inner.function = "OnlyFunction";  // no file: the location id is written
  Common::ErrorRecord outer = MakeRecord(kOuterKind, 0x00FC0031, &inner);
  // This id must not show up: with a file present, the location is written as function, file and
  // line instead of the tag.
  outer.location_id = 99;
  outer.file = "core/run.cpp";
  outer.function = "Run";
  outer.line = 12;
  const Common::Error error(&outer);
  EXPECT_EQ(CreateErrorFormat()->Format(error),
            u"Copy failed.\n"
            u"    Error code: 0xFC0031\n"
            u"    Path = \"C:\\data\",\n"
            u"    None = ,\n"
            u"    Note = \"ascii\",\n"
            u"    Blank = ,\n"
            u"    Count = 42 (0x2A)\n"
            u"    Run : core/run.cpp(12)\n"
            u"Inner.\n"
            u"    Error code: 0x2\n"
            u"    Tag: 0x1234ABCD");
}

TEST_F(ErrorFormatTest, RecordWithoutParametersOrLocationGivesThreeLines) {
  Common::ErrorRecord record = MakeRecord(kInnerKind, 0xFFF1, nullptr);
  EXPECT_EQ(CreateErrorFormat()->Format(Common::Error(&record)), u"Inner.\n    Error code: 0xFFF1\n    Tag: 0x0");
}

// A code of 0 ends the chain only in a reason. The first block is still written, and its empty
// message leaves the text starting with a line break.
TEST_F(ErrorFormatTest, EmptyErrorGivesCodeAndLocationIdZero) {
  EXPECT_EQ(CreateErrorFormat()->Format(Common::Error()), u"\n    Error code: 0x0\n    Tag: 0x0");
}

// The error is made from a code, a message and a location, without the record kinds above. The
// parameter line therefore comes from the built-in record itself, as the test sets no parameter.
TEST_F(ErrorFormatTest, BuiltInRecordsAnswerTheModuleName) {
  const Common::Error error(0x00FC0031, u"Bad value", Common::ErrorLocation{5, "core/x.cpp", "Check", 5});
  EXPECT_EQ(CreateErrorFormat()->Format(error),
            u"Bad value\n"
            u"    Error code: 0xFC0031\n"
            u"    $module = \"vesk_backup_command_addon_glxa64_42608\"\n"
            u"    Check : core/x.cpp(5)");
}

// With 100,000 records, a formatter that called itself for each reason would need as many stack
// frames, so the chain has to be walked in a loop.
TEST_F(ErrorFormatTest, LongChainIsWrittenWithoutACallPerRecord) {
  constexpr size_t kRecords = 100000;
  std::vector<Common::ErrorRecord> records(kRecords);
  // The vector has its full size before any address is taken, so the links stay valid. Codes start
  // at 1, because a code of 0 would end the chain early; the last is 100000, or 0x186A0.
  for (size_t i = kRecords; i-- > 0;) {
    records[i] = MakeRecord(kInnerKind, static_cast<uint32_t>(i + 1), i + 1 < kRecords ? &records[i + 1] : nullptr);
  }
  const Common::String text = CreateErrorFormat()->Format(Common::Error(&records[0]));
  // The first block ends with a line break and the last does not: breaks stand between blocks, not
  // after the final one.
  const Common::String first = u"Inner.\n    Error code: 0x1\n    Tag: 0x0\n";
  const Common::String last = u"\nInner.\n    Error code: 0x186A0\n    Tag: 0x0";
  EXPECT_EQ(text.substr(0, first.size()), first);
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  size_t blocks = 0;
  for (size_t at = text.find(u"Inner."); at != Common::String::npos; at = text.find(u"Inner.", at + 1)) ++blocks;
  EXPECT_EQ(blocks, kRecords);
}

}  // namespace
}  // namespace TextFormat
