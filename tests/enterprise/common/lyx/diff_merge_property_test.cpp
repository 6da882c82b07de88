// Diff and merge as inverses: for seeded random trees a and b (b an edited a, or unrelated),
// merging Diff(a, b) into a gives b, also after the diff went through the unit byte form.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/merge.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace {

using namespace LyxTest;  // NOLINT: the unit makers

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

// The children of a unit: its properties with their names, or its elements.
struct Children {
  // The pointers refer to units inside the visited parent, which has to outlive this struct.
  std::vector<std::pair<Lyx::StaticName, const Lyx::View::Unit*>> properties;
  std::vector<const Lyx::View::Unit*> elements;
  // The flags tell an empty composite or array from a scalar, since all three leave both lists
  // empty.
  bool composite = false;
  bool array = false;
};

class ChildCollector final : public Lyx::ItemProcessor<const Lyx::View::Property>,
                             public Lyx::ItemProcessor<const Lyx::View::Unit> {
 public:
  bool Process(const Lyx::View::Property& p) override {
    // Returning false asks ForEach for the next item, so the walk collects all of them.
    children.properties.emplace_back(p.GetName(), &p.GetValue());
    return false;
  }
  bool Process(const Lyx::View::Unit& e) override {
    children.elements.push_back(&e);
    return false;
  }
  void Visit(const Lyx::View::CompositeValue& v) {
    children.composite = true;
    v.ForEach(*this);
  }
  void Visit(const Lyx::View::ArrayValue& v) {
    children.array = true;
    v.ForEach(*this);
  }
  // Takes every other kind of value. For composites and arrays the overloads above win, because a
  // plain function is preferred to a template that matches equally well.
  template <typename V>
  void Visit(const V&) {}

  Children children;
};

Children ChildrenOf(const Lyx::View::Unit& unit) {
  ChildCollector collector;
  Lyx::View::Detail::UnitVisitorAdaptor<ChildCollector> reader(collector);
  unit.Accept(reader);
  return std::move(collector.children);
}

// Random trees of every kind, at most kMaxDepth levels, 0 to 2 traits a unit (sometimes two of
// one name), names from small sets without the diff's marker names, and no NaN (a NaN's copy
// is unequal to it).
class RandomTrees {
 public:
  static constexpr int kMaxDepth = 6;

  // All choices come from this one generator, so a failing seed can be run again on its own.
  explicit RandomTrees(uint32_t seed) : random_(seed) {}

  UnitPtr Tree() { return RandomUnit(kMaxDepth); }

  // `a` with one to three edits of values, kinds, properties, elements, traits or deep units,
  // or now and then an unrelated tree.
  UnitPtr Edited(const Lyx::View::Unit& a) {
    // One tree in eight has nothing to do with `a`, so the diff also meets pairs with little in
    // common.
    if (Below(8) == 0) return Tree();
    UnitPtr b = EditAt(a, kMaxDepth);
    // Each edit builds a complete new tree from *b before the assignment frees the old one.
    for (uint32_t more = Below(3); more > 0; --more) b = EditAt(*b, kMaxDepth);
    return b;
  }

 private:
  static constexpr const char* kPropertyNames[] = {"", "a", "b", "c", "d"};
  static constexpr const char* kTraitNames[] = {"Is", "T", "U"};

  // `n` must not be zero, since the remainder would be undefined. Callers choosing among children
  // check for an empty list first.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }
  // Borrowing is sound here because the names are string literals that live as long as the
  // program. The 5, and the 3 below, are the array lengths and have to change with them.
  Lyx::StaticName PropertyName() { return Lyx::StaticName::Borrowing(kPropertyNames[Below(5)]); }
  Lyx::StaticName TraitName() { return Lyx::StaticName::Borrowing(kTraitNames[Below(3)]); }

