// Visitors that throw the type mismatch for every kind.
#include "enterprise/common/lyx/type_mismatch_throwing_visitor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "enterprise/common/lyx/module_error.h"
#include "tests/enterprise/common/lyx/test_units.h"
#include "tests/enterprise/common/lyx/plain_error_of.h"
#include "tests/support/error_matchers.h"

namespace Lyx {
namespace {

using TestSupport::HasCode;
using TestSupport::TextIs;

std::string MismatchText(const char* expected, const char* actual) {
  // Builds the full message, so the tests compare the whole text. Both arguments go in unchanged,
  // which lets a number stand where a type name is usual.
  return std::string("Type mismatch: a value of type ") + expected + " was expected, but the unit holds a value of type " +
         actual + ".";
}

TEST(TypeMismatchThrowingVisitor, ViewVisitorThrowsForEveryKind) {
  // The names must stand in the same order as the units returned by All(), since both are read
  // with one index. A new kind needs an entry at the matching place.
  const char* const kNames[] = {"nil",    "boolean", "byte", "sbyte", "word",   "sword", "dword", "sdword",   "qword",
                                "sqword", "double",  "blob", "guid",  "string", "error", "array", "composite"};
  LyxTest::UnitsOfEveryKind units;
  const std::vector<const View::Unit*> all = units.All();
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(kNames[i]);
    // The guid unit is among those visited, so the visitor must throw there too, with "guid" as
    // both the expected and the actual type.
    View::TypeMismatchThrowingVisitor visitor(IndexOf(ValueTypeIndex::kGuid));
    const Common::Error e = PlainErrorOf([&] { all[i]->Accept(visitor); });
    EXPECT_THAT(e, HasCode(0xfa000a));
    EXPECT_THAT(e, TextIs(MismatchText("guid", kNames[i])));
    EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
  }
}

TEST(TypeMismatchThrowingVisitor, ConstructionVisitorThrowsEvenForItsOwnKind) {
  Construction::TypeMismatchThrowingVisitor visitor(IndexOf(ValueTypeIndex::kDWord));
  ScalarValueHolder<unsigned int> dword(6);
  ComplexValueHolder<Common::String> text(Common::String(u"x"));
  // Calling Visit directly shows that a matching kind is refused like any other.
  EXPECT_THAT(PlainErrorOf([&] { visitor.Visit(dword); }), TextIs(MismatchText("dword", "dword")));
  EXPECT_THAT(PlainErrorOf([&] { visitor.Visit(text); }), TextIs(MismatchText("dword", "string")));
  // The holder handed to the visitor still has its value after the throw.
  EXPECT_EQ(dword.Get(), 6u);
}

TEST(TypeMismatchThrowingVisitor, PlainVisitorNamesAnyExpectedIndex) {
  // An expected index of 40 has no type name, so the message shows the number itself. The visitor
  // is const, so Visit must be callable without changing it.
  const Util::TypeMismatchThrowingVisitor thrower(40);
  EXPECT_EQ(thrower.GetExpected(), 40u);
  NilValueHolder nil;
  EXPECT_THAT(PlainErrorOf([&] { thrower.Visit(nil); }), TextIs(MismatchText("40", "nil")));
}

}  // namespace
}  // namespace Lyx
