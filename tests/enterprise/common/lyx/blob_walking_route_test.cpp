/*
 * Checks the byte form of unit trees: UnitToBinary writes it, UnitFromBinary rebuilds a tree from
 * it, and Follow turns it into events for a walker. The first tests hold these against byte
 * tables, then against malformed, cut, deeply nested and very long input, and compare the
 * in-memory factory's reading path with the general one. The later groups look at the memory
 * behind read trees: what stays after release, how often a read allocates, and how texts and names
 * are shared between threads and trees. Heap figures cover the whole process, so the tests that
 * repeat a cycle run it once before taking the starting figure.
 */
#include "enterprise/common/lyx/blob_walking_route.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <latch>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/assign.h"
#include "enterprise/common/lyx/detail/unit_allocation.h"
#include "enterprise/common/lyx/detail/unit_hash.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_path.h"
#include "enterprise/common/lyx/unit_ordering.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/value_setter.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/counting_unit_factory.h"
#include "tests/enterprise/common/lyx/plan_tree.h"
#include "tests/enterprise/common/lyx/random_units.h"
#include "tests/enterprise/common/lyx/recording_walker.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/error_matchers.h"
#include "tests/support/fuzz_inputs.h"

namespace {

using namespace LyxTest;
using Lyx::ByteArray;
using TestSupport::HasCode;
using TestSupport::TextIs;

// Turns bytes into text so that a failed comparison shows where two forms part, which a plain
// vector comparison prints less readably.
std::string Hex(const ByteArray& bytes) {
  std::string text;
  // Room for two digits, the space and the closing zero that snprintf adds.
  char digits[4];
  for (uint8_t b : bytes) {
    std::snprintf(digits, sizeof(digits), "%02x ", b);
    text += digits;
  }
  return text;
}

// Accepts null because a read can end without a unit, and failure messages print whatever came
// back.
std::string Printed(const Lyx::View::Unit* unit) {
  return unit == nullptr ? std::string("(no unit)") : ConvertToUtf8(Lyx::Util::ToString(*unit));
}

ByteArray Written(const Lyx::View::Unit& unit) {
  // UnitToBinary appends to its argument, so an empty vector is needed to get the form of this
  // unit alone.
  ByteArray bytes;
  Lyx::Util::UnitToBinary(unit, bytes);
  return bytes;
}

// One row serves both directions: the unit must be written as exactly these bytes, and these bytes
// must be read as an equal unit. The unit is made anew on each call, so no test sees one changed
// by another.
struct FormCase {
  const char* label;
  std::function<UnitPtr()> unit;
  ByteArray bytes;
};

// Worked out by hand: "U" 55, "E" 45, "A" 41, "C" 43, "P" 50, "T" 54; numbers little-endian;
// strings and names are 0D, the byte length, UTF-16LE units.
const FormCase kFormCases[] = {
    {"nil", [] { return Nil(); }, {0x55, 0x00, 0x45}},
    {"dword 1 with the trait Nil",
     [] { return WithTrait(DWord(1), "Nil", Nil()); },
     {0x55, 0x06, 0x01, 0x00, 0x00, 0x00, 0x54, 0x0D, 0x06, 0x00, 0x00,
      0x00, 0x4E, 0x00, 0x69, 0x00, 0x6C, 0x00, 0x55, 0x00, 0x45, 0x45}},
    {"empty array", [] { return Array(); }, {0x55, 0x41, 0x45}},
    {"empty composite", [] { return Composite(); }, {0x55, 0x43, 0x45}},
    {"empty string", [] { return Str(u""); }, {0x55, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x45}},
    {"empty blob", [] { return Blob({}); }, {0x55, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x45}},
    {"worked example",
     [] { return WithTrait(Composite(Prop("Name", Str(u"abc"))), "Is", Str(u"X")); },
     {0x55, 0x43, 0x50, 0x0D, 0x08, 0x00, 0x00, 0x00, 0x4E, 0x00, 0x61, 0x00, 0x6D, 0x00, 0x65, 0x00, 0x55,
      0x0D, 0x06, 0x00, 0x00, 0x00, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x45, 0x54, 0x0D, 0x04, 0x00, 0x00,
      0x00, 0x49, 0x00, 0x73, 0x00, 0x55, 0x0D, 0x02, 0x00, 0x00, 0x00, 0x58, 0x00, 0x45, 0x45}},
    {"boolean", [] { return Bool(true); }, {0x55, 0x01, 0x01, 0x45}},
    {"byte", [] { return Byte(0xAB); }, {0x55, 0x02, 0xAB, 0x45}},
    {"sbyte", [] { return SByte(-2); }, {0x55, 0x03, 0xFE, 0x45}},
    {"word", [] { return Word(0x1234); }, {0x55, 0x04, 0x34, 0x12, 0x45}},
    {"sword", [] { return SWord(-2); }, {0x55, 0x05, 0xFE, 0xFF, 0x45}},
    {"dword", [] { return DWord(0x01020304); }, {0x55, 0x06, 0x04, 0x03, 0x02, 0x01, 0x45}},
    {"sdword", [] { return SDWord(-1); }, {0x55, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0x45}},
    {"qword",
     [] { return QWord(0x0102030405060708ull); },
     {0x55, 0x08, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x45}},
    {"sqword", [] { return SQWord(-2); }, {0x55, 0x09, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x45}},
    {"double", [] { return Double(1.0); }, {0x55, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 0x45}},
    {"blob",
     [] {
       return Blob({1, 2, 3});
     },
     {0x55, 0x0B, 0x03, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x45}},
    {"guid",
     [] {
       return Guid(GuidOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
     },
     {0x55, 0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0x45}},
    {"string beyond ASCII",
     [] { return Str(u"\u00e9\U0001F600"); },
     {0x55, 0x0D, 0x06, 0x00, 0x00, 0x00, 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x45}},
    {"empty error", [] { return Err(Common::Error()); }, {0x55, 0x0E, 0x01, 0x00, 0x00, 0x00, 0x01, 0x45}},
    {"array elements in order",
     [] { return Array(DWord(1), Nil()); },
     {0x55, 0x41, 0x55, 0x06, 0x01, 0x00, 0x00, 0x00, 0x45, 0x55, 0x00, 0x45, 0x45}},
    {"properties by name, a name beyond ASCII",
     [] { return Composite(Prop(Lyx::StaticName::Owning("\xC3\xA9"), Nil()), Prop("b", Nil())); },
     {0x55, 0x43, 0x50, 0x0D, 0x02, 0x00, 0x00, 0x00, 0x62, 0x00, 0x55, 0x00, 0x45,
      0x50, 0x0D, 0x02, 0x00, 0x00, 0x00, 0xE9, 0x00, 0x55, 0x00, 0x45, 0x45}},
    {"traits by name, then value; an empty name",
     [] { return WithTrait(WithTrait(WithTrait(Nil(), "t", Byte(2)), "t", Byte(1)), "", Nil()); },
     {0x55, 0x00, 0x54, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x55, 0x00, 0x45, 0x54, 0x0D, 0x02, 0x00, 0x00, 0x00, 0x74,
      0x00, 0x55, 0x02, 0x01, 0x45, 0x54, 0x0D, 0x02, 0x00, 0x00, 0x00, 0x74, 0x00, 0x55, 0x02, 0x02, 0x45, 0x45}},
};

TEST(UnitByteForm, WritesKnownForms) {
  for (const FormCase& c : kFormCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Hex(Written(*c.unit())), Hex(c.bytes));
  }
}

TEST(UnitByteForm, ReadsKnownForms) {
  for (const FormCase& c : kFormCases) {
    SCOPED_TRACE(c.label);
    const UnitPtr read = Lyx::Util::UnitFromBinary(c.bytes, Factory());
    const UnitPtr expected = c.unit();
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*read, *expected)) << Printed(read.get());
  }
}

TEST(UnitByteForm, AppendsAfterWhatTheVectorHeld) {
  ByteArray bytes = {0xAA};
  Lyx::Util::UnitToBinary(*Nil(), bytes);
  // The AA held before stays in front of the three bytes of a nil.
  EXPECT_EQ(Hex(bytes), Hex({0xAA, 0x55, 0x00, 0x45}));
}