  // The numbers have to agree with GetValueTypeIndex, since LocalEdit passes an index from there
  // to get another value of the same kind. Each kind has at most three values, so equal ones turn
  // up often.
  UnitPtr Scalar(uint32_t kind) {
    const uint32_t pick = Below(3);
    switch (kind) {
      case 0: return Nil();
      case 1: return Bool(pick == 0);
      case 2: return Byte(static_cast<unsigned char>(250 + pick));
      case 3: return SByte(static_cast<signed char>(pick) - 1);
      case 4: return Word(static_cast<unsigned short>(pick * 1000));
      case 5: return SWord(static_cast<short>(-static_cast<int>(pick)));
      case 6: return DWord(pick);
      case 7: return SDWord(static_cast<int>(pick) - 1);
      case 8: return QWord(static_cast<unsigned long long>(pick) << 40);
      case 9: return SQWord(-static_cast<long long>(pick));
      // The two zeros compare equal but differ in their bits, so pairs arise that the comparison
      // sees as unchanged.
      case 10: return Double(pick == 0 ? 0.0 : pick == 1 ? -0.0 : 2.5);
      case 11: return Blob(Lyx::ByteArray(pick, 7));
      case 12: return Guid(GuidOf({static_cast<uint8_t>(pick)}));
      case 13: return Str(std::u16string(pick, u'x'));
      default:
        if (pick == 0) return Err(Common::Error());
        return Err(Common::Error(0xfa0000u + pick, u"failed", Common::ErrorLocation{pick, "f.cpp", "F", 1}));
    }
  }

  UnitPtr RandomValue(int depth) {
    // Of 20 draws, 0 to 14 give scalars, 15 and 16 arrays, and 17 to 19 composites. At depth 1
    // only scalars are drawn, which ends the recursion.
    const uint32_t kind = Below(depth > 1 ? 20 : 15);
    if (kind < 15) return Scalar(kind);
    if (kind < 17) {
      UnitPtr array = Array();
      for (uint32_t n = Below(4); n > 0; --n) ArrayOf(*array).PushBack(RandomUnit(depth - 1));
      return array;
    }
    UnitPtr composite = Composite();
    for (uint32_t n = Below(4); n > 0; --n) {
      CompositeOf(*composite).Set(Factory().CreateProperty(PropertyName(), RandomUnit(depth - 1)));
    }
    return composite;
  }

  UnitPtr AddTrait(UnitPtr unit, const Lyx::StaticName& name) {
    // The value starts again at depth 1 or 2 and may get traits itself, so `depth` does not limit
    // how traits nest within traits. That ends by chance, as a unit gets 0.75 traits on average;
    // raising the odds much could make trees grow without end.
    return WithTrait(std::move(unit), name, RandomUnit(Below(2) + 1));
  }

  UnitPtr WithRandomTraits(UnitPtr unit) {
    // Half of all units end up without traits: one in four at once, and a third of the rest by
    // drawing 0.
    const uint32_t count = Below(4) == 0 ? 0 : Below(3);
    const Lyx::StaticName first = TraitName();
    for (uint32_t i = 0; i < count; ++i) {
      unit = AddTrait(std::move(unit), i == 1 && Below(3) == 0 ? first : TraitName());
    }
    return unit;
  }

  UnitPtr RandomUnit(int depth) { return WithRandomTraits(RandomValue(depth)); }

  // A copy of `unit` with one local change: replaced, same kind with another value, or traits
  // added, removed or changed.
  UnitPtr LocalEdit(const Lyx::View::Unit& unit, int depth) {
    const uint32_t kind = Lyx::Util::GetValueTypeIndex(unit);
    switch (Below(4)) {
      case 0: return RandomUnit(depth);
      case 1:
        // Only scalars can be redrawn here; a composite or array falls through and gets a trait
        // added instead. The redraw may hit the old value, so an edit can leave a unit equal to
        // what it was.
        if (kind < 15) {
          UnitPtr changed = Scalar(kind);
          // Scalar returns a bare value, so the old traits are carried over and the edit is
          // confined to the value.
          Lyx::Util::ApplyTraits(unit, *changed, Factory());
          return changed;
        }
        [[fallthrough]];
      case 2: return AddTrait(Lyx::Util::Copy(unit, Factory()), TraitName());
      default: {
        UnitPtr copy = Lyx::Util::Copy(unit, Factory());
        const Lyx::StaticName name = TraitName();
        Lyx::Util::RemoveTrait(*copy, name);
        // Half the time the removed name comes back with a freshly drawn value, which makes a
        // changed trait; otherwise it stays a removal.
        return Below(2) == 0 ? AddTrait(std::move(copy), name) : std::move(copy);
      }
    }
  }

