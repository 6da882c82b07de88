// Tests of path resolution in read-only and mutable trees, and of the walk of a property path.
#include "enterprise/common/lyx/unit_path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/test_units.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace LyxTest;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextContains;

// Marks the rows that must resolve without throwing; any other value in `error` is the code of the
// expected exception.
constexpr uint32_t kNoError = 0;

// {a: {b: 1}, "a..b": 2, "x.y^z": 3, arr: [10, 11, 12], s: "text", t: 4, "a&d;b": 8,
//  two: nil with traits t=5 and t=6, one: nil with trait t=7}
UnitPtr MakeTree() {
  // Some names contain the separators '.' and '^' or the text of an escape, so that path syntax
  // and literal names collide. 'two' carries the trait 't' twice, to make a lookup ambiguous, and
  // the root has a property 't' but no trait of that name.
  return Composite(Prop("a", Composite(Prop("b", DWord(1)))), Prop("a..b", DWord(2)), Prop("x.y^z", DWord(3)),
                   Prop("arr", Array(DWord(10), DWord(11), DWord(12))), Prop("s", Str(u"text")), Prop("t", DWord(4)),
                   Prop("a&d;b", DWord(8)),
                   Prop("two", WithTrait(WithTrait(Nil(), "t", DWord(5)), "t", DWord(6))),
                   Prop("one", WithTrait(Nil(), "t", DWord(7))));
}

// A row with an error code leaves `reached` at 0, and the loops do not look at it for such a row.
struct ResolutionCase {
  const char16_t* path;
  // The dword value reached; kRoot for the root itself, kNone for null.
  long long reached;
  uint32_t error;
};
// Both markers are negative, so they cannot be confused with the dwords in the tree, which are all
// positive.
constexpr long long kRoot = -2;
constexpr long long kNone = -3;

// The root is recognised by its address, not by its content. The null check has to come first,
// because DWordOf gets a dereferenced pointer.
long long Reached(const Lyx::View::Unit* unit, const Lyx::View::Unit& root) {
  if (unit == nullptr) return kNone;
  if (unit == &root) return kRoot;
  return DWordOf(*unit);
}

TEST(UnitPath, ResolvesInReadOnlyTrees) {
  const UnitPtr tree = MakeTree();
  const Lyx::View::Unit* view = tree.get();
  // A missing property gives null, but a missing trait throws: ".missing^t" is null since there is
  // no unit to ask, while ".t^t" reaches the dword 4 and fails on its trait. A doubled separator
  // belongs to the name, so ".a..b" finds "a..b" with 2. Array indices may be written in
  // hexadecimal or with blanks around them; "x" is no index and gives null, whereas 3 is an index
  // past the three elements and throws.
  constexpr ResolutionCase kCases[] = {
      {u"", kRoot, kNoError},
      {u".", kRoot, kNoError},
      {u"^", kRoot, kNoError},
      {u".a.b", 1, kNoError},
      {u"a.b", 1, kNoError},
      {u".a..b", 2, kNoError},
      {u".x&d;y&r;z", 3, kNoError},
      {u".a&d;b", kNone, kNoError},  // reads back as the name "a.b"
      {u".arr.2", 12, kNoError},
      {u".arr.x", kNone, kNoError},
      {u".arr.3", 0, Lyx::kErrorIndexOutOfRange},
      {u".arr.0x1", 11, kNoError},
      {u".arr.1h", 11, kNoError},
      {u".arr. 0 ", 10, kNoError},
      {u".s.name", kNone, kNoError},
      {u".a.b.c", kNone, kNoError},
      {u".missing", kNone, kNoError},
      {u".missing^t", kNone, kNoError},
      {u".one^t", 7, kNoError},
      {u".two^t", 0, Lyx::kErrorTraitNotUnique},
      {u".t^t", 0, Lyx::kErrorTraitMissing},
      {u"^t", 0, Lyx::kErrorTraitMissing},
      {u".a.b.", 1, kNoError},
  };
  for (const ResolutionCase& c : kCases) {
    const std::string path = ConvertToUtf8(c.path);
    SCOPED_TRACE(path);
    if (c.error != kNoError) {
      const auto e = ExpectThrows<Lyx::ModuleError>([&] { Lyx::Util::FindUnitByPath(c.path, view); });
      EXPECT_THAT(e, HasCode(c.error));
      // HasUnitAtPath lets the same failures out instead of turning them into false, so a caller
      // cannot use it to avoid the exception.
      EXPECT_THROW(Lyx::Util::HasUnitAtPath(c.path, view), Lyx::ModuleError);
      continue;
    }
    EXPECT_EQ(Reached(Lyx::Util::FindUnitByPath(c.path, view), *tree), c.reached);
    EXPECT_EQ(Lyx::Util::HasUnitAtPath(c.path, view), c.reached != kNone);
  }
  // The empty path names the root, so with a null root it gives null. The cast is needed because a
  // bare nullptr does not say which overload is meant.
  EXPECT_EQ(Lyx::Util::FindUnitByPath(u"", static_cast<const Lyx::View::Unit*>(nullptr)), nullptr);
  EXPECT_EQ(Lyx::Util::FindUnitByPath(u".a", static_cast<const Lyx::View::Unit*>(nullptr)), nullptr);
}

