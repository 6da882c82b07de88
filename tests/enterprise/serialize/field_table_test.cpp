// Tests of the field-table writers and readers over the tree recorders.
#include "enterprise/serialize/field_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "core/common/error_record.h"
#include "tests/enterprise/serialize/tree_recorder.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/error_matchers.h"
#include "tests/support/trace_recorder.h"

namespace FieldTableTest {

struct Inner {
  uint32_t Level = 0;
  bool operator==(const Inner&) const = default;
};

// A record of module 1 holding a module-57 record.
struct Holder {
  Inner Child;
  uint32_t Count = 0;
};

enum class Color : uint32_t { kRed = 0, kBlue = 1 };

struct Forms {
  Core::Checked<uint32_t> Set;
  Core::Optional<uint32_t> Opt;
  Core::Optional<Inner> Child;
  std::vector<uint32_t> Numbers;
  std::list<Inner> Children;
  std::map<std::string, uint32_t> Names;
  Color Shade = Color::kRed;
};

struct Pointers {
  Serialization::RawPointer<Inner> Raw;
  Serialization::PolymorphicPointer<Inner> Shape;
};

// A record whose first field must be read: its failure ends the read.
struct Strict {
  uint32_t Must = 0;
  uint32_t May = 0;
};

const Serialization::MetaInfo kStrictRecord = Serialization::MakeTypeRecord("Test::Strict");
const Serialization::MetaInfo kInnerRecord = Serialization::MakeTypeRecord("Test::Inner");
const Serialization::MetaInfo kHolderRecord = Serialization::MakeTypeRecord("Test::Holder");
const Serialization::MetaInfo kFormsRecord = Serialization::MakeTypeRecord("Test::Forms");

}  // namespace FieldTableTest

using FieldTableTest::Color;
using FieldTableTest::Forms;
using FieldTableTest::Holder;
using FieldTableTest::Inner;
using FieldTableTest::Pointers;
using FieldTableTest::Strict;

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Strict>() {
  return FieldTableTest::kStrictRecord;
}
template <>
struct Serialization::Table<Strict> {
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields = std::make_tuple(Field<FieldForm::kPlain, ReadRule::kNoCatch>("Must", &Strict::Must),
                                                  Field("May", &Strict::May));
};

