// Unit trees built in code far deeper than a stack holds one call frame per level: copy,
// equality, hash, ordering and deletion walk them in loops, here on a thread with a small
// stack.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <utility>

#include "enterprise/common/lyx/detail/unit_hash.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_ordering.h"
#include "tests/enterprise/common/lyx/deep_chain.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/enterprise/common/lyx/wrapping_factory.h"

namespace LyxTest {
namespace {

// Deep enough that one frame per level overflows an 8 MiB stack many times over.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kLevels = 300000;
#else
constexpr size_t kLevels = 1000000;
#endif

// Composites and arrays by turns down to `leaf`, with a trait every 1000 levels: an array
// holds the unit below and a number, a composite holds it as "p" beside "s".
UnitPtr MixedChain(size_t levels, UnitPtr leaf) {
  UnitPtr unit = std::move(leaf);
  for (size_t level = 1; level < levels; ++level) {
    const auto n = static_cast<unsigned int>(level % 7);
    unit = level % 2 != 0 ? Array(std::move(unit), DWord(n)) : Composite(Prop("p", std::move(unit)), Prop("s", Word(1)));
    if (level % 1000 == 0) unit = WithTrait(std::move(unit), "T", DWord(n));
  }
  return unit;
}

// Each unit the trait "t" of the one above, down to `leaf`.
UnitPtr TraitChain(size_t levels, UnitPtr leaf) {
  UnitPtr unit = std::move(leaf);
  for (size_t level = 1; level < levels; ++level) unit = WithTrait(DWord(1), "t", std::move(unit));
  return unit;
}

TEST(DeepUnitTrees, ACopyOfADeepChainEqualsItHashesAlikeAndIsLevelWithIt) {
  UnitPtr chain = NestedChain(kLevels, DWord(1));
  UnitPtr other = NestedChain(kLevels, DWord(2));
  OnSmallStack([&] {
    UnitPtr copy = Lyx::Util::Copy(*chain, Factory());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*chain, *copy));
    EXPECT_EQ(Lyx::Detail::HashUnit(*chain), Lyx::Detail::HashUnit(*copy));
    EXPECT_EQ(Lyx::Detail::HashMatchableValue(*chain), Lyx::Detail::HashMatchableValue(*copy));
    EXPECT_EQ(Lyx::Util::Compare(*chain, *copy), 0);
    // The leaves alone differ, at the bottom of the walks.
    EXPECT_FALSE(Lyx::Util::UnitsEqual(*copy, *other));
    EXPECT_NE(Lyx::Detail::HashUnit(*copy), Lyx::Detail::HashUnit(*other));
    EXPECT_EQ(Lyx::Util::Compare(*copy, *other), -1);
    EXPECT_EQ(Lyx::Util::Compare(*other, *copy), 1);
    EXPECT_TRUE(Lyx::Util::Less(*chain, *other));
    copy.reset();
    chain.reset();
    other.reset();
  });
  EXPECT_EQ(chain, nullptr);
  EXPECT_EQ(other, nullptr);
}

TEST(DeepUnitTrees, ADeepChainOfArraysAndCompositesWithTraitsIsCopiedComparedAndDeleted) {
  UnitPtr chain = MixedChain(kLevels, Str(u"leaf"));
  UnitPtr other = MixedChain(kLevels, Str(u"leaf2"));
  OnSmallStack([&] {
    UnitPtr copy = Lyx::Util::Copy(*chain, Factory());
    ASSERT_NE(copy, nullptr);
    UnitPtr value_copy = Lyx::Util::CopyValue(*chain, Factory());
    ASSERT_NE(value_copy, nullptr);
    EXPECT_TRUE(Lyx::Util::UnitsEqual(*chain, *copy));
    EXPECT_TRUE(Lyx::Util::ValuesEqual(*chain, *value_copy));
    EXPECT_EQ(Lyx::Detail::HashUnit(*chain), Lyx::Detail::HashUnit(*copy));
    EXPECT_EQ(Lyx::Util::Compare(*chain, *copy), 0);
    EXPECT_FALSE(Lyx::Util::UnitsEqual(*chain, *other));
    // "leaf" is a prefix of "leaf2".
    EXPECT_EQ(Lyx::Util::Compare(*chain, *other), -1);
    EXPECT_EQ(Lyx::Util::Compare(*other, *chain), 1);
    copy.reset();
    value_copy.reset();
    chain.reset();
    other.reset();
  });
  EXPECT_EQ(chain, nullptr);
}