TEST(UnitPath, ResolvesInMutableTreesReadingTraitComponentsAsProperties) {
  const UnitPtr tree = MakeTree();
  // In a mutable tree '^' looks up a property just as '.' does. "^t" therefore reaches the root's
  // property 't' with 4, where the read-only form throws for a missing trait, and ".one^t" gives
  // null, where the read-only form gives the trait's 7.
  constexpr ResolutionCase kCases[] = {
      {u"", kRoot, kNoError},      {u".a.b", 1, kNoError},    {u"a.b", 1, kNoError},
      {u".a..b", 2, kNoError},     {u".x&d;y&r;z", 3, kNoError}, {u".arr.2", 12, kNoError},
      {u".arr.x", kNone, kNoError}, {u".arr.3", 0, Lyx::kErrorIndexOutOfRange}, {u".arr.0x1", 11, kNoError},
      {u".arr.1h", 11, kNoError},  {u"^t", 4, kNoError},       {u".one^t", kNone, kNoError},
      {u".two^t", kNone, kNoError}, {u".s.name", kNone, kNoError}, {u"^a^b", 1, kNoError},
  };
  for (const ResolutionCase& c : kCases) {
    SCOPED_TRACE(ConvertToUtf8(c.path));
    if (c.error != kNoError) {
      // The pointer to a mutable unit selects the other overload; a read-only view of the same
      // tree would follow the rules of the test before.
      const auto e = ExpectThrows<Lyx::ModuleError>([&] { Lyx::Util::FindUnitByPath(c.path, tree.get()); });
      EXPECT_THAT(e, HasCode(c.error));
      continue;
    }
    Lyx::Construction::Unit* found = Lyx::Util::FindUnitByPath(c.path, tree.get());
    EXPECT_EQ(Reached(found, *tree), c.reached);
  }
  EXPECT_EQ(Lyx::Util::FindUnitByPath(u".a", static_cast<Lyx::Construction::Unit*>(nullptr)), nullptr);
}

// A composite that is not an in-memory holder, so resolution asks it through FindNamed.
class ForwardingComposite final : public Lyx::View::CompositeValue {
 public:
  // Only a reference is kept, so the wrapped composite has to outlive this object.
  explicit ForwardingComposite(const Lyx::View::CompositeValue& inner) : inner_(inner) {}
  void ForEach(Lyx::ItemProcessor<const Lyx::View::Property>& processor) const override { inner_.ForEach(processor); }
  bool FindNamed(const Lyx::StaticName& name, Lyx::ItemProcessor<const Lyx::View::Property>& processor) const override {
    // Counts the lookups so that the test can tell they came this way. The counter is mutable
    // because FindNamed is const.
    ++finds;
    return inner_.FindNamed(name, processor);
  }
  Lyx::PropertyIterator<const Lyx::View::Property> GetIterator() const override { return inner_.GetIterator(); }
  mutable int finds = 0;

 private:
  const Lyx::View::CompositeValue& inner_;
};

