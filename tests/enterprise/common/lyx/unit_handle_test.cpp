// Tests of the mutable unit handle: roots, reading, placing, removing, assigning and sharing.
#include "enterprise/common/lyx/unit_handle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/detail/value_constraint.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_path.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/lyx/view_unit_factory.h"
#include "enterprise/common/strings/utf8.h"
#include "platform/lyx_view_control.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextContains;
using TestSupport::TextIs;

std::string PathOf(const Lyx::ConstUnit& handle) { return ConvertToUtf8(handle.GetPath()); }

size_t ViewUnitsMade() { return PlatformStandin::ViewUnitFactoryCounts().units; }

// {a: {b: 1}, s: "text", arr: [{x: 2}], t: 3 with trait t = 4}
UnitPtr MakeTree() {
  return Composite(Prop("a", Composite(Prop("b", DWord(1)))), Prop("s", Str(u"text")),
                   Prop("arr", Array(Composite(Prop("x", DWord(2))))), Prop("t", WithTrait(DWord(3), "t", DWord(4))));
}

TEST(UnitHandle, ADefaultHandleHasNoRoot) {
  Lyx::Unit handle;
  EXPECT_FALSE(handle.Exists());
  EXPECT_EQ(handle.GetUnitFactory(), Lyx::GetViewUnitFactory());
  const auto e = ExpectThrows<Common::Error>([&] { handle.GetUnit(); });
  EXPECT_THAT(e, HasCode(0xfa0001u));
  EXPECT_THAT(e, TextIs("No unit exists at the path \"\"."));
  EXPECT_EQ(handle.GetShared(), nullptr);
  EXPECT_EQ(handle.Copy(Lyx::GetDefaultUnitFactory()), nullptr);
  handle.Remove();
  EXPECT_FALSE(handle.Exists());
  EXPECT_FALSE(handle["a"].Exists());
}

TEST(UnitHandle, NewRootsComeFromTheViewUnitFactory) {
  const size_t before = ViewUnitsMade();
  const Lyx::Unit composite(Lyx::kNewCompositeRoot);
  const Lyx::Unit array(Lyx::kNewArrayRoot);
  EXPECT_EQ(ViewUnitsMade() - before, 2u);
  EXPECT_TRUE(composite.IsComposite());
  EXPECT_FALSE(composite.HasProperties());
  EXPECT_TRUE(array.IsArray());
  EXPECT_TRUE(array.GetArrayValue().IsEmpty());
  // A missing property of the new composite.
  EXPECT_FALSE(composite["p"].Exists());
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { composite["p"].GetUnit(); }), TextContains("\".p\""));
  // The composite is no array.
  const auto e = ExpectThrows<Common::Error>([&] { composite.GetArrayValue(); });
  EXPECT_THAT(e, HasCode(0xfa0001u));
  EXPECT_THAT(e, TextIs("The unit at the path \"\" is not an array."));
}

TEST(UnitHandle, TakesOverAnOwnedRootAndCopiesAViewOne) {
  UnitPtr tree = MakeTree();
  Lyx::Construction::Unit* raw = tree.get();
  const Lyx::Unit owner(std::move(tree));
  EXPECT_EQ(&owner.GetUnit(), raw);
  EXPECT_EQ(&owner.AsConstUnit().GetUnit(), raw);

  const size_t before = ViewUnitsMade();
  const Lyx::Unit copied(static_cast<const Lyx::View::Unit&>(*raw));
  EXPECT_EQ(ViewUnitsMade() - before, 9u);
  EXPECT_NE(&copied.GetUnit(), raw);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(copied.GetUnit(), *raw));
}

TEST(UnitHandle, ChildHandlesShareBothBoxes) {
  const Lyx::Unit root(MakeTree());
  const Lyx::Unit p = root["p"];
  struct Case {
    Lyx::Unit handle;
    const char* path;
  };
  const Case kCases[] = {
      {root["a"]["b"], ".a.b"}, {p["a.b"], ".p.a&d;b"},       {p[".a.b"], ".p.a.b"},  {p["^t"], ".p^t"},
      {p[u"x"], ".p.x"},        {p[u"^t"], ".p^t"},           {p[u""], ".p"},         {p[std::string("a.b")], ".p.a&d;b"},
      {p[Lyx::StaticName("a.b")], ".p.a&d;b"}, {p.Child(u".x"), ".p.x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PathOf(c.handle), c.path);
    EXPECT_EQ(c.handle.GetRootBox(), root.GetRootBox());
    EXPECT_EQ(c.handle.GetConstructionRootBox(), root.GetConstructionRootBox());
    EXPECT_EQ(c.handle.GetUnitFactory(), root.GetUnitFactory());
  }
}

TEST(UnitHandle, ReadsTraitComponentsAsPropertiesAndEscapesReadBack) {
  const Lyx::Unit root(Composite(Prop("n", Composite(Prop("t", DWord(1)))), Prop("a.b", DWord(2)), Prop("a&d;b", DWord(3))));
  // Mutable trees read '^t' as the property 't'; the read-only side reads the trait.
  EXPECT_EQ(DWordOf(root["n"][u"^t"].GetUnit()), 1);
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { root["n"][u"^t"].Exists(); }), HasCode(0xfa001du));
  // The name "a&d;b" escapes to itself and reads back as "a.b".
  EXPECT_EQ(DWordOf(root["a&d;b"].GetUnit()), 2);
  EXPECT_EQ(DWordOf(root["a.b"].GetUnit()), 2);
}