// The layout of a few items, put together by hand: tags, a name or string as 0D, its UTF-16
// byte length little-endian and its units, a dword as 06 and its 4 bytes.
struct HandForm {
  ByteArray bytes;
  // Each method returns the object itself, so a form can be spelled as one chain in the order of
  // its bytes.
  HandForm& Tag(char tag) {
    bytes.push_back(static_cast<uint8_t>(tag));
    return *this;
  }
  HandForm& Length(size_t length) {
    // Lowest byte first: a length of 6000, which is 0x1770, gives 70 17 00 00.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(length >> shift));
    return *this;
  }
  HandForm& Text(const std::string& ascii) {
    bytes.push_back(0x0D);
    // The length counts bytes, not characters: "n100" has 4 characters and length 8, followed by
    // 6E 00 31 00 30 00 30 00. The fixed zero after each character makes this right for ASCII
    // only.
    Length(2 * ascii.size());
    for (const char c : ascii) bytes.insert(bytes.end(), {static_cast<uint8_t>(c), 0x00});
    return *this;
  }
  HandForm& DWord(uint32_t value) {
    bytes.push_back(0x06);
    // A dword's value has the same layout as a length, four bytes with the lowest first, so Length
    // serves for both.
    return Length(value);
  }
};

TEST(UnitByteForm, LongFormsOfManyNamesAreWrittenWhole) {
  // 3,000 composites whose one property has one of 100 outside names (more than the writer
  // keeps items of), and a text of 3,000 units: the form is many times the writer's first
  // block, and the text's item alone does not fit in it.
  std::vector<std::string> texts;
  // Filled completely before any name is made from a c_str() of its strings, as growth of the
  // vector could move them. The vector is also declared before `array` and so outlives it.
  for (unsigned n = 0; n < 100; ++n) texts.push_back("n" + std::to_string(100 + n));
  const std::string long_text(3000, 'x');
  UnitPtr array = Array();
  HandForm form;
  form.Tag('U').Tag('A');
  for (unsigned i = 0; i < 3000; ++i) {
    // 7 and 100 have no common factor, so each run of 100 composites meets all 100 names, in the
    // order 0, 7, 14 and so on. A name comes back only after 99 others have been used.
    const std::string& name = texts[(i * 7) % texts.size()];
    ArrayOf(*array).PushBack(Composite(Prop(Lyx::StaticName::Borrowing(name.c_str()), DWord(i))));
    form.Tag('U').Tag('C').Tag('P').Text(name).Tag('U').DWord(i).Tag('E').Tag('E');
    // Puts the long text between ordinary items. Its 6,000 bytes of characters follow a
    // well-filled form, and the composites after it show that the writer goes on rightly.
    if (i == 1500) {
      ArrayOf(*array).PushBack(Str(std::u16string(long_text.begin(), long_text.end())));
      form.Tag('U').Text(long_text).Tag('E');
    }
  }
  form.Tag('E');
  // The offset of the first byte that differs, else the length.
  const auto differs_at = [&](const ByteArray& bytes, size_t from) {
    // The length is settled first, so that std::mismatch, which is given no end for the second
    // range, does not run past it. `from` skips what the vector held before.
    if (bytes.size() != from + form.bytes.size()) return std::string("a length of ") + std::to_string(bytes.size());
    const auto at = std::mismatch(form.bytes.begin(), form.bytes.end(), bytes.begin() + from).first;
    // Forms that agree throughout give the full length of the hand-made form, which is the value
    // both checks ask for. One offset is reported because printing the two forms would bury the
    // difference.
    return std::to_string(at - form.bytes.begin());
  };
  EXPECT_EQ(differs_at(Written(*array), 0), std::to_string(form.bytes.size()));

  ByteArray appended = {0xAA, 0xBB};
  Lyx::Util::UnitToBinary(*array, appended);
  EXPECT_EQ(differs_at(appended, 2), std::to_string(form.bytes.size()));
  // The two bytes held before must survive although the vector had to grow far beyond them.
  EXPECT_EQ(Hex(ByteArray(appended.begin(), appended.begin() + 2)), Hex({0xAA, 0xBB}));
}

struct ReadCase {
  const char* label;
  ByteArray bytes;
  std::function<UnitPtr()> expected;  // null for no unit
};

// Input that is accepted though the writer would give the same tree another form or, for the first
// two rows, that gives no unit and no error. In the odd string length, 3 bytes hold one whole
// UTF-16 unit, 41 00. The 42 left over is passed over, and the text is "A".
const ReadCase kReadCases[] = {
    {"empty input", {}, [] { return UnitPtr(); }},
    {"unclosed unit", {0x55, 0x00}, [] { return UnitPtr(); }},
    {"odd string length: the last byte is passed over",
     {0x55, 0x0D, 0x03, 0x00, 0x00, 0x00, 0x41, 0x00, 0x42, 0x45},
     [] { return Str(u"A"); }},
    {"property value without U",
     {0x55, 0x43, 0x50, 0x0D, 0x02, 0x00, 0x00, 0x00, 0x61, 0x00, 0x06, 0x05, 0x00, 0x00, 0x00, 0x45, 0x45},
     [] { return Composite(Prop("a", DWord(5))); }},
    {"trait value without U",
     {0x55, 0x00, 0x54, 0x0D, 0x02, 0x00, 0x00, 0x00, 0x74, 0x00, 0x01, 0x01, 0x45, 0x45},
     [] { return WithTrait(Nil(), "t", Bool(true)); }},
    {"value without any U", {0x06, 0x07, 0x00, 0x00, 0x00, 0x45}, [] { return DWord(7); }},
    {"odd name length",
     {0x55, 0x43, 0x50, 0x0D, 0x03, 0x00, 0x00, 0x00, 0x61, 0x00, 0x62, 0x55, 0x00, 0x45, 0x45},
     [] { return Composite(Prop("a", Nil())); }},
    {"a boolean byte other than 0 and 1 reads as true", {0x55, 0x01, 0x02, 0x45}, [] { return Bool(true); }},
    {"an error payload of no bytes is the empty error",
     {0x55, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x45},
     [] { return Err(Common::Error()); }},
    {"the byte after P is not looked at",
     {0x55, 0x43, 0x50, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x61, 0x00, 0x55, 0x00, 0x45, 0x45},
     [] { return Composite(Prop("a", Nil())); }},
};

TEST(UnitByteForm, ReadsWhatTheWriterDoesNotWrite) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.label);
    const UnitPtr read = Lyx::Util::UnitFromBinary(c.bytes, Factory());
    const UnitPtr expected = c.expected();
    // No unit is an outcome of its own: the reader returns null and does not throw. The checks
    // further down need two units to compare.
    if (expected == nullptr) {
      EXPECT_EQ(read, nullptr) << Printed(read.get());
      continue;
    }
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*read, *expected)) << Printed(read.get());
  }
}

// The error, which must be thrown as plain Common::Error.
Common::Error MalformedError(const ByteArray& bytes) {
  // The handler for ModuleError stands first because it is the more derived type; after the
  // handler for Common::Error it would not be reached.
  try {
    Lyx::Util::UnitFromBinary(bytes, Factory());
  } catch (const Lyx::ModuleError&) {
    ADD_FAILURE() << "thrown as Lyx::ModuleError";
  } catch (const Common::Error& e) {
    return e;
  }
  ADD_FAILURE() << "nothing thrown";
  // Reached after either failure. The empty error lets the caller's own checks run on and fail as
  // well.
  return Common::Error();
}

struct MalformedCase {
  const char* label;
  ByteArray bytes;
  const char* text;
};

// The position in each text is that of the item that cannot be read, not of the byte where input
// ran out: in 55 06 01 00 the dword begins at 1, and 1 is named. A name counts from its P or T
// tag, so 55 43 50 gives 2, while a bad value after a complete name counts from its own kind byte.
const MalformedCase kMalformedCases[] = {
    {"kind byte 0F", {0x55, 0x0F, 0x45}, "The unit byte form 550f45 is malformed at position 1."},
    {"B is no tag", {0x55, 0x42, 0x45}, "The unit byte form 554245 is malformed at position 1."},
    {"a dword cut short", {0x55, 0x06, 0x01, 0x00}, "The unit byte form 55060100 is malformed at position 1."},
    {"a length cut short", {0x55, 0x0D, 0x01, 0x00}, "The unit byte form 550d0100 is malformed at position 1."},
    {"a string shorter than its length",
     {0x55, 0x0D, 0x04, 0x00, 0x00, 0x00, 0x61},
     "The unit byte form 550d0400000061 is malformed at position 1."},
    {"a blob length of 4 GiB - 1",
     {0x55, 0x0B, 0xFF, 0xFF, 0xFF, 0xFF, 0x00},
     "The unit byte form 550bffffffff00 is malformed at position 1."},
    {"a guid cut short", {0x0C, 0x01, 0x02}, "The unit byte form 0c0102 is malformed at position 0."},
    {"an error cut short",
     {0x55, 0x0E, 0x02, 0x00, 0x00, 0x00, 0x01},
     "The unit byte form 550e0200000001 is malformed at position 1."},
    {"P at the end", {0x55, 0x43, 0x50}, "The unit byte form 554350 is malformed at position 2."},
    {"P and a kind byte at the end",
     {0x55, 0x43, 0x50, 0x0D},
     "The unit byte form 5543500d is malformed at position 2."},
    {"a name cut short",
     {0x55, 0x43, 0x50, 0x0D, 0x08, 0x00, 0x00, 0x00, 0x4E, 0x00},
     "The unit byte form 5543500d080000004e00 is malformed at position 2."},
    {"a value after a name cut short",
     {0x55, 0x00, 0x54, 0x0D, 0x02, 0x00, 0x00, 0x00, 0x41, 0x00, 0x06, 0x01},
     "The unit byte form 5500540d0200000041000601 is malformed at position 10."},
    {"a lowercase letter", {0x75}, "The unit byte form 75 is malformed at position 0."},
    {"an error payload of another version byte",
     {0x55, 0x0E, 0x01, 0x00, 0x00, 0x00, 0x02, 0x45},
     "The unit byte form 550e010000000245 is malformed at position 1."},
    {"an error payload shorter than a record",
     {0x55, 0x0E, 0x05, 0x00, 0x00, 0x00, 0x01, 0x21, 0x00, 0xFA, 0x00, 0x45},
     "The unit byte form 550e05000000012100fa0045 is malformed at position 1."},
    {"an error payload whose first record has code 0",
     {0x55, 0x0E, 0x0F, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x45},
     "The unit byte form 550e0f00000001000000000000000000000000000045 is malformed at position 1."},
    {"an error payload whose first record never ends",
     {0x55, 0x0E, 0x0F, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x61, 0x45},
     "The unit byte form 550e0f00000001030000000000000000000000006145 is malformed at position 1."},
    {"a trait's error payload of the version byte and one more",
     {0x55, 0x00, 0x54, 0x0D, 0x02, 0x00, 0x00, 0x00, 0x58, 0x00, 0x0E, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x45},
     "The unit byte form 5500540d0200000058000e02000000010045 is malformed at position 10."},
};

