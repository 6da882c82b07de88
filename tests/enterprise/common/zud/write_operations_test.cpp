/*
 * Checks the units behind the operation records: their defaults, their registration by type name,
 * what the setters leave behind and what OperationFactory builds from a view. One table pairs
 * every record with the unit its defaults should give, and both the defaults test and the
 * registration test walk it, so a new operation needs an entry there. The setter tests look mainly
 * at the "Nil" mark, which tells an unset field from a set one. The last test asks for one
 * record's default from many threads and expects a single shared unit.
 */
#include "enterprise/common/zud/write_operations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <barrier>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/lyx/type_declaration_addon.h"
#include "enterprise/common/vum/plain_types_addon.h"
#include "enterprise/common/zud/get_object_key.h"
#include "tests/enterprise/common/lyx/declared_record_cases.h"
#include "tests/enterprise/common/lyx/serialize/serialize_checks.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"

namespace {

using namespace SerializeTest;
namespace Op = Zud::Operation;
using Shared = std::shared_ptr<const Lyx::View::Unit>;

// An unset field is present with a nil value and also carries the "Nil" mark. Setting the field
// has to remove that mark.
UnitPtr Unset() { return Flag(Nil(), "Nil"); }
// The default id is an empty Guid and not a nil value, so here only the "Nil" mark says it is
// unset. "PrimaryKey" is there from the start, which makes the id the object key.
UnitPtr ZeroId() { return Flag(Flag(Guid(Common::Guid()), "Nil"), "PrimaryKey"); }
// Adds one more "Is" trait and keeps those already there, so a unit can carry several types.
UnitPtr Typed(UnitPtr unit, const char16_t* type) { return With(std::move(unit), "Is", Str(type)); }
// Every derived operation carries two "Is" values, the base type first and then its own.
// CreateObject, for example, is marked as Zud::Operation::Definition and as
// Zud::Operation::CreateObject.
UnitPtr Operation(const char16_t* type, std::initializer_list<Member> members) {
  return Typed(Typed(Composite(members), u"Zud::Operation::Definition"), type);
}

// Built once, on the first call, and shared by the tests. The expected unit is given as a
// function, so each check makes a fresh one. The name must equal the last part of the registered
// type name, because the registration test puts "Zud::Operation::" before it to look the type up.
const std::vector<RecordCase>& Cases() {
  static const std::vector<RecordCase> cases = {
      {"Definition", CopyOfNew<Op::Definition>(), &Op::Definition::DefaultUnit,
       [] { return Typed(Composite({{"ID", ZeroId()}}), u"Zud::Operation::Definition"); }},
      {"CreateObject", CopyOfNew<Op::CreateObject>(), &Op::CreateObject::DefaultUnit,
       [] { return Operation(u"Zud::Operation::CreateObject", {{"ID", ZeroId()}, {"Object", Unset()}}); }},
      {"UpdateObject", CopyOfNew<Op::UpdateObject>(), &Op::UpdateObject::DefaultUnit,
       [] { return Operation(u"Zud::Operation::UpdateObject", {{"ID", ZeroId()}, {"Key", Unset()}, {"Patch", Unset()}}); }},
      {"DeleteObject", CopyOfNew<Op::DeleteObject>(), &Op::DeleteObject::DefaultUnit,
       [] { return Operation(u"Zud::Operation::DeleteObject", {{"ID", ZeroId()}, {"Key", Unset()}}); }},
      {"UpdateByPattern", CopyOfNew<Op::UpdateByPattern>(), &Op::UpdateByPattern::DefaultUnit,
       [] {
         return Operation(u"Zud::Operation::UpdateByPattern",
                          {{"ID", ZeroId()}, {"Pattern", Unset()}, {"Patch", Unset()}});
       }},
      {"DeleteByPattern", CopyOfNew<Op::DeleteByPattern>(), &Op::DeleteByPattern::DefaultUnit,
       [] {
         return Operation(u"Zud::Operation::DeleteByPattern",
                          {{"ID", ZeroId()}, {"Options", Unset()}, {"Pattern", Unset()}});
       }},
      {"StoreOrUpdate", CopyOfNew<Op::StoreOrUpdate>(), &Op::StoreOrUpdate::DefaultUnit,
       [] { return Operation(u"Zud::Operation::StoreOrUpdate", {{"ID", ZeroId()}, {"Object", Unset()}}); }},
      {"StoreOrConsolidate", CopyOfNew<Op::StoreOrConsolidate>(), &Op::StoreOrConsolidate::DefaultUnit,
       [] { return Operation(u"Zud::Operation::StoreOrConsolidate", {{"ID", ZeroId()}, {"Object", Unset()}}); }},
      {"CreateIfNotExist", CopyOfNew<Op::CreateIfNotExist>(), &Op::CreateIfNotExist::DefaultUnit,
       [] { return Operation(u"Zud::Operation::CreateIfNotExist", {{"ID", ZeroId()}, {"Object", Unset()}}); }},
      {"ConsolidateIfExists", CopyOfNew<Op::ConsolidateIfExists>(), &Op::ConsolidateIfExists::DefaultUnit,
       [] { return Operation(u"Zud::Operation::ConsolidateIfExists", {{"ID", ZeroId()}, {"Object", Unset()}}); }},
      {"BatchOperation", CopyOfNew<Op::BatchOperation>(), &Op::BatchOperation::DefaultUnit,
       [] {
         // An unset list differs from the other unset fields: it is an empty array with the "Nil"
         // mark, not a nil value.
         return Operation(u"Zud::Operation::BatchOperation", {{"ID", ZeroId()}, {"Operations", Flag(Array({}), "Nil")}});
       }},
  };
  return cases;
}

TEST(WriteOperations, NewRecordsAndDefaultsHoldEveryFieldUnsetUnderTheirTypes) {
  ExpectRecordCases(Cases());
}

// Each type has to be found in the registry and also be declared by the addon, with the same
// builder in both places.
TEST(WriteOperations, TheElevenAreRegisteredAndReachTheDeclarator) {
  const Lyx::RegisteredTypes types = Lyx::GetRegisteredTypes();
  struct Receiver final : Lyx::TypeDeclarationReceiver {
    // Keeps one builder for each name; a name declared twice would keep the later one.
    void DeclareType(const std::string& name, Lyx::DeclarationBuilder builder) override { declared[name] = builder; }
    std::map<std::string, Lyx::DeclarationBuilder> declared;
  } receiver;
  Vum::PlainTypesAddon addon;
  ASSERT_TRUE(addon.DeclareTypes(receiver).IsSuccess());
  for (const RecordCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("Zud::Operation::") + c.name;
    const auto found = types.find(Common::String(name.begin(), name.end()));
    ASSERT_NE(found, types.end());
    // Indexing adds an empty entry for a name the addon did not declare, so a missing declaration
    // shows up here as a mismatch with the registered builder.
    EXPECT_EQ(receiver.declared[name], found->second);
    // Running the builder inside an open composite must give the same unit as the record's own
    // defaults, so the declaration and the record cannot drift apart unnoticed.
    const UnitPtr declared = found->second(Lyx::Util::MakeUnitBuilder(Factory()).BeginComposite()).End().Result();
    ExpectUnit(declared.get(), c.expected());
  }
}

// SetID works on the id that is there: it replaces the value, removes "Nil" and keeps
// "PrimaryKey". When there is no id it adds one, and that one has no traits.
TEST(WriteOperations, SetIdClearsTheNilMarkOrAddsAnIdWithoutTraits) {
  const Common::Guid id = LyxTest::GuidOf({0x10, 0x20, 0x30});
  Op::DeleteByPattern record(Factory());
  record.SetID(id);
  ExpectUnit(&Lyx::Util::GetProperty(record.Branch(), "ID").GetValue(), Flag(Guid(id), "PrimaryKey"));
  // The addresses are compared, so the key has to be the very "ID" unit inside the record and not
  // an equal copy.
  EXPECT_EQ(&Zud::GetObjectKey(record.Branch()), &Lyx::Util::GetProperty(record.Branch(), "ID").GetValue());

  // The record is laid over an empty composite instead of its defaults, so there is no id and no
  // "PrimaryKey" mark to carry over.
  const Op::Definition bare(Lyx::PlainObjectData(Factory().CreateComposite(), Factory()));
  const_cast<Op::Definition&>(bare).SetID(id);
  ExpectUnit(&bare.Branch(), Composite({{"ID", Guid(id)}}));
}

// The pattern's own "Match" mark must come through, while the "Nil" mark of the unset field must
// go.
TEST(WriteOperations, SetPatternCopiesTheUnitWithoutTheNilMark) {
  const Shared pattern(Flag(Composite({{"Name", Str(u"x")}}), "Match"));
  Op::DeleteByPattern record(Factory());
  record.SetPattern(pattern);
  // Setting null options does not leave the field unset: it becomes an empty composite without the
  // "Nil" mark.
  record.SetOptions(nullptr);
  ExpectUnit(&Lyx::Util::GetProperty(record.Branch(), "Pattern").GetValue(), Flag(Composite({{"Name", Str(u"x")}}), "Match"));
  ExpectUnit(&Lyx::Util::GetProperty(record.Branch(), "Options").GetValue(), Composite({}));
}

// The types named by the pattern's "Is" traits are repeated on the operation as "Type" traits,
// while the pattern inside keeps its own "Is" traits.
TEST(WriteOperations, DeleteByPatternUnitsCarryTheViewAndOneTypePerIsValue) {
  struct Case {
    const char* name;
    std::vector<UnitPtr (*)()> is_values;
    bool options;
    std::vector<const char16_t*> types;
  };
  // Repeated values count once: B, A, B is expected to give A and then B. A value that is not a
  // string, such as the number 3, gives one empty type, and a pattern without "Is" gives none.
  const std::vector<Case> cases = {
      {"no Is, no options", {}, false, {}},
      {"B A B", {[] { return Str(u"B"); }, [] { return Str(u"A"); }, [] { return Str(u"B"); }}, true, {u"A", u"B"}},
      {"not a string", {[] { return DWord(3); }}, false, {u""}},
  };
  const Op::OperationFactory operations(Factory());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnitPtr pattern = Composite({{"Name", Str(u"x")}});
    for (auto make : c.is_values) pattern = With(std::move(pattern), "Is", make());
    // The copy is taken before the pattern is moved into the shared pointer, since the expected
    // unit needs a pattern of its own.
    UnitPtr expected_pattern = Lyx::Util::Copy(*pattern, Factory());
    const Shared shared_pattern(std::move(pattern));
    const Shared options(Composite({{"LimitOptions", DWord(100)}}));
    const Zud::ViewSpec view(shared_pattern, c.options ? options : nullptr);
    const Shared unit = operations.MakeDeleteByPattern(view);
    // A second unit from the same view shows that the id is made anew on each call and does not
    // depend on the view.
    const Shared again = operations.MakeDeleteByPattern(view);

    const Lyx::View::Unit& id = Lyx::Util::GetProperty(*unit, "ID").GetValue();
    EXPECT_EQ(&Zud::GetObjectKey(*unit), &id);
    const Common::Guid* guid = Lyx::Util::GetValueOr<Common::Guid>(id, nullptr);
    ASSERT_NE(guid, nullptr);
    // The top four bits of Data3 hold the GUID version, and 4 means a random one. For example,
    // 0x4A31 shifted right by 12 gives 4.
    EXPECT_EQ(guid->Data3() >> 12, 4);
    EXPECT_FALSE(Lyx::Util::UnitsEqual(id, Lyx::Util::GetProperty(*again, "ID").GetValue()));

    // The random id cannot be known beforehand, so it is copied from the unit under test. Options
    // missing from the view stay unset here, unlike after SetOptions with null.
    UnitPtr expected = Operation(u"Zud::Operation::DeleteByPattern",
                                 {{"ID", Lyx::Util::Copy(id, Factory())},
                                  {"Options", c.options ? Composite({{"LimitOptions", DWord(100)}}) : Unset()},
                                  {"Pattern", std::move(expected_pattern)}});
    for (const char16_t* type : c.types) expected = With(std::move(expected), "Type", Str(type));
    ExpectUnit(unit.get(), expected);
  }
}

TEST(OperationDefaultsConcurrency, SixteenFirstAskersShareOneUnit) {
  constexpr int kThreads = 16;
  // The barrier lets the threads go together so that their calls overlap. Without it, an early
  // thread could finish before the others had started.
  std::barrier start(kThreads);
  // Each thread writes only its own slot and the slots are read after the joins, so no lock is
  // needed.
  std::vector<const Lyx::Construction::Unit*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      // The record is a temporary that is gone after this statement, so the default unit has to
      // live outside it: the pointer is still read after the joins.
      seen[i] = Op::StoreOrConsolidate(Factory()).DefaultValue();
    });
  }
  for (std::thread& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (const Lyx::Construction::Unit* unit : seen) EXPECT_EQ(unit, seen[0]);
  ExpectUnit(seen[0], Operation(u"Zud::Operation::StoreOrConsolidate", {{"ID", ZeroId()}, {"Object", Unset()}}));
}

}  // namespace
