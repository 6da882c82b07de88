// Tests of the trees the object-model serializer makes in a unit arena: changed or not, with
// units taken in from outside, and after failures, they are right and free all they held.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/assign.h"
#include "enterprise/common/lyx/detail/unit_allocation.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/serialize/lyx_aware_serializer.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_path.h"
#include "enterprise/serialize/meta_info.h"
#include "tests/enterprise/common/lyx/serialize/counting_factory.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/support/allocation_counter.h"

namespace {

using namespace SerializeTest;
using Serialization::Key;
using Serialization::MetaInfo;
using LyxTest::ArrayOf;
using LyxTest::CompositeOf;

Key Named(const char* name) { return Key(name, false); }

const MetaInfo kItemType =
    Serialization::MakeMetaInfo({{"Is", Serialization::kStringValue, "Space::AnItemTypeOfSomeLength"}});

bool ArenasInUse() {
  Lyx::Detail::UnitArena* arena = Lyx::Detail::NewUnitArena();
  Lyx::Detail::DeleteUnitArena(arena);
  return arena != nullptr;
}

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

Lyx::Serialization::LyxAwareSerializer& Aware(Serialization::Serializer& s) {
  return *static_cast<Lyx::Serialization::LyxAwareSerializer*>(
      s.DynamicCast("PN3Lyx13Serialization18LyxAwareSerializerE"));
}

// Called for each item before its last member, to write more into it.
using ItemHook = std::function<void(Serialization::Serializer&, size_t item)>;

// "Root" holding "Items", a vector of `items` items with texts, names and blobs too long to fit
// inside their holders, an optional value, and a "Note" of a long text.
void WriteItems(Serialization::Serializer& s, size_t items, const ItemHook& hook = nullptr) {
  s.BeginObject(Named("Root"));
  s.Write(Named("ARootMemberWithALongName"), std::string("a text of the root past the inline room"));
  s.BeginObject(Named("Items"));
  s.BeginObject(Named("vector"));
  for (size_t i = 0; i < items; ++i) {
    const Key item("item", 1, kItemType, nullptr, false);
    s.BeginObject(item);
    s.Write(Named("Id"), uint32_t(i));
    s.Write(Named("Path"), std::u16string(u"/srv/share/projects/item_") + Common::MakeU16String(std::to_string(i).c_str()));
    s.Write(Named("AnUncommonlyLongMemberName"), std::vector<uint8_t>(40, uint8_t(i)));
    s.BeginObject(Named("Options"));
    s.BeginObject(Named("optional_type"));
    s.Write(Named("is_init"), true);
    s.Write(Named("value"), uint32_t(i % 7));
    s.EndObject(Named("optional_type"));
    s.EndObject(Named("Options"));
    if (hook) hook(s, i);
    s.Write(Named("Kind"), std::string("Folder"));
    s.EndObject(item);
  }
  s.EndObject(Named("vector"));
  s.EndObject(Named("Items"));
  s.EndObject(Named("Root"));
}

// The slot's unit after `calls` on a serializer over `factory`.
UnitPtr Serialize(const std::function<void(Serialization::Serializer&)>& calls,
                  const Lyx::Construction::UnitFactory& factory = Factory()) {
  UnitPtr slot;
  {
    std::unique_ptr<Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(factory, slot);
    calls(*serializer);
  }
  return slot;
}

// The same calls on a factory that is not the in-memory one, which makes no arena.
UnitPtr SerializeWithoutArena(const std::function<void(Serialization::Serializer&)>& calls) {
  const CountingFactory factory;
  return Serialize(calls, factory);
}

Lyx::Construction::Unit& At(Lyx::Construction::Unit& root, const std::string& path) {
  Lyx::Construction::Unit* unit = Lyx::Util::FindUnitByPath(Common::MakeU16String(path.c_str()), &root);
  EXPECT_NE(unit, nullptr) << path;
  return *unit;
}

std::string ItemPath(size_t item, const char* below) { return ".Items." + std::to_string(item) + below; }

// Trees made this many times over may grow the heap by at most this: what one tree would
// leave, if anything of it stayed, is far more.
constexpr int kCycles = 20;
constexpr size_t kHeapSlack = 256 * 1024;

// Runs `cycle` once to fill the pools, then kCycles times, expecting the heap and the arenas'
// chunks back where they were.
void ExpectNothingLeft(const std::function<void()>& cycle) {
  cycle();
  const size_t arena_chunks = Lyx::Detail::UnitArenaChunksHeld();
  const size_t before = HeapInUse();
  for (int i = 0; i < kCycles; ++i) cycle();
  EXPECT_LE(HeapInUse(), before + kHeapSlack);
  EXPECT_EQ(Lyx::Detail::UnitArenaChunksHeld(), arena_chunks);
}

constexpr size_t kItems = 300;

struct ChangeCase {
  const char* label;
  // Changes the tree written; the same change on a tree made without an arena gives the
  // expected tree.
  std::function<void(Lyx::Construction::Unit&)> change;
};

const ChangeCase kChangeCases[] = {
    {"unchanged", [](Lyx::Construction::Unit&) {}},
    {"texts made long",
     [](Lyx::Construction::Unit& root) {
       for (size_t i = 0; i < kItems; ++i) {
         Lyx::Util::Assign(At(root, ItemPath(i, ".Path")), *Str(u"/a/path/far/longer/than/the/one/it/replaces.dat"),
                           Factory());
       }
     }},
    {"a trait added to each item",
     [](Lyx::Construction::Unit& root) {
       for (size_t i = 0; i < kItems; ++i) {
         At(root, ItemPath(i, "")).GetTraits().Add(Factory().CreateTrait("Note", Str(u"added after the write")));
       }
     }},
    {"a property of each item removed and another set",
     [](Lyx::Construction::Unit& root) {
       for (size_t i = 0; i < kItems; ++i) {
         Lyx::Construction::Unit& item = At(root, ItemPath(i, ""));
         CompositeOf(item).Remove("Options");
         CompositeOf(item).Set(Factory().CreateProperty("Extra", Composite({{"Inner", Str(u"a long inner text")}})));
       }
     }},
    {"elements removed and pushed",
     [](Lyx::Construction::Unit& root) {
       for (size_t i = 0; i < kItems / 2; ++i) {
         ArrayOf(At(root, ".Items")).Remove(0);
         ArrayOf(At(root, ".Items")).PushBack(Composite({{"Id", DWord(1000 + i)}}));
       }
     }},
};

TEST(LyxSerializerArena, AWrittenTreeChangedOrNotIsRightAndFreesAllItHeld) {
  const auto write = [](Serialization::Serializer& s) { WriteItems(s, kItems); };
  for (const ChangeCase& c : kChangeCases) {
    SCOPED_TRACE(c.label);
    UnitPtr expected = SerializeWithoutArena(write);
    ASSERT_NE(expected, nullptr);
    c.change(*expected);
    ExpectNothingLeft([&] {
      UnitPtr written = Serialize(write);
      ASSERT_NE(written, nullptr);
      c.change(*written);
      EXPECT_TRUE(Lyx::Util::UnitsEqual(*written, *expected)) << c.label;
    });
  }
}

TEST(LyxSerializerArena, ReleasingAWrittenTreeAllocatesNothingAndLetsEveryChunkGo) {
  if (!ArenasInUse()) GTEST_SKIP() << "no arenas under AddressSanitizer";
  const size_t before = Lyx::Detail::UnitArenaChunksHeld();
  UnitPtr written = Serialize([](Serialization::Serializer& s) { WriteItems(s, 500); });
  ASSERT_NE(written, nullptr);
  EXPECT_GE(Lyx::Detail::UnitArenaChunksHeld() - before, 4u) << "500 items take several chunks";
  {
    TestSupport::AllocationCounter counter;
    written.reset();
    EXPECT_EQ(counter.Count(), 0u);
  }
  EXPECT_EQ(Lyx::Detail::UnitArenaChunksHeld(), before);
}

TEST(LyxSerializerArena, ManySmallTreesKeptApartHoldLittleMemory) {
  // An arena's chunk for each would take 64 MiB.
  const size_t before = HeapInUse();
  std::vector<UnitPtr> trees;
  for (int i = 0; i < 2000; ++i) trees.push_back(Serialize([](Serialization::Serializer& s) { WriteItems(s, 2); }));
  EXPECT_LE(HeapInUse() - before, size_t{16} * 1024 * 1024);
}

// A composite with a long text of its own, as outside code makes one.
UnitPtr OutsideUnit(size_t i) {
  return With(Composite({{"Own", Str(u"a text of the outside unit, long")}, {"N", DWord(uint32_t(i))}}), "Mark",
              Str(u"an outside trait of some length"));
}

struct TakenCase {
  const char* label;
  // Writes outside units into an item, on a serializer over the default factory or not.
  ItemHook hook;
  // Changes the tree written.
  std::function<void(Lyx::Construction::Unit&)> change;
};

void TakeInto(Serialization::Serializer& s, size_t i) {
  s.BeginObject(Key("Taken", 3, nullptr, nullptr, false));
  Aware(s).TakeUnit(Named(""), OutsideUnit(i));
  s.EndObject(Named("Taken"));
}

void CopyInto(Serialization::Serializer& s, size_t i) {
  const UnitPtr source = OutsideUnit(i);
  s.BeginObject(Named("Copied"));
  Aware(s).WriteUnit(Named(""), source.get());
  s.EndObject(Named("Copied"));
}

// An element and an optional's value taken in, each given traits made by the serializer.
void TakeAsElementAndValue(Serialization::Serializer& s, size_t i) {
  s.BeginObject(Named("More"));
  s.BeginObject(Named("vector"));
  Aware(s).TakeUnit(Key("item", 2, kItemType, nullptr, false), OutsideUnit(i));
  s.EndObject(Named("vector"));
  s.EndObject(Named("More"));
  s.BeginObject(Named("Maybe"));
  s.BeginObject(Named("optional_type"));
  s.Write(Named("is_init"), true);
  Aware(s).TakeUnit(Named("value"), OutsideUnit(i));
  s.EndObject(Named("optional_type"));
  s.EndObject(Named("Maybe"));
}

// A tree that another serializer wrote, in an arena of its own, taken in whole.
void TakeAWrittenTree(Serialization::Serializer& s, size_t i) {
  if (i % 50 != 49) return;
  s.BeginObject(Named("Tree"));
  Aware(s).TakeUnit(Named(""), Serialize([](Serialization::Serializer& inner) { WriteItems(inner, 150); }));
  s.EndObject(Named("Tree"));
}

const TakenCase kTakenCases[] = {
    {"taken, unchanged", TakeInto, [](Lyx::Construction::Unit&) {}},
    {"taken, then removed",
     TakeInto,
     [](Lyx::Construction::Unit& root) {
       for (size_t i = 0; i < kItems; ++i) CompositeOf(At(root, ItemPath(i, ""))).Remove("Taken");
     }},
    {"taken, then given a trait",
     TakeInto,
     [](Lyx::Construction::Unit& root) {
       for (size_t i = 0; i < kItems; ++i) {
         At(root, ItemPath(i, ".Taken")).GetTraits().Add(Factory().CreateTrait("Late", Str(u"a late trait, long")));
       }
     }},
    {"copied, unchanged", CopyInto, [](Lyx::Construction::Unit&) {}},
    {"copied, then replaced",
     CopyInto,
     [](Lyx::Construction::Unit& root) {
       for (size_t i = 0; i < kItems; ++i) {
         CompositeOf(At(root, ItemPath(i, ""))).Set(Factory().CreateProperty("Copied", OutsideUnit(i + 1)));
       }
     }},
    {"taken as element and value, unchanged", TakeAsElementAndValue, [](Lyx::Construction::Unit&) {}},
    {"taken as element and value, then removed",
     TakeAsElementAndValue,
     [](Lyx::Construction::Unit& root) {
       for (size_t i = 0; i < kItems; ++i) {
         ArrayOf(At(root, ItemPath(i, ".More"))).Remove(0);
         CompositeOf(At(root, ItemPath(i, ""))).Remove("Maybe");
       }
     }},
    {"a written tree taken in, unchanged", TakeAWrittenTree, [](Lyx::Construction::Unit&) {}},
    {"a written tree taken in, then changed",
     TakeAWrittenTree,
     [](Lyx::Construction::Unit& root) {
       Lyx::Util::Assign(At(root, ItemPath(49, ".Tree.Items.3.Path")), *Str(u"/another/path/of/some/length"), Factory());
       CompositeOf(At(root, ItemPath(99, ""))).Remove("Tree");
     }},
};

TEST(LyxSerializerArena, UnitsTakenInGoWithTheTreeChangedOrNot) {
  for (const TakenCase& c : kTakenCases) {
    SCOPED_TRACE(c.label);
    const auto write = [&c](Serialization::Serializer& s) { WriteItems(s, kItems, c.hook); };
    UnitPtr expected = SerializeWithoutArena(write);
    ASSERT_NE(expected, nullptr);
    c.change(*expected);
    ExpectNothingLeft([&] {
      UnitPtr written = Serialize(write);
      ASSERT_NE(written, nullptr);
      c.change(*written);
      EXPECT_TRUE(Lyx::Util::UnitsEqual(*written, *expected)) << c.label;
    });
  }
}

// The outermost object is a pointer whose object is taken in, after enough was written for an
// arena: the class written into the arena goes to the outside unit as a copy, and the arena,
// of which nothing is left in the tree, goes.
TEST(LyxSerializerArena, AnOutsideRootKeepsNothingOfTheArena) {
  const auto write = [](Serialization::Serializer& s) {
    s.BeginObject(Named("shared_ptr"));
    WriteItems(s, 50);
    s.Write(Named("ClassID"), std::string("Space::AClassNameOfSomeLength"));
    Aware(s).TakeUnit(Named("Object"), OutsideUnit(7));
    s.EndObject(Named("shared_ptr"));
  };
  const UnitPtr expected = With(With(OutsideUnit(7), "IsReference", Str(u"shared_ptr")), "IsPolymorph",
                                Str(u"Space::AClassNameOfSomeLength"));
  ExpectNothingLeft([&] {
    UnitPtr written = Serialize(write);
    // Trees made meanwhile take the chunks the arena let go.
    const UnitPtr other = Serialize([](Serialization::Serializer& s) { WriteItems(s, 300); });
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*written, *expected)) << Printed(written.get());
  });
}

