// Tests of the object-model deserializer: resolution of keys against the unit form, its
// errors, typed reads, unit hand-over and round trips through the serializer.
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/serialize/lyx_aware_deserializer.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/strings/utf8.h"
#include "fuzz/lyx_deserializer_property.h"
#include "tests/enterprise/common/lyx/serialize/counting_factory.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace SerializeTest;
using Serialization::Key;
using TestSupport::HasCode;
using TestSupport::TextContains;

// Keys built here have the second argument false, while the tests that loop over a container use
// Key("item", true). A read of "item" resolves with either form.
Key Named(const char* name) { return Key(name, false); }

// The deserializer works on the caller's tree through a bare pointer, so the unit must outlive it.
// A null root is accepted here and fails later, when something needs the unit. Tests that need a
// version other than 0 or a factory of their own call CreateDeserializer directly.
std::unique_ptr<Serialization::Deserializer> Over(const Lyx::View::Unit* root) {
  return Lyx::Serialization::CreateDeserializer(root, 0, Factory());
}

// DynamicCast is asked with the mangled spelling of a pointer to LyxAwareDeserializer, and its
// untyped answer is cast back to exactly that type. The string and the cast must therefore name
// the same class; 20 in the string is the length of the class name. The result is dereferenced at
// once, so `d` must be a deserializer that knows this interface.
Lyx::Serialization::LyxAwareDeserializer& Aware(Serialization::Deserializer& d) {
  return *static_cast<Lyx::Serialization::LyxAwareDeserializer*>(
      d.DynamicCast("PN3Lyx13Serialization20LyxAwareDeserializerE"));
}