TEST(DeepUnitTrees, ADeepChainOfTraitsIsCopiedAndDeleted) {
  UnitPtr chain = TraitChain(kLevels, Str(u"leaf"));
  OnSmallStack([&] {
    UnitPtr copy = Lyx::Util::Copy(*chain, Factory());
    ASSERT_NE(copy, nullptr);
    copy.reset();
    chain.reset();
  });
  EXPECT_EQ(chain, nullptr);
}

// A deep chain inside the elements of an array that is cleared, and inside a composite whose
// property is replaced: both let it go in a loop.
TEST(DeepUnitTrees, ChainsLetGoByClearAndReplaceAreDeletedOnASmallStack) {
  UnitPtr array = Array(NestedChain(kLevels, Nil()), DWord(3));
  UnitPtr composite = Composite(Prop("a", NestedChain(kLevels, Nil())));
  OnSmallStack([&] {
    ArrayOf(*array).Clear();
    CompositeOf(*composite).Set(Factory().CreateProperty("a", DWord(4)));
  });
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*array, *Array()));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*composite, *Composite(Prop("a", DWord(4)))));
}

// A unit of another implementation that notes its name when its deletion begins.
class NotingUnit final : public ForwardingUnit {
 public:
  NotingUnit(std::string name, std::vector<std::string>& log)
      : ForwardingUnit(Nil()), name_(std::move(name)), log_(log) {}
  ~NotingUnit() override { log_.push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// Units of other implementations inside in-memory containers and traits are deleted in the
// order of a recursive deletion: a unit's traits, then its value's elements or properties in
// order, each with everything below it, before the next; at the root, and far below it, where
// the deletion goes through the queue.
TEST(DeepUnitTrees, UnitsAreDeletedInTheOrderOfARecursiveDeletion) {
  for (const size_t levels : {size_t{1}, size_t{100}}) {
    SCOPED_TRACE(levels);
    std::vector<std::string> log;
    auto noting = [&log](const char* name) -> UnitPtr { return std::make_unique<NotingUnit>(name, log); };
    UnitPtr tree = NestedChain(
        levels,
        WithTrait(Composite(Prop("a", WithTrait(Array(noting("element 0"), Composite(Prop("x", noting("a/1/x"))),
                                                      noting("element 2")),
                                                "T", noting("trait of a"))),
                            Prop("b", noting("b")), Prop("c", Array(Array(noting("c/0/0")), noting("c/1")))),
                  "R", noting("trait of the root")));
    tree.reset();
    const std::vector<std::string> expected = {"trait of the root", "trait of a", "element 0", "a/1/x",
                                               "element 2",         "b",          "c/0/0",     "c/1"};
    EXPECT_EQ(log, expected);
  }
}

// The hashes of these trees are what callers may have kept; the loops give the values the
// recursive walks gave.
TEST(DeepUnitTrees, HashesOfNestedTreesKeepTheirValues) {
  const struct {
    const char* label;
    UnitPtr (*make)();
    uint64_t hash;
    uint64_t value_hash;
  } cases[] = {
      {"composite of arrays with a trait",
       [] {
         return Composite(Prop("a", Array(DWord(1), Str(u"x"), Composite(Prop("k", Nil())))),
                          Prop("b", WithTrait(Array(), "T", Composite(Prop("z", Double(1.5))))));
       },
       0xb2e028e18060f75bull, 0x573d17b5012ac464ull},
      {"arrays in arrays with a trait on the root",
       [] {
         return WithTrait(Array(Array(Array(Bool(true))), Composite(), Composite(Prop("q", Array(SQWord(-3))))), "X",
                          DWord(7));
       },
       0x4eb9298dfd4f1f6dull, 0x4cde974e17161134ull},
      {"50 levels of arrays and composites by turns",
       [] {
         UnitPtr unit = DWord(5);
         for (int i = 0; i < 50; ++i) {
           unit = i % 2 != 0 ? Composite(Prop("p", std::move(unit)), Prop("s", Word(static_cast<unsigned short>(i))))
                             : Array(std::move(unit), Byte(static_cast<unsigned char>(i)));
         }
         return unit;
       },
       0xea59aed33df38770ull, 0x0dc3d75b3acf43caull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const UnitPtr unit = c.make();
    EXPECT_EQ(Lyx::Detail::HashUnit(*unit), c.hash);
    EXPECT_EQ(Lyx::Detail::HashMatchableValue(*unit), std::optional<uint64_t>(c.value_hash));
  }
}

}  // namespace
}  // namespace LyxTest