// Outside code fails part way through a record, or the serializer refuses a member: the
// serializer goes with what it made.
TEST(LyxSerializerArena, AFailedWriteLeavesNothingBehind) {
  struct Stop {};
  for (const size_t failing_item : {size_t{0}, size_t{10}, size_t{40}, size_t{299}}) {
    SCOPED_TRACE(failing_item);
    ExpectNothingLeft([&] {
      UnitPtr slot;
      try {
        std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Factory(), slot);
        WriteItems(*s, kItems, [failing_item](Serialization::Serializer& serializer, size_t i) {
          TakeInto(serializer, i);
          if (i == failing_item) throw Stop();
        });
        ADD_FAILURE() << "the write went on";
      } catch (const Stop&) {
      }
      EXPECT_EQ(slot, nullptr);
    });
    ExpectNothingLeft([&] {
      UnitPtr slot;
      std::unique_ptr<Serialization::Serializer> s = Lyx::Serialization::CreateSerializer(Factory(), slot);
      bool refused = false;
      try {
        WriteItems(*s, kItems, [failing_item](Serialization::Serializer& serializer, size_t i) {
          if (i != failing_item) return;
          serializer.BeginObject(Named("raw_ptr"));
          serializer.Write(Named("value"), uint32_t{1});
        });
      } catch (const Common::Error&) {
        refused = true;
      }
      EXPECT_TRUE(refused);
      EXPECT_EQ(slot, nullptr);
    });
  }
}

}  // namespace
