// Tests of the backup plan's target: the sets' and sources' writers and readers and the group's
// type records.
#include "enterprise/generated/backup_set_common.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/list_unit.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/enterprise/generated/is_records.h"
#include "tests/enterprise/serialize/recording_serializer.h"
#include "tests/enterprise/serialize/tree_recorder.h"

namespace {

using Vesk::Dto::BackupSet;
using Vesk::Dto::BackupSource;
using namespace SerializeTest;

std::shared_ptr<const Vesk::Qeb::Item> MakeItem(const char16_t* id, const char* type, const char16_t* name) {
  return std::make_shared<Vesk::Qeb::ReadOnlyItem>(Vesk::Qeb::ItemKey(id, type), id,
                                                   std::vector<Vesk::Qeb::ItemKey>{Vesk::Qeb::ItemKey(u"disk0", "disk")},
                                                   name, nullptr);
}

std::shared_ptr<const Lyx::View::Unit> Options(uint32_t level) {
  return std::shared_ptr<const Lyx::View::Unit>(Composite({{"Level", DWord(level)}}));
}

// Two sources, one with neither item nor options, and two exclusions, one of them null.
BackupSet Filled() {
  BackupSet set;
  set.Inclusions = {{MakeItem(u"C:", "volume", u"System"), Options(3)}, {}};
  set.Exclusions = {MakeItem(u"C:/tmp", "folder", u"tmp"), nullptr};
  return set;
}

// The unit forms, written out by hand.
UnitPtr KeyTree(const char16_t* id, const char16_t* type) {
  return With(Flag(Composite({{"ItemType", Str(type)}, {"LocalID", Str(id)}}), "PrimaryKey"), "Is",
              Str(u"Vesk::Qeb::ItemKey"));
}

UnitPtr ItemTree(const char16_t* id, const char16_t* type, const char16_t* name) {
  return With(Composite({{"ID", KeyTree(id, type)},
                         {"DisplayedName", Str(name)},
                         {"PathElement", Str(id)},
                         {"Parents", Array({{KeyTree(u"disk0", u"disk")}})},
                         {"FullPath", Str(id)}}),
              "Is", Str(u"Vesk::Qeb::Item"));
}

// What the item and unit writers give for none.
UnitPtr NullItemTree() { return Flag(Nil(), "IsEmpty"); }

UnitPtr Vector(std::initializer_list<Element> items) { return With(Array(items), "IsContainer", Str(u"vector")); }

UnitPtr SourceTree(UnitPtr item, UnitPtr options) {
  return With(With(Composite({{"Item", std::move(item)}, {"Options", std::move(options)}}), "Is",
                   Str(u"Vesk::Dto::BackupSource")),
              "Version", QWord(1));
}

UnitPtr SetTree(UnitPtr inclusions, UnitPtr exclusions) {
  return With(With(Composite({{"Inclusions", std::move(inclusions)}, {"Exclusions", std::move(exclusions)}}), "Is",
                   Str(u"Vesk::Dto::BackupSet")),
              "Version", QWord(1));
}

UnitPtr FilledTree() {
  return SetTree(Vector({{SourceTree(ItemTree(u"C:", u"volume", u"System"), Composite({{"Level", DWord(3)}}))},
                         {SourceTree(NullItemTree(), NullItemTree())}}),
                 Vector({{ItemTree(u"C:/tmp", u"folder", u"tmp")}, {NullItemTree()}}));
}

UnitPtr Written(const BackupSet& set) { return Lyx::Serialization::SerializeToUnit(set, Lyx::GetDefaultUnitFactory()); }

TEST(BackupSetWriter, GivesTheTreesOfAnEmptyAndAFilledSet) {
  const struct {
    const char* name;
    BackupSet set;
    UnitPtr (*expected)();
  } cases[] = {
      {"empty", BackupSet{}, [] { return SetTree(Vector({}), Vector({})); }},
      {"filled", Filled(), &FilledTree},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitPtr written = Written(c.set);
    const UnitPtr expected = c.expected();
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*written, *expected))
        << "got\n" << Printed(written.get()) << "expected\n" << Printed(expected.get());
  }
}

// Over the plain interfaces an absent unit is "is_empty" alone; a null item still has its
// "Item" object and a source without options its "Options" object.
TEST(BackupSetWriter, NullItemsAndOptionsKeepTheirObjects) {
  BackupSet set;
  set.Inclusions.resize(2);
  set.Exclusions.resize(1);
  TreeSerializer s;
  s << set;
  EXPECT_EQ(s.Tree(),
            "Inclusions{vector{item^1<Vesk::Dto::BackupSource>{Item{is_empty:bool=1} Options{is_empty:bool=1}} "
            "item^1<Vesk::Dto::BackupSource>{Item{is_empty:bool=1} Options{is_empty:bool=1}}}} "
            "Exclusions{vector{item{is_empty:bool=1}}}");
  EXPECT_EQ(s.Depth(), 0);
}

