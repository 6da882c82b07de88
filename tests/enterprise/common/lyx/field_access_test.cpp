#include "enterprise/common/lyx/field_access.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/static_instance.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace TestSupport;
using LyxTest::UnitPtr;

UnitPtr Unset(UnitPtr value) { return LyxTest::WithTrait(std::move(value), "Nil", LyxTest::Nil()); }

// A data class of two fields, "Count" (dword) and "Name" (string).
class TestRecord : public Lyx::BaseObject {
 public:
  explicit TestRecord(Lyx::ErrorHandler* handler = nullptr)
      : BaseObject(Lyx::PlainObjectData(*Default(), Lyx::GetDefaultUnitFactory(), handler)) {
    SetDefaultValueGetter(&Default);
  }
  explicit TestRecord(const Lyx::PlainObjectData& data) : BaseObject(data) { SetDefaultValueGetter(&Default); }

  const Lyx::Construction::Unit* DefaultValue() const override { return Default(); }

  unsigned int Count() const { return Lyx::GetFieldValue<unsigned int>(*this, "Count"); }
  void SetCount(unsigned int value) { Lyx::SetFieldValue(*this, "Count", value); }
  bool HasCount() const { return Lyx::HasFieldValue(*this, "Count"); }
  Common::String Name() const { return Lyx::GetFieldValue<Common::String>(*this, "Name"); }
  void SetName(const Common::String& value) { Lyx::SetFieldValue(*this, "Name", value); }
  bool HasName() const { return Lyx::HasFieldValue(*this, "Name"); }

 private:
  static void MakeDefault(UnitPtr& unit) {
    unit = LyxTest::Composite(LyxTest::Prop("Count", Unset(LyxTest::DWord(0))),
                              LyxTest::Prop("Name", Unset(LyxTest::Str(u""))));
    unit = LyxTest::WithTrait(std::move(unit), "Is", LyxTest::Str(u"TestRecord"));
  }
  static const Lyx::Construction::Unit* Default() { return default_unit_.Get(); }
  static constinit Lyx::Util::StaticInstance default_unit_;
};
constinit Lyx::Util::StaticInstance TestRecord::default_unit_(&TestRecord::MakeDefault);

// Records what the accessors report and returns.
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

TEST(FieldAccess, GetRemovesTheNilMark) {
  const TestRecord record;
  EXPECT_FALSE(record.HasCount());
  EXPECT_FALSE(record.HasName());
  EXPECT_EQ(record.Count(), 0u);
  EXPECT_TRUE(record.HasCount());
  EXPECT_FALSE(record.HasName());
  EXPECT_EQ(record.Name(), u"");
  EXPECT_TRUE(record.HasName());
  // The class's default unit keeps its marks.
  EXPECT_TRUE(Lyx::Util::HasTrait(Lyx::Util::GetProperty(*record.DefaultValue(), "Count").GetValue(), "Nil"));
}

TEST(FieldAccess, SetWritesAndIsSeenThroughCopies) {
  TestRecord record;
  const TestRecord view(record.GetData());
  record.SetCount(12);
  record.SetName(u"twelve");
  EXPECT_TRUE(view.HasCount());
  EXPECT_EQ(view.Count(), 12u);
  EXPECT_EQ(view.Name(), u"twelve");
}

TEST(FieldAccess, SetOfAMissingPropertyAddsIt) {
  TestRecord record(Lyx::PlainObjectData(LyxTest::Composite(), Lyx::GetDefaultUnitFactory()));
  EXPECT_FALSE(record.HasCount());
  record.SetCount(3);
  EXPECT_TRUE(record.HasCount());
  EXPECT_EQ(record.Count(), 3u);
  EXPECT_EQ(LyxTest::DWordOf(Lyx::Util::GetProperty(record.Branch(), "Count").GetValue()), 3);
}

TEST(FieldAccess, FailuresGoToTheHandler) {
  RecordingHandler handler;
  const TestRecord record(Lyx::PlainObjectData(
      LyxTest::Composite(LyxTest::Prop("Name", LyxTest::DWord(1))), Lyx::GetDefaultUnitFactory(), &handler));
  EXPECT_EQ(record.Count(), 0u);
  EXPECT_EQ(record.Name(), u"");
  EXPECT_EQ(handler.calls, (std::vector<std::string>{"missing Count", "mismatch Name 13 6"}));
}

TEST(FieldAccess, DefaultHandlerThrowsAndSetRefusesAnotherKind) {
  TestRecord record(Lyx::PlainObjectData(LyxTest::Composite(LyxTest::Prop("Name", LyxTest::DWord(1))),
                                         Lyx::GetDefaultUnitFactory()));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { record.Count(); }), HasCode(0xfa000du));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { record.Name(); }), HasCode(0xfa000au));
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { record.SetName(u"x"); }), HasCode(0xfa000au));
  EXPECT_EQ(LyxTest::DWordOf(Lyx::Util::GetProperty(record.Branch(), "Name").GetValue()), 1);
}

}  // namespace