  // A copy of `unit` with one edit at it or somewhere below it.
  UnitPtr EditAt(const Lyx::View::Unit& unit, int depth) {
    const Children children = ChildrenOf(unit);
    // The descent stops at scalars, at the depth limit, and one time in four anywhere else, so
    // edits land at all levels.
    if (!(children.composite || children.array) || depth <= 1 || Below(4) == 0) return LocalEdit(unit, depth);
    UnitPtr result;
    if (children.composite) {
      result = Composite();
      // An empty composite skips Below, which cannot take 0. The index is then unused, as the loop
      // has nothing to visit.
      const size_t edited = children.properties.empty() ? 0 : Below(static_cast<uint32_t>(children.properties.size()));
      const bool remove = Below(4) == 0;
      for (size_t i = 0; i < children.properties.size(); ++i) {
        const auto& [name, value] = children.properties[i];
        if (i != edited) {
          CompositeOf(*result).Set(Factory().CreateProperty(name, Lyx::Util::Copy(*value, Factory())));
        } else if (!remove) {
          // Only the chosen child is edited, one level less deep; its siblings are copied, so they
          // are unchanged parts that the diff has to recognise.
          CompositeOf(*result).Set(Factory().CreateProperty(name, EditAt(*value, depth - 1)));
        }
      }
      // An empty composite always gains a property, since there is no child in it to edit.
      if (children.properties.empty() || Below(4) == 0) {
        CompositeOf(*result).Set(Factory().CreateProperty(PropertyName(), RandomUnit(depth - 1)));
      }
    } else {
      result = Array();
      const size_t edited = children.elements.empty() ? 0 : Below(static_cast<uint32_t>(children.elements.size()));
      const bool remove = Below(4) == 0;
      for (size_t i = 0; i < children.elements.size(); ++i) {
        if (i != edited) {
          ArrayOf(*result).PushBack(Lyx::Util::Copy(*children.elements[i], Factory()));
        } else if (!remove) {
          ArrayOf(*result).PushBack(EditAt(*children.elements[i], depth - 1));
        }
      }
      if (children.elements.empty() || Below(4) == 0) {
        // The + 1 allows insertion at the end: with 2 elements the position is 0, 1 or 2.
        ArrayOf(*result).Insert(Below(static_cast<uint32_t>(ArrayOf(*result).Size() + 1)), RandomUnit(depth - 1));
      }
    }
    // The container was rebuilt bare, so the traits of the original unit are put back last.
    Lyx::Util::ApplyTraits(unit, *result, Factory());
    return result;
  }

  std::mt19937 random_;
};

// True when a unit below the root, a trait value anywhere included, carries a root marker.
bool RootMarkerBelow(const Lyx::View::Unit& unit, bool root) {
  if (!root && (Lyx::Util::HasTrait(unit, "PackedDiff") || Lyx::Util::HasTrait(unit, "EmptyDiff"))) return true;
  struct TraitValues final : Lyx::ItemProcessor<const Lyx::View::Trait> {
    // `found` is written again for each trait, so the result relies on a return of true ending the
    // walk.
    bool Process(const Lyx::View::Trait& trait) override { return found = RootMarkerBelow(trait.GetValue(), false); }
    bool found = false;
  } traits;
  unit.GetTraits().ForEach(traits);
  if (traits.found) return true;
  const Children children = ChildrenOf(unit);
  for (const auto& [name, value] : children.properties) {
    if (RootMarkerBelow(*value, false)) return true;
  }
  for (const Lyx::View::Unit* element : children.elements) {
    if (RootMarkerBelow(*element, false)) return true;
  }
  return false;
}