TEST(UnitByteForm, MalformedInputNamesTheInputAndThePosition) {
  for (const MalformedCase& c : kMalformedCases) {
    SCOPED_TRACE(c.label);
    const Common::Error error = MalformedError(c.bytes);
    EXPECT_THAT(error, HasCode(0xfa0021u));
    EXPECT_THAT(error, TextIs(c.text));
  }
}

// A byte takes two digits, so 1,024 bytes are shown in full as 2,046 zeros and "42". With 1,025
// bytes only the first 1,024 appear, all zeros, followed by dots. The bad byte is then not shown,
// but its position is still named.
TEST(UnitByteForm, MalformedInputTextShowsAtMostTheFirstKilobyte) {
  struct Case {
    size_t size;
    std::string shown;
  };
  // Nils, then a "B" that is no tag.
  const Case cases[] = {{1024, std::string(2046, '0') + "42"}, {1025, std::string(2048, '0') + "..."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ByteArray bytes(c.size, 0x00);
    // Only the last byte is bad, which puts the position at size - 1, beyond the shown part in the
    // second case.
    bytes.back() = 0x42;
    const Common::Error error = MalformedError(bytes);
    EXPECT_THAT(error, TextIs(("The unit byte form " + c.shown + " is malformed at position " +
                               std::to_string(c.size - 1) + ".")
                                  .c_str()));
  }
}

TEST(UnitByteForm, MalformedInputErrorHasTheReadersLocation) {
  const Common::Error error = MalformedError({0x55, 0x0F, 0x45});
  const Common::ErrorLocation location = error.GetLocation();
  EXPECT_EQ(location.id, 0x351351f36518c665ull);
  EXPECT_STREQ(location.function, "Follow");
  EXPECT_EQ(location.line, 251u);
  // Malformed input is reported as a single error with no reason chained to it.
  EXPECT_EQ(error.GetReason().GetHead(), nullptr);
  EXPECT_EQ(error.GetNumberParameter("TraceLevel"), 0u) << "a plain UTF-16 record";
}

TEST(UnitByteForm, FollowGivesTheEventsOfEachItem) {
  // The index counts from 0, and the label check on the next line catches a row inserted ahead of
  // this one.
  const FormCase& example = kFormCases[6];
  ASSERT_STREQ(example.label, "worked example");
  RecordingWalker walker;
  Lyx::Util::Follow(example.bytes.data(), example.bytes.size(), walker);
  // The first BeginUnit comes before any byte is read, and the second belongs to the leading 55.
  // The third comes with the composite tag 43, which gives two events. A string after its 55 adds
  // only itself.
  const std::vector<std::string> expected = {"BeginUnit", "BeginUnit",   "BeginUnit", "Composite", "Property(Name)",
                                             "BeginUnit", "String(abc)", "End",       "Trait(Is)", "BeginUnit",
                                             "String(X)", "End",         "End"};
  EXPECT_EQ(walker.events, expected);
}

TEST(UnitByteForm, FollowOfNothingBeginsOneUnit) {
  RecordingWalker walker;
  // A null pointer with length 0 is accepted. The opening BeginUnit comes even so, which means
  // that a value at the very start, without a 55 before it, already has a unit to go into.
  Lyx::Util::Follow(nullptr, 0, walker);
  EXPECT_EQ(walker.events, std::vector<std::string>{"BeginUnit"});
}

TEST(UnitByteForm, EventsBeforeAMalformedItemStayGiven) {
  const ByteArray bytes = {0x55, 0x00, 0x42};
  RecordingWalker walker;
  EXPECT_THROW(Lyx::Util::Follow(bytes.data(), bytes.size(), walker), Common::Error);
  // Items are handed on as they are read and the input is not checked as a whole first, so a
  // walker has to cope with a run of events that breaks off.
  EXPECT_EQ(walker.events, (std::vector<std::string>{"BeginUnit", "BeginUnit", "Nil"}));
}

// `depth` arrays, each the only element of the one around it, in the writer's form.
ByteArray NestedArrays(size_t depth) {
  ByteArray bytes;
  for (size_t i = 0; i < depth; ++i) bytes.insert(bytes.end(), {0x55, 0x41});
  // One 45 closes each array: a depth of 2 gives 55 41 55 41 45 45.
  bytes.insert(bytes.end(), depth, 0x45);
  return bytes;
}

TEST(UnitByteForm, NestingUpToTheLimitIsRebuiltAndDeeperIsMalformed) {
  const ByteArray deepest = NestedArrays(Lyx::Util::kMaxByteFormNesting);
  const UnitPtr unit = Lyx::Util::UnitFromBinary(deepest, Factory());
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(Hex(Written(*unit)), Hex(deepest));

  // Each level takes two bytes. Counting levels from 0, level kMaxByteFormNesting is the first
  // beyond the limit; its 55 stands at twice the limit and its 41 one further, which is the
  // position expected below.
  const Common::Error error = MalformedError(NestedArrays(Lyx::Util::kMaxByteFormNesting + 1));
  EXPECT_THAT(error, HasCode(0xfa0021u));
  // The "A" of the unit one level too deep.
  EXPECT_THAT(error, TestSupport::TextContains(
                         ("at position " + std::to_string(2 * Lyx::Util::kMaxByteFormNesting + 1) + ".").c_str()));
}

TEST(UnitByteForm, InputNestedFarDeeperThanTheStackHoldsIsMalformed) {
  // A million arrays, each the only element of the one before: without the limit, destroying
  // or walking such a tree overflows the stack.
  const ByteArray bytes(1000000, 0x41);
  // Without 55 tags a level takes one byte, so the first array too deep is found at the position
  // equal to the limit. The reader must stop there and not build the rest of the million.
  const Common::Error error = MalformedError(bytes);
  EXPECT_THAT(error, HasCode(0xfa0021u));
  EXPECT_THAT(error,
              TestSupport::TextContains(
                  (" is malformed at position " + std::to_string(Lyx::Util::kMaxByteFormNesting) + ".").c_str()));
}

TEST(UnitByteForm, ATreeWithEveryKindTraitsAtEveryLevelAndErrorsRoundTrips) {
  // One error is the reason of the other, and their texts are given in different character widths,
  // so a chain with both goes through the form.
  Common::Error reason(0x00FC0031, u"inner", Common::ErrorLocation{0x10, "inner.cpp", "Inner", 5});
  Common::Error error(0x00FA0011, "outer", Common::ErrorLocation{0x20, "outer.cpp", "Outer", 9});
  error.SetReason(reason);
  const auto tagged = [](UnitPtr unit, const char* trait) {
    return WithTrait(std::move(unit), Lyx::StaticName::Owning(trait), Str(u"t"));
  };
  UnitPtr kinds = Factory().CreateArray();
  // Covers all 17 kinds, each with a trait of its own, inside an array that gets a trait too.
  for (uint32_t kind = 0; kind <= 16; ++kind) ArrayOf(*kinds).PushBack(tagged(UnitOfKind(kind), "k"));
  const UnitPtr tree = tagged(
      Composite(Prop("kinds", tagged(std::move(kinds), "list")), Prop("error", tagged(Err(error), "e")),
                Prop("nested", Composite(Prop("deeper", tagged(Composite(Prop("x", Double(-0.0))), "d")))),
                Prop("names", WithTrait(Array(Str(u""), Str(u"\uFFFF\u0000z")), "Is", WithTrait(Nil(), "Nil", Nil())))),
      "Is");
  const ByteArray bytes = Written(*tree);
  const UnitPtr read = Lyx::Util::UnitFromBinary(bytes, Factory());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*read, *tree)) << Printed(read.get()) << "written:\n" << Printed(tree.get());
  // Asked for in addition to equality, since reading and writing again must give the input back
  // byte for byte. It also tells -0.0 from 0.0, which compare equal as doubles but differ in the
  // sign bit.
  EXPECT_EQ(Hex(Written(*read)), Hex(bytes));
}

