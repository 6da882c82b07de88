// Tests of the read-only unit handle and its iterator.
#include "enterprise/common/lyx/const_unit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "enterprise/common/lyx/unit_path.h"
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

// {a: {b: 1}, s: "text", arr: [2, 3], "x.y": 4, n: nil with trait t = 5}
std::shared_ptr<const Lyx::View::Unit> MakeTree() {
  return Composite(Prop("a", Composite(Prop("b", DWord(1)))), Prop("s", Str(u"text")), Prop("arr", Array(DWord(2), DWord(3))),
                   Prop("x.y", DWord(4)), Prop("n", WithTrait(Nil(), "t", DWord(5))));
}

TEST(ConstUnit, AHandleWithoutRootHasNothing) {
  const Lyx::ConstUnit handle{std::shared_ptr<const Lyx::View::Unit>()};
  EXPECT_FALSE(handle.Exists());
  EXPECT_FALSE(static_cast<bool>(handle));
  EXPECT_FALSE(handle.Has(u".a"));
  EXPECT_FALSE(handle.HasProperties());
  EXPECT_FALSE(handle.IsComposite());
  EXPECT_FALSE(handle.IsArray());
  const auto e = ExpectThrows<Common::Error>([&] { handle.GetUnit(); });
  EXPECT_THAT(e, HasCode(0xfa0001u));
  EXPECT_THAT(e, TextIs("No unit exists at the path \"\"."));
  EXPECT_EQ(handle.Copy(), nullptr);
  EXPECT_EQ(handle.GetShared(), nullptr);
  EXPECT_EQ(handle.GetUnitFactory(), Lyx::GetViewUnitFactory());
  EXPECT_NE(handle.GetUnitFactory(), &Lyx::GetDefaultUnitFactory());
}

TEST(ConstUnit, ChildHandlesAppendTheirPath) {
  const Lyx::ConstUnit root(MakeTree());
  const Lyx::ConstUnit p = root["p"];
  struct Case {
    Lyx::ConstUnit handle;
    const char* path;
  };
  const Case kCases[] = {
      {root["a"]["b"], ".a.b"},
      {p["x.y"], ".p.x&d;y"},
      {p[".x.y"], ".p.x.y"},
      {p["^t"], ".p^t"},
      {p[std::string("x.y")], ".p.x&d;y"},
      {p[Lyx::StaticName("x.y")], ".p.x&d;y"},
      {p[u"x"], ".p.x"},
      {p[u"x.y"], ".p.x.y"},
      {p[u"^t"], ".p^t"},
      {p[u".x"], ".p.x"},
      {p[u""], ".p"},
      {p.Child(u"x&d;y"), ".p.x&d;y"},
      {p[""], ".p."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PathOf(c.handle), c.path);
    EXPECT_EQ(c.handle.GetRootBox(), root.GetRootBox());
  }
}

TEST(ConstUnit, FindsItsUnitOnEveryCall) {
  const Lyx::ConstUnit root(MakeTree());
  EXPECT_EQ(DWordOf(root["a"]["b"].GetUnit()), 1);
  EXPECT_EQ(DWordOf(root["x.y"].GetUnit()), 4);
  EXPECT_EQ(DWordOf(root[".arr.1"].GetUnit()), 3);
  EXPECT_EQ(DWordOf(root["n"][u"^t"].GetUnit()), 5);
  const Lyx::ConstUnit missing = root["a"]["c"];
  EXPECT_FALSE(missing.Exists());
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { missing.GetUnit(); }), TextContains("\".a.c\""));
  // An index past the end is the array's error, also when only asking.
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { root[".arr.2"].Exists(); }), HasCode(0xfa000fu));
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { root[".s^t"].Exists(); }), HasCode(0xfa001du));
}