// The first EnterNode takes the root without resolving the name, so even "vector" and "item",
// which further down demand a container, are accepted over a plain number. The name is still kept:
// it comes back from GetNextKey and begins the path in error texts.
TEST(LyxDeserializer, EntersTheRootWhateverItsKindAndName) {
  const UnitPtr root = DWord(5);
  for (const char* name : {"Root", "anything", "vector", "item"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
    d->EnterNode(Named(name));
    unsigned int value = 0;
    // An empty name means the current node itself, which is how a value that is no property of a
    // composite is read.
    d->Read(Named(""), value);
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(d->GetNextKey().Name, name);
  }
}

// With nothing entered there is no node to look the key up in, so the read takes the root unit and
// ignores the name. A lookup of "Unrelated" would fail, since a string unit has no properties.
TEST(LyxDeserializer, ReadBeforeEnteringReadsTheRootWhateverTheKey) {
  const UnitPtr root = Str(u"top");
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  Common::String value;
  d->Read(Named("Unrelated"), value);
  EXPECT_EQ(value, u"top");
}

// An unmatched LeaveNode is harmless, and the next key is then an empty name. The version is the
// default given at creation, which is 0 through Over.
TEST(LyxDeserializer, NothingEnteredLeavesAndNextKeyDoNothing) {
  const UnitPtr root = Composite({});
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  d->LeaveNode(Named("Root"));
  EXPECT_EQ(d->GetNextKey().Name, "");
  EXPECT_EQ(d->GetSubjectVersion(), 0u);
}

// The path in an error text joins the entered names with dots, beginning with the name the root
// was entered by. It names the node where the lookup failed; the missing key is no part of it.
TEST(LyxDeserializer, PathOfNestedFieldsNamesEachProperty) {
  const UnitPtr root = Composite({{"Schedule", Composite({{"Alarms", Composite({})}})}});
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  d->EnterNode(Named("Root"));
  d->EnterNode(Named("Schedule"));
  d->EnterNode(Named("Alarms"));
  unsigned int value = 0;
  const Common::Error e = TestSupport::ExpectThrows<Common::Error>([&] { d->Read(Named("Missing"), value); });
  EXPECT_THAT(e, TextContains("\"Root.Schedule.Alarms\""));
}

// Entering an empty name still pushes a node, so it needs a LeaveNode of its own. The nodes here
// are Root, Schedule, the unnamed one and Alarms; two leaves bring the position back to Schedule
// and the path to "Root.Schedule".
TEST(LyxDeserializer, PathSkipsUnnamedStepsAndShortensOnLeaving) {
  const UnitPtr root = Composite({{"Schedule", Composite({{"Alarms", Composite({})}})}});
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  d->EnterNode(Named("Root"));
  d->EnterNode(Named("Schedule"));
  // An empty name stays on the node and adds nothing to the path.
  d->EnterNode(Named(""));
  d->EnterNode(Named("Alarms"));
  unsigned int value = 0;
  const Common::Error deep = TestSupport::ExpectThrows<Common::Error>([&] { d->Read(Named("Missing"), value); });
  EXPECT_THAT(deep, TextContains("\"Root.Schedule.Alarms\""));
  d->LeaveNode(Named("Alarms"));
  d->LeaveNode(Named(""));
  const Common::Error back = TestSupport::ExpectThrows<Common::Error>([&] { d->Read(Named("Missing"), value); });
  EXPECT_THAT(back, TextContains("\"Root.Schedule\""));
  EXPECT_THAT(back, ::testing::Not(TextContains("Alarms")));
}

// "L" is resolved as a property and "list" as the container mark on the same unit, so the second
// step moves to no other unit. GetNextKey looks at the cursor without moving it and Read of an
// item advances it: three reads take it from 0 to 3, where the container's own key is offered
// instead and the loop ends.
TEST(LyxDeserializer, ContainerHandsOutItsElementsThenItsOwnKey) {
  const UnitPtr root =
      Composite({{"L", With(Array({{DWord(1)}, {DWord(2)}, {DWord(3)}}), "IsContainer", Str(u"list"))}});
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  d->EnterNode(Named("Root"));
  d->EnterNode(Named("L"));
  d->EnterNode(Named("list"));
  std::vector<unsigned int> read;
  const Key item("item", true);
  Key next = d->GetNextKey();
  for (; next == item; next = d->GetNextKey()) {
    // Read writes into an existing variable, so the slot is made first and filled through the
    // reference to it.
    read.push_back(0);
    d->Read(next, read.back());
  }
  EXPECT_EQ(read, (std::vector<unsigned int>{1, 2, 3}));
  EXPECT_EQ(next.Name, "list");
  // One more element read fails with the next index, and the cursor moves on all the same.
  unsigned int value = 7;
  const Common::Error fourth = TestSupport::ExpectThrows<Common::Error>([&] { d->Read(item, value); });
  // Site 350 stands for an index past the end of a container. An item asked of a node that is no
  // container fails at 336 instead, as the table of resolution failures shows.
  EXPECT_EQ(fourth.GetLocation().line, 350u);
  EXPECT_THAT(fourth, TextContains("element 3 "));
  const Common::Error fifth = TestSupport::ExpectThrows<Common::Error>([&] { d->Read(item, value); });
  EXPECT_THAT(fifth, TextContains("element 4 "));
  EXPECT_EQ(value, 7u);
  // The container's own path: element nodes add nothing.
  EXPECT_THAT(fifth, TextContains("\"Root.L\""));
}

// State kept per node must not pass to the next node at the same depth. The vector is left with
// its cursor at 1 of 2, so a cursor carried over would make C, also the third node down, offer
// "item". The same holds for the class key that D offers.
TEST(LyxDeserializer, ANodeEnteredWhereALeftOneWasStartsAfresh) {
  const UnitPtr root = Composite({{"A", With(Array({{DWord(1)}, {DWord(2)}}), "IsContainer", Str(u"vector"))},
                                  {"B", Composite({{"C", Composite({})}, {"D", With(Composite({}), "IsPolymorph", Str(u"K"))}})}});
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  d->EnterNode(Named("Root"));
  d->EnterNode(Named("A"));
  d->EnterNode(Named("vector"));
  unsigned int first = 0;
  d->Read(Key("item", true), first);
  EXPECT_EQ(first, 1u);
  d->LeaveNode(Named("vector"));
  d->LeaveNode(Named("A"));
  d->EnterNode(Named("B"));
  // The node at the vector's depth: its own key, no element left of the vector's.
  d->EnterNode(Named("C"));
  EXPECT_EQ(d->GetNextKey().Name, "C");
  d->LeaveNode(Named("C"));
  d->EnterNode(Named("D"));
  // Unlike an item, the class key is used up by GetNextKey itself: the second call gives the
  // node's own key although no read took place between them.
  EXPECT_EQ(d->GetNextKey().Name, "ClassID");
  EXPECT_EQ(d->GetNextKey().Name, "D");
  d->LeaveNode(Named("D"));
  // The polymorphic node before it offered its class; this one has none to offer.
  d->EnterNode(Named("C"));
  EXPECT_EQ(d->GetNextKey().Name, "C");
}

// The first question already gives something other than an item, so a loop of the form used for
// filled containers runs zero times and needs no check for emptiness.
TEST(LyxDeserializer, EmptyContainerOffersNoItem) {
  const UnitPtr root = With(Array({}), "IsContainer", Str(u"vector"));
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  d->EnterNode(Named("Root"));
  d->EnterNode(Named("vector"));
  EXPECT_FALSE(d->GetNextKey() == Key("item", true));
}

// The class comes from the "IsPolymorph" trait, not from a property, and can still be read after
// GetNextKey has stopped offering it. "Object" steps onto the same unit again, which is why Z is
// found there without any property called Object.
TEST(LyxDeserializer, PolymorphicNodeOffersClassIdOnceAndObjectIsTheSameUnit) {
  const UnitPtr root = With(Composite({{"Z", DWord(9)}}), "IsPolymorph", Str(u"Kind"));
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  d->EnterNode(Named("Root"));
  EXPECT_EQ(d->GetNextKey().Name, "ClassID");
  EXPECT_EQ(d->GetNextKey().Name, "Root");
  Common::String kind;
  d->Read(Named("ClassID"), kind);
  EXPECT_EQ(kind, u"Kind");
  d->EnterNode(Named("Object"));
  unsigned int z = 0;
  d->Read(Named("Z"), z);
  EXPECT_EQ(z, 9u);
}

// The two names differ when the mark is absent. "Object" falls back to an ordinary property lookup
// and gives 4, but "ClassID" is answered from the trait alone: the property of that name is not
// consulted, and the error names the trait that was looked for.
TEST(LyxDeserializer, PlainClassIdObjectCompositeReadsObjectButNotClassId) {
  const UnitPtr root = Composite({{"ClassID", Str(u"K")}, {"Object", DWord(4)}});
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  d->EnterNode(Named("Root"));
  unsigned int object = 0;
  d->Read(Named("Object"), object);
  EXPECT_EQ(object, 4u);
  Common::String kind;
  const Common::Error e = TestSupport::ExpectThrows<Common::Error>([&] { d->Read(Named("ClassID"), kind); });
  EXPECT_EQ(e.GetLocation().line, 382u);
  EXPECT_THAT(e, TextContains("\"IsPolymorph\""));
}

// An optional step is accepted when an "IsOptional" trait holds a string equal to the step's name.
// A mark of another kind counts as no match rather than as an error of its own, so both refusals
// end at site 424. In the last case the unit was first marked "a", and that does not stop the
// later mark from being found.
TEST(LyxDeserializer, OptionalMarkMustBeTheNodeNameAsText) {
  struct Case {
    const char* name;
    std::function<UnitPtr()> unit;
    bool enters;
  };
  const Case cases[] = {
      {"string mark", [] { return With(DWord(1), "IsOptional", Str(u"optional_type")); }, true},
      {"another name", [] { return With(DWord(1), "IsOptional", Str(u"checked_type")); }, false},
      {"a mark that is no string", [] { return With(DWord(1), "IsOptional", DWord(0)); }, false},
      {"second mark matches",
       [] { return With(With(DWord(1), "IsOptional", Str(u"a")), "IsOptional", Str(u"optional_type")); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitPtr root = c.unit();
    std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
    d->EnterNode(Named("Root"));
    if (c.enters) {
      // Success is simply that nothing is thrown; an exception here would fail the test.
      d->EnterNode(Named("optional_type"));
      continue;
    }
    const Common::Error e =
        TestSupport::ExpectThrows<Common::Error>([&] { d->EnterNode(Named("optional_type")); });
    EXPECT_EQ(e.GetLocation().line, 424u);
  }
}

// The version given at creation, 3, holds until a node with a "Version" trait of kind QWord is
// entered. A DWord of the same value 57 is passed over without an error, so a writer that picks
// the wrong width leaves readers with the default.
TEST(LyxDeserializer, VersionCountsOnlyAsQWord) {
  struct Case {
    const char* name;
    std::function<UnitPtr()> unit;
    uint64_t version;
  };
  const Case cases[] = {
      {"qword", [] { return With(Composite({}), "Version", QWord(57)); }, 57},
      {"dword", [] { return With(Composite({}), "Version", DWord(57)); }, 3},
      {"none", [] { return Composite({}); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitPtr root = c.unit();
    std::unique_ptr<Serialization::Deserializer> d = Lyx::Serialization::CreateDeserializer(root.get(), 3, Factory());
    EXPECT_EQ(d->GetSubjectVersion(), 3u);
    d->EnterNode(Named("Root"));
    EXPECT_EQ(d->GetSubjectVersion(), c.version);
  }
}

// The copy takes the cursor with it. After one read the vector stands at 1, so the copy offers an
// item, reads 2 and then offers "vector", the key of the node it was copied from and not the empty
// name. Leaving drops the copy, and the original still stands at 1.
TEST(LyxDeserializer, EmptyKeyPushesACopyOfTheCurrentNodeAndAnyLeavePops) {
  const UnitPtr root = With(Array({{DWord(1)}, {DWord(2)}}), "IsContainer", Str(u"vector"));
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  d->EnterNode(Named("Root"));
  d->EnterNode(Named("vector"));
  unsigned int first = 0;
  d->Read(Named("item"), first);
  d->EnterNode(Named(""));
  EXPECT_EQ(d->GetNextKey().Name, "item");
  unsigned int second = 0;
  d->Read(Named("item"), second);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(d->GetNextKey().Name, "vector");
  // LeaveNode does not compare its key with the node's: what counts is the number of calls, one
  // for each successful EnterNode.
  d->LeaveNode(Named("unrelated"));
  // The original container node's cursor was not moved by the copy's read.
  EXPECT_EQ(d->GetNextKey().Name, "item");
  d->LeaveNode(Named("other"));
  EXPECT_EQ(d->GetNextKey().Name, "Root");
}

// The steps inside a pointer or an optional mostly stay on one unit. "ptr_mark" reads a trait and
// "ptr_value" is the marked unit itself. "value" depends on the node: under O, marked
// "IsRecursive", it is the property of that name, while on the inner number it is the number
// itself, since a DWord has no properties.
TEST(LyxDeserializer, PointersAndOptionalsResolveTheirMembers) {
  const UnitPtr root = Composite(
      {{"P", With(With(Composite({{"N", DWord(3)}}), "IsReference", Str(u"raw_ptr")), "ptr_mark", DWord(11))},
       {"O", Flag(Composite({{"value", With(With(DWord(6), "IsOptional", Str(u"optional_type")), "is_null",
                                            Bool(false))}}),
                  "IsRecursive")}});
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  d->EnterNode(Named("Root"));
  d->EnterNode(Named("P"));
  d->EnterNode(Named("raw_ptr"));
  unsigned int mark = 0;
  d->Read(Named("ptr_mark"), mark);
  EXPECT_EQ(mark, 11u);
  d->EnterNode(Named("ptr_value"));
  unsigned int n = 0;
  d->Read(Named("N"), n);
  EXPECT_EQ(n, 3u);
  d->LeaveNode(Named("ptr_value"));
  d->LeaveNode(Named("raw_ptr"));
  d->LeaveNode(Named("P"));
  d->EnterNode(Named("O"));
  d->EnterNode(Named("value"));
  d->EnterNode(Named("optional_type"));
  bool is_null = true;
  d->Read(Named("is_null"), is_null);
  EXPECT_FALSE(is_null);
  unsigned int value = 0;
  d->Read(Named("value"), value);
  EXPECT_EQ(value, 6u);
}

// An optional inside an optional cannot put both marks on one unit without mixing their flags, so
// the outer one is a composite marked "IsRecursive" whose "value" property holds the inner one.
// Each level has its own "is_null". The walk for O is optional_type, value, optional_type, value
// and ends at 4.
TEST(LyxDeserializer, NestedOptionalsGiveTheirFlagsAndValues) {
  UnitPtr inner = With(With(DWord(4), "IsOptional", Str(u"optional_type")), "is_null", Bool(false));
  const UnitPtr root = Composite(
      {{"O", With(With(Flag(Composite({{"value", std::move(inner)}}), "IsRecursive"), "IsOptional",
                       Str(u"optional_type")),
                  "is_null", Bool(false))},
       {"C", With(With(SWord(-2), "IsOptional", Str(u"checked_type")), "is_init", Bool(true))},
       {"N", With(DWord(8), "IsOptional", Str(u"optional"))}});
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  d->EnterNode(Named("Root"));
  d->EnterNode(Named("O"));
  d->EnterNode(Named("optional_type"));
  // The variable starts with the opposite of the expected answer, so a read that wrote nothing
  // would be noticed. The same is done before the later flags.
  bool flag = true;
  d->Read(Named("is_null"), flag);
  EXPECT_FALSE(flag);
  d->EnterNode(Named("value"));
  d->EnterNode(Named("optional_type"));
  flag = true;
  d->Read(Named("is_null"), flag);
  EXPECT_FALSE(flag);
  unsigned int value = 0;
  d->Read(Named("value"), value);
  EXPECT_EQ(value, 4u);
  d->LeaveNode(Named("optional_type"));
  d->LeaveNode(Named("value"));
  d->LeaveNode(Named("optional_type"));
  d->LeaveNode(Named("O"));

  d->EnterNode(Named("C"));
  d->EnterNode(Named("checked_type"));
  flag = false;
  // A checked_type carries "is_init" where an optional_type carries "is_null". Neither is derived
  // from the other: asking for the absent one fails as a missing trait, at 382.
  d->Read(Named("is_init"), flag);
  EXPECT_TRUE(flag);
  // The flag the node does not carry.
  const Common::Error no_null = TestSupport::ExpectThrows<Common::Error>([&] { d->Read(Named("is_null"), flag); });
  EXPECT_EQ(no_null.GetLocation().line, 382u);
  short checked = 0;
  d->Read(Named("value"), checked);
  EXPECT_EQ(checked, -2);
  d->LeaveNode(Named("checked_type"));
  d->LeaveNode(Named("C"));

  d->EnterNode(Named("N"));
  // The mark's text must be the step's name.
  const Common::Error other = TestSupport::ExpectThrows<Common::Error>([&] { d->EnterNode(Named("optional_type")); });
  EXPECT_EQ(other.GetLocation().line, 424u);
  // The refused step above pushed nothing, so the position is still N and the right name can be
  // tried at once, without a LeaveNode between them. The missing flag does not prevent the value
  // from being read.
  d->EnterNode(Named("optional"));
  const Common::Error no_flag = TestSupport::ExpectThrows<Common::Error>([&] { d->Read(Named("is_null"), flag); });
  EXPECT_EQ(no_flag.GetLocation().line, 382u);
  value = 0;
  d->Read(Named("value"), value);
  EXPECT_EQ(value, 8u);
}

// One expected failure. `enter` lists steps that must succeed, `failing` holds the call that must
// throw, and `arguments` are pieces the error text must contain. Rows with the same `row` number
// check one kind of failure from different starting points. In `unit_text` an empty string differs
// from null: the "Unit" parameter is then present but empty.
struct ErrorRow {
  int row;
  std::function<UnitPtr()> root;  // null: no root
  std::vector<const char*> enter;
  std::function<void(Serialization::Deserializer&)> failing;
  const char* function;
  uint32_t line;
  std::vector<const char*> arguments;
  const char* unit_text;  // null: no "Unit"
};

// For reads whose outcome is an exception or is of no interest; the value is dropped.
void ReadDWord(Serialization::Deserializer& d, const char* name) {
  unsigned int value = 0;
  d.Read(Named(name), value);
}

// The deserializer's own failures are told apart by function and line, so the table pins both. A
// null root can be entered without an error, and the failure then depends on what is asked: the
// unit itself gives 527, the version 711 and a property 313.
TEST(LyxDeserializer, ResolutionFailuresCarryTheirSiteArgumentsAndUnit) {
  const auto composite = [] { return Composite({{"A", DWord(5)}}); };
  const char* composite_text = " Root (Composite)\n   A (j) = 5\n";
  const ErrorRow rows[] = {
      {1, nullptr, {}, [](auto& d) { ReadDWord(d, "X"); }, "AcquireUnit", 527, {}, nullptr},
      {1, nullptr, {"Root"}, [](auto& d) { ReadDWord(d, "ptr_value"); }, "AcquireUnit", 527, {}, nullptr},
      {2, nullptr, {"Root"}, [](auto& d) { (void)d.GetSubjectVersion(); }, "GetSubjectVersion", 711, {}, nullptr},
      {3, composite, {"Root"}, [](auto& d) { d.EnterNode(Named("vector")); }, "ProcessContainer", 295, {"\"Root\""},
       composite_text},
      {4, composite, {"Root"}, [](auto& d) { ReadDWord(d, "item"); }, "ProcessContainerItem", 336, {"\"Root\""},
       composite_text},
      {5, [] { return Array({{DWord(5)}}); }, {"Root", "vector"},
       [](auto& d) {
         // The first read takes element 0, the one element there is, and moves the cursor; the
         // second asks for index 1 and is the one that fails.
         ReadDWord(d, "item");
         ReadDWord(d, "item");
       },
       "ProcessContainerItem", 350, {"element 1 at \"Root\""}, " Root (Array)\n   0 (j) = 5\n"},
      {6, composite, {"Root"}, [](auto& d) { d.EnterNode(Named("shared_ptr")); }, "ProcessIfReference", 366,
       {"\"Root\""}, composite_text},
      {7, composite, {"Root"}, [](auto& d) { ReadDWord(d, "ptr_mark"); }, "ProcessTraitValue", 382,
       {"\"ptr_mark\"", "\"Root\""}, composite_text},
      {8, [] { return DWord(5); }, {"Root"}, [](auto& d) { ReadDWord(d, "A"); }, "ProcessProperty", 313,
       {"\"Root\""}, " Root (j) = 5\n"},
      {8, nullptr, {"Root"}, [](auto& d) { ReadDWord(d, "A"); }, "ProcessProperty", 313, {"\"Root\""}, ""},
      {9, composite, {"Root"}, [](auto& d) { ReadDWord(d, "B"); }, "ProcessProperty", 326, {"\"B\"", "\"Root\""},
       composite_text},
      {10, composite, {"Root"}, [](auto& d) { d.EnterNode(Named("checked_type")); }, "ProcessIfOptional", 424,
       {"\"Root\""}, composite_text},
  };
  for (const ErrorRow& r : rows) {
    SCOPED_TRACE(testing::Message() << "row " << r.row << " " << r.function);
    const UnitPtr root = r.root ? r.root() : nullptr;
    std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
    for (const char* name : r.enter) d->EnterNode(Named(name));
    // Handlers are tried in order, so the type that must not appear is named first. A resolution
    // failure is a plain Common::Error, whereas a unit found but of the wrong kind gives a
    // Lyx::ModuleError, as CheckTypedRead expects.
    try {
      r.failing(*d);
      ADD_FAILURE() << "no error";
    } catch (const Lyx::ModuleError&) {
      ADD_FAILURE() << "thrown as Lyx::ModuleError";
    } catch (const Common::Error& e) {
      EXPECT_THAT(e, HasCode(0xfa001au));
      EXPECT_STREQ(e.GetLocation().function, r.function);
      EXPECT_EQ(e.GetLocation().line, r.line);
      EXPECT_EQ(e.GetLocation().id, 0x6b4d2f108eac3500ull + r.line);
      EXPECT_STREQ(e.GetLocation().file, "enterprise/common/lyx/serialize/lyx_deserializer.cpp");
      EXPECT_FALSE(e.GetText().empty());
      for (const char* argument : r.arguments) EXPECT_THAT(e, TextContains(argument));
      if (r.unit_text == nullptr) {
        // The object model's record kind, as every error of the object model without a unit.
        EXPECT_EQ(e.GetWideParameter("Unit"), nullptr);
        EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
        EXPECT_STREQ(e.GetParameterNames(), "TraceLevel,$module");
      } else {
        // "TraceLevel" is not among the names of such an error, so the 0 is the answer for an
        // absent number, not a stored one.
        EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 0u);
        // Must be an ASSERT, since the pointer is converted to text next. Failing here ends the
        // whole test, including the rows still to come.
        ASSERT_NE(e.GetWideParameter("Unit"), nullptr);
        EXPECT_EQ(Common::MakeUtf8String(e.GetWideParameter("Unit")), r.unit_text);
        EXPECT_STREQ(e.GetParameterNames(), "Unit,$module");
        EXPECT_EQ(e.GetWideParameter("Other"), nullptr);
      }
    }
  }
}

TEST(LyxDeserializer, AMissingFieldOfALargeNodeCarriesItsPrintoutCutAfterFourKiB) {
  // A record of 20,000 items: its whole printout is about 500 KB.
  const UnitPtr root = Composite({});
  for (int i = 0; i < 20000; ++i) {
    // Counting from 100000 keeps all names equally long. The string dies at the end of each pass,
    // hence StaticName::Owning below rather than the plain StaticName that other tests build from
    // literals.
    const std::string name = "Item" + std::to_string(100000 + i);
    Lyx::Detail::AsComposite(*root)->Set(
        Factory().CreateProperty(Lyx::StaticName::Owning(name.c_str()), Str(u"some text")));
  }
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  d->EnterNode(Named("Root"));
  const Common::Error e = TestSupport::ExpectThrows<Common::Error>([&] { ReadDWord(*d, "Missing"); });
  EXPECT_THAT(e, TextContains("\"Missing\""));
  ASSERT_NE(e.GetWideParameter("Unit"), nullptr);
  const std::string unit_text = Common::MakeUtf8String(e.GetWideParameter("Unit"));
  EXPECT_LE(unit_text.size(), 4096u + 3);
  EXPECT_GE(unit_text.size(), 4000u);
  EXPECT_TRUE(unit_text.starts_with(" Root (Composite)\n   Item100000 (Common::String) = some text\n"));
  EXPECT_EQ(unit_text.substr(unit_text.size() - 3), "...");
}

// The lookup fails before the position changes, so a caller that catches the error must not call
// LeaveNode for the failed step.
TEST(LyxDeserializer, FailedEnterPushesNothing) {
  const UnitPtr root = Composite({{"A", DWord(5)}});
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  d->EnterNode(Named("Root"));
  EXPECT_THROW(d->EnterNode(Named("B")), Common::Error);
  EXPECT_EQ(d->GetNextKey().Name, "Root");
}

// Reads the property "kN" of kind N into `value` for each of the 17 kinds: only `accepted`
// succeeds; the others throw the type mismatch as Lyx::ModuleError and leave the variable.
template <typename T>
void CheckTypedRead(Serialization::Deserializer& d, int accepted, const T& sentinel, const T& expected) {
  // The current node must have all the properties k0 to k16: a missing one would throw a plain
  // Common::Error, which is not caught here and fails the test. `sentinel` has to differ from
  // `expected`, or a read that wrote nothing would pass for the accepted kind.
  for (int kind = 0; kind < 17; ++kind) {
    SCOPED_TRACE(kind);
    T value = sentinel;
    const std::string name = "k" + std::to_string(kind);
    try {
      d.Read(Key(name.c_str(), false), value);
      EXPECT_EQ(kind, accepted);
      EXPECT_TRUE(value == expected);
    } catch (const Lyx::ModuleError& e) {
      EXPECT_NE(kind, accepted);
      EXPECT_THAT(e, HasCode(0xfa000au));
      EXPECT_TRUE(value == sentinel);
    }
  }
}

// The number in each property name is the kind that `accepted` refers to, so the order of this
// list and the calls below belong together. No conversion takes place between kinds, not even a
// widening one: an unsigned int accepts a DWord (k6) but neither a Byte (k2) nor a Word (k4).
TEST(LyxDeserializer, TypedReadsAcceptTheirOneKind) {
  const Common::Guid guid = Common::Guid::FromBytes(std::array<uint8_t, 16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                                             13, 14, 15, 16});
  const Common::Error error(0x00fc0031u, COMMON_ERROR_LOCATION());
  const UnitPtr root = Composite({{"k0", Nil()},
                                  {"k1", Bool(true)},
                                  {"k2", Byte(200)},
                                  {"k3", Factory().CreateSByte(-3)},
                                  {"k4", Word(60000)},
                                  {"k5", SWord(-300)},
                                  {"k6", DWord(4000000000u)},
                                  {"k7", SDWord(-5)},
                                  {"k8", QWord(1ull << 63)},
                                  {"k9", SQWord(-6)},
                                  {"k10", Double(2.5)},
                                  {"k11", Blob({1, 2, 3})},
                                  {"k12", Guid(guid)},
                                  {"k13", Factory().CreateString(Common::String(u"te\0xt", 5))},
                                  {"k14", Err(error)},
                                  {"k15", Array({})},
                                  {"k16", Composite({})}});
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  d->EnterNode(Named("Root"));
  CheckTypedRead<bool>(*d, 1, false, true);
  CheckTypedRead<unsigned char>(*d, 2, 1, 200);
  CheckTypedRead<Common::Guid>(*d, 12, Common::Guid(), guid);
  CheckTypedRead<Common::String>(*d, 13, u"old", Common::String(u"te\0xt", 5));
  CheckTypedRead<unsigned int>(*d, 6, 1, 4000000000u);
  CheckTypedRead<double>(*d, 10, 1.0, 2.5);
  CheckTypedRead<unsigned long long>(*d, 8, 1, 1ull << 63);
  CheckTypedRead<int>(*d, 7, 1, -5);
  CheckTypedRead<long long>(*d, 9, 1, -6);
  // The same unit as for Common::String, which keeps all five characters; the narrow string ends
  // at the embedded zero, so "te" is left of "te\0xt".
  CheckTypedRead<std::string>(*d, 13, "old", "te");
  CheckTypedRead<short>(*d, 5, 1, -300);
  CheckTypedRead<unsigned short>(*d, 4, 1, 60000);
  CheckTypedRead<std::vector<unsigned char>>(*d, 11, {9}, {1, 2, 3});
  // Errors share the chain.
  for (int kind = 0; kind < 17; ++kind) {
    SCOPED_TRACE(kind);
    const Common::Error old(0x0fff0005u, COMMON_ERROR_LOCATION());
    // The copy shares its head with `old`, so equal heads after a refused read show that the
    // variable was not touched.
    Common::Error value = old;
    const std::string name = "k" + std::to_string(kind);
    try {
      d->Read(Key(name.c_str(), false), value);
      EXPECT_EQ(kind, 14);
      EXPECT_EQ(value.GetCode(), 0x00fc0031u);
    } catch (const Lyx::ModuleError& e) {
      EXPECT_NE(kind, 14);
      EXPECT_EQ(value.GetHead(), old.GetHead());
    }
  }
  // Shared blobs get a new array of their own.
  for (int kind = 0; kind < 17; ++kind) {
    SCOPED_TRACE(kind);
    Serialization::SharedBlob value;
    value.Size = 99;
    const std::string name = "k" + std::to_string(kind);
    try {
      d->Read(Key(name.c_str(), false), value);
      EXPECT_EQ(kind, 11);
      ASSERT_EQ(value.Size, 3u);
      EXPECT_EQ(value.Data[2], 3);
      // A count of 1 shows that the reader is the sole owner of the array, so changing it cannot
      // reach the unit in the tree.
      EXPECT_EQ(value.Data.use_count(), 1);
    } catch (const Lyx::ModuleError&) {
      EXPECT_NE(kind, 11);
      EXPECT_EQ(value.Size, 99u);
    }
  }
}

// An empty blob replaces what the variable held before by a null array and size 0, not by an array
// of length zero. Code that reads shared blobs must expect the null pointer.
TEST(LyxDeserializer, EmptyBlobReadsAsNullArray) {
  const UnitPtr root = Blob({});
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  Serialization::SharedBlob value;
  value.Data.reset(new unsigned char[1]);
  value.Size = 1;
  d->Read(Named(""), value);
  EXPECT_EQ(value.Data, nullptr);
  EXPECT_EQ(value.Size, 0u);
}

// Both keys are built before the counter starts, and one read goes first because the table made on
// first use allocates. The 200-character name is longer than common small-string buffers, so a
// lookup that copied the name into a std::string would show up in the count.
TEST(LyxDeserializer, NumericReadAllocatesNothingForAnyKeyLength) {
  const std::string long_name(200, 'n');
  const UnitPtr root = Composite({{"A", DWord(1)}, {long_name.c_str(), DWord(2)}});
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  d->EnterNode(Named("Root"));
  const Key short_key("A", false);
  const Key long_key(long_name.c_str(), false);
  unsigned int a = 0;
  unsigned int b = 0;
  d->Read(short_key, a);  // builds the step table
  TestSupport::AllocationCounter counter;
  d->Read(short_key, a);
  d->Read(long_key, b);
  EXPECT_EQ(counter.Count(), 0u);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
}

// ReadUnit builds the copy with the factory given to the deserializer, and the caller owns the
// result. Comparing the binary form of the tree before and after shows that the source is left as
// it was. A unit marked "IsEmpty" becomes a null holder, whether the holder is unique or shared.
TEST(LyxDeserializer, ReadUnitCopiesWithItsFactoryOrYieldsNullForEmpty) {
  const UnitPtr root = Composite({{"U", With(Composite({{"V", DWord(3)}}), "Own", Str(u"o"))},
                                  {"E", Flag(Nil(), "IsEmpty")}});
  Lyx::ByteArray before;
  Lyx::Util::UnitToBinary(*root, before);
  CountingFactory factory;
  std::unique_ptr<Serialization::Deserializer> d = Lyx::Serialization::CreateDeserializer(root.get(), 0, factory);
  Lyx::Serialization::LyxAwareDeserializer& aware = Aware(*d);
  EXPECT_EQ(&aware.GetUnitFactory(), &factory);
  d->EnterNode(Named("Root"));
  d->EnterNode(Named("U"));
  UnitPtr holder = DWord(1);
  aware.ReadUnit(Named(""), holder);
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*holder, *With(Composite({{"V", DWord(3)}}), "Own", Str(u"o"))));
  // The composite, its property, the dword, the trait and its string.
  EXPECT_EQ(factory.Makes(), 5u);
  // E is a property of the root and would not be found from inside U.
  d->LeaveNode(Named("U"));
  std::shared_ptr<const Lyx::View::Unit> shared = std::shared_ptr<const Lyx::View::Unit>(DWord(2));
  aware.ReadUnit(Named("E"), shared);
  EXPECT_EQ(shared, nullptr);
  aware.ReadUnit(Named("E"), holder);
  EXPECT_EQ(holder, nullptr);
  Lyx::ByteArray after;
  Lyx::Util::UnitToBinary(*root, after);
  EXPECT_EQ(after, before);
}

// The unit as it stands in the tree, no copy made; null for a unit marked "IsEmpty"; a
// missing one fails as a read does.
TEST(LyxDeserializer, PeekUnitGivesTheTreesOwnUnit) {
  const UnitPtr root = Composite({{"U", Composite({{"V", DWord(3)}})}, {"E", Flag(Nil(), "IsEmpty")}});
  CountingFactory factory;
  std::unique_ptr<Serialization::Deserializer> d = Lyx::Serialization::CreateDeserializer(root.get(), 0, factory);
  Lyx::Serialization::LyxAwareDeserializer& aware = Aware(*d);
  d->EnterNode(Named("Root"));
  // Pointers are compared, not contents: the result belongs to the tree and lives no longer than
  // the tree does.
  EXPECT_EQ(aware.PeekUnit(Named("U")), &Lyx::Util::GetProperty(*root, Lyx::StaticName("U")).GetValue());
  EXPECT_EQ(aware.PeekUnit(Named("E")), nullptr);
  EXPECT_THROW(aware.PeekUnit(Named("Missing")), Common::Error);
  d->EnterNode(Named("U"));
  EXPECT_EQ(aware.PeekUnit(Named("")), &Lyx::Util::GetProperty(*root, Lyx::StaticName("U")).GetValue());
  EXPECT_EQ(factory.Makes(), 0u);
}

// Copying this tree takes three makes: the composite, its property and the number. The loop lets
// each of them fail in turn. The holder is replaced after the copy is complete, so it still has
// its old unit after a failure at any of the three. A larger tree would need a higher bound.
TEST(LyxDeserializer, FailedCopyLeavesTheHolder) {
  const UnitPtr root = Composite({{"V", DWord(3)}});
  for (uint64_t fail_at = 1; fail_at <= 3; ++fail_at) {
    SCOPED_TRACE(fail_at);
    CountingFactory factory(fail_at);
    std::unique_ptr<Serialization::Deserializer> d = Lyx::Serialization::CreateDeserializer(root.get(), 0, factory);
    UnitPtr holder = DWord(1);
    Lyx::Serialization::LyxAwareDeserializer& aware = Aware(*d);
    EXPECT_THROW(aware.ReadUnit(Named(""), holder), Common::Error);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*holder, *DWord(1)));
  }
}