// The error item (kind byte, length, payload) of `records` records, each the smallest: code
// 5 (the innermost `innermost_code`), location id 0, no text and no entries.
ByteArray ChainItem(size_t records, uint32_t innermost_code) {
  ByteArray payload = {0x01};
  for (size_t i = 0; i < records; ++i) {
    // The last record written is the innermost one of the chain.
    const uint32_t code = i + 1 == records ? innermost_code : 5;
    // Only the low byte of the code is written, which is enough for the codes 5, 6 and 7 used
    // here.
    payload.insert(payload.end(), {static_cast<uint8_t>(code), 0x00, 0x00, 0x00});
    // With the 4 bytes of the code this makes 14 bytes a record, so the payload is 1 + 14 *
    // records long.
    payload.insert(payload.end(), 10, 0x00);
  }
  const auto length = static_cast<uint32_t>(payload.size());
  ByteArray item = {0x0E, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                    static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
  item.insert(item.end(), payload.begin(), payload.end());
  return item;
}

TEST(UnitByteForm, TraitsOfErrorChainsFarLongerThanTheStackHolds) {
  // A nil with two traits "X", errors of 400,000 records (5.6 MB each) that differ only in the
  // innermost code: adding the second compares the two chains to their ends.
  constexpr size_t kRecords = 400000;
  const ByteArray trait_start = {0x54, 0x0D, 0x02, 0x00, 0x00, 0x00, 0x58, 0x00, 0x55};
  ByteArray bytes = {0x55, 0x00};
  // Traits of one name are written in the order of their values, so 6 has to come before 7 here
  // for the bytes to come back unchanged.
  for (const uint32_t innermost : {6u, 7u}) {
    bytes.insert(bytes.end(), trait_start.begin(), trait_start.end());
    const ByteArray item = ChainItem(kRecords, innermost);
    bytes.insert(bytes.end(), item.begin(), item.end());
    bytes.push_back(0x45);
  }
  bytes.push_back(0x45);
  // Each trait takes 9 bytes up to its 55, 5 for the kind byte and length, 1 + 14 * 400,000 of
  // payload and a closing 45, together 5,600,016. Twice that plus 55 00 in front and the last 45
  // makes 11,200,035.
  ASSERT_EQ(bytes.size(), 11200035u);
  const UnitPtr unit = Lyx::Util::UnitFromBinary(bytes, Factory());
  ASSERT_NE(unit, nullptr);
  // Compared as a plain condition, not with EXPECT_EQ, so that a failure does not print millions
  // of bytes.
  EXPECT_TRUE(Written(*unit) == bytes);
}

TEST(UnitByteForm, AnErrorOfFortyThousandParametersIsReadAndWrittenBack) {
  // One record of 40,000 number parameters named "p" and (7919 i mod 40000), valued i.
  constexpr uint32_t kCount = 40000;
  ByteArray payload = {0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  for (uint32_t i = 0; i < kCount; ++i) {
    // 7919 and 40,000 have no common factor, so the remainders take each value from 0 to 39,999
    // once, in scattered order: 0, 7919, 15838 and so on. No name repeats, and the names do not
    // arrive sorted.
    const std::string name = "p" + std::to_string(uint64_t{7919} * i % kCount);
    payload.insert(payload.end(), name.begin(), name.end());
    // A zero ends the name, then come the letter N and eight value bytes, lowest first. `i` stays
    // below 40,000, so the fixed zeros at the end cut nothing off.
    payload.insert(payload.end(), {0x00, 'N', static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                                   static_cast<uint8_t>(i >> 16), 0x00, 0x00, 0x00, 0x00, 0x00});
  }
  payload.push_back(0x00);
  // The names "p0" to "p39999" have 228,890 characters, and each entry adds 10 bytes, 400,000 in
  // all. With 14 bytes in front and the closing zero that is 628,905.
  ASSERT_EQ(payload.size(), 628905u);
  const auto length = static_cast<uint32_t>(payload.size());
  // The fourth length byte can be a constant zero because 628,905 fits in three bytes.
  ByteArray bytes = {0x55, 0x0E, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                     static_cast<uint8_t>(length >> 16), 0x00};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  bytes.push_back(0x45);
  const UnitPtr unit = Lyx::Util::UnitFromBinary(bytes, Factory());
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(Written(*unit) == bytes);
  // Reads the same bytes twice and compares the two errors with all their parameters.
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*unit, *Lyx::Util::UnitFromBinary(bytes, Factory())));
}

// What one read gave: the unit (null for none) or the code and text of what it threw.
struct ReadOutcome {
  UnitPtr unit;
  bool threw = false;
  uint32_t code = 0;
  std::string text;
};

// Turns a thrown error into data, so that the outcomes of two factories can be compared field by
// field. Exceptions of other types pass through and fail the test.
ReadOutcome ReadWith(const ByteArray& bytes, const Lyx::Construction::UnitFactory& factory) {
  ReadOutcome outcome;
  try {
    outcome.unit = Lyx::Util::UnitFromBinary(bytes, factory);
  } catch (const Common::Error& e) {
    outcome.threw = true;
    outcome.code = e.GetCode();
    outcome.text = ConvertToUtf8(e.GetText());
  }
  return outcome;
}

// The in-memory factory takes a path of its own; any other factory, here one that passes every
// make on to an in-memory factory, takes the general one. Both give the same tree, down to the
// byte form written back, or throw the same error.
void ExpectSameReads(const ByteArray& bytes) {
  SCOPED_TRACE(Hex(bytes));
  LyxTest::CountingUnitFactory wrapping;
  const ReadOutcome direct = ReadWith(bytes, Factory());
  const ReadOutcome general = ReadWith(bytes, wrapping);
  // Has to be fatal: if one read threw and the other did not, the comparisons that follow would
  // make no sense.
  ASSERT_EQ(direct.threw, general.threw) << direct.text << general.text;
  EXPECT_EQ(direct.code, general.code);
  EXPECT_EQ(direct.text, general.text);
  ASSERT_EQ(direct.unit == nullptr, general.unit == nullptr) << Printed(direct.unit.get()) << " / "
                                                             << Printed(general.unit.get());
  // Neither read gave a unit, by null or by the same error, so there is no tree left to compare.
  if (direct.unit == nullptr) return;
  // Shows that the general path was really taken and that units came from the wrapping factory;
  // otherwise one path would be compared with itself.
  EXPECT_GT(wrapping.Makes(), 0u);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*direct.unit, *general.unit))
      << Printed(direct.unit.get()) << " / " << Printed(general.unit.get());
  EXPECT_EQ(Hex(Written(*direct.unit)), Hex(Written(*general.unit)));
}

// "P" or "T" and the name, whose units are ASCII.
ByteArray Named(uint8_t tag, const char* name) {
  // Only one length byte is filled in, so the name may have at most 127 characters, which take 254
  // bytes.
  const auto length = static_cast<uint8_t>(2 * std::string(name).size());
  ByteArray bytes = {tag, 0x0D, length, 0x00, 0x00, 0x00};
  for (const char* c = name; *c != 0; ++c) bytes.insert(bytes.end(), {static_cast<uint8_t>(*c), 0x00});
  return bytes;
}