TEST(BackupSetWriter, AContainerAwareSerializerGetsEachVectorOnce) {
  BackupSet set;
  set.Inclusions.resize(2);
  set.Exclusions.resize(2);
  TreeSerializer s(true);
  s << set;
  EXPECT_EQ(s.Tree(),
            "Inclusions:vector{item{Item{is_empty:bool=1} Options{is_empty:bool=1}} "
            "item{Item{is_empty:bool=1} Options{is_empty:bool=1}}} "
            "Exclusions:vector{item{is_empty:bool=1} item{is_empty:bool=1}}");
}

// The flag word around each "item": the included sources ask for module 1, the excluded items
// for nothing.
TEST(BackupSetWriter, FlagsOfTheItems) {
  const struct {
    uint64_t word;
    std::vector<std::string> calls;
  } cases[] = {
      {0,
       {"BeginObject Inclusions", "BeginObject vector", "SetFlags 1", "BeginObject item", "BeginObject Item",
        "Write is_empty bool true", "EndObject Item", "BeginObject Options", "Write is_empty bool true",
        "EndObject Options", "EndObject item", "SetFlags 0", "EndObject vector", "EndObject Inclusions",
        "BeginObject Exclusions", "BeginObject vector", "BeginObject item", "Write is_empty bool true",
        "EndObject item", "EndObject vector", "EndObject Exclusions"}},
      {1,
       {"BeginObject Inclusions", "BeginObject vector", "BeginObject item", "BeginObject Item",
        "Write is_empty bool true", "EndObject Item", "BeginObject Options", "Write is_empty bool true",
        "EndObject Options", "EndObject item", "EndObject vector", "EndObject Inclusions", "BeginObject Exclusions",
        "BeginObject vector", "BeginObject item", "Write is_empty bool true", "EndObject item", "EndObject vector",
        "EndObject Exclusions"}},
      {57,
       {"BeginObject Inclusions", "BeginObject vector", "SetFlags 1", "BeginObject item", "BeginObject Item",
        "Write is_empty bool true", "EndObject Item", "BeginObject Options", "Write is_empty bool true",
        "EndObject Options", "EndObject item", "SetFlags 57", "EndObject vector", "EndObject Inclusions",
        "BeginObject Exclusions", "BeginObject vector", "BeginObject item", "Write is_empty bool true",
        "EndObject item", "EndObject vector", "EndObject Exclusions"}},
  };
  BackupSet set;
  set.Inclusions.resize(1);
  set.Exclusions.resize(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    RecordingSerializer s;
    s.SetFlags(c.word);
    s.calls.clear();
    s << set;
    std::vector<std::string> calls;
    for (const std::string& call : s.calls) {
      if (call != "GetFlags") calls.push_back(call);
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(s.GetFlags(), c.word);
  }
}

// Under a word of 1 the included sources' keys carry no flags of their own.
TEST(BackupSetWriter, UnderAWordOfOneTheSourcesKeysCarryNoFlags) {
  BackupSet set;
  set.Inclusions.resize(1);
  TreeSerializer s;
  s.SetFlags(1);
  s << set;
  EXPECT_EQ(s.Tree(),
            "Inclusions{vector{item<Vesk::Dto::BackupSource>{Item{is_empty:bool=1} Options{is_empty:bool=1}}}} "
            "Exclusions{vector{}}");
}

// A serializer that fails at any call leaves no object open and the flag word as it was; a
// failing end of an object is dropped by its scope, any other failure passes through.
TEST(BackupSetWriter, AFailureAtAnyCallLeavesNoObjectOpen) {
  BackupSet set;
  set.Inclusions.resize(2);
  set.Exclusions.resize(2);
  TreeSerializer count;
  count << set;
  // 30 calls; those that end an object: both sources' "Item", "Options" and "item", the
  // inclusions' "vector" and field, both excluded "item"s, the exclusions' "vector" and field.
  ASSERT_EQ(count.Calls(), 30);
  const std::set<int> failing = {6, 9, 10, 14, 17, 18, 19, 20, 25, 28, 29, 30};
  for (int at = 1; at <= count.Calls(); ++at) {
    SCOPED_TRACE(at);
    TreeSerializer s(false, at);
    bool thrown = false;
    try {
      s << set;
    } catch (const Common::Error& e) {
      thrown = true;
      EXPECT_EQ(e.GetCode(), kRecorderFailure);
    }
    EXPECT_EQ(thrown, failing.count(at) == 0);
    EXPECT_EQ(s.Depth(), 0);
    EXPECT_EQ(s.GetFlags(), 0u);
  }
}

TEST(BackupSetRecords, AreBuiltInOrderAndHoldTheirNames) {
  const char* const names[] = {"Vesk::Dto::ProtectionSource", "Vesk::Dto::BackupSource",
                               "Vesk::Dto::ProtectionSetOptions", "Vesk::Dto::ProtectionSet", "Vesk::Dto::BackupSet"};
  const std::span<const Serialization::MetaInfo> records = Vesk::Dto::BackupSetTypeRecords();
  ExpectIsRecords(records, "", names);
  EXPECT_EQ(&Serialization::GetMetaInfo<BackupSet>(), &records[4]);
  EXPECT_EQ(&Serialization::GetMetaInfo<BackupSource>(), &records[1]);
}

// What a set that held `Held()` is after reading a hand-written tree.
BackupSet Held() {
  BackupSet set;
  set.Inclusions = {{MakeItem(u"old", "volume", u"Old"), Options(9)}};
  set.Exclusions = {MakeItem(u"oldx", "folder", u"OldX")};
  return set;
}

TEST(BackupSetReader, EdgeCases) {
  const auto source = [](const char16_t* id, uint32_t level) {
    return BackupSource{MakeItem(id, "volume", u"N"), Options(level)};
  };
  const auto source_tree = [](const char16_t* id, uint32_t level) {
    return SourceTree(ItemTree(id, u"volume", u"N"), Composite({{"Level", DWord(level)}}));
  };
  const struct {
    const char* name;
    std::function<UnitPtr()> tree;
    BackupSet expected;
  } cases[] = {
      {"filled", &FilledTree, Filled()},
      {"empty vectors", [] { return SetTree(Vector({}), Vector({})); }, BackupSet{}},
      {"no Exclusions: kept, Inclusions replaced",
       [&] { return With(Composite({{"Inclusions", Vector({{source_tree(u"D:", 1)}})}}), "Is", Str(u"x")); },
       BackupSet{{source(u"D:", 1)}, Held().Exclusions}},
      {"no Inclusions: kept, Exclusions replaced",
       [] { return Composite({{"Exclusions", Vector({{NullItemTree()}})}}); }, BackupSet{Held().Inclusions, {nullptr}}},
      {"Inclusions without its vector: kept",
       [] { return Composite({{"Inclusions", Composite({})}, {"Exclusions", Vector({})}}); },
       BackupSet{Held().Inclusions, {}}},
      {"a source without Options: its Options stay null",
       [] {
         return Composite({{"Inclusions", Vector({{Composite({{"Item", ItemTree(u"E:", u"volume", u"N")}})}})}});
       },
       BackupSet{{{MakeItem(u"E:", "volume", u"N"), nullptr}}, Held().Exclusions}},
      {"a source without Item: its Item stays null",
       [] { return Composite({{"Inclusions", Vector({{Composite({{"Options", Composite({{"Level", DWord(4)}})}})}})}}); },
       BackupSet{{{nullptr, Options(4)}}, Held().Exclusions}},
      {"a null item: null", [] { return Composite({{"Inclusions", Vector({{SourceTree(NullItemTree(), DWord(7))}})}}); },
       BackupSet{{{nullptr, std::shared_ptr<const Lyx::View::Unit>(DWord(7))}}, Held().Exclusions}},
      {"a source that is no object: a default source, the next one read",
       [&] { return Composite({{"Inclusions", Vector({{source_tree(u"F:", 1)}, {DWord(0)}, {source_tree(u"G:", 2)}})}}); },
       BackupSet{{source(u"F:", 1), {}, source(u"G:", 2)}, Held().Exclusions}},
      {"an excluded item that fails: it stays null and the rest are not read",
       [] {
         return Composite({{"Exclusions", Vector({{ItemTree(u"x1", u"folder", u"N")}, {DWord(0)},
                                                  {ItemTree(u"x2", u"folder", u"N")}})}});
       },
       BackupSet{Held().Inclusions, {MakeItem(u"x1", "folder", u"N"), nullptr}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const UnitPtr tree = c.tree();
    BackupSet read = Held();
    Lyx::Serialization::DeserializeFromUnit(*tree, read, Lyx::GetDefaultUnitFactory());
    EXPECT_EQ(read, c.expected);
  }
}

// The plain interfaces: an absent unit reads as null, a source without fields is a default one.
TEST(BackupSetReader, OverThePlainInterfaces) {
  const struct {
    const char* tree;
    BackupSet expected;
  } cases[] = {
      {"Inclusions{vector{item{Item{is_empty:bool=1} Options{is_empty:bool=1}}}} Exclusions{vector{}}", {{{}}, {}}},
      {"Inclusions{vector{item{} item{}}} Exclusions{vector{item{is_empty:bool=1}}}", {{{}, {}}, {nullptr}}},
      {"Exclusions{vector{item{is_empty:bool=1} item{is_empty:bool=1}}}", {Held().Inclusions, {nullptr, nullptr}}},
      {"Inclusions{vector{}}", {{}, Held().Exclusions}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tree);
    BackupSet read = Held();
    TreeDeserializer d(c.tree);
    d >> read;
    EXPECT_EQ(d.Depth(), 0u);
    EXPECT_EQ(read, c.expected);
  }
}

}  // namespace