// An unknown name, the serializer's counterpart and a null name are all answered with null rather
// than with an exception.
TEST(LyxDeserializer, DynamicCastAnswersOnlyItsInterface) {
  const UnitPtr root = Nil();
  std::unique_ptr<Serialization::Deserializer> d = Over(root.get());
  EXPECT_NE(d->DynamicCast("PN3Lyx13Serialization20LyxAwareDeserializerE"), nullptr);
  EXPECT_EQ(d->DynamicCast("PN3Lyx13Serialization18LyxAwareSerializerE"), nullptr);
  EXPECT_EQ(d->DynamicCast(nullptr), nullptr);
}

// A sample with content in its fields, for round trips and as old content to be overwritten.
// Several numbers lie beyond narrower types, so a lost width would show: 4000000000 does not fit a
// signed 32-bit integer, and 1ull << 60 and -(1ll << 40) need 64 bits. Title and Label each hold a
// character outside ASCII.
LyxDeserializerFuzz::Sample FullSample() {
  LyxDeserializerFuzz::Sample s;
  s.Flag = true;
  s.Small = 7;
  s.Id = Common::Guid::FromBytes(std::array<uint8_t, 16>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6});
  s.Title = u"T\u00e9";
  s.Count = 4000000000u;
  s.Ratio = -0.25;
  s.Big = 1ull << 60;
  s.Delta = -9;
  s.Offset = -(1ll << 40);
  s.Label = "l\xC3\xA4";
  s.Tiny = -2;
  s.Port = 443;
  s.Bytes = {0, 255};
  s.State = LyxDeserializerFuzz::Mode::kBusy;
  s.Values = {3, -4};
  s.Names = {{"a", 1}, {"b", 2}};
  s.Limit = Core::Optional<uint32_t>(10);
  s.Child = Core::Optional<LyxDeserializerFuzz::Inner>({u"c", 2});
  s.Items = {{u"i1", 1}, {u"i2", 2}};
  s.Pointer = {5, {u"p", 3}};
  s.Shape = {u"Circle", {u"s", 4}};
  s.Extra = With(Composite({{"X", DWord(1)}}), "Tag", Nil());
  return s;
}

