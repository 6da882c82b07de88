// Cluster objects and their resources read from units, and the cluster patterns.
#include "enterprise/managers/clusters/common/impl/resource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/common/guid.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_match.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

// Checks how cluster and resource views read units, and how cluster keys and search patterns are
// built. The tests assemble small unit trees in memory, hand their raw pointers to the view
// handles and keep the owning pointer in a local for as long as the handle is used. Readers that
// visit several entries report through a processor, whose return value decides whether the visit
// goes on. Built units are compared as whole trees, and the last test runs a built pattern through
// the matcher to show what it selects.
Common::Guid Id(const char* text) {
  Common::Guid id;
  EXPECT_TRUE(id.Parse(text));
  return id;
}

// The comparison yields just a yes or no, so both trees are printed on a mismatch to show where
// they differ.
void ExpectUnit(const Lyx::View::Unit& actual, const UnitPtr& expected) {
  EXPECT_TRUE(Lyx::Util::UnitsEqual(actual, *expected))
      << "unit:\n" << ConvertToUtf8(Lyx::Util::ToString(actual)) << "expected:\n"
      << ConvertToUtf8(Lyx::Util::ToString(*expected));
}

// A cluster of the given type whose key and type are whole.
UnitPtr ClusterWith(UnitPtr resources) {
  // The type ID stands both in the key and in ClusterType. Both parts are needed: GetKey throws
  // when either is missing, as the table of required entries below shows.
  return Composite(Prop("Key", Composite(Prop("ClusterID", Str(u"C-1")), Prop("ClusterTypeID", Str(u"T-1")),
                                         Prop("IsAggregated", Bool(false)))),
                   Prop("ClusterType", Composite(Prop("ClusterTypeID", Str(u"T-1")),
                                                 Prop("ClusterTypeName", Str(u"Type one")))),
                   Prop("Resources", std::move(resources)));
}

// Records the "ResourceType" of each resource; stops at `stop_at` (1-based; 0 never).
class TypeRecorder final : public Lyx::ItemProcessor<const ClusterManager::View::Resource> {
 public:
  // Zero works as "never stop" because Process compares after adding an entry, when the count is
  // already at least 1.
  explicit TypeRecorder(size_t stop_at = 0) : stop_at_(stop_at) {}
  bool Process(const ClusterManager::View::Resource& resource) override {
    // Recording comes before the stop test, so the resource that ends the visit is in the list
    // too: with a stop at 2, two types are kept. A missing or non-text type throws here, and
    // nothing is recorded for it.
    types.push_back(ClusterManager::GetResourceType(resource));
    return types.size() == stop_at_;
  }
  std::vector<Common::String> types;

 private:
  size_t stop_at_;
};

TEST(ClusterView, ReadsTheKeyTheTypeAndTheResourcesInKeyOrder) {
  // The keys go in as r-b, r-a, r-c and are visited as r-a, r-b, r-c, hence Virtual Machine, Disk,
  // Network. That differs from the order of insertion and from the alphabetical order of the
  // types, so neither could pass by accident.
  const UnitPtr object = ClusterWith(Composite(Prop("r-b", Composite(Prop("ResourceType", Str(u"Disk")))),
                                               Prop("r-a", Composite(Prop("ResourceType", Str(u"Virtual Machine")))),
                                               Prop("r-c", Composite(Prop("ResourceType", Str(u"Network"))))));
  const ClusterManager::View::Cluster cluster(object.get());
  const ClusterManager::ClusterType type = cluster.GetClusterType();
  EXPECT_EQ(type.GetID(), u"T-1");
  EXPECT_EQ(type.Name, u"Type one");
  const ClusterManager::ClusterKey key = cluster.GetKey();
  EXPECT_EQ(key.GetID(), u"C-1");
  EXPECT_EQ(key.ClusterTypeID, u"T-1");
  // This helper takes the whole object, not its key, and picks the entry by name.
  EXPECT_EQ(ClusterManager::GetKeyText(*object, u"ClusterTypeID"), u"T-1");

  TypeRecorder all;
  cluster.ForEachResource(all);
  EXPECT_THAT(all.types, ::testing::ElementsAre(u"Virtual Machine", u"Disk", u"Network"));
  // A processor that answers true for the second resource gets no third.
  TypeRecorder two(2);
  cluster.ForEachResource(two);
  EXPECT_THAT(two.types, ::testing::ElementsAre(u"Virtual Machine", u"Disk"));
  TypeRecorder none;
  // An empty Resources composite is valid and leads to no call. Leaving Resources out altogether
  // is an error, 0xfa000d in the table further down.
  const UnitPtr empty = ClusterWith(Composite());
  ClusterManager::View::Cluster(empty.get()).ForEachResource(none);
  EXPECT_TRUE(none.types.empty());
}

