#include "enterprise/common/lyx/plain_object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>

#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/value_setter.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace TestSupport;
using LyxTest::Composite;
using LyxTest::DWord;
using LyxTest::Factory;
using LyxTest::Prop;
using LyxTest::UnitPtr;

// The error `body` throws, which must be a plain Common::Error, not a derived type.
Common::Error ExpectPlainError(const std::function<void()>& body) {
  try {
    body();
  } catch (const Common::Error& e) {
    EXPECT_EQ(typeid(e), typeid(Common::Error));
    return e;
  }
  ADD_FAILURE() << "expected an exception";
  return Common::Error();
}

UnitPtr Unset(UnitPtr value) { return LyxTest::WithTrait(std::move(value), "Nil", LyxTest::Nil()); }

unsigned int DWordAt(const Lyx::View::Unit& unit, const Lyx::StaticName& name) {
  return Lyx::Util::GetValue<unsigned int>(Lyx::Util::GetProperty(unit, name).GetValue());
}

TEST(PlainObject, DefaultObjectHasNothingButTheDefaultHandler) {
  const Lyx::BaseObject object;
  EXPECT_FALSE(object.HasBranch());
  EXPECT_EQ(&object.Handler(), &Lyx::GetDefaultErrorHandler());
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* text;
    uint64_t id;
    const char* function;
    uint32_t line;
  };
  const Case cases[] = {
      {"Factory", [&] { object.Factory(); }, "The data object has no unit factory.", 0xb28c8ae39d2423c1ull, "Factory", 245},
      {"Branch", [&] { object.Branch(); }, "The data object has no unit.", 0xb28c8ae39d2423c8ull, "Branch", 252},
      {"Root", [&] { object.Root(); }, "The data object has no root unit.", 0xb28c8ae39d2423cfull, "Root", 259},
      {"Copy", [&] { object.Copy(); }, "The data object has no unit factory.", 0xb28c8ae39d2423c1ull, "Factory", 245},
      {"ShareBranch", [&] { object.ShareBranch(); }, "The data object has no root unit.", 0xb28c8ae39d2423cfull, "Root",
       259},
      {"DefaultValue", [&] { object.DefaultValue(); }, "The data object's class has no default value.",
       0xb28c8ae39d242416ull, "DefaultValue", 330},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Common::Error e = ExpectPlainError(c.call);
    EXPECT_THAT(e, HasCode(0xfa0001u));
    EXPECT_THAT(e, TextIs(c.text));
    EXPECT_EQ(e.GetLocation().id, c.id);
    EXPECT_STREQ(e.GetLocation().function, c.function);
    EXPECT_EQ(e.GetLocation().line, c.line);
  }
}

TEST(PlainObject, OwnedRootIsTakenOverAndDeepCopied) {
  UnitPtr root = Composite(Prop("a", DWord(1)));
  const Lyx::View::Unit* original = root.get();
  Lyx::BaseObject object(Lyx::PlainObjectData(std::move(root), Factory()));
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(&object.Branch(), original);
  EXPECT_EQ(object.Root().get(), original);
  EXPECT_EQ(&object.Factory(), &Factory());
  UnitPtr copy = object.Copy();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), original);
  EXPECT_EQ(DWordAt(*copy, "a"), 1u);
}

TEST(PlainObject, CopiesAndAssignmentShareUnits) {
  Lyx::BaseObject first(Lyx::PlainObjectData(Composite(Prop("a", DWord(1))), Factory()));
  Lyx::BaseObject copy(first);
  Lyx::Util::SetValue(Lyx::Util::GetProperty(copy.Branch(), "a").GetValue(), 5u);
  EXPECT_EQ(DWordAt(first.Branch(), "a"), 5u);
  Lyx::BaseObject assigned;
  assigned = first;
  EXPECT_EQ(&assigned.Branch(), &first.Branch());
  EXPECT_EQ(first.Root().use_count(), 3);
  Lyx::BaseObject& same = assigned;
  assigned = same;
  EXPECT_EQ(&assigned.Branch(), &first.Branch());
  EXPECT_EQ(first.Root().use_count(), 3);
}

