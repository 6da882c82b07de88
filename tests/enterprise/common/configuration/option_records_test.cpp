// Tests of the configuration option records: their units, default objects, registration, and
// writing and reading their lists.
#include "enterprise/common/configuration/option_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <cstdint>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "core/common/trace.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit_builder_ref.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/serialize/counting_factory.h"
#include "tests/enterprise/common/lyx/serialize/serialize_checks.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/enterprise/serialize/text_recording_serializer.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace SerializeTest;
using Configuration::Filter;
using Configuration::Option;
using Configuration::OptionSet;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

// Adds the type name as a further "Is" trait, so calling it on a unit that is already typed gives
// that unit two type names; the derived declaration test builds its expected unit that way.
UnitPtr Typed(UnitPtr unit, const char16_t* type) { return With(std::move(unit), "Is", Str(type)); }
// A list that was declared but not written yet: an empty array flagged Nil. A list written with no
// elements looks different, namely Vector({}), with the container trait and without Nil.
UnitPtr UnsetList() { return Flag(Array({}), "Nil"); }
UnitPtr Vector(std::initializer_list<Element> elements) { return With(Array(elements), "IsContainer", Str(u"vector")); }

UnitPtr OptionUnit() { return Typed(Composite({}), u"Configuration::Option"); }
UnitPtr OptionSetUnit(UnitPtr values) { return Typed(Composite({{"Values", std::move(values)}}), u"Configuration::OptionSet"); }
UnitPtr FilterUnit(UnitPtr domains, UnitPtr classes) {
  return Typed(Composite({{"IncludeDomains", std::move(domains)}, {"IncludeClasses", std::move(classes)}}),
               u"Configuration::Filter");
}

// Returns the record's own property unit, not a copy, so traits added through the reference show
// up in the record. It takes a const record because Branch() gives a modifiable unit even then.
Lyx::Construction::Unit& PropertyUnit(const Lyx::BaseObject& record, const char* name) {
  return Lyx::Util::GetProperty(record.Branch(), Lyx::StaticName::Owning(name)).GetValue();
}

// Notes each report and returns normally, so a read that fails carries on and yields an empty
// list. Records built without a handler throw in the same situations, and the Filter tests compare
// the two outcomes.
class RecordingHandler final : public Lyx::ErrorHandler {
 public:
  void PropertyNotFound(const Lyx::StaticName& name) override { calls.push_back("missing " + std::string(name.GetText())); }
  void PropertyTypeMismatch(const Lyx::StaticName& name, uint32_t, uint32_t) override {
    calls.push_back("mismatch " + std::string(name.GetText()));
  }
  // The error is kept as well as the name, because the tests also check that the underlying cause
  // reaches the handler. A later report overwrites an earlier cause.
  void PropertyProcessingError(const Lyx::StaticName& name, const Common::Error& error) override {
    calls.push_back("failed " + std::string(name.GetText()));
    cause = error;
  }
  std::vector<std::string> calls;
  Common::Error cause;
};

TEST(OptionRecords, NewRecordsHoldTheirDeclarations) {
  ExpectUnit(&Option(Factory()).Branch(), OptionUnit());
  ExpectUnit(&OptionSet(Factory()).Branch(), OptionSetUnit(UnsetList()));
  ExpectUnit(&Filter(Factory()).Branch(), FilterUnit(UnsetList(), UnsetList()));
}

// MakeTypeDescription leaves the composite open, so a derived type can go on adding to it. The
// first End closes the added trait and the second the composite. The base name stays, which gives
// the result two "Is" traits.
TEST(OptionRecords, DerivedDeclarationCarriesBothTypes) {
  const UnitPtr unit = Option::MakeTypeDescription(Lyx::Util::MakeUnitBuilder(Factory()).BeginComposite())
                           .Trait("Is")
                           .String(u"Replication::Options")
                           .End()
                           .End()
                           .Result();
  ExpectUnit(unit.get(), Typed(OptionUnit(), u"Replication::Options"));
}

TEST(OptionRecords, TheThreeTypesAreRegistered) {
  const Lyx::RegisteredTypes types = Lyx::GetRegisteredTypes();
  const std::pair<const char16_t*, Lyx::DeclarationBuilder> expected[] = {
      {u"Configuration::Option", &Option::MakeTypeDescription},
      {u"Configuration::OptionSet", &OptionSet::MakeTypeDescription},
      {u"Configuration::Filter", &Filter::MakeTypeDescription},
  };
  // Compares the builder's address, not its output, so registering another function that builds an
  // equal unit would fail here. The ASSERT must come first, since found is dereferenced after it.
  for (const auto& [name, builder] : expected) {
    SCOPED_TRACE(ConvertToUtf8(name));
    const auto found = types.find(name);
    ASSERT_NE(found, types.end());
    EXPECT_EQ(found->second, builder);
  }
}