ByteArray Joined(std::initializer_list<ByteArray> parts) {
  ByteArray bytes;
  for (const ByteArray& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

TEST(UnitByteForm, TheInMemoryFactoryAndAWrappingFactoryReadTheSameTrees) {
  std::vector<ByteArray> inputs;
  inputs.push_back(Written(*PlanTree(40)));
  RandomUnits random(23);
  for (int i = 0; i < 200; ++i) inputs.push_back(Written(*random.Next()));
  for (const TestSupport::FuzzInput& seed : TestSupport::ReadFuzzInputs("fuzz/corpus/unit_byte_form")) {
    inputs.push_back(seed.bytes);
  }
  // Building blocks for the odd inputs: two property names, two dwords and the text "x", each
  // without a 55 in front and without a closing 45, so the joins below decide where units begin
  // and end.
  const ByteArray a = Named('P', "a");
  const ByteArray b = Named('P', "b");
  const ByteArray dword5 = {0x06, 0x05, 0x00, 0x00, 0x00};
  const ByteArray dword6 = {0x06, 0x06, 0x00, 0x00, 0x00};
  const ByteArray text = {0x0D, 0x02, 0x00, 0x00, 0x00, 0x78, 0x00};
  // Properties out of name order and named twice (assigned, replacing nil, arrays overwritten
  // and extended, a kind that does not fit), values where the writer puts none, unbalanced tags.
  const std::vector<ByteArray> odd = {
      Joined({{0x55, 0x43}, b, dword5, a, dword6, {0x45}}),
      Joined({{0x55, 0x43}, a, dword5, a, dword6, {0x45}}),
      Joined({{0x55, 0x43}, a, {0x00}, a, text, {0x45}}),
      Joined({{0x55, 0x43}, a, dword5, a, text, {0x45}}),
      Joined({{0x55, 0x43}, a, {0x41}, dword5, {0x45}, a, {0x41}, dword6, {0x45}, dword6, {0x45}, dword5, {0x45, 0x45}}),
      Joined({{0x55, 0x43}, a, {0x43}, b, dword5, {0x45, 0x45}, a, {0x43}, b, dword6, {0x45, 0x45, 0x45}}),
      Joined({{0x55, 0x43}, a, dword5, dword6, text, {0x45, 0x45}}),
      Joined({{0x55}, dword5, dword6, a, dword5, {0x45}}),
      Joined({{0x55, 0x41}, dword5, {0x45}, dword6, {0x45, 0x45, 0x45}, dword5, {0x45}}),
      Joined({{0x55, 0x00}, Named('T', "t"), {0x45}, Named('T', "t"), dword5, {0x45, 0x45}}),
      Joined({{0x55, 0x00}, a, dword5, {0x45, 0x45}}),
      Joined({{0x45, 0x45}, dword5, {0x45}, text, {0x45}}),
      NestedArrays(Lyx::Util::kMaxByteFormNesting),
      NestedArrays(Lyx::Util::kMaxByteFormNesting + 1),
      ByteArray(5000, 0x41),
  };
  inputs.insert(inputs.end(), odd.begin(), odd.end());
  for (const ReadCase& c : kReadCases) inputs.push_back(c.bytes);
  for (const MalformedCase& c : kMalformedCases) inputs.push_back(c.bytes);
  // Unchanged inputs come first, so a difference in a whole form is reported before those in its
  // variants.
  for (const ByteArray& input : inputs) ExpectSameReads(input);

  // Every cut and, at every position, each tag and nil in place of the byte there.
  std::vector<ByteArray> variants;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const ByteArray& input = inputs[i];
    // An input gives up to eight variants for each of its bytes, one cut and seven replacements,
    // and each variant is read twice, so long inputs would take far too much time.
    if (input.size() > 500) continue;
    // Leaves from one byte up to all but the last. The empty and the whole input are not needed
    // here, as both were read above.
    for (size_t cut = 1; cut < input.size(); ++cut) variants.emplace_back(input.begin(), input.begin() + cut);
    // Replacements cost seven variants a byte, so only every eighth input gets them, while each
    // short input gets all its cuts.
    if (i % 8 != 0) continue;
    for (size_t at = 0; at < input.size(); ++at) {
      for (uint8_t tag : {0x00, 0x41, 0x43, 0x45, 0x50, 0x54, 0x55}) {
        ByteArray changed = input;
        changed[at] = tag;
        variants.push_back(std::move(changed));
      }
    }
  }
  for (const ByteArray& variant : variants) {
    ExpectSameReads(variant);
    // Ends the run once something has failed; a fault in one path would otherwise repeat itself
    // over a great many variants.
    if (HasFailure()) break;
  }
}

// Trees read with the in-memory factory live in an arena that their root owns.

bool ArenasInUse() {
  // A null arena means that this build works without them, and tests whose figures depend on
  // arenas then skip themselves.
  Lyx::Detail::UnitArena* arena = Lyx::Detail::NewUnitArena();
  Lyx::Detail::DeleteUnitArena(arena);
  return arena != nullptr;
}

size_t HeapInUse() {
  // glibc counts ordinary blocks in use and blocks it mapped separately in different fields. Large
  // allocations go the second way, so a leak of those would be missed without hblkhd.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A plan tree of `items` items with texts, names, blobs and errors too long to fit inside
// their holders.
UnitPtr LongTextTree(size_t items) {
  const Common::Error error(0x00FA0011, u"a reason given at some length", Common::ErrorLocation{0x20, "a.cpp", "A", 9});
  UnitPtr tree = PlanTree(items);
  CompositeOf(*tree).Set(Factory().CreateProperty("AnUncommonlyLongPropertyName", Err(error)));
  CompositeOf(*tree).Set(Factory().CreateProperty("Data", Blob(ByteArray(100, 0x5a))));
  return WithTrait(std::move(tree), "AnUncommonlyLongTraitName", Str(u"with a value past the inline room"));
}

Lyx::Construction::Unit& At(Lyx::Construction::Unit& root, std::u16string_view path) {
  Lyx::Construction::Unit* unit = Lyx::Util::FindUnitByPath(path, &root);
  EXPECT_NE(unit, nullptr) << ConvertToUtf8(Common::String(path));
  return *unit;
}

struct ChangeCase {
  const char* label;
  // Changes the tree read; the same change on a tree built in code gives the expected tree.
  std::function<void(Lyx::Construction::Unit&)> change;
};

// ItemPath(7, ".Path") gives ".Items.7.Path"; an empty `below` names the item itself.
Common::String ItemPath(size_t item, const char* below) {
  return Common::MakeU16String((".Items." + std::to_string(item) + below).c_str());
}

// Each change reaches every item, so that what a missed change would leak shows.
constexpr size_t kChangedItems = 300;

const ChangeCase kChangeCases[] = {
    {"unchanged", [](Lyx::Construction::Unit&) {}},
    {"texts made long",
     [](Lyx::Construction::Unit& root) {
       for (size_t i = 0; i < kChangedItems; ++i) {
         // Longer than the path it replaces, so the new text cannot simply be written over the
         // room of the old one.
         Lyx::Util::Assign(At(root, ItemPath(i, ".Path")),
                           *Str(u"/a/path/far/longer/than/the/one/it/replaces.dat"), Factory());
       }
     }},
    {"a trait added to each item",
     [](Lyx::Construction::Unit& root) {
       for (size_t i = 0; i < kChangedItems; ++i) {
         At(root, ItemPath(i, ""))
             .GetTraits()
             .Add(Factory().CreateTrait("Note", Str(u"added after the read")));
       }
     }},
    {"a property of each item removed and another set",
     [](Lyx::Construction::Unit& root) {
       for (size_t i = 0; i < kChangedItems; ++i) {
         Lyx::Construction::Unit& item = At(root, ItemPath(i, ""));
         // Takes away a subtree that came from the read and puts in one made by the in-memory
         // factory afterwards, so the item then mixes both origins.
         CompositeOf(item).Remove("Options");
         CompositeOf(item).Set(Factory().CreateProperty("Extra", Composite(Prop("Inner", Str(u"a long inner text")))));
       }
     }},
    {"elements removed and pushed",
     [](Lyx::Construction::Unit& root) {
       // Each round drops the first item and adds one at the end. The array keeps its 300 elements
       // while half of them, numbered 1000 to 1149, are now units that did not come from the read.
       for (size_t i = 0; i < kChangedItems / 2; ++i) {
         ArrayOf(At(root, u".Items")).Remove(0);
         ArrayOf(At(root, u".Items")).PushBack(PlanItem(1000 + i));
       }
     }},
};

TEST(UnitByteFormArena, AReadTreeChangedOrNotIsRightAndFreesAllItHeld) {
  const ByteArray bytes = Written(*LongTextTree(kChangedItems));
  for (const ChangeCase& c : kChangeCases) {
    SCOPED_TRACE(c.label);
    UnitPtr expected = LongTextTree(kChangedItems);
    c.change(*expected);
    const auto cycle = [&] {
      UnitPtr read = Lyx::Util::UnitFromBinary(bytes, Factory());
      // A fatal failure returns from the lambda only, so the remaining cycles still run.
      ASSERT_NE(read, nullptr);
      c.change(*read);
      EXPECT_TRUE(Lyx::Util::UnitsEqual(*read, *expected));
    };
    cycle();  // fills the pools
    // Taken after the first cycle, so memory kept for reuse is part of the starting figure and
    // does not look like a leak.
    const size_t arena_chunks = Lyx::Detail::UnitArenaChunksHeld();
    const size_t before = HeapInUse();
    for (int i = 0; i < 20; ++i) cycle();
    // What 20 trees would leave if any of it stayed is far more.
    EXPECT_LE(HeapInUse(), before + 256 * 1024);
    // Must match exactly, not within a limit: one chunk too many would mean that an arena outlived
    // its tree.
    EXPECT_EQ(Lyx::Detail::UnitArenaChunksHeld(), arena_chunks);
  }
}

TEST(UnitByteFormArena, ReleasingAReadTreeAllocatesNothingAndLetsEveryChunkGo) {
  if (!ArenasInUse()) GTEST_SKIP() << "no arenas under AddressSanitizer";
  const ByteArray bytes = Written(*LongTextTree(500));
  const size_t before = Lyx::Detail::UnitArenaChunksHeld();
  UnitPtr read = Lyx::Util::UnitFromBinary(bytes, Factory());
  ASSERT_NE(read, nullptr);
  EXPECT_GE(Lyx::Detail::UnitArenaChunksHeld() - before, 4u) << "500 items take several chunks";
  {
    // The counter exists only around the reset, so the zero speaks of the release alone and not of
    // the read before it.
    TestSupport::AllocationCounter counter;
    read.reset();
    EXPECT_EQ(counter.Count(), 0u);
  }
  // Changed and unchanged parts do not matter here: nothing was altered, so the root's release
  // must return each chunk the read took.
  EXPECT_EQ(Lyx::Detail::UnitArenaChunksHeld(), before);
}

TEST(UnitByteFormArena, ReadingAllocatesForLongTextsAndChunksNotForUnits) {
  if (!ArenasInUse()) GTEST_SKIP() << "no arenas under AddressSanitizer";
  // About 10 units an item, of which three texts (the path and two class names) outgrow their
  // holders.
  const ByteArray bytes = Written(*PlanTree(400));
  UnitPtr read;
  // Starts after the bytes were written, so only the read is counted. The limit is 1,300 for 400
  // items. At about 10 units an item, one allocation a unit would already make some 4,000.
  TestSupport::AllocationCounter counter;
  read = Lyx::Util::UnitFromBinary(bytes, Factory());
  EXPECT_LE(counter.Count(), 3u * 400 + 100);
}

TEST(UnitByteFormArena, ACopyOfAReadTreeOutlivesIt) {
  const ByteArray bytes = Written(*LongTextTree(50));
  UnitPtr read = Lyx::Util::UnitFromBinary(bytes, Factory());
  ASSERT_NE(read, nullptr);
  UnitPtr copy = Lyx::Util::Copy(*read, Factory());
  // Changes the copy while the original is still there, so the next check can show that they share
  // no text.
  Lyx::Util::Assign(At(*copy, u".Items.0.Path"), *Str(u"changed in the copy only, at length"), Factory());
  EXPECT_EQ(Hex(Written(*read)), Hex(bytes)) << "the copy is independent";
  // The arena goes with the original here. A copy that still pointed into it would be comparing
  // freed memory from now on.
  read.reset();
  UnitPtr expected = LongTextTree(50);
  Lyx::Util::Assign(At(*expected, u".Items.0.Path"), *Str(u"changed in the copy only, at length"), Factory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*copy, *expected));
}

// The texts of a read tree lie in its arena; the string a reader asks for is made once.

const Common::String& TextAt(const Lyx::View::Unit& root, std::u16string_view path) {
  // Callers get the string the unit itself holds, which lets them compare addresses to see whether
  // a second request made a new string.
  const Lyx::View::Unit* unit = Lyx::Util::FindUnitByPath(path, &root);
  EXPECT_NE(unit, nullptr) << ConvertToUtf8(Common::String(path));
  return *Lyx::Util::GetValue<Common::String>(*unit);
}

// The string units of PlanTree(items): the path and the classes of every item and of its options,
// the state of every other one, and the plan's name and class.
std::vector<const Lyx::View::Unit*> TextUnits(const Lyx::View::Unit& root, size_t items) {
  // For 300 items this gives 2 + 3 * 300 + 150 = 1,052 units, as only the items with even numbers
  // have a state.
  std::vector<Common::String> paths = {u".Name", u"^Is"};
  for (size_t i = 0; i < items; ++i) {
    for (const char* below : {".Path", "^Is", ".Options^Is"}) paths.push_back(ItemPath(i, below));
    if (i % 2 == 0) paths.push_back(ItemPath(i, ".Path^State"));
  }
  std::vector<const Lyx::View::Unit*> units;
  for (const Common::String& path : paths) {
    units.push_back(Lyx::Util::FindUnitByPath(path, &root));
    EXPECT_NE(units.back(), nullptr) << ConvertToUtf8(path);
  }
  return units;
}

void SetText(Lyx::Construction::Unit& unit, const Common::String& text) {
  // Writes through a visitor and not through Assign, so no second unit is needed to carry the
  // text. The text may be the very string the unit holds, as one of the tests below has it.
  Lyx::Util::Detail::ValueSetter<Common::String, Lyx::Modification::ComplexValue<Common::String>> setter(text);
  Lyx::Modification::Detail::UnitVisitorAdaptor writer(setter);
  unit.Accept(writer);
}

TEST(UnitByteFormArenaTexts, TextsReadRightAndEachGivesOneStringEveryTime) {
  const ByteArray bytes = Written(*PlanTree(300));
  const UnitPtr read = Lyx::Util::UnitFromBinary(bytes, Factory());
  ASSERT_NE(read, nullptr);
  const Lyx::View::Unit& root = *read;
  const std::pair<const char16_t*, const char16_t*> kTexts[] = {
      {u".Items.7.Path", u"/srv/data/volume7/folder7/file.dat"},
      {u".Items.299.Path", u"/srv/data/volume10/folder299/file.dat"},
      {u".Items.7^Is", u"BackupItem"},
      {u".Items.7.Options^Is", u"ItemOptions"},
      {u".Name", u"Nightly backup of the file servers"},
      {u"^Is", u"BackupPlan"},
      {u".Items.8.Path^State", u"set"},
  };
  for (const auto& [path, text] : kTexts) {
    const Common::String& first = TextAt(root, path);
    EXPECT_EQ(first, text) << ConvertToUtf8(path);
    // An equal address means that the string made for the first request was kept and handed out
    // again.
    EXPECT_EQ(&TextAt(root, path), &first) << ConvertToUtf8(path);
  }
  // Having made strings for some texts must not change what is written.
  EXPECT_EQ(Hex(Written(root)), Hex(bytes));
}

TEST(UnitByteFormArenaTexts, FirstReadsOnSeveralThreadsAtOnceGetOneString) {
  constexpr size_t kItems = 300;
  const ByteArray bytes = Written(*PlanTree(kItems));
  const UnitPtr read = Lyx::Util::UnitFromBinary(bytes, Factory());
  ASSERT_NE(read, nullptr);
  const std::vector<const Lyx::View::Unit*> units = TextUnits(*read, kItems);
  constexpr size_t kThreads = 8;
  // One slot for each thread and text, all allocated before the threads start. No two threads
  // write to the same slot, so no lock is needed around the results.
  std::vector<std::vector<const Common::String*>> seen(kThreads, std::vector<const Common::String*>(units.size()));
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread waits until the eighth has arrived. Without this the first could have asked
      // for all texts before the last was even started, and no two requests would meet.
      start.arrive_and_wait();
      // Every other thread walks backwards, so that threads meet on texts nobody asked for yet.
      for (size_t n = 0; n < units.size(); ++n) {
        const size_t i = t % 2 == 0 ? n : units.size() - 1 - n;
        seen[t][i] = Lyx::Util::GetValue<Common::String>(*units[i]);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Compares pointers and not characters, so two strings with the same text, made by two threads,
  // would be noticed.
  for (size_t t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]) << "thread " << t;
  // One shared string could still be the wrong one, so the contents are held against a tree built
  // in code.
  const UnitPtr expected = PlanTree(kItems);
  const std::vector<const Lyx::View::Unit*> expected_units = TextUnits(*expected, kItems);
  for (size_t i = 0; i < units.size(); ++i) {
    ASSERT_EQ(*seen[0][i], *Lyx::Util::GetValue<Common::String>(*expected_units[i])) << i;
  }
}

TEST(UnitByteFormArenaTexts, ReadingAllocatesNothingPerText) {
  if (!ArenasInUse()) GTEST_SKIP() << "no arenas under AddressSanitizer";
  // Three texts an item outgrow a string's own room: 200 items more would be 600 allocations
  // more if each got one. The arena's chunks grow with the tree, one per 20 items or so.
  const auto allocations_of_read = [](size_t items) {
    const ByteArray bytes = Written(*PlanTree(items));
    UnitPtr read;
    TestSupport::AllocationCounter counter;
    read = Lyx::Util::UnitFromBinary(bytes, Factory());
    return counter.Count();
  };
  const uint64_t small = allocations_of_read(200);
  // Taking the difference between two sizes leaves out whatever a read costs regardless of the
  // tree. At one chunk for 20 items, 200 more items need about 10 allocations, well within the 40
  // allowed.
  const uint64_t large = allocations_of_read(400);
  EXPECT_LE(large, small + 40) << small << " allocations for 200 items";
}

TEST(UnitByteFormArenaTexts, WritingComparingHashingAndCopyingAReadTreeMakeNoStrings) {
  if (!ArenasInUse()) GTEST_SKIP() << "no arenas under AddressSanitizer";
  const UnitPtr built = PlanTree(300);
  // Equality, hash and order need a second tree. A twin, and not the same unit twice, keeps a
  // shortcut for identical addresses from hiding the real work.
  const UnitPtr built_twin = PlanTree(300);
  const ByteArray bytes = Written(*built);
  const UnitPtr read = Lyx::Util::UnitFromBinary(bytes, Factory());
  const UnitPtr twin = Lyx::Util::UnitFromBinary(bytes, Factory());
  ASSERT_NE(read, nullptr);
  ASSERT_NE(twin, nullptr);
  const Lyx::View::Unit& left = *read;
  const Lyx::View::Unit& right = *twin;
  // Each counts the calling thread's allocations of one step; a read tree must take no more
  // than the tree built in code, whose strings are made.
  const auto allocations = [](const std::function<void()>& step) {
    TestSupport::AllocationCounter counter;
    step();
    return counter.Count();
  };
  const struct {
    const char* label;
    std::function<void(const Lyx::View::Unit&, const Lyx::View::Unit&)> step;
  } kSteps[] = {
      {"write", [](const Lyx::View::Unit& a, const Lyx::View::Unit&) { EXPECT_FALSE(Written(a).empty()); }},
      {"equality", [](const Lyx::View::Unit& a, const Lyx::View::Unit& b) { EXPECT_TRUE(Lyx::Util::UnitsEqual(a, b)); }},
      {"hash",
       [](const Lyx::View::Unit& a, const Lyx::View::Unit& b) {
         EXPECT_EQ(Lyx::Detail::HashUnit(a), Lyx::Detail::HashUnit(b));
       }},
      {"order", [](const Lyx::View::Unit& a, const Lyx::View::Unit& b) { EXPECT_EQ(Lyx::Util::Compare(a, b), 0); }},
      {"copy", [](const Lyx::View::Unit& a, const Lyx::View::Unit&) { EXPECT_NE(Lyx::Util::Copy(a, Factory()), nullptr); }},
  };
  // None of these steps may make a string for a text, and the check after the loop relies on that:
  // it expects the strings still to be missing.
  for (const auto& step : kSteps) {
    // The tree built in code goes first and sets the limit for the tree that was read, step by
    // step.
    const uint64_t of_built = allocations([&] { step.step(*built, *built_twin); });
    EXPECT_LE(allocations([&] { step.step(left, right); }), of_built) << step.label;
  }
  // Asked for only now, each text gets its string, once.
  const std::vector<const Lyx::View::Unit*> units = TextUnits(left, 300);
  EXPECT_GT(allocations([&] {
              for (const Lyx::View::Unit* unit : units) Lyx::Util::GetValue<Common::String>(*unit);
            }),
            units.size());
  // The second round over the same texts finds all strings made and takes no memory at all.
  EXPECT_EQ(allocations([&] {
              for (const Lyx::View::Unit* unit : units) Lyx::Util::GetValue<Common::String>(*unit);
            }),
            0u);
}

TEST(UnitByteFormArenaTexts, ATextSetAfterTheReadIsReadCopiedComparedAndWrittenRight) {
  // "/new/long/path" as the byte form writes it.
  const ByteArray kNewText = {0x0D, 0x1C, 0x00, 0x00, 0x00, '/', 0, 'n', 0, 'e', 0, 'w', 0, '/', 0, 'l', 0, 'o', 0,
                              'n',  0,    'g',  0,    '/',  0,   'p', 0, 'a', 0, 't', 0, 'h', 0};
  const ByteArray bytes = Written(*PlanTree(100));
  UnitPtr expected = PlanTree(100);
  SetText(At(*expected, u".Items.5.Path"), u"/new/long/path");
  const struct {
    const char* label;
    bool asked_first;
  } kCases[] = {{"set before any read of it", false}, {"set after a read of it", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    UnitPtr read = Lyx::Util::UnitFromBinary(bytes, Factory());
    ASSERT_NE(read, nullptr);
    Lyx::Construction::Unit& path = At(*read, u".Items.5.Path");
    // After a first request the unit has a string of its own; without one it still has only the
    // text from the read. Setting must replace either.
    if (c.asked_first) {
      EXPECT_EQ(TextAt(*read, u".Items.5.Path"), u"/srv/data/volume5/folder5/file.dat");
      SetText(path, TextAt(*read, u".Items.5.Path"));  // the held value itself: nothing changes
      EXPECT_EQ(TextAt(*read, u".Items.5.Path"), u"/srv/data/volume5/folder5/file.dat");
    }
    SetText(path, u"/new/long/path");
    EXPECT_EQ(TextAt(*read, u".Items.5.Path"), u"/new/long/path");
    // The neighbouring item keeps its text, so the change touched one unit and not a shared piece
    // of the arena.
    EXPECT_EQ(TextAt(*read, u".Items.6.Path"), u"/srv/data/volume6/folder6/file.dat");
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*read, *expected));
    EXPECT_FALSE(Lyx::Util::UnitsEqual(*read, *PlanTree(100)));
    const UnitPtr copy = Lyx::Util::Copy(*read, Factory());
    // The copy is compared and written only after its original is gone, so it must hold the new
    // text itself.
    read.reset();
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*copy, *expected));
    const ByteArray written = Written(*copy);
    EXPECT_EQ(Hex(written), Hex(Written(*expected)));
    // Equality with `expected` would also hold if SetText did nothing on both trees. Finding the
    // hand-made bytes, a length of 1C for 14 characters and then the text, rules that out.
    EXPECT_NE(std::search(written.begin(), written.end(), kNewText.begin(), kNewText.end()), written.end());
  }
}