TEST(PlainObject, HandlersAreKeptOrReplacedByTheDefault) {
  struct Quiet final : Lyx::ErrorHandler {
    void PropertyNotFound(const Lyx::StaticName&) override {}
    void PropertyTypeMismatch(const Lyx::StaticName&, uint32_t, uint32_t) override {}
    void PropertyProcessingError(const Lyx::StaticName&, const Common::Error&) override {}
  } quiet, other;
  const Lyx::PlainObjectData with_quiet(Composite(), Factory(), &quiet);
  EXPECT_EQ(Lyx::PlainObjectData(with_quiet, nullptr).GetHandler(), &quiet);
  EXPECT_EQ(Lyx::PlainObjectData(with_quiet, &other).GetHandler(), &other);
  EXPECT_EQ(Lyx::PlainObjectData(Composite(), Factory()).GetHandler(), &Lyx::GetDefaultErrorHandler());
  const Lyx::BaseObject object(with_quiet);
  EXPECT_EQ(&object.Handler(), &quiet);
  // A deep copy of an object's branch keeps its handler and owns new units.
  const Lyx::PlainObjectData deep(object);
  EXPECT_EQ(deep.GetHandler(), &quiet);
  EXPECT_NE(deep.GetBranch(), &object.Branch());
}

TEST(PlainObject, FieldViewAndSharedBranchKeepTheTreeAlive) {
  std::shared_ptr<Lyx::Construction::Unit> branch;
  std::unique_ptr<Lyx::BaseObject> field;
  {
    Lyx::BaseObject whole(Lyx::PlainObjectData(Composite(Prop("inner", Composite(Prop("x", DWord(7))))), Factory()));
    Lyx::Construction::Unit& inner = Lyx::Util::GetProperty(whole.Branch(), "inner").GetValue();
    field = std::make_unique<Lyx::BaseObject>(Lyx::PlainObjectData(whole.Root(), &inner, Factory()));
    branch = field->ShareBranch();
    EXPECT_EQ(branch.get(), &inner);
  }
  EXPECT_EQ(DWordAt(field->Branch(), "x"), 7u);
  field.reset();
  EXPECT_EQ(DWordAt(*branch, "x"), 7u);
}

TEST(PlainObject, CopyWithoutNilLeavesOutUnsetFieldsOnly) {
  UnitPtr all_unset = Composite(Prop("a", Unset(DWord(0))), Prop("b", Unset(LyxTest::Str(u""))));
  all_unset = LyxTest::WithTrait(std::move(all_unset), "Is", LyxTest::Str(u"Thing"));
  const Lyx::BaseObject object(Lyx::PlainObjectData(std::move(all_unset), Factory()));
  UnitPtr copy = object.CopyWithoutNil();
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(Lyx::Util::HasProperties(*copy));
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(*copy, "Is", Common::String(u"Thing")));
  EXPECT_TRUE(Lyx::Util::HasTrait(Lyx::Util::GetProperty(object.Branch(), "a").GetValue(), "Nil"));
  EXPECT_TRUE(Lyx::Util::HasTrait(Lyx::Util::GetProperty(object.Branch(), "b").GetValue(), "Nil"));

  const Lyx::BaseObject mixed(
      Lyx::PlainObjectData(Composite(Prop("a", Unset(DWord(0))), Prop("b", DWord(2))), Factory()));
  UnitPtr kept = mixed.CopyWithoutNil();
  EXPECT_FALSE(Lyx::Util::HasProperty(*kept, "a"));
  EXPECT_EQ(DWordAt(*kept, "b"), 2u);
}

const Lyx::Construction::Unit* StoredDefault() {
  static const UnitPtr unit = DWord(3);
  return unit.get();
}