// Runs the same four values through two readers, the cluster's LocalNodeId and the resource's
// OwnerNode, which must agree. A value of the wrong kind counts as absent here, whereas a required
// entry of the wrong kind throws.
TEST(ClusterView, TheOptionalNodesAreAbsentUnlessText) {
  struct Case {
    const char* name;
    std::function<UnitPtr()> value;  // null: no property
    bool present;
    // The text expected in Value; it is empty for the absent cases as well.
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {"missing", nullptr, false, u""},
      {"a number", [] { return DWord(7); }, false, u""},
      {"empty text", [] { return Str(u""); }, true, u""},
      {"text", [] { return Str(u"node-2"); }, true, u"node-2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnitPtr object = ClusterWith(Composite());
    UnitPtr resource = Composite(Prop("ResourceType", Str(u"Virtual Machine")));
    // The maker is called once for each object, so the cluster and the resource each get a unit of
    // their own.
    if (c.value) {
      CompositeOf(*object).Set(Factory().CreateProperty("LocalNodeId", c.value()));
      CompositeOf(*resource).Set(Factory().CreateProperty("OwnerNode", c.value()));
    }
    const ClusterManager::OptionalText local = ClusterManager::View::Cluster(object.get()).GetLocalNodeId();
    const ClusterManager::OptionalText owner = ClusterManager::GetOwnerNode(ClusterManager::View::Resource(resource.get()));
    // IsEmpty has to be checked besides Value: a missing node and an empty text both give an empty
    // Value, and IsEmpty alone tells them apart.
    EXPECT_EQ(local.IsEmpty(), !c.present);
    EXPECT_EQ(local.Value, c.text);
    EXPECT_EQ(owner.IsEmpty(), !c.present);
    EXPECT_EQ(owner.Value, c.text);
  }
  // They still refuse to look into a unit that is no composite.
  const UnitPtr text = Str(u"not a cluster");
  // Being optional covers the property, not the shape of the object around it: a text unit in
  // place of the cluster gives 0xfa000a.
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)ClusterManager::View::Cluster(text.get()).GetLocalNodeId(); }),
              HasCode(0xfa000au));
}