struct TextUseCase {
  const char* label;
  // What is done with the read tree before it goes.
  std::function<void(Lyx::Construction::Unit&)> use;
};

void AskForEveryText(const Lyx::View::Unit& root) {
  for (const Lyx::View::Unit* unit : TextUnits(root, kChangedItems)) Lyx::Util::GetValue<Common::String>(*unit);
}

const TextUseCase kTextUseCases[] = {
    {"texts never asked for", [](Lyx::Construction::Unit&) {}},
    {"every text asked for", [](Lyx::Construction::Unit& root) { AskForEveryText(root); }},
    {"every text asked for on several threads",
     [](Lyx::Construction::Unit& root) {
       std::vector<std::thread> threads;
       // All four threads go through the texts in the same order, so they compete for the same
       // strings. If two of them make a string for one text, the spare one must be freed too, or
       // the heap figure grows.
       for (int t = 0; t < 4; ++t) threads.emplace_back([&root] { AskForEveryText(root); });
       // The tree is released soon after this function returns, so no thread may still be reading
       // it.
       for (std::thread& thread : threads) thread.join();
     }},
    {"texts asked for, then set",
     [](Lyx::Construction::Unit& root) {
       // Each path then has a string that was made for reading, and setting the text must free or
       // reuse it.
       AskForEveryText(root);
       for (size_t i = 0; i < kChangedItems; ++i) SetText(At(root, ItemPath(i, ".Path")), u"/another/long/path");
     }},
    {"texts set without being asked for",
     [](Lyx::Construction::Unit& root) {
       for (size_t i = 0; i < kChangedItems; ++i) SetText(At(root, ItemPath(i, ".Path")), u"/another/long/path");
     }},
};