TEST(UnitHandle, RemovingTheRootEmptiesEveryHandleButNotSharedPointers) {
  Lyx::Unit root(MakeTree());
  const Lyx::Unit child = root["a"];
  const Lyx::Unit copy = root;
  const std::shared_ptr<Lyx::Construction::Unit> b = root["a"]["b"].GetShared();
  const std::shared_ptr<const Lyx::View::Unit> s = root["s"].AsConstUnit().GetShared();
  root.Remove();
  EXPECT_FALSE(root.Exists());
  EXPECT_FALSE(child.Exists());
  EXPECT_FALSE(copy.Exists());
  EXPECT_EQ(copy.GetShared(), nullptr);
  EXPECT_EQ(DWordOf(*b), 1);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*s, *Str(u"text")));
}

TEST(UnitHandle, RemovesAChildAndLeavesMissingOnesAlone) {
  Lyx::Unit root(MakeTree());
  root["a"]["b"].Remove();
  EXPECT_FALSE(root["a"]["b"].Exists());
  EXPECT_TRUE(root["a"].Exists());
  root["q"]["r"].Remove();
  const UnitPtr expected = Composite(Prop("a", Composite()), Prop("s", Str(u"text")),
                                     Prop("arr", Array(Composite(Prop("x", DWord(2))))),
                                     Prop("t", WithTrait(DWord(3), "t", DWord(4))));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(root.GetUnit(), *expected));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { root[".arr.0"].Remove(); }), HasCode(0xfa000au));
}

TEST(UnitHandle, SetAtTheRootIsSeenByEveryHandle) {
  Lyx::Unit root;
  const Lyx::Unit copy = root;
  const Lyx::Unit child = root["a"];
  const UnitPtr source = MakeTree();
  root.Set(*source);
  EXPECT_TRUE(root.Exists());
  EXPECT_TRUE(copy.Exists());
  EXPECT_EQ(DWordOf(child["b"].GetUnit()), 1);
  EXPECT_NE(&root.GetUnit(), source.get());
  // An owned unit at the root is taken over as it is.
  UnitPtr owned = DWord(5);
  Lyx::Construction::Unit* raw = owned.get();
  root.Set(std::move(owned));
  EXPECT_EQ(&copy.GetUnit(), raw);
  root.Set(UnitPtr());
  EXPECT_FALSE(copy.Exists());
}

TEST(UnitHandle, SetAtAPathMakesWhatIsMissingAndKeepsNeighbours) {
  Lyx::Unit root;
  const Lyx::Unit b = root["a"]["b"];
  Lyx::Unit target = b;
  const size_t before = ViewUnitsMade();
  target.Set(DWord(7));
  // The root, 'a' and the copy of the dword.
  EXPECT_EQ(ViewUnitsMade() - before, 3u);
  EXPECT_TRUE(root.Exists());
  EXPECT_EQ(DWordOf(b.GetUnit()), 7);
  root["a"]["c"].Set(*Str(u"c"));
  root["a"]["b"].Set(*DWord(8));
  const UnitPtr expected = Composite(Prop("a", Composite(Prop("b", DWord(8)), Prop("c", Str(u"c")))));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(root.GetUnit(), *expected));
}

TEST(UnitHandle, AFailedSetChangesNothing) {
  struct Case {
    const char* path;
    uint32_t code;
  };
  constexpr Case kCases[] = {{".s.x", 0xfa0001}, {".arr.0.x.y", 0xfa0001}, {".arr.0", 0xfa000a}, {".arr.3", 0xfa000f}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    Lyx::Unit root(MakeTree());
    const UnitPtr before = Lyx::Util::Copy(root.GetUnit(), Lyx::GetDefaultUnitFactory());
    Lyx::Unit target = root[c.path];
    EXPECT_THAT(ExpectThrows<Common::Error>([&] { target.Set(DWord(9)); }), HasCode(c.code));
    EXPECT_TRUE(Lyx::Util::UnitsEqual(root.GetUnit(), *before));
    EXPECT_EQ(PathOf(target), c.path);
    EXPECT_EQ(target.GetRootBox(), root.GetRootBox());
  }
  Lyx::Unit root(MakeTree());
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { root["a"].Set(UnitPtr()); }), HasCode(0xfa000bu));
  EXPECT_EQ(DWordOf(root["a"]["b"].GetUnit()), 1);
}