// Compares field by field, so that a failure points to the field that differs.
void ExpectSameSample(const LyxDeserializerFuzz::Sample& a, const LyxDeserializerFuzz::Sample& b) {
  EXPECT_EQ(a.Flag, b.Flag);
  EXPECT_EQ(a.Small, b.Small);
  EXPECT_TRUE(a.Id == b.Id);
  EXPECT_EQ(a.Title, b.Title);
  EXPECT_EQ(a.Count, b.Count);
  EXPECT_EQ(a.Ratio, b.Ratio);
  EXPECT_EQ(a.Big, b.Big);
  EXPECT_EQ(a.Delta, b.Delta);
  EXPECT_EQ(a.Offset, b.Offset);
  EXPECT_EQ(a.Label, b.Label);
  EXPECT_EQ(a.Tiny, b.Tiny);
  EXPECT_EQ(a.Port, b.Port);
  EXPECT_EQ(a.Bytes, b.Bytes);
  EXPECT_EQ(a.State, b.State);
  EXPECT_EQ(a.Values, b.Values);
  EXPECT_EQ(a.Names, b.Names);
  EXPECT_TRUE(a.Limit == b.Limit);
  EXPECT_TRUE(a.Child == b.Child);
  EXPECT_TRUE(a.Items == b.Items);
  EXPECT_EQ(a.Pointer.Mark, b.Pointer.Mark);
  EXPECT_TRUE(a.Pointer.Value == b.Pointer.Value);
  EXPECT_EQ(a.Shape.ClassId, b.Shape.ClassId);
  EXPECT_TRUE(a.Shape.Object == b.Shape.Object);
  // Both units must be null or both set before they are dereferenced below. The ASSERT leaves this
  // helper and not the calling test, which goes on.
  ASSERT_EQ(a.Extra == nullptr, b.Extra == nullptr);
  if (a.Extra != nullptr) {
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*a.Extra, *b.Extra));
  }
}

