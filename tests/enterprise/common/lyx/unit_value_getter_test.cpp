#include "enterprise/common/lyx/unit_value_getter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/interface_caster.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/value_setter.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace TestSupport;

using Lyx::Util::GetValue;
using Lyx::Util::GetValueOr;
using LyxTest::UnitOfKind;
using LyxTest::UnitPtr;

constexpr const char* kKindNames[] = {"nil",   "boolean", "byte", "sbyte",  "word",   "sword",
                                      "dword", "sdword",  "qword", "sqword", "double", "blob",
                                      "guid",  "string",  "error", "array",  "composite"};

// Reads a unit of every kind with T's throwing getter: only `accepted` gives `expected`, every
// other kind throws the mismatch naming both kinds.
template <typename T, typename V>
void CheckAgainstAllKinds(uint32_t accepted, const V& expected) {
  for (uint32_t kind = 0; kind < Lyx::kValueTypeCount; ++kind) {
    SCOPED_TRACE(kind);
    UnitPtr unit = UnitOfKind(kind);
    if (kind == accepted) {
      if constexpr (std::is_same_v<T, Common::Error>) {
        EXPECT_EQ(GetValue<T>(*unit)->GetCode(), expected.GetCode());
      } else if constexpr (std::is_pointer_v<decltype(GetValue<T>(*unit))>) {
        EXPECT_EQ(*GetValue<T>(*unit), expected);
      } else {
        EXPECT_EQ(GetValue<T>(*unit), expected);
      }
      continue;
    }
    const auto e = ExpectThrows<Lyx::ModuleError>([&] { GetValue<T>(*unit); });
    EXPECT_THAT(e, HasCode(0xfa000au));
    EXPECT_THAT(e, TextIs("Type mismatch: a value of type " + std::string(kKindNames[accepted]) +
                          " was expected, but the unit holds a value of type " + kKindNames[kind] + "."));
  }
}

TEST(UnitValueGetter, EachNativeTypeAcceptsExactlyItsKind) {
  CheckAgainstAllKinds<bool>(1, true);
  CheckAgainstAllKinds<unsigned char>(2, static_cast<unsigned char>(1));
  CheckAgainstAllKinds<unsigned short>(4, static_cast<unsigned short>(2));
  CheckAgainstAllKinds<short>(5, static_cast<short>(-2));
  CheckAgainstAllKinds<unsigned int>(6, 3u);
  CheckAgainstAllKinds<int>(7, -3);
  CheckAgainstAllKinds<unsigned long long>(8, 4ull);
  CheckAgainstAllKinds<long long>(9, -4ll);
  CheckAgainstAllKinds<double>(10, 0.5);
  CheckAgainstAllKinds<Lyx::ByteArray>(11, Lyx::ByteArray{1, 2});
  CheckAgainstAllKinds<Common::Guid>(12, LyxTest::GuidOf({1, 2, 3}));
  CheckAgainstAllKinds<Common::String>(13, Common::String(u"text"));
  CheckAgainstAllKinds<Common::Error>(14, Common::Error());
}

TEST(UnitValueGetter, MismatchTextsNameBothKinds) {
  struct Case {
    uint32_t kind;
    const char* text;
  };
  const Case cases[] = {
      {4, "Type mismatch: a value of type dword was expected, but the unit holds a value of type word."},
      {7, "Type mismatch: a value of type dword was expected, but the unit holds a value of type sdword."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    UnitPtr unit = UnitOfKind(c.kind);
    const auto e = ExpectThrows<Lyx::ModuleError>([&] { GetValue<unsigned int>(*unit); });
    EXPECT_THAT(e, HasCode(0xfa000au));
    EXPECT_THAT(e, TextIs(c.text));
  }
  UnitPtr nil = LyxTest::Nil();
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { GetValue<bool>(*nil); }),
              TextIs("Type mismatch: a value of type boolean was expected, but the unit holds a value of type nil."));
}

TEST(UnitValueGetter, NoWideningNorTruncation) {
  UnitPtr sdword = LyxTest::SDWord(5);
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { GetValue<long long>(*sdword); }), HasCode(0xfa000au));
  UnitPtr number = LyxTest::Double(5.0);
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { GetValue<int>(*number); }), HasCode(0xfa000au));
}