TEST(UnitPath, ResolvesThroughCompositesOfOtherImplementations) {
  const std::string long_name(80, 'n');
  UnitPtr inner = Composite(Prop("short", DWord(1)), Prop(Lyx::StaticName::Owning(long_name), DWord(2)),
                            Prop("x.y", DWord(3)));
  // `inner` is declared first and so destroyed last, which the reference held by `outer` needs.
  TestUnit<ForwardingComposite> outer(CompositeOf(*inner));
  EXPECT_EQ(DWordOf(*Lyx::Util::FindUnitByPath(u".short", &outer)), 1);
  EXPECT_EQ(DWordOf(*Lyx::Util::FindUnitByPath(Common::String(u".") + Common::MakeU16String(long_name.c_str()), &outer)),
            2);
  EXPECT_EQ(DWordOf(*Lyx::Util::FindUnitByPath(u".x&d;y", &outer)), 3);
  EXPECT_EQ(Lyx::Util::FindUnitByPath(u".none", &outer), nullptr);
  // Each of the four paths has one component and costs one lookup, the unsuccessful ".none"
  // included. "x&d;y" is unescaped to "x.y" before it is looked up and is not split in two.
  EXPECT_EQ(outer.Value().finds, 4);
}

TEST(UnitPath, ResolvesTraitsByTheirUnescapedNames) {
  // The trait name is UTF-8 and holds both separators. The path spells them as "&d;" and "&r;" and
  // is UTF-16, so the lookup has to unescape and convert before it compares.
  const UnitPtr unit = WithTrait(WithTrait(Nil(), "a.long^trait name \xc3\xa9", DWord(1)), "b", DWord(2));
  const Lyx::View::Unit* view = unit.get();
  EXPECT_EQ(DWordOf(*Lyx::Util::FindUnitByPath(u"^a&d;long&r;trait name \u00e9", view)), 1);
  EXPECT_EQ(DWordOf(*Lyx::Util::FindUnitByPath(u"^b", view)), 2);
  // The unescaped '.' ends the component, so the trait asked for is "a", which the unit does not
  // have.
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>([&] { Lyx::Util::FindUnitByPath(u"^a.long", view); }),
              HasCode(Lyx::kErrorTraitMissing));
  // Traits of another implementation, one name twice.
  ListedTraitsUnit listed(Nil());
  // 'u' stands between the two 't' entries and is still found as unique; only asking for the
  // doubled name is an error.
  listed.With("t", DWord(3)).With("u", DWord(4)).With("t", DWord(5));
  EXPECT_EQ(DWordOf(*Lyx::Util::FindUnitByPath(u"^u", &listed)), 4);
  const auto e = ExpectThrows<Lyx::ModuleError>([&] { Lyx::Util::FindUnitByPath(u"^t", &listed); });
  EXPECT_THAT(e, HasCode(Lyx::kErrorTraitNotUnique));
  EXPECT_THAT(e, TextContains("\"t\""));
}

TEST(UnitPath, ChecksBranches) {
  const UnitPtr tree = Composite();
  // A unit that is present is returned as a reference to the same object, with no copy made.
  EXPECT_EQ(&Lyx::Util::CheckBranchValidity(tree.get(), u".x"), tree.get());
  // The path serves only the message here: no tree is walked, and the caller's text has to appear
  // in the error.
  const auto e = ExpectThrows<Lyx::ModuleError>(
      [] { Lyx::Util::CheckBranchValidity(static_cast<Lyx::Construction::Unit*>(nullptr), u".p.q"); });
  EXPECT_THAT(e, HasCode(0xfa001bu));
  EXPECT_THAT(e, TextContains(".p.q"));
  EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_STREQ(e.GetLocation().function, "CheckBranchValidity");
  EXPECT_THAT(ExpectThrows<Lyx::ModuleError>(
                  [] { Lyx::Util::CheckBranchValidity(static_cast<const Lyx::View::Unit*>(nullptr), u"^t"); }),
              HasCode(0xfa001bu));
}