TEST(PlainObject, DefaultValueComesFromTheStoredGetter) {
  Lyx::BaseObject object(Lyx::PlainObjectData(Composite(), Factory()));
  object.SetDefaultValueGetter(&StoredDefault);
  EXPECT_EQ(object.DefaultValue(), StoredDefault());
  const Lyx::BaseObject copy(object);
  EXPECT_EQ(copy.DefaultValue(), StoredDefault());
}

TEST(PlainObject, UnmarkNilRemovesTheMarkOfThatFieldOnly) {
  UnitPtr unit = Composite(Prop("a", Unset(DWord(0))), Prop("b", Unset(DWord(0))));
  Lyx::UnmarkNil(*unit, "a");
  Lyx::UnmarkNil(*unit, "missing");
  EXPECT_FALSE(Lyx::Util::HasTrait(Lyx::Util::GetProperty(*unit, "a").GetValue(), "Nil"));
  EXPECT_TRUE(Lyx::Util::HasTrait(Lyx::Util::GetProperty(*unit, "b").GetValue(), "Nil"));
  EXPECT_TRUE(Lyx::Util::HasProperty(*unit, "b"));
  EXPECT_FALSE(Lyx::Util::HasProperty(*unit, "missing"));
}

TEST(PlainObject, BadCastErrorNamesBothClasses) {
  struct Case {
    const char* source;
    const char* target;
    const char* text;
  };
  const Case cases[] = {
      {nullptr, nullptr, "An object of the class \"\" cannot be viewed as an object of the class \"\"."},
      {"N4Core6RecordE", "N4Core7CommandE",
       "An object of the class \"N4Core6RecordE\" cannot be viewed as an object of the class \"N4Core7CommandE\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Common::Error e = Lyx::MakeBadCastError(c.source, c.target);
    EXPECT_THAT(e, HasCode(0xfa0018u));
    EXPECT_THAT(e, TextIs(c.text));
    EXPECT_EQ(e.GetLocation().id, 0xb28c8ae39d242363ull);
    EXPECT_STREQ(e.GetLocation().function, "MakeBadCastError");
  }
}

TEST(PlainObject, BadCastErrorWithoutMemoryIsTheOutOfMemoryError) {
  TestSupport::FailNthRecordAllocation fail(1, true);
  EXPECT_EQ(Lyx::MakeBadCastError("A", "B").GetHead(), Common::Error::GetOutOfMemoryRecord());
}

TEST(DefaultErrorHandler, EveryReportThrowsAPlainError) {
  Lyx::ErrorHandler& handler = Lyx::GetDefaultErrorHandler();
  const Common::Error missing = ExpectPlainError([&] { handler.PropertyNotFound("Count"); });
  EXPECT_THAT(missing, HasCode(0xfa000du));
  EXPECT_THAT(missing, TextIs("The property \"Count\" is not found."));
  EXPECT_EQ(missing.GetLocation().id, 0xb28c8ae39d242300ull);
  EXPECT_STREQ(missing.GetLocation().function, "PropertyNotFound");

  const Common::Error mismatch = ExpectPlainError([&] { handler.PropertyTypeMismatch("Count", 6, 4); });
  EXPECT_THAT(mismatch, HasCode(0xfa000au));
  EXPECT_THAT(mismatch, TextIs("Type mismatch in property \"Count\": a value of type dword was expected, but the "
                               "property holds a value of type word."));
  EXPECT_EQ(mismatch.GetLocation().id, 0x40b7f50692256810ull);

  const Common::Error inner = Lyx::MakeBadCastError("A", "B");
  const Common::Error failed = ExpectPlainError([&] { handler.PropertyProcessingError("Count", inner); });
  EXPECT_THAT(failed, HasCode(0xfa0001u));
  EXPECT_THAT(failed, TextIs("The property \"Count\" cannot be processed."));
  EXPECT_EQ(failed.GetLocation().id, 0xb28c8ae39d24230aull);
  EXPECT_EQ(failed.GetReason().GetHead(), inner.GetHead());
}

}  // namespace