TEST(UnitHandle, SetCopiesASourceFromItsOwnTree) {
  Lyx::Unit root(MakeTree());
  root["a"].Set(root["a"].AsConstUnit().GetUnit());
  root["a"]["b"].Set(root["a"].AsConstUnit().GetUnit());
  EXPECT_EQ(DWordOf(root[".a.b.b"].GetUnit()), 1);
  root.Set(root["a"].AsConstUnit().GetUnit());
  EXPECT_EQ(DWordOf(root[".b.b"].GetUnit()), 1);
}

TEST(UnitHandle, AssignsByCase) {
  struct Case {
    const char* name;
    bool other_exists;
    bool at_root;
  };
  constexpr Case kCases[] = {
      {"existing other to a root handle", true, true},
      {"existing other to a child handle", true, false},
      {"missing other to a root handle", false, true},
      {"missing other to a child handle", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Lyx::Unit source_root(Composite(Prop("v", DWord(1))));
    const Lyx::Unit other = c.other_exists ? source_root["v"] : source_root["none"];
    Lyx::Unit target_root(Composite(Prop("w", DWord(2)), Prop("k", DWord(3))));
    const Lyx::Unit sharer = target_root;
    Lyx::Unit target = c.at_root ? target_root : target_root["w"];
    target.Assign(other);
    if (c.other_exists && c.at_root) {
      // The target became another handle on the other's unit: a later change is seen by both.
      EXPECT_EQ(PathOf(target), ".v");
      source_root["v"].Set(DWord(5));
      EXPECT_EQ(DWordOf(target.GetUnit()), 5);
      target.Set(DWord(6));
      EXPECT_EQ(DWordOf(source_root["v"].GetUnit()), 6);
      EXPECT_EQ(DWordOf(sharer["w"].GetUnit()), 2);
    } else if (c.other_exists) {
      EXPECT_EQ(DWordOf(target.GetUnit()), 1);
      source_root["v"].Set(DWord(5));
      EXPECT_EQ(DWordOf(target.GetUnit()), 1);
      EXPECT_EQ(DWordOf(sharer["k"].GetUnit()), 3);
    } else if (c.at_root) {
      EXPECT_FALSE(target.Exists());
      EXPECT_FALSE(sharer.Exists());
    } else {
      EXPECT_FALSE(target.Exists());
      EXPECT_EQ(DWordOf(sharer["k"].GetUnit()), 3);
      target.Assign(other);
      EXPECT_FALSE(target.Exists());
    }
  }
}

TEST(UnitHandle, AssignFromAnUnreadableHandleChangesNothing) {
  // The read-only side finds the trait 't', the mutable side finds no property 't' below 's'.
  const Lyx::Unit source(Composite(Prop("s", WithTrait(Str(u"x"), "t", DWord(1)))));
  const Lyx::Unit other = source["s"][u"^t"];
  ASSERT_TRUE(other.Exists());
  Lyx::Unit target(Composite(Prop("w", DWord(2))));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { target["w"].Assign(other); }), HasCode(0xfa0001u));
  EXPECT_EQ(DWordOf(target["w"].GetUnit()), 2);
}

TEST(UnitHandle, AssignToItselfKeepsTheUnit) {
  Lyx::Unit root(MakeTree());
  Lyx::Unit a = root["a"];
  a.Assign(a);
  EXPECT_EQ(DWordOf(root[".a.b"].GetUnit()), 1);
  root.Assign(root);
  EXPECT_EQ(DWordOf(root[".a.b"].GetUnit()), 1);
}

TEST(UnitHandle, ResetRootIsSeenByEveryHandleSharingTheBoxes) {
  Lyx::Unit root(MakeTree());
  const Lyx::Unit child = root["a"];
  const std::shared_ptr<Lyx::Construction::Unit> old_a = child.GetShared();
  root.ResetRoot(Composite(Prop("a", DWord(9))), u".a");
  EXPECT_EQ(PathOf(root), ".a");
  EXPECT_EQ(DWordOf(child.GetUnit()), 9);
  EXPECT_EQ(DWordOf(child.AsConstUnit().GetUnit()), 9);
  EXPECT_EQ(DWordOf(*Lyx::Util::FindUnitByPath(u".b", static_cast<const Lyx::View::Unit*>(old_a.get()))), 1);

  Lyx::Unit elsewhere;
  elsewhere.AssignLocation(child);
  EXPECT_EQ(PathOf(elsewhere), ".a");
  EXPECT_EQ(elsewhere.GetConstructionRootBox(), root.GetConstructionRootBox());
}