TEST(ConstUnit, AnswersQuestionsAboutItsUnit) {
  const Lyx::ConstUnit root(MakeTree());
  EXPECT_TRUE(root.Has(u".a.b"));
  EXPECT_FALSE(root.Has(u".a.c"));
  EXPECT_TRUE(root.Has("a"));
  EXPECT_TRUE(root.Has(".a.b"));
  EXPECT_TRUE(root.Has("x.y"));
  EXPECT_FALSE(root.Has(".x.y"));
  EXPECT_TRUE(root.Has(Lyx::StaticName("x.y")));
  EXPECT_TRUE(root["n"].Has(u"^t"));
  struct Case {
    const char* name;
    bool has_properties, is_composite, is_array;
  };
  constexpr Case kCases[] = {
      {"a", true, true, false}, {"s", false, false, false}, {"arr", false, false, true}, {"none", false, false, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(root[c.name].HasProperties(), c.has_properties);
    EXPECT_EQ(root[c.name].IsComposite(), c.is_composite);
    EXPECT_EQ(root[c.name].IsArray(), c.is_array);
  }
  const Lyx::ConstUnit empty{std::shared_ptr<const Lyx::View::Unit>(Composite())};
  EXPECT_TRUE(empty.IsComposite());
  EXPECT_FALSE(empty.HasProperties());
}

TEST(ConstUnit, IteratesPropertiesInNameOrder) {
  const Lyx::ConstUnit root{std::shared_ptr<const Lyx::View::Unit>(
      Composite(Prop("b", DWord(1)), Prop("a", DWord(2)), Prop("x.y", DWord(3))))};
  std::vector<std::string> seen;
  Lyx::ConstUnit::Iterator it = root.BeginProperties();
  const Lyx::ConstUnit::Iterator copy = it;
  for (; it.IsValid(); it.Next()) {
    const Lyx::ConstUnit::Item item = it.Current();
    seen.push_back(std::string(item.first.GetView()) + "=" + PathOf(item.second) + "=" +
                   std::to_string(DWordOf(item.second.GetUnit())));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a=.a=2", "b=.b=1", "x.y=.x&d;y=3"}));
  // Copies share the position.
  EXPECT_FALSE(copy.IsValid());
  const auto e = ExpectThrows<Common::Error>([&] { it.Current(); });
  EXPECT_THAT(e, HasCode(0xfa0001u));
  EXPECT_THAT(e, TextIs("Invalid iterator access attempt"));
}

TEST(ConstUnit, IteratingNeedsAComposite) {
  const Lyx::ConstUnit root(MakeTree());
  try {
    root["s"].BeginProperties();
    ADD_FAILURE() << "expected an exception";
  } catch (const Lyx::ModuleError&) {
    ADD_FAILURE() << "thrown as Lyx::ModuleError";
  } catch (const Common::Error& e) {
    EXPECT_THAT(e, HasCode(0xfa0001u));
    EXPECT_THAT(e, TextIs("Composite unit expected: .s"));
  }
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { root["none"].GetCompositeValue(); }),
              TextIs("No unit exists at the path \".none\"."));
}

TEST(ConstUnit, AnIteratorKeepsItsTreeAlive) {
  Lyx::ConstUnit root(std::shared_ptr<const Lyx::View::Unit>(Composite(Prop("a", DWord(1)))));
  const Lyx::ConstUnit::Iterator it = root.BeginProperties();
  root.ResetRoot(nullptr, Common::String());
  ASSERT_TRUE(it.IsValid());
  EXPECT_EQ(it.Current().first.GetView(), "a");
}

TEST(ConstUnit, SharedPointersOutliveTheBoxContent) {
  Lyx::ConstUnit root(MakeTree());
  const Lyx::ConstUnit other = root["a"];
  std::shared_ptr<const Lyx::View::Unit> b = root["a"]["b"].GetShared();
  root.ResetRoot(std::shared_ptr<const Lyx::View::Unit>(Composite(Prop("a", DWord(9)))), Common::String());
  // Every handle sharing the box sees the new root; the pointer still reads the old unit.
  EXPECT_EQ(DWordOf(other.GetUnit()), 9);
  EXPECT_EQ(DWordOf(*b), 1);
  root.ResetRoot(nullptr, u".q");
  EXPECT_EQ(PathOf(root), ".q");
  EXPECT_FALSE(other.Exists());
  EXPECT_EQ(DWordOf(*b), 1);
}

TEST(ConstUnit, CopiesWithItsFactory) {
  const Lyx::ConstUnit root(MakeTree());
  const PlatformStandin::ViewUnitCounts before = PlatformStandin::ViewUnitFactoryCounts();
  const std::unique_ptr<Lyx::Construction::Unit> copy = root["a"].Copy();
  const PlatformStandin::ViewUnitCounts after = PlatformStandin::ViewUnitFactoryCounts();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*copy, root["a"].GetUnit()));
  EXPECT_EQ(after.units - before.units, 2u);
  EXPECT_EQ(after.properties - before.properties, 1u);

  const Lyx::Construction::InMemoryUnitFactory own;
  Lyx::ConstUnit with_factory(own);
  EXPECT_EQ(with_factory.GetUnitFactory(), &own);
  EXPECT_FALSE(with_factory.Exists());
  std::unique_ptr<Lyx::Construction::Unit> slot = DWord(1);
  root["none"].Copy(slot);
  EXPECT_EQ(slot, nullptr);
  root["s"].Copy(slot);
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*slot, root["s"].GetUnit()));
}