TEST(ClusterView, RequiredEntriesThrowTheObjectModelsErrors) {
  struct Case {
    const char* name;
    std::function<UnitPtr()> object;
    std::function<void(const Lyx::View::Unit&)> read;
    uint32_t code;
  };
  // GetKey reads ClusterType before Key. The cases without a type name or type ID have no Key
  // either, yet they expect 0xfa0020 for the inner entry and not 0xfa000d for the absent Key.
  const auto key_of = [](const Lyx::View::Unit& o) { (void)ClusterManager::View::Cluster(&o).GetKey(); };
  // The resource's type is read inside the recorder, so the type errors start in the processor and
  // must come out through ForEachResource unchanged.
  const auto resources_of = [](const Lyx::View::Unit& o) {
    TypeRecorder recorder;
    ClusterManager::View::Cluster(&o).ForEachResource(recorder);
  };
  // Three codes recur: 0xfa000d for a missing Key, ClusterType or Resources, 0xfa0020 for a
  // missing entry inside one of them, and 0xfa000a for an entry that is there but is no text.
  const std::vector<Case> cases = {
      {"no Resources", [] { return Composite(); }, resources_of, 0xfa000d},
      {"no ClusterType", [] { return Composite(Prop("Key", Composite(Prop("ClusterID", Str(u"C"))))); }, key_of,
       0xfa000d},
      {"no Key",
       [] { return Composite(Prop("ClusterType", Composite(Prop("ClusterTypeID", Str(u"T")),
                                                           Prop("ClusterTypeName", Str(u"N"))))); },
       key_of, 0xfa000d},
      {"no ClusterTypeName",
       [] { return Composite(Prop("ClusterType", Composite(Prop("ClusterTypeID", Str(u"T"))))); }, key_of, 0xfa0020},
      {"no ClusterTypeID",
       [] { return Composite(Prop("ClusterType", Composite(Prop("ClusterTypeName", Str(u"N"))))); }, key_of,
       0xfa0020},
      {"no ClusterID",
       [] {
         // The key is present but empty and the type is whole, so the missing ClusterID is the one
         // thing left to fail on.
         return Composite(Prop("Key", Composite()), Prop("ClusterType", Composite(Prop("ClusterTypeID", Str(u"T")),
                                                                                 Prop("ClusterTypeName", Str(u"N")))));
       },
       key_of, 0xfa0020},
      {"a numeric ClusterID",
       [] {
         return Composite(Prop("Key", Composite(Prop("ClusterID", DWord(4)))),
                          Prop("ClusterType", Composite(Prop("ClusterTypeID", Str(u"T")),
                                                        Prop("ClusterTypeName", Str(u"N")))));
       },
       key_of, 0xfa000a},
      {"a resource without ResourceType", [] { return ClusterWith(Composite(Prop("r", Composite()))); },
       resources_of, 0xfa0020},
      {"a resource whose type is a GUID",
       [] { return ClusterWith(Composite(Prop("r", Composite(Prop("ResourceType", Guid(Common::Guid())))))); },
       resources_of, 0xfa000a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built outside the checked call, so that an error from making the unit can't pass for the
    // expected one.
    const UnitPtr object = c.object();
    EXPECT_THAT(ExpectThrows<Common::Error>([&] { c.read(*object); }), HasCode(c.code));
  }
}

// Collects the names of the properties it is handed.
class NameRecorder final : public Lyx::ItemProcessor<const Lyx::View::Property> {
 public:
  // Answering false keeps the visit going, so every property handed over is recorded.
  bool Process(const Lyx::View::Property& property) override {
    names.emplace_back(property.GetName().GetText());
    return false;
  }
  std::vector<std::string> names;
};

TEST(ClusterResource, PrivatePropertiesAndTheFinderOfOneOfThem) {
  // Names that differ in letter case alone are separate properties. They come back as Other, VmID,
  // vmid although added in the reverse order, because capitals sort before small letters.
  const UnitPtr resource = Composite(
      Prop("ResourceType", Str(u"Virtual Machine")),
      Prop("ResourcePrivateProperties", Composite(Prop("vmid", Str(u"lower")), Prop("VmID", Str(u"upper")),
                                                  Prop("Other", DWord(3)))));
  const ClusterManager::View::Resource handle(resource.get());
  NameRecorder names;
  ClusterManager::ProcessPrivateProperties(handle, names);
  EXPECT_THAT(names.names, ::testing::ElementsAre("Other", "VmID", "vmid"));

  // The starting text shows whether the finder wrote through the pointer it was given. A search
  // that ignored case could have ended with "lower" from vmid instead of "upper".
  Common::String found = u"before";
  ClusterManager::View::PropertyFinder finder(u"VmID", &found);
  ClusterManager::ProcessPrivateProperties(handle, finder);
  EXPECT_EQ(found, u"upper");
  // Letter case counts; no match leaves the text alone.
  Common::String untouched = u"before";
  ClusterManager::View::PropertyFinder none(u"VMID", &untouched);
  ClusterManager::ProcessPrivateProperties(handle, none);
  EXPECT_EQ(untouched, u"before");
  // A match of another kind throws.
  Common::String number;
  // The name matches but the value is the number 3. A match is therefore not skipped for its kind;
  // the error leaves through ProcessPrivateProperties.
  ClusterManager::View::PropertyFinder other(u"Other", &number);
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { ClusterManager::ProcessPrivateProperties(handle, other); }),
              HasCode(0xfa000au));

  // Private properties that are no composite give no call; missing ones throw.
  const UnitPtr flat = Composite(Prop("ResourcePrivateProperties", Str(u"x")));
  NameRecorder flat_names;
  ClusterManager::ProcessPrivateProperties(ClusterManager::View::Resource(flat.get()), flat_names);
  EXPECT_TRUE(flat_names.names.empty());
  const UnitPtr bare = Composite();
  // A missing ResourcePrivateProperties is an error, while one of another kind, as in the unit
  // before, is passed over silently.
  EXPECT_THAT(ExpectThrows<Common::Error>([&] {
                ClusterManager::ProcessPrivateProperties(ClusterManager::View::Resource(bare.get()), flat_names);
              }),
              HasCode(0xfa0020u));
}

TEST(ClusterResource, AnEmptyHandleRefusesItsUnit) {
  // A handle made without a unit can be constructed and held; the error comes when its unit is
  // asked for.
  const ClusterManager::View::Resource empty;
  const Common::Error error = ExpectThrows<Common::Error>([&] { (void)empty.Get(); });
  EXPECT_THAT(error, HasCode(0x01BE0014u));
  EXPECT_THAT(error, TestSupport::TextIs("The cluster resource handle holds no resource."));
  // The location stored in the error is part of the expectation, line number included, so a change
  // to what the throw records shows up here.
  EXPECT_STREQ(error.GetLocation().function, "Get");
  EXPECT_EQ(error.GetLocation().line, 137u);
  const UnitPtr unit = Composite();
  // Comparing addresses proves that the handle refers to the caller's unit and holds no copy, so
  // the unit must outlive the handle.
  EXPECT_EQ(&ClusterManager::View::Resource(unit.get()).Get(), unit.get());
}

