// Record kinds with typed parameters.
#include "core/common/parameterized_error.h"

#include <gtest/gtest.h>

#include "core/common/localized_text.h"
#include "tests/support/error_matchers.h"

namespace Common {
namespace {

// Checks errors whose record carries typed parameters, looked up by name and type. The kind is
// declared once from a name list and this table of types, and Make then pairs its values with the
// table by position. The tests follow a record through creation, lookup, cloning and failed
// allocation, and use its byte size to tell copied texts from those kept by pointer.
constexpr ErrorParameterSpec kParams[] = {
    {"TraceLevel", ErrorParameterType::kNumber},
    {"path", ErrorParameterType::kWide},
    {"symbol", ErrorParameterType::kAscii},
};
// $module has no entry in kParams and gets no value from Make, yet it is answered like the others.
constinit const ParameterizedErrorKind kKind("TraceLevel,path,symbol,$module", kParams);

TEST(ParameterizedError, AnswersItsOwnNamesByType) {
  std::u16string path = u"/var/x";
  std::string symbol = "Sym";
  Error e = kKind.Make(0xfa0001, u"Bad path", {uint64_t{1}, path.c_str(), symbol.c_str()}, ErrorLocation{});
  path.assign(u"changed");  // the record holds copies
  symbol.assign("changed");
  EXPECT_EQ(e.GetCode(), 0xfa0001u);
  EXPECT_EQ(e.GetText(), u"Bad path");
  EXPECT_STREQ(e.GetParameterNames(), "TraceLevel,path,symbol,$module");
  EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_EQ(std::u16string(e.GetWideParameter("path")), u"/var/x");
  EXPECT_STREQ(e.GetAsciiParameter("symbol"), "Sym");
  EXPECT_STREQ(e.GetAsciiParameter("$module"), "vesk_backup_command_addon_glxa64_42608");
  // Asked with another type, or an unknown name: the generic answers.
  EXPECT_EQ(e.GetNumberParameter("path"), 0u);
  EXPECT_EQ(e.GetAsciiParameter("path"), nullptr);
  EXPECT_EQ(e.GetWideParameter("symbol"), nullptr);
  EXPECT_EQ(e.GetNumberParameter("other"), 0u);
  // Three 8-byte slots, then the copied texts with their terminators: 8 + 1 and 6 + 1 UTF-16
  // units, and 3 + 1 bytes.
  EXPECT_EQ(e.GetHead()->size, sizeof(TextErrorRecord) + 3 * 8 + 2 * 9 + 2 * 7 + 4);
}

TEST(ParameterizedError, CloneIsAWholeBlockCopy) {
  Error e = kKind.Make(0x5, u"t", {uint64_t{7}, u"p", "s"}, ErrorLocation{});
  // A second holder of the record makes SetReason on e work on a clone and leave this one alone.
  Error shared = e;
  e.SetReason(Error(9, ErrorLocation{}));
  ASSERT_NE(e.GetHead(), shared.GetHead());
  EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 7u);
  EXPECT_EQ(std::u16string(e.GetWideParameter("path")), u"p");
  EXPECT_STREQ(e.GetAsciiParameter("symbol"), "s");
  shared = Error();  // the clone does not point into the original block
  EXPECT_EQ(e.GetText(), u"t");
}

TEST(ParameterizedError, MissingValuesAndCodeZero) {
  Error e = kKind.Make(0x5, nullptr, {}, ErrorLocation{});
  EXPECT_EQ(e.GetText(), u"");
  EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 0u);
  EXPECT_EQ(e.GetWideParameter("path"), nullptr);
  EXPECT_TRUE(kKind.Make(0, u"x", {}, ErrorLocation{}).IsSuccess());
}

TEST(ParameterizedError, BundleTextsAreKeptByPointer) {
  const char16_t* text = LookupLocalizedText(Texts::kModuleName);
  ASSERT_NE(text, nullptr);
  Error e = kKind.Make(0x5, text, {uint64_t{1}, text}, ErrorLocation{});
  // The slots are there even for the value not given, and no text bytes follow them.
  EXPECT_EQ(e.GetHead()->size, sizeof(TextErrorRecord) + 3 * 8);
  EXPECT_EQ(e.GetWideParameter("path"), text);
}

TEST(ParameterizedError, ExhaustedMemoryGivesTheOutOfMemoryRecord) {
  // The guard must exist before Make, whose first record allocation it fails.
  TestSupport::FailNthRecordAllocation fail(1);
  Error e = kKind.Make(0x5, u"t", {uint64_t{1}}, ErrorLocation{});
  EXPECT_EQ(e.GetHead(), Error::GetOutOfMemoryRecord());
}

}  // namespace
}  // namespace Common