// The result is compared twice, by field and with the sample's own equality. The versions are then
// read by hand: the child's is found after the steps Child, optional_type and value, and is 7
// although the root's is 1.
TEST(LyxDeserializer, RoundTripOfEveryForm) {
  const LyxDeserializerFuzz::Sample written = FullSample();
  const UnitPtr unit = Lyx::Serialization::SerializeToUnit(written, Factory());
  ASSERT_NE(unit, nullptr);
  LyxDeserializerFuzz::Sample read;
  Lyx::Serialization::DeserializeFromUnit(*unit, read, Factory());
  ExpectSameSample(read, written);
  EXPECT_TRUE(read == written);
  // The root's and the module-7 child's versions, as a reader finds them.
  std::unique_ptr<Serialization::Deserializer> d = Over(unit.get());
  d->EnterNode(Named("Root"));
  EXPECT_EQ(d->GetSubjectVersion(), 1u);
  d->EnterNode(Named("Child"));
  d->EnterNode(Named("optional_type"));
  d->EnterNode(Named("value"));
  EXPECT_EQ(d->GetSubjectVersion(), 7u);
}

TEST(LyxDeserializer, RoundTripOfTheErrorAndSharedBlobSlots) {
  const Common::Error error(0x00fc0031u, u"disk full", COMMON_ERROR_LOCATION());
  Serialization::SharedBlob blob;
  // The array has four bytes but Size says three, so the fourth must not be written. Size and not
  // the allocation decides what is stored.
  blob.Data.reset(new unsigned char[4]{1, 2, 3, 4});
  blob.Size = 3;
  UnitPtr unit;
  {
    std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Factory(), unit);
    // Declared after the serializer, so the scope is closed before the serializer is destroyed.
    // The unit is used once both are gone.
    Serialization::ObjectScope root(*s, Named("Root"));
    s->Write(Named("Failure"), error);
    s->Write(Named("Shared"), blob);
  }
  std::unique_ptr<Serialization::Deserializer> d = Over(unit.get());
  Serialization::DeserializationScope root(*d, Named("Root"));
  Common::Error failure;
  d->Read(Named("Failure"), failure);
  EXPECT_EQ(failure.GetCode(), 0x00fc0031u);
  EXPECT_EQ(failure.GetText(), u"disk full");
  Serialization::SharedBlob shared;
  d->Read(Named("Shared"), shared);
  ASSERT_EQ(shared.Size, 3u);
  EXPECT_EQ(std::vector<unsigned char>(shared.Data.get(), shared.Data.get() + 3), (std::vector<unsigned char>{1, 2, 3}));
}