TEST(UnitPath, SharedRootsResolveAsTheirUnits) {
  const std::shared_ptr<Lyx::Construction::Unit> tree = MakeTree();
  const std::shared_ptr<const Lyx::View::Unit> view = tree;
  // The pointer is to a mutable unit, yet '^' reads a trait here: ".one^t" is found, while
  // FindUnitByPath on a mutable unit gives null for it.
  EXPECT_TRUE(Lyx::Util::HasUnitAtPath(u".one^t", tree));
  EXPECT_TRUE(Lyx::Util::HasUnitAtPath(u".a.b", view));
  EXPECT_FALSE(Lyx::Util::HasUnitAtPath(u".a.c", view));
  // The empty path names the root, but an empty pointer has none, so the answer is false.
  EXPECT_FALSE(Lyx::Util::HasUnitAtPath(u"", std::shared_ptr<const Lyx::View::Unit>()));
}

// Records the callbacks in order, so that a test can compare what was delivered, even when the
// walk ends in an exception.
class RecordingWalker final : public Lyx::Util::PathWalker {
 public:
  void OnProperty(const Lyx::StaticName& name) override {
    // A name must own its text and not point into the path, or a walker that kept it would depend
    // on the path's lifetime. An empty name has no text to own.
    EXPECT_TRUE(name.OwnsText() || name.GetView().empty());
    EXPECT_EQ(name.GetHash(), 0u);
    calls.push_back(std::string(name.GetView()));
  }
  // The marker keeps a call for an empty path apart from a component with an empty name, which is
  // recorded as "".
  void OnEmptyPath() override { calls.push_back("<empty>"); }
  std::vector<std::string> calls;
};

TEST(UnitPath, WalksPropertyComponents) {
  struct Case {
    const char16_t* path;
    std::vector<std::string> calls;
  };
  // The walk splits differently from FindUnitByPath: ".a..b" is three components with an empty one
  // in the middle, where resolution reads one name, "a..b". '^' does not separate here, so ".a^b"
  // is the single name "a^b".
  const Case kCases[] = {
      {u"", {"<empty>"}},
      {u".a", {"a"}},
      {u".a.b", {"a", "b"}},
      {u".a..b", {"a", "", "b"}},
      {u".a^b", {"a^b"}},
      {u".x&d;y.z", {"x.y", "z"}},
      {u"..", {""}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(ConvertToUtf8(c.path));
    RecordingWalker walker;
    // For ".." the empty name between the two separators is delivered first, and then the second
    // separator with nothing after it throws. The path is wrapped in a string because comparing
    // the bare pointers would compare addresses.
    if (Common::String(c.path) == u"..") {
      EXPECT_THROW(Lyx::Util::WalkPath(c.path, walker), Lyx::ModuleError);
    } else {
      Lyx::Util::WalkPath(c.path, walker);
    }
    EXPECT_EQ(walker.calls, c.calls);
  }
}

TEST(UnitPath, RefusesPathsWithoutPropertyComponents) {
  struct Case {
    const char16_t* path;
    const char* function;
    std::vector<std::string> calls_before;
  };
  // `calls_before` lists the callbacks made before the error. For ".a.b." both 'a' and 'b' arrive
  // before the trailing separator is refused, so a walker must cope with a walk that stops after
  // it has already acted.
  const Case kCases[] = {
      {u"a", "WalkPath", {}},
      {u"^a", "WalkPath", {}},
      {u".", "WalkPath", {}},
      {u".a.", "AdvanceAndUnescape", {"a"}},
      {u".a.b.", "AdvanceAndUnescape", {"a", "b"}},
  };
  for (const Case& c : kCases) {
    const std::string path = ConvertToUtf8(c.path);
    SCOPED_TRACE(path);
    RecordingWalker walker;
    const auto e = ExpectThrows<Lyx::ModuleError>([&] { Lyx::Util::WalkPath(c.path, walker); });
    EXPECT_THAT(e, HasCode(0xfa0001u));
    EXPECT_THAT(e, TextContains("\"" + path + "\""));
    EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
    // The location tells the two refusals apart: a path that is wrong at its start is refused by
    // WalkPath itself, a trailing separator by the step that advances to the next component.
    EXPECT_STREQ(e.GetLocation().function, c.function);
    EXPECT_EQ(walker.calls, c.calls_before);
  }
}

}  // namespace