TEST(ConstUnit, BorrowsAUnitItIsGivenByReference) {
  const UnitPtr tree = Composite(Prop("a", DWord(1)));
  {
    const Lyx::ConstUnit root(*tree);
    EXPECT_EQ(DWordOf(root["a"].GetUnit()), 1);
    EXPECT_EQ(root.GetShared().get(), tree.get());
  }
  EXPECT_EQ(DWordOf(*Lyx::Util::FindUnitByPath(u".a", static_cast<const Lyx::View::Unit*>(tree.get()))), 1);
}

TEST(ConstUnit, SetLocationMovesTheHandle) {
  Lyx::ConstUnit first(MakeTree());
  const Lyx::ConstUnit second(std::shared_ptr<const Lyx::View::Unit>(Composite(Prop("z", DWord(8)))));
  first.SetLocation(second.GetRootBox(), u".z");
  EXPECT_EQ(DWordOf(first.GetUnit()), 8);
  EXPECT_EQ(&first.AsConstUnit(), &first);
}

TEST(ConstUnit, GetGuidReadsAGuidAndRefusesOtherKinds) {
  const Common::Guid id = GuidOf({0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E, 0x8F, 0x90});
  const Lyx::ConstUnit root(std::shared_ptr<const Lyx::View::Unit>(
      Composite(Prop("id", Guid(id)), Prop("s", Str(u"A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90")))));
  EXPECT_EQ(root["id"].GetGuid(), id);

  // A GUID's text is not a GUID.
  const Lyx::ModuleError refused = ExpectThrows<Lyx::ModuleError>([&] { (void)root["s"].GetGuid(); });
  EXPECT_THAT(refused, HasCode(0xfa0018u));
  EXPECT_THAT(refused, TextIs("Failed to convert unit at '.s'"));
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { (void)root.GetGuid(); }), TextIs("Failed to convert unit at ''"));
  // No unit there: the handle's own missing-unit error.
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)root["none"].GetGuid(); }), HasCode(0xfa0001u));
}

TEST(ConstUnit, GetStringReadsATextAndRefusesOtherKinds) {
  const Lyx::ConstUnit root(std::shared_ptr<const Lyx::View::Unit>(
      Composite(Prop("s", Str(u"Scheduled")), Prop("e", Str(u"")), Prop("n", DWord(7)))));
  EXPECT_EQ(root["s"].GetString(), u"Scheduled");
  EXPECT_EQ(root["e"].GetString(), u"");

  const Lyx::ModuleError refused = ExpectThrows<Lyx::ModuleError>([&] { (void)root["n"].GetString(); });
  EXPECT_THAT(refused, HasCode(0xfa0018u));
  EXPECT_THAT(refused, TextIs("Failed to convert unit at '.n'"));
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { (void)root.GetString(); }), TextIs("Failed to convert unit at ''"));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)root["none"].GetString(); }), HasCode(0xfa0001u));
}

TEST(ConstTrait, ReadsTheTraitsOfItsOwner) {
  const Lyx::ConstUnit root(MakeTree());
  EXPECT_TRUE(root["n"].GetTrait("t").Exists());
  EXPECT_TRUE(root["n"].GetTrait("t").HasOwner());
  EXPECT_FALSE(root["n"].GetTrait("u").Exists());
  EXPECT_FALSE(root["a"].GetTrait("t").Exists());
  EXPECT_EQ(&root["n"].GetTrait("t").GetOwner(), &root["n"].GetUnit());
  EXPECT_EQ(root["n"].GetTrait("t").GetUnitFactory(), root.GetUnitFactory());

  const Lyx::ConstTrait missing = root["q"].GetTrait("t");
  EXPECT_FALSE(missing.HasOwner());
  const auto e = ExpectThrows<Common::Error>([&] { missing.Exists(); });
  EXPECT_THAT(e, TextIs("The trait \"t\" cannot be reached: no unit exists at the path \".q\"."));

  const Lyx::ConstTrait rootless = Lyx::ConstUnit(std::shared_ptr<const Lyx::View::Unit>()).GetTrait("t");
  EXPECT_FALSE(rootless.Exists());
  EXPECT_FALSE(rootless.HasOwner());
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { rootless.GetOwner(); }),
              TextIs("The trait \"t\" at the path \"\" cannot be reached: the handle has no root unit."));
}

TEST(ConstTrait, CopiesOwnedNamesWithTheirText) {
  const Lyx::ConstUnit root(MakeTree());
  std::string text = "t";
  const Lyx::ConstTrait trait = root["n"].GetTrait(Lyx::StaticName::Owning(text));
  text = "x";
  EXPECT_TRUE(trait.Exists());
  EXPECT_TRUE(trait.GetName().OwnsText());
  static const char kLiteral[] = "t";
  EXPECT_EQ(root["n"].GetTrait(kLiteral).GetName().GetText(), kLiteral);
}

}  // namespace