TEST(ClusterPatterns, KeysAndTypedObjects) {
  const Common::Guid host = Id("11111111-2222-3333-4444-555555555555");
  // An empty optional leaves its property out of the key, while IsAggregated is written in each
  // case. The host is dropped for an aggregated key even when one is given.
  struct Case {
    const char* name;
    ClusterManager::OptionalText cluster_id;
    ClusterManager::OptionalText type_id;
    ClusterManager::OptionalGuid host;
    bool aggregated;
    std::function<UnitPtr()> expected;
  };
  const std::vector<Case> cases = {
      {"everything, not aggregated", ClusterManager::OptionalText(u"C"), ClusterManager::OptionalText(u"T"),
       ClusterManager::OptionalGuid(host), false,
       [&] {
         return Composite(Prop("ClusterID", Str(u"C")), Prop("ClusterTypeID", Str(u"T")), Prop("HostId", Guid(host)),
                          Prop("IsAggregated", Bool(false)));
       }},
      {"aggregated drops the host", {}, {}, ClusterManager::OptionalGuid(host), true,
       [] { return Composite(Prop("IsAggregated", Bool(true))); }},
      {"nothing given", {}, {}, {}, false, [] { return Composite(Prop("IsAggregated", Bool(false))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectUnit(*ClusterManager::MakeClusterKeyUnit(c.cluster_id, c.type_id, c.host, c.aggregated, Factory()),
               c.expected());
  }
  // The given unit becomes the Key, and the type name goes on the outer composite as its Is trait,
  // not as a property.
  ExpectUnit(*ClusterManager::MakeTypedObjectUnit(u"A::B", Composite(Prop("x", DWord(1))), Factory()),
             WithTrait(Composite(Prop("Key", Composite(Prop("x", DWord(1))))), "Is", Str(u"A::B")));
}

TEST(ClusterPatterns, ClustersOfTypesKeepEachTypeOnceInOrder) {
  const Common::Guid host = Id("11111111-2222-3333-4444-555555555555");
  const std::vector<Common::String> types = {u"b", u"a", u"b"};
  // The types b, a, b come out as the list a, b: sorted, with the repeat removed. The order of the
  // caller's list thus has no effect on the pattern.
  ExpectUnit(*ClusterManager::MakeClustersOfTypesPattern(types, ClusterManager::OptionalGuid(host), false, Factory()),
             WithTrait(Composite(Prop("Key", Composite(Prop("ClusterTypeID", WithTrait(Str(u""), "ValueIn",
                                                                                       Array(Str(u"a"), Str(u"b")))),
                                                       Prop("HostId", Guid(host)), Prop("IsAggregated", Bool(false))))),
                       "Is", Str(u"ClusterManager::Cluster")));
  // With no types the ValueIn list stays in the pattern as an empty array; the condition is not
  // left out.
  ExpectUnit(*ClusterManager::MakeClustersOfTypesPattern({}, {}, true, Factory()),
             WithTrait(Composite(Prop("Key", Composite(Prop("ClusterTypeID", WithTrait(Str(u""), "ValueIn", Array())),
                                                       Prop("IsAggregated", Bool(true))))),
                       "Is", Str(u"ClusterManager::Cluster")));
  // The single-type form gives the same shape with a list of one, and it sets IsAggregated to
  // false without being asked.
  ExpectUnit(*ClusterManager::MakeClustersOfTypePattern({}, u"T-1", Factory()),
             WithTrait(Composite(Prop("Key", Composite(Prop("ClusterTypeID", WithTrait(Str(u""), "ValueIn",
                                                                                       Array(Str(u"T-1")))),
                                                       Prop("IsAggregated", Bool(false))))),
                       "Is", Str(u"ClusterManager::Cluster")));
}

TEST(ClusterPatterns, TheTypePatternSelectsOnlyUnaggregatedClustersOfTheType) {
  const UnitPtr pattern = ClusterManager::MakeClustersOfTypePattern({}, u"T-1", Factory());
  // The cluster carries a ClusterID that the pattern doesn't mention, so the first match below
  // also shows that extra properties don't prevent one.
  const auto cluster = [](const char16_t* type, bool aggregated, bool typed) {
    UnitPtr object = Composite(Prop("Key", Composite(Prop("ClusterID", Str(u"C")), Prop("ClusterTypeID", Str(type)),
                                                     Prop("IsAggregated", Bool(aggregated)))));
    return typed ? WithTrait(std::move(object), "Is", Str(u"ClusterManager::Cluster")) : std::move(object);
  };
  // This match is the baseline. Each refusal after it changes one thing: the type ID, the
  // aggregated flag, or the missing Is trait.
  EXPECT_TRUE(Lyx::MatchUnit(*cluster(u"T-1", false, true), *pattern));
  EXPECT_FALSE(Lyx::MatchUnit(*cluster(u"T-2", false, true), *pattern));
  EXPECT_FALSE(Lyx::MatchUnit(*cluster(u"T-1", true, true), *pattern));
  EXPECT_FALSE(Lyx::MatchUnit(*cluster(u"T-1", false, false), *pattern));
}

}  // namespace