TEST(UnitByteFormArenaTexts, AReadTreeFreesItsTextsAndTheStringsMadeOfThem) {
  const ByteArray bytes = Written(*PlanTree(kChangedItems));
  for (const TextUseCase& c : kTextUseCases) {
    SCOPED_TRACE(c.label);
    const auto cycle = [&] {
      UnitPtr read = Lyx::Util::UnitFromBinary(bytes, Factory());
      ASSERT_NE(read, nullptr);
      c.use(*read);
    };
    cycle();  // fills the pools
    const size_t arena_chunks = Lyx::Detail::UnitArenaChunksHeld();
    // Both figures are taken after one whole cycle, so pools filled once are not counted against
    // the 20 that follow.
    const size_t before = HeapInUse();
    // 20 trees with 1,052 texts would leave 21,040 strings. The 256 KiB allowed come to about 12
    // bytes for each, less than the characters of one path.
    for (int i = 0; i < 20; ++i) cycle();
    // Some 1,000 strings a tree: what 20 trees would leave if they stayed is far more.
    EXPECT_LE(HeapInUse(), before + 256 * 1024);
    EXPECT_EQ(Lyx::Detail::UnitArenaChunksHeld(), arena_chunks);
  }
}

// Names read: one text per name, shared by every tree read and kept past them, within a bound.