// The default object is one shared unit per type, apart from the unit a record works on. If a
// record wrote into the default, the second check of first would find the vector holding "a" in
// place of the unset list.
TEST(OptionRecords, DefaultObjectsAreIndependentCopies) {
  Filter filter(Factory());
  const Lyx::Construction::Unit* first = filter.DefaultValue();
  ExpectUnit(first, FilterUnit(UnsetList(), UnsetList()));
  filter.WriteIncludeClasses({u"a"});
  // A record made without a factory has no unit of its own, yet it still reaches the default, and
  // by the same pointer as a record that has one.
  EXPECT_EQ(Filter().DefaultValue(), first);
  ExpectUnit(first, FilterUnit(UnsetList(), UnsetList()));
  ExpectUnit(Option().DefaultValue(), OptionUnit());
  ExpectUnit(OptionSet().DefaultValue(), OptionSetUnit(UnsetList()));
}

// Writing an empty list is no shortcut: the missing unit is reported even when there is nothing to
// write.
TEST(OptionRecords, RecordsWithoutUnitsThrow) {
  OptionSet set;
  Filter filter;
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { set.WriteValues({}); }), HasCode(0xfa0001u));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { filter.ReadIncludeClasses(); }), HasCode(0xfa0001u));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { filter.WriteIncludeClasses({}); }), HasCode(0xfa0001u));
}

TEST(OptionSet, WriteValuesPutsTheOptionsUnitsInAVector) {
  OptionSet set(Factory());
  set.WriteValues({Option(Factory()), Option(Factory())});
  ExpectUnit(&set.Branch(), OptionSetUnit(Vector({{OptionUnit()}, {OptionUnit()}})));
}

TEST(OptionSet, ContainerAwareSerializerGetsTheOptionsAsOneList) {
  TextRecordingSerializer serializer(/*container_aware=*/true);
  Lyx::Serialization::WriteList(serializer, std::vector<Option>{Option(Factory()), Option(Factory())});
  // Guards the indexing and back() below; with fewer calls recorded, they could read outside the
  // vector.
  ASSERT_GE(serializer.calls.size(), 3u);
  EXPECT_EQ(serializer.calls[0], "Begin Root");
  EXPECT_EQ(serializer.calls[1], "Vector vector");
  EXPECT_EQ(serializer.calls.back(), "End Root");
  EXPECT_EQ(std::count(serializer.calls.begin(), serializer.calls.end(), "Begin item"), 2);
}

// The declaration already set Nil, and the test adds IsEmpty, ptr_mark and X. Writing drops the
// first three, which would describe the old content, keeps X with its 3, and adds the container
// trait.
TEST(OptionSet, WriteValuesKeepsOnlyOtherOldTraits) {
  OptionSet set(Factory());
  Lyx::Construction::Unit& values = PropertyUnit(set, "Values");
  Lyx::Util::AddFlagTrait(values, "IsEmpty", Factory());
  Lyx::Util::AddFlagTrait(values, "ptr_mark", Factory());
  Lyx::Util::AddTrait(values, "X", DWord(3), Factory());
  set.WriteValues({});
  ExpectUnit(&set.Branch(), OptionSetUnit(With(Vector({}), "X", DWord(3))));
}