// Reading into a filled sample must replace and not append: without clearing, Values would still
// begin with 3 and -4. Null optionals and a null unit likewise overwrite what was there.
TEST(LyxDeserializer, RoundTripOfEmptyFormsReplacesOldContent) {
  LyxDeserializerFuzz::Sample empty;
  const UnitPtr unit = Lyx::Serialization::SerializeToUnit(empty, Factory());
  LyxDeserializerFuzz::Sample read = FullSample();
  Lyx::Serialization::DeserializeFromUnit(*unit, read, Factory());
  EXPECT_TRUE(read.Values.empty());
  EXPECT_TRUE(read.Names.empty());
  EXPECT_TRUE(read.Items.empty());
  EXPECT_TRUE(read.Limit.IsNull);
  EXPECT_TRUE(read.Child.IsNull);
  EXPECT_EQ(read.Extra, nullptr);
  EXPECT_EQ(read.Count, 0u);
}

// DeserializeFromUnit is more lenient than a direct Read. A missing property, and one of the wrong
// kind such as Title stored as a DWord, leave the field as it was instead of throwing to the
// caller. The target's previous content therefore shows through and serves as the default.
TEST(LyxDeserializer, MissingFieldsKeepTheirValues) {
  const UnitPtr unit = With(Composite({{"Count", DWord(3)}, {"Title", DWord(1)}}), "Version", QWord(1));
  LyxDeserializerFuzz::Sample read = FullSample();
  Lyx::Serialization::DeserializeFromUnit(*unit, read, Factory());
  EXPECT_EQ(read.Count, 3u);
  // A field of another kind keeps its value too.
  EXPECT_EQ(read.Title, u"T\u00e9");
  LyxDeserializerFuzz::Sample expected = FullSample();
  expected.Count = 3;
  ExpectSameSample(read, expected);
}

// Each thread has its own deserializer, since the position in the tree is state of that object;
// the unit is shared and merely read. What the threads have in common beyond it is the step table
// built on first use.
TEST(LyxDeserializerConcurrency, FirstUseOfTheTableBySixteenThreads) {
  const UnitPtr unit = Lyx::Serialization::SerializeToUnit(FullSample(), Factory());
  std::vector<std::thread> threads;
  // Sized before any thread starts, so no element moves while the threads run. Each writes its own
  // element, with `i` captured by value, and the results are read after all joins.
  std::vector<unsigned int> counts(16, 0);
  for (size_t i = 0; i < counts.size(); ++i) {
    threads.emplace_back([&unit, &counts, i] {
      std::unique_ptr<Serialization::Deserializer> d = Over(unit.get());
      d->EnterNode(Named("Root"));
      d->EnterNode(Named("Items"));
      d->EnterNode(Named("list"));
      // Entering "item" goes into the first element, whose Level is 1 in FullSample.
      d->EnterNode(Named("item"));
      d->Read(Named("Level"), counts[i]);
    });
  }
  for (std::thread& t : threads) t.join();
  for (const unsigned int count : counts) EXPECT_EQ(count, 1u);
}

}  // namespace