const Lyx::StaticName& PropertyName(const Lyx::View::Unit& unit, const Lyx::StaticName& name) {
  // This helper and the next return references into the tree, which are good only as long as that
  // tree lives.
  const Lyx::View::Property* property = Lyx::Util::FindProperty(unit, name);
  EXPECT_NE(property, nullptr) << name.GetText();
  return property->GetName();
}

const Lyx::View::Unit& PropertyValueOf(const Lyx::View::Unit& unit, const Lyx::StaticName& name) {
  const Lyx::View::Property* property = Lyx::Util::FindProperty(unit, name);
  EXPECT_NE(property, nullptr) << name.GetText();
  return property->GetValue();
}

TEST(UnitByteFormNames, AReadNameHasOneTextInEveryTreeAndOutlivesThem) {
  const ByteArray bytes = Written(*Composite(Prop("First", Composite(Prop("SharedName", Nil()))),
                                             Prop("Second", Composite(Prop("SharedName", DWord(2))))));
  UnitPtr one = Lyx::Util::UnitFromBinary(bytes, Factory());
  UnitPtr two = Lyx::Util::UnitFromBinary(bytes, Factory());
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  // EXPECT_EQ on two `const char*` compares addresses and not letters, so the checks below ask for
  // one stored text, within a tree and across both.
  const char* text = PropertyName(PropertyValueOf(*one, "First"), "SharedName").GetText();
  EXPECT_EQ(PropertyName(PropertyValueOf(*one, "Second"), "SharedName").GetText(), text);
  EXPECT_EQ(PropertyName(PropertyValueOf(*two, "Second"), "SharedName").GetText(), text);
  // Taken by value: a reference into the tree would dangle after the resets.
  const Lyx::StaticName kept = PropertyName(PropertyValueOf(*two, "First"), "SharedName");
  one.reset();
  two.reset();
  EXPECT_EQ(kept.GetView(), "SharedName");
  // A further copy, made when both trees are gone, must find the text as well.
  EXPECT_EQ(Lyx::StaticName(kept).GetView(), "SharedName");
}

TEST(UnitByteFormNames, NamesPastTheKeptOnesAreReadRightAndTakeNoMoreMemory) {
  // 10,000 distinct names of 60 bytes: some 600 KB if every one were kept.
  const auto name_of = [](int round, int i) {
    std::string text = "a name read once, round " + std::to_string(round) + ", number " + std::to_string(i);
    // The text is shorter than 60 for all rounds and numbers used, so this only pads it and cuts
    // no digits that tell names apart.
    text.resize(60, '.');
    // `text` ends with this lambda, so the name needs characters of its own.
    return Lyx::StaticName::Owning(text);
  };
  const auto tree_of = [&](int round) {
    UnitPtr tree = Composite();
    for (int i = 0; i < 1000; ++i) CompositeOf(*tree).Set(Factory().CreateProperty(name_of(round, i), DWord(i)));
    return tree;
  };
  const auto read_back = [&](int round) {
    const UnitPtr expected = tree_of(round);
    const UnitPtr read = Lyx::Util::UnitFromBinary(Written(*expected), Factory());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*read, *expected)) << "round " << round;
  };
  // Round 0 is left out of the measurement, as it may fill what is kept for good. The ten rounds
  // after it bring 10,000 new names with 600,000 characters, against a limit of 262,144 bytes.
  read_back(0);
  const size_t before = HeapInUse();
  for (int round = 1; round <= 10; ++round) read_back(round);
  EXPECT_LE(HeapInUse(), before + 256 * 1024);
}

TEST(UnitByteFormNames, TreesReadOnSeveralThreadsAtOnceGetTheirNames) {
  std::vector<ByteArray> forms;
  std::vector<UnitPtr> expected;
  // The forms and the trees to compare with are built before the threads start, so the threads
  // only read them.
  for (int thread = 0; thread < 4; ++thread) {
    UnitPtr tree = Composite();
    for (int i = 0; i < 200; ++i) {
      // Half of the names are read on every thread, half on this one only.
      const std::string text = i % 2 == 0 ? "Common" + std::to_string(i)
                                          : "Thread" + std::to_string(thread) + "Own" + std::to_string(i);
      CompositeOf(*tree).Set(Factory().CreateProperty(Lyx::StaticName::Owning(text), DWord(i)));
    }
    forms.push_back(Written(*tree));
    expected.push_back(std::move(tree));
  }
  // Each thread counts into its own slot, and the slots are looked at after the joins, so plain
  // ints are enough.
  std::vector<int> failures(forms.size(), 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < forms.size(); ++t) {
    threads.emplace_back([&, t] {
      // Repeated so that threads also meet names that an earlier round, theirs or another
      // thread's, has already brought in.
      for (int round = 0; round < 20; ++round) {
        const UnitPtr read = Lyx::Util::UnitFromBinary(forms[t], Factory());
        if (read == nullptr || !Lyx::Util::UnitsEqual(*read, *expected[t])) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(forms.size(), 0));
}

TEST(UnitByteFormArena, AReadTreeMovedIntoAnotherGoesWithIt) {
  const ByteArray bytes = Written(*LongTextTree(100));
  const auto cycle = [&] {
    UnitPtr outer = Lyx::Util::UnitFromBinary(bytes, Factory());
    UnitPtr holder = Composite(Prop("Inner", Lyx::Util::UnitFromBinary(bytes, Factory())));
    // A read tree inside another read tree, inside a tree built in code.
    CompositeOf(*outer).Set(Factory().CreateProperty("Nested", Lyx::Util::UnitFromBinary(bytes, Factory())));
    // "Nested" has to be set before this line, since the move leaves `outer` null.
    CompositeOf(*holder).Set(Factory().CreateProperty("Outer", std::move(outer)));
    // The path leads from the tree built in code into one that was read, and from there into
    // another read tree, so all the joints between them are walked.
    const Lyx::View::Unit* nested = Lyx::Util::FindUnitByPath(u".Outer.Nested.Items.7.Size", static_cast<const Lyx::View::Unit*>(holder.get()));
    ASSERT_NE(nested, nullptr);
  };
  cycle();
  const size_t arena_chunks = Lyx::Detail::UnitArenaChunksHeld();
  const size_t before = HeapInUse();
  for (int i = 0; i < 20; ++i) cycle();
  EXPECT_LE(HeapInUse(), before + 256 * 1024);
  // `holder` owns all three read trees at the end, so its release must give back the chunks of
  // each of them.
  EXPECT_EQ(Lyx::Detail::UnitArenaChunksHeld(), arena_chunks);
}

TEST(UnitByteFormArena, ATreeNestedToTheLimitIsReleasedChangedOrNot) {
  // Arrays nested to the limit around a text large enough for the tree to get an arena.
  UnitPtr deepest = Str(std::u16string(10000, u'x'));
  // Starts at 1 because the text is itself the innermost level: with kMaxByteFormNesting - 1
  // arrays around it the depth is exactly the limit.
  for (size_t depth = 1; depth < Lyx::Util::kMaxByteFormNesting; ++depth) deepest = Array(std::move(deepest));
  const ByteArray bytes = Written(*deepest);
  for (const bool change : {false, true}) {
    UnitPtr unit = Lyx::Util::UnitFromBinary(bytes, Factory());
    ASSERT_NE(unit, nullptr);
    if (change) unit->GetTraits().Add(Factory().CreateTrait("Nil", Nil()));
    // The trait adds 54, a name of 0D, four length bytes and six bytes of characters, then 55 00
    // 45 for its value: 1 + 1 + 4 + 6 + 3 = 15.
    EXPECT_EQ(Written(*unit).size(), bytes.size() + (change ? 15 : 0));
    unit.reset();  // a changed tree goes unit by unit, in a loop
  }
}

TEST(UnitByteFormArena, ManySmallTreesKeptApartHoldLittleMemory) {
  const ByteArray bytes = Written(*Composite(Prop("a", DWord(1)), Prop("b", Str(u"a text"))));
  std::vector<UnitPtr> kept;
  // Reserved before the starting figure is taken, so the vector's own memory is not counted.
  kept.reserve(2000);
  const size_t before = HeapInUse();
  for (int i = 0; i < 2000; ++i) kept.push_back(Lyx::Util::UnitFromBinary(bytes, Factory()));
  // A chunk each would be 64 MiB.
  EXPECT_LE(HeapInUse() - before, size_t{4} * 1024 * 1024);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*kept.back(), *Composite(Prop("a", DWord(1)), Prop("b", Str(u"a text")))));
}

}  // namespace