// Makes the write fail at one factory call after another until it gets through. Each failure must
// leave Values an empty array that has lost Nil, still carries X and has no container trait yet.
TEST(OptionSet, FailedWriteKeepsTheOldValuesWithoutNil) {
  uint64_t construction_makes = 0;
  {
    CountingFactory probe;
    OptionSet set(probe);
    // Counts the makes that construction alone needs. If it took 5, the sweep would start by
    // failing the 6th, so the constructor succeeds and the failure falls inside WriteValues.
    construction_makes = probe.Makes();
  }
  const std::vector<Option> options = {Option(Factory()), Option(Factory())};
  for (uint64_t fail_at = construction_makes + 1;; ++fail_at) {
    SCOPED_TRACE(fail_at);
    CountingFactory factory(fail_at);
    const ErrorSink sink;
    OptionSet set(factory);
    // Uses the plain Factory() so that adding X does not use up a counted make and shift the point
    // of failure.
    Lyx::Util::AddTrait(PropertyUnit(set, "Values"), "X", DWord(3), Factory());
    try {
      set.WriteValues(options);
      ExpectUnit(&set.Branch(), OptionSetUnit(With(Vector({{OptionUnit()}, {OptionUnit()}}), "X", DWord(3))));
      break;
    } catch (const Common::Error& e) {
      ExpectFactoryFailure(e, sink);
    }
    ExpectUnit(&set.Branch(), OptionSetUnit(With(Array({}), "X", DWord(3))));
    // Ends the sweep if the write keeps failing; without this bound the loop would have no other
    // exit.
    ASSERT_LT(fail_at, 200u);
  }
}

// Reading changes the unit even through a const record: Nil disappears from IncludeClasses, which
// was read, and stays on IncludeDomains, which was not.
TEST(Filter, NewFilterReadsEmptyAndLosesOnlyThatMark) {
  const Filter filter(Factory());
  EXPECT_TRUE(filter.ReadIncludeClasses().empty());
  ExpectUnit(&filter.Branch(), FilterUnit(UnsetList(), Array({})));
}

TEST(Filter, ClassesRoundTrip) {
  Filter filter(Factory());
  // The empty string in the middle must survive as an element of its own, and the last one checks
  // a character outside ASCII.
  const std::vector<Common::String> classes = {u"a", u"", u"\u00fc"};
  filter.WriteIncludeClasses(classes);
  ExpectUnit(&filter.Branch(), FilterUnit(UnsetList(), Vector({{Str(u"a")}, {Str(u"")}, {Str(u"\u00fc")}})));
  EXPECT_EQ(filter.ReadIncludeClasses(), classes);
}

TEST(Filter, MissingClassesGoToTheHandler) {
  const Filter thrown(Factory());
  Lyx::Util::RemoveProperty(thrown.Branch(), "IncludeClasses");
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { thrown.ReadIncludeClasses(); }), HasCode(0xfa000du));

  RecordingHandler handler;
  const Filter recorded(Factory(), &handler);
  Lyx::Util::RemoveProperty(recorded.Branch(), "IncludeClasses");
  EXPECT_TRUE(recorded.ReadIncludeClasses().empty());
  EXPECT_THAT(handler.calls, ::testing::ElementsAre("missing IncludeClasses"));
}

// A dword in place of the list is reported as a processing failure, not as a missing property or a
// type mismatch.
TEST(Filter, UnreadableClassesGoToTheHandlerWithTheCause) {
  const Filter thrown(Factory());
  Lyx::Util::AddProperty(thrown.Branch(), "IncludeClasses", DWord(1), Factory());
  const Common::Error e = ExpectThrows<Common::Error>([&] { thrown.ReadIncludeClasses(); });
  EXPECT_THAT(e, HasCode(0xfa0001u));
  // The outer code is the same one a record without units gives, so the nested reason is checked
  // too.
  EXPECT_TRUE(e.GetReason().IsFailure());

  RecordingHandler handler;
  const Filter recorded(Factory(), &handler);
  Lyx::Util::AddProperty(recorded.Branch(), "IncludeClasses", DWord(1), Factory());
  EXPECT_TRUE(recorded.ReadIncludeClasses().empty());
  EXPECT_THAT(handler.calls, ::testing::ElementsAre("failed IncludeClasses"));
  EXPECT_TRUE(handler.cause.IsFailure());
}

TEST(OptionRecordsConcurrency, SixteenThreadsShareTheFirstDefault) {
  constexpr int kThreads = 16;
  std::barrier start(kThreads);
  std::vector<const Lyx::Construction::Unit*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // Each thread writes just its own slot, with i captured by value, so seen needs no lock. The
    // barrier lets the calls overlap, and the joins below come before the main thread reads the
    // slots.
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      seen[i] = Filter().DefaultValue();
    });
  }
  for (std::thread& t : threads) t.join();
  // Without this check, sixteen null pointers would count as equal and pass the loop.
  ASSERT_NE(seen[0], nullptr);
  for (const Lyx::Construction::Unit* unit : seen) EXPECT_EQ(unit, seen[0]);
  ExpectUnit(seen[0], FilterUnit(UnsetList(), UnsetList()));
}

}  // namespace