TEST(UnitHandle, CopiesWithTheGivenFactory) {
  const Lyx::Unit root(MakeTree());
  const size_t before = ViewUnitsMade();
  const Lyx::Construction::InMemoryUnitFactory own;
  const UnitPtr copy = root["a"].Copy(own);
  EXPECT_EQ(ViewUnitsMade(), before);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*copy, root["a"].GetUnit()));
  EXPECT_EQ(root["none"].Copy(own), nullptr);
  // The copy of the handle's own factory.
  const UnitPtr view_copy = root["a"].Copy();
  EXPECT_EQ(ViewUnitsMade() - before, 2u);
}

class MarkingConstraint final : public Lyx::Detail::ValueConstraint {
 public:
  explicit MarkingConstraint(std::vector<std::string>& applied) : ValueConstraint("Marked"), applied_(applied) {}
  void Apply(Lyx::Unit& target) override {
    applied_.push_back(ConvertToUtf8(target.GetPath()));
    target.Set(Lyx::MakeNilUnit(*target.GetUnitFactory()));
    target.GetTrait(GetPatternName()).Add("yes");
  }

 private:
  std::vector<std::string>& applied_;
};

TEST(UnitHandle, AppliesConstraints) {
  std::vector<std::string> applied;
  Lyx::Unit root(Lyx::kNewCompositeRoot);
  Lyx::Unit field = root["f"];
  field.ApplyConstraint(std::make_unique<MarkingConstraint>(applied));
  EXPECT_EQ(applied, std::vector<std::string>{".f"});
  EXPECT_TRUE(Lyx::Util::HasTraitWithValue(field.GetUnit(), "Marked", u"yes"));
  const auto e = ExpectThrows<Common::Error>([&] { field.ApplyConstraint(nullptr); });
  EXPECT_THAT(e, HasCode(0xfa0001u));
  EXPECT_THAT(e, TextIs("No match pattern was given for the unit at the path \".f\"."));
}

// The text replaces the unit there with its traits, and makes what is missing on the way.
TEST(UnitHandle, SetUnitTextReplacesTheUnitByAText) {
  Lyx::Unit root(MakeTree());
  Lyx::SetUnitText(root["t"], u"new");
  Lyx::SetUnitText(root[".x.y"], u"made");
  Lyx::SetUnitText(root["s"], u"");
  const UnitPtr expected =
      Composite(Prop("a", Composite(Prop("b", DWord(1)))), Prop("s", Str(u"")), Prop("arr", Array(Composite(Prop("x", DWord(2))))),
                Prop("t", Str(u"new")), Prop("x", Composite(Prop("y", Str(u"made")))));
  EXPECT_TRUE(Lyx::Util::UnitsEqual(root.GetUnit(), *expected)) << ConvertToUtf8(Lyx::Util::ToString(root.GetUnit()));
}

TEST(UnitHandle, MakesNilUnits) {
  const UnitPtr nil = Lyx::MakeNilUnit(Lyx::GetDefaultUnitFactory());
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*nil, *Nil()));
}

// Trees, shared pointers and holders are released on threads other than the one that changed
// the handles.
TEST(UnitHandleConcurrency, SharedPointersAreReleasedOnOtherThreads) {
  constexpr int kThreads = 8;
  std::vector<std::thread> threads;
  std::vector<long long> seen(kThreads, 0);
  {
    Lyx::Unit root(MakeTree());
    for (int i = 0; i < kThreads; ++i) {
      std::shared_ptr<Lyx::Construction::Unit> b = root["a"]["b"].GetShared();
      std::shared_ptr<const Lyx::View::Unit> s = root["s"].AsConstUnit().GetShared();
      threads.emplace_back([&seen, i, b = std::move(b), s = std::move(s)]() mutable {
        seen[i] = DWordOf(*b) + (Lyx::Util::ValuesEqual(*s, *Str(u"text")) ? 10 : 0);
        b.reset();
        s.reset();
      });
    }
    root.ResetRoot(Composite(), Common::String());
    root.Remove();
  }
  for (std::thread& thread : threads) thread.join();
  for (const long long value : seen) EXPECT_EQ(value, 11);
}

TEST(UnitHandleConcurrency, HandleCopiesAreReleasedOnOtherThreads) {
  Lyx::Unit root(MakeTree());
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([copy = root["a"]] { EXPECT_EQ(PathOf(copy), ".a"); });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(DWordOf(root[".a.b"].GetUnit()), 1);
}

}  // namespace