TEST(UnitValueGetter, FailSafeScalarOnlyFromItsKind) {
  UnitPtr dword = LyxTest::DWord(5);
  UnitPtr qword = LyxTest::QWord(5);
  EXPECT_EQ(GetValueOr<unsigned long long>(*dword, 99), 99u);
  EXPECT_EQ(GetValueOr<unsigned long long>(*qword, 99), 5u);
  UnitPtr nil = LyxTest::Nil();
  EXPECT_EQ(GetValueOr<unsigned int>(*nil, 11), 11u);
}

TEST(UnitValueGetter, FailSafeStringByAddress) {
  const Common::String fail_safe = u"fallback";
  UnitPtr nil = LyxTest::Nil();
  UnitPtr blob = LyxTest::Blob({1});
  UnitPtr empty = LyxTest::Str(u"");
  EXPECT_EQ(GetValueOr<Common::String>(*nil, &fail_safe), &fail_safe);
  EXPECT_EQ(GetValueOr<Common::String>(*blob, &fail_safe), &fail_safe);
  const Common::String* read = GetValueOr<Common::String>(*empty, &fail_safe);
  ASSERT_NE(read, &fail_safe);
  EXPECT_EQ(*read, u"");
}

TEST(UnitValueGetter, ComplexValuesPointIntoTheUnit) {
  UnitPtr text = LyxTest::Str(u"abc");
  const Common::String* first = GetValue<Common::String>(*text);
  EXPECT_EQ(first, GetValue<Common::String>(*text));
  EXPECT_EQ(*first, u"abc");
  UnitPtr success = LyxTest::Err(Common::Error());
  const Common::Error* error = GetValue<Common::Error>(*success);
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(error->IsSuccess());
}

// Records what a getter reports and returns.
class RecordingHandler final : public Lyx::ErrorHandler {
 public:
  void PropertyNotFound(const Lyx::StaticName& name) override { calls.push_back("missing " + std::string(name.GetText())); }
  void PropertyTypeMismatch(const Lyx::StaticName& name, uint32_t expected, uint32_t actual) override {
    calls.push_back("mismatch " + std::string(name.GetText()) + " " + std::to_string(expected) + " " +
                    std::to_string(actual));
  }
  void PropertyProcessingError(const Lyx::StaticName& name, const Common::Error&) override {
    calls.push_back("failed " + std::string(name.GetText()));
  }
  std::vector<std::string> calls;
};