template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Inner>() {
  return FieldTableTest::kInnerRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Holder>() {
  return FieldTableTest::kHolderRecord;
}
template <>
const Serialization::MetaInfo& Serialization::GetMetaInfo<Forms>() {
  return FieldTableTest::kFormsRecord;
}

template <>
struct Serialization::Table<Inner> {
  static constexpr uint64_t kModule = 57;
  static constexpr auto kFields = std::make_tuple(Field("Level", &Inner::Level));
};
template <>
struct Serialization::Table<Holder> {
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields = std::make_tuple(Field("Child", &Holder::Child), Field("Count", &Holder::Count));
};
template <>
struct Serialization::Table<Pointers> {
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields = std::make_tuple(Field("Raw", &Pointers::Raw), Field("Shape", &Pointers::Shape));
};
template <>
struct Serialization::EnumTable<Color> {
  static constexpr const char* kTypeName = "Color";
  static constexpr EnumName kNames[] = {{0, "RED"}, {1, "BLUE"}};
  static constexpr EnumSite kSite = {"test_common", 12};
};
template <>
struct Serialization::Table<Forms> {
  static constexpr uint64_t kModule = 1;
  static constexpr auto kFields =
      std::make_tuple(Field("Set", &Forms::Set), Field("Opt", &Forms::Opt), Field("Child", &Forms::Child),
                      Field("Numbers", &Forms::Numbers), Field("Children", &Forms::Children),
                      Field("Names", &Forms::Names), Field("Shade", &Forms::Shade));
};

namespace {

using SerializeTest::TreeDeserializer;
using SerializeTest::TreeSerializer;

template <typename T>
std::string Written(const T& value, bool container_aware = false, uint64_t word = 0) {
  TreeSerializer s(container_aware);
  s.SetFlags(word);
  Serialization::WriteFields(s, value);
  EXPECT_EQ(s.GetFlags(), word);
  EXPECT_EQ(s.Depth(), 0);
  return s.Tree();
}

constexpr char kEmptyForms[] =
    "Set{checked_type{is_init:bool=0}} Opt{optional_type{is_null:bool=1}} Child{optional_type{is_null:bool=1}} "
    "Numbers{vector{}} Children{list{}} Names{map{}} Shade{Color:narrow=RED}";

TEST(FieldTable, ModuleNumberMarksOnlyTheFieldThatChangesTheWord) {
  struct Case {
    uint64_t word;
    const char* tree;
  };
  const Case cases[] = {
      {0, "Child^57<Test::Inner>{Level:u32=3} Count:u32=4"},
      {1, "Child^57<Test::Inner>{Level:u32=3} Count:u32=4"},
      {57, "Child<Test::Inner>{Level:u32=3} Count:u32=4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(Written(Holder{Inner{3}, 4}, false, c.word), c.tree);
  }
}

TEST(FieldTable, WritesEachFormAsItsTree) {
  Forms full;
  full.Set = Core::Checked<uint32_t>(5);
  full.Opt = Core::Optional<uint32_t>(6);
  full.Child = Core::Optional<Inner>(Inner{7});
  full.Numbers = {1, 2};
  full.Children = {Inner{8}};
  full.Names = {{"b", 2}, {"a", 1}};
  full.Shade = Color::kBlue;
  Forms unknown;
  unknown.Shade = static_cast<Color>(7);
  Forms minus_one;
  minus_one.Shade = static_cast<Color>(0xFFFFFFFFu);
  struct Case {
    const char* name;
    Forms value;
    bool aware;
    const char* tree;
  };
  const Case cases[] = {
      {"empty", Forms(), false, kEmptyForms},
      {"full", full, false,
       "Set{checked_type{is_init:bool=1 value:u32=5}} Opt{optional_type{is_null:bool=0 value:u32=6}} "
       "Child{optional_type{is_null:bool=0 value^57<Test::Inner>{Level:u32=7}}} "
       "Numbers{vector{item:u32=1 item:u32=2}} Children{list{item^57<Test::Inner>{Level:u32=8}}} "
       "Names{map{item{first:narrow=a second:u32=1} item{first:narrow=b second:u32=2}}} Shade{Color:narrow=BLUE}"},
      {"container-aware", full, true,
       "Set{checked_type{is_init:bool=1 value:u32=5}} Opt{optional_type{is_null:bool=0 value:u32=6}} "
       "Child{optional_type{is_null:bool=0 value^57<Test::Inner>{Level:u32=7}}} "
       "Numbers:vector{item:u32=1 item:u32=2} Children:list{item{Level:u32=8}} Names:map{a:u32=1 b:u32=2} "
       "Shade{Color:narrow=BLUE}"},
      {"unknown enum value", unknown, false,
       "Set{checked_type{is_init:bool=0}} Opt{optional_type{is_null:bool=1}} Child{optional_type{is_null:bool=1}} "
       "Numbers{vector{}} Children{list{}} Names{map{}} Shade{Color:narrow=7}"},
      {"enum value 0xFFFFFFFF", minus_one, false,
       "Set{checked_type{is_init:bool=0}} Opt{optional_type{is_null:bool=1}} Child{optional_type{is_null:bool=1}} "
       "Numbers{vector{}} Children{list{}} Names{map{}} Shade{Color:narrow=-1}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Written(c.value, c.aware), c.tree);
  }
}

TEST(FieldTable, ReadsEachFormAndKeepsWhatFailed) {
  Forms before;
  before.Opt = Core::Optional<uint32_t>(9);
  before.Child = Core::Optional<Inner>(Inner{9});
  before.Numbers = {9, 9};
  before.Children = {Inner{9}};
  before.Names = {{"z", 9}};
  before.Shade = Color::kBlue;
  struct Case {
    const char* name;
    const char* tree;
    Core::Optional<uint32_t> opt;
    Core::Optional<Inner> child;
    std::vector<uint32_t> numbers;
    std::list<Inner> children;
    std::map<std::string, uint32_t> names;
    Color shade;
  };
  const Case cases[] = {
      {"every field present", kEmptyForms, {}, {}, {}, {}, {}, Color::kRed},
      {"nothing present", "", before.Opt, before.Child, before.Numbers, before.Children, before.Names, Color::kBlue},
      {"values",
       "Opt{optional_type{is_null:bool=0 value:u32=6}} Child{optional_type{is_null:bool=0 value{Level:u32=7}}} "
       "Numbers{vector{item:u32=1 item:u32=2}} Children{list{item{Level:u32=8} item{}}} "
       "Names{map{item{first:narrow=b second:u32=2} item{first:narrow=b second:u32=3} item{first:narrow=a "
       "second:u32=1}}} Shade{Color:narrow=BLUE}",
       Core::Optional<uint32_t>(6), Core::Optional<Inner>(Inner{7}), {1, 2}, {Inner{8}, Inner{}},
       {{"a", 1}, {"b", 2}}, Color::kBlue},
      {"unreadable inside the wrappers and containers",
       "Opt{optional_type{}} Child{optional_type{is_null:bool=0 value:u32=1}} Numbers{vector{item:u32=1 "
       "item:narrow=x item:u32=3}} Children{list{}} Names{map{item{first:narrow=a}}} Shade{Color:u32=1}",
       {}, {}, {1, 0}, {}, {}, Color::kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Forms value = before;
    TreeDeserializer d(c.tree);
    Serialization::ReadFields(d, value);
    EXPECT_EQ(d.Depth(), 0u);
    EXPECT_EQ(value.Opt, c.opt);
    EXPECT_EQ(value.Child, c.child);
    EXPECT_EQ(value.Numbers, c.numbers);
    EXPECT_EQ(value.Children, c.children);
    EXPECT_EQ(value.Names, c.names);
    EXPECT_EQ(value.Shade, c.shade);
  }
}

TEST(FieldTable, PointerFormsAreWrittenWithTheirMarkAndClass) {
  const Pointers value{{5, Inner{3}}, {u"Circle", Inner{4}}};
  EXPECT_EQ(Written(value),
            "Raw{raw_ptr{ptr_mark:u32=5 ptr_value^57<Test::Inner>{Level:u32=3}}} "
            "Shape{shared_ptr{ClassID:text=Circle Object{Level:u32=4}}}");
  EXPECT_EQ(Written(value, false, 57),
            "Raw{raw_ptr{ptr_mark:u32=5 ptr_value<Test::Inner>{Level:u32=3}}} "
            "Shape{shared_ptr{ClassID:text=Circle Object{Level:u32=4}}}");
}

TEST(FieldTable, PointerFormsAreRead) {
  const Pointers before{{1, Inner{1}}, {u"Old", Inner{1}}};
  struct Case {
    const char* name;
    const char* tree;
    Serialization::RawPointer<Inner> raw;
    Serialization::PolymorphicPointer<Inner> shape;
  };
  const Case cases[] = {
      {"both",
       "Raw{raw_ptr{ptr_mark:u32=6 ptr_value{Level:u32=7}}} Shape{shared_ptr{ClassID:text=Square "
       "Object{Level:u32=8}}}",
       {6, Inner{7}},
       {u"Square", Inner{8}}},
      {"missing fields", "", before.Raw, before.Shape},
      {"no class announced", "Shape{shared_ptr{Object{Level:u32=8}}}", before.Raw, {u"", Inner{8}}},
      {"no mark", "Raw{raw_ptr{ptr_value{Level:u32=7}}}", before.Raw, before.Shape},
      {"no value", "Raw{raw_ptr{ptr_mark:u32=6}} Shape{shared_ptr{ClassID:text=Square}}", {6, Inner{1}},
       {u"Square", Inner{1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pointers value = before;
    TreeDeserializer d(c.tree);
    Serialization::ReadFields(d, value);
    EXPECT_EQ(d.Depth(), 0u);
    EXPECT_EQ(value.Raw, c.raw);
    EXPECT_EQ(value.Shape, c.shape);
  }
}

TEST(FieldTable, UnknownEnumNamesAndValuesAreTracedAtLevelThree) {
  struct Case {
    const char* name;
    uint32_t value;
  };
  const Case cases[] = {{"7", 7}, {"-1", 0xFFFFFFFFu}, {"abc", 0}, {"12x", 12}, {"+5", 5}, {"4294967298", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSupport::TraceRecorder traces;
    Forms value;
    value.Shade = Color::kBlue;
    TreeDeserializer d(std::string("Shade{Color:narrow=") + c.name + "}");
    Serialization::ReadFields(d, value);
    EXPECT_EQ(static_cast<uint32_t>(value.Shade), c.value);
    const std::vector<TestSupport::TracedError> errors = traces.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].level, 3u);
    EXPECT_THAT(errors[0].error, TestSupport::HasCode(0x9c0008u));
    EXPECT_THAT(errors[0].error, TestSupport::TextContains("SERIALIZER_ERROR_INVALID_ENUM_VALUE"));
  }
  TestSupport::TraceRecorder traces;
  Forms unknown;
  unknown.Shade = static_cast<Color>(0xFFFFFFFFu);
  Written(unknown);
  const std::vector<TestSupport::TracedError> errors = traces.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].level, 3u);
  EXPECT_THAT(errors[0].error, TestSupport::HasCode(0x9c0008u));
  EXPECT_THAT(errors[0].error, TestSupport::TextContains("Invalid enum value: -1"));
}

TEST(FieldTableDeathTest, UnknownEnumValuesAreAssertedAtTheirLines) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                Forms value;
                value.Shade = static_cast<Color>(7);
                Written(value);
                TreeDeserializer d("Shade{Color:narrow=abc}");
                Serialization::ReadFields(d, value);
                return true;
              }),
              ::testing::ExitedWithCode(0),
              "Assertion failed: !\"Unknown value of enum!\", file \\.\\./\\.\\./\\.\\./enterprise/serialize/utils, "
              "line 104\nAssertion failed: !\"Unknown value of enum!\", file "
              "\\.\\./\\.\\./\\.\\./enterprise/serialize/utils, line 115");
}

TEST(FieldTable, AFieldReadWithoutCatchPassesItsFailureOn) {
  Strict value{1, 2};
  TreeDeserializer missing("May:u32=5");
  EXPECT_THROW(Serialization::ReadFields(missing, value), Common::Error);
  EXPECT_EQ(value.Must, 1u);
  EXPECT_EQ(value.May, 2u);
  TreeDeserializer present("Must:u32=4 May:u32=5");
  Serialization::ReadFields(present, value);
  EXPECT_EQ(value.Must, 4u);
  EXPECT_EQ(value.May, 5u);
}

TEST(FieldTable, EmptyOptionalGetThrows) {
  const Core::Optional<uint32_t> empty;
  try {
    (void)empty.Get();
    FAIL() << "no throw";
  } catch (const Common::Error& e) {
    EXPECT_THAT(e, TestSupport::HasCode(0xac0001u));
    EXPECT_THAT(e, TestSupport::TextIs("The optional value holds no value."));
    ASSERT_NE(e.GetHead(), nullptr);
    EXPECT_STREQ(e.GetHead()->file, "../../../include/enterprise/common/optional");
    EXPECT_STREQ(e.GetHead()->function, "Get");
    EXPECT_EQ(e.GetHead()->line, 71u);
  }
}

TEST(FieldTable, SerializerFailingAtEachCallClosesItsObjectsAndRestoresTheWord) {
  Forms full;
  full.Set = Core::Checked<uint32_t>(5);
  full.Child = Core::Optional<Inner>(Inner{7});
  full.Children = {Inner{8}, Inner{9}};
  full.Names = {{"a", 1}};
  for (int fail_at = 1;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    TreeSerializer s(false, fail_at);
    s.SetFlags(1);
    bool failed = false;
    try {
      Serialization::WriteFields(s, full);
    } catch (const Common::Error& e) {
      EXPECT_THAT(e, TestSupport::HasCode(SerializeTest::kRecorderFailure));
      failed = true;
    }
    EXPECT_EQ(s.Depth(), 0);
    EXPECT_EQ(s.GetFlags(), 1u);
    if (!failed) break;
  }
}

}  // namespace