// The expected text includes the printer's layout, so a change in how units print has to be
// repeated here.
constexpr const char* kEmptyDiff = " Root (NIL)\n   [EmptyDiff (NIL)]\n   [PackedDiff (NIL)]\n";

// Empty when the pair passes, else what failed.
std::string CheckPair(const Lyx::View::Unit& a, const Lyx::View::Unit& b) {
  // Taken before the diff and the merges, so that the check near the end can tell whether either
  // input was modified.
  const UnitPtr a_before = Lyx::Util::Copy(a, Factory());
  const UnitPtr b_before = Lyx::Util::Copy(b, Factory());
  const UnitPtr diff = Lyx::Util::Diff(a, b, Factory());
  std::string failed;
  try {
    if (!Lyx::Util::UnitsEqual(*Lyx::Util::Merge(a, *diff, Factory()), b)) failed += "merge gives another unit; ";
    Lyx::ByteArray bytes;
    Lyx::Util::UnitToBinary(*diff, bytes);
    // Merging what was read back shows that the diff carries all it needs in its own units and
    // survives serialisation.
    const UnitPtr read = Lyx::Util::UnitFromBinary(bytes, Factory());
    if (!Lyx::Util::UnitsEqual(*Lyx::Util::Merge(a, *read, Factory()), b)) {
      failed += "merge of the diff read from its byte form gives another unit; ";
    }
  } catch (const Common::Error& e) {
    failed += "merge fails: " + ConvertToUtf8(Common::Error::GetDescription(e)) + "; ";
  }
  if (RootMarkerBelow(*diff, true)) failed += "a root marker below the root; ";
  if (Printed(*Lyx::Util::Diff(a, *a_before, Factory())) != kEmptyDiff) failed += "a copy gives no empty diff; ";
  if (!Lyx::Util::UnitsEqual(a, *a_before) || !Lyx::Util::UnitsEqual(b, *b_before)) failed += "an input changed; ";
  // Returning here avoids printing three whole trees for each pair that passes.
  if (failed.empty()) return failed;
  return failed + "\na:\n" + Printed(a) + "b:\n" + Printed(b) + "diff:\n" + Printed(*diff);
}

TEST(DiffMergeProperty, MergingTheDiffGivesTheNewUnit) {
  constexpr uint32_t kPairs = 4000;
  for (uint32_t seed = 1; seed <= kPairs; ++seed) {
    RandomTrees random(seed);
    const UnitPtr a = random.Tree();
    const UnitPtr b = random.Edited(*a);
    const std::string failed = CheckPair(*a, *b);
    if (!failed.empty()) {
      ADD_FAILURE() << "seed " << seed << ": " << failed;
      // ADD_FAILURE does not leave the test, so the return stops at the first failing seed and
      // keeps the output to one set of trees.
      return;
    }
  }
}

TEST(DiffMergeProperty, ADiffAsDeepAsTheByteFormAllowsIsMerged) {
  // Chains of composites as deep as the byte form reads, changed at the bottom.
  const auto chain = [](unsigned leaf) {
    UnitPtr unit = DWord(leaf);
    // The leaf counts as the first level, so the loop starts at 1: a limit of 3 would give two
    // composites around the number.
    for (size_t level = 1; level < Lyx::Util::kMaxByteFormNesting; ++level) {
      unit = Composite(Prop("a", std::move(unit)));
    }
    return unit;
  };
  const UnitPtr old_unit = chain(1);
  const UnitPtr new_unit = chain(2);
  Lyx::ByteArray bytes;
  // The diff has to pass through the byte form as well, so it may not nest deeper than the form
  // can be read back, although its inputs already use the full depth.
  Lyx::Util::UnitToBinary(*Lyx::Util::Diff(*old_unit, *new_unit, Factory()), bytes);
  const UnitPtr diff = Lyx::Util::UnitFromBinary(bytes, Factory());
  ASSERT_NE(diff, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*Lyx::Util::Merge(*old_unit, *diff, Factory()), *new_unit));
}

}  // namespace