TEST(UnitValueGetter, ReportErrorTellsTheHandlerAndYieldsTheFailSafe) {
  using Getter = Lyx::Util::Detail::UnitValueGetter<
      unsigned int, Lyx::Util::Detail::ScalarValueTag,
      Lyx::Util::Detail::TypeMismatchHandlers::ReportError<unsigned int, Lyx::Util::Detail::ScalarValueTag>>;
  RecordingHandler handler;
  const Lyx::StaticName name("Count");
  struct Case {
    uint32_t kind;
    unsigned int result;
    std::vector<std::string> calls;
  };
  const Case cases[] = {{6, 3u, {}}, {4, 77u, {"mismatch Count 6 4"}}, {0, 77u, {"mismatch Count 6 0"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    handler.calls.clear();
    UnitPtr unit = UnitOfKind(c.kind);
    unsigned int result = 0;
    Getter getter(result, handler, name, 77u);
    Lyx::View::Detail::UnitVisitorAdaptor<Getter> reader(getter);
    unit->Accept(reader);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(handler.calls, c.calls);
  }
}

TEST(UnitValueGetter, ReportErrorOfAComplexTypeYieldsTheFailSafeAddress) {
  using Tag = Lyx::Util::Detail::ComplexValueTag;
  using Getter = Lyx::Util::Detail::UnitValueGetter<
      Common::Guid, Tag, Lyx::Util::Detail::TypeMismatchHandlers::ReportError<Common::Guid, Tag>>;
  RecordingHandler handler;
  const Common::Guid fail_safe;
  const Common::Guid* result = nullptr;
  const Lyx::StaticName name("Id");
  Getter getter(result, handler, name, &fail_safe);
  Lyx::View::Detail::UnitVisitorAdaptor<Getter> reader(getter);
  UnitPtr text = LyxTest::Str(u"x");
  text->Accept(reader);
  EXPECT_EQ(result, &fail_safe);
  EXPECT_EQ(handler.calls, std::vector<std::string>{"mismatch Id 12 13"});
}

TEST(InterfaceCaster, YieldsTheInterfaceOfItsKindOnly) {
  using Lyx::Serialization::Helpers::CastInterface;
  for (uint32_t kind = 0; kind < Lyx::kValueTypeCount; ++kind) {
    SCOPED_TRACE(kind);
    UnitPtr unit = UnitOfKind(kind);
    EXPECT_EQ(CastInterface<Lyx::View::ArrayValue>(*unit) != nullptr, kind == 15);
    EXPECT_EQ(CastInterface<Lyx::View::CompositeValue>(*unit) != nullptr, kind == 16);
  }
  // A caster clears a pointer that held something before.
  UnitPtr array = LyxTest::Array(LyxTest::Nil());
  UnitPtr nil = LyxTest::Nil();
  const Lyx::View::ArrayValue* cast = nullptr;
  Lyx::Serialization::Helpers::InterfaceCaster<Lyx::View::ArrayValue> caster(cast);
  Lyx::View::Detail::UnitVisitorAdaptor<Lyx::Serialization::Helpers::InterfaceCaster<Lyx::View::ArrayValue>> reader(
      caster);
  std::as_const(*array).Accept(reader);
  EXPECT_EQ(cast, &LyxTest::ArrayOf(*array));
  std::as_const(*nil).Accept(reader);
  EXPECT_EQ(cast, nullptr);
}

TEST(ValueSetter, SetsValuesOfItsKind) {
  UnitPtr flag = LyxTest::Bool(false);
  Lyx::Util::SetValue(*flag, true);
  EXPECT_TRUE(GetValue<bool>(*flag));
  UnitPtr count = LyxTest::DWord(1);
  Lyx::Util::SetValue(*count, 9u);
  EXPECT_EQ(GetValue<unsigned int>(*count), 9u);
  UnitPtr id = LyxTest::Guid(Common::Guid());
  const Common::Guid guid = LyxTest::GuidOf({9, 8, 7});
  Lyx::Util::SetValue(*id, guid);
  EXPECT_EQ(*GetValue<Common::Guid>(*id), guid);
  UnitPtr text = LyxTest::Str(u"old");
  Lyx::Util::SetValue(*text, Common::String(u"new"));
  EXPECT_EQ(*GetValue<Common::String>(*text), u"new");
}

TEST(ValueSetter, OtherKindThrowsTheKindFreeMismatchAndLeavesTheUnit) {
  UnitPtr byte = LyxTest::Byte(5);
  const auto e = ExpectThrows<Lyx::ModuleError>([&] { Lyx::Util::SetValue(*byte, true); });
  EXPECT_THAT(e, HasCode(0xfa000au));
  EXPECT_THAT(e, TextIs("The unit holds a value of another type than expected."));
  EXPECT_EQ(e.GetLocation().id, 0x40b7f506922567fdull);
  EXPECT_EQ(GetValue<unsigned char>(*byte), 5);
  UnitPtr word = LyxTest::Word(2);
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { Lyx::Util::SetValue(*word, 3u); }), HasCode(0xfa000au));
  EXPECT_EQ(GetValue<unsigned short>(*word), 2);
}

TEST(UnitValueGetter, ReadsAndSetsWithoutAllocating) {
  UnitPtr dword = LyxTest::DWord(3);
  UnitPtr text = LyxTest::Str(u"a text longer than any short-string buffer");
  UnitPtr id = LyxTest::Guid(Common::Guid());
  const Common::Guid guid = LyxTest::GuidOf({4, 5});
  const Common::String fail_safe;
  unsigned int number = 0;
  const Common::String* read = nullptr;
  {
    TestSupport::AllocationCounter counter;
    number = GetValue<unsigned int>(*dword);
    read = GetValueOr<Common::String>(*text, &fail_safe);
    Lyx::Util::SetValue(*dword, 8u);
    Lyx::Util::SetValue(*id, guid);
    EXPECT_EQ(counter.Count(), 0u);
  }
  EXPECT_EQ(number, 3u);
  EXPECT_EQ(*read, u"a text longer than any short-string buffer");
  EXPECT_EQ(GetValue<unsigned int>(*dword), 8u);
  EXPECT_EQ(*GetValue<Common::Guid>(*id), guid);
}

TEST(AllocationCounter, SeesAnAllocation) {
  TestSupport::AllocationCounter counter;
  auto made = std::make_unique<std::vector<int>>(100);
  EXPECT_GE(counter.Count(), 2u);
}

}  // namespace
