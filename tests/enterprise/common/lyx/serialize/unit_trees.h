// Hand-built unit trees for the serializer tests, in the in-memory model.
//
//   UnitPtr expected = With(Composite({{"A", DWord(5)}}), "Version", QWord(1));
#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "core/common/string.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/detail/composite_cast.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/null_visitor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace SerializeTest {

using LyxTest::UnitPtr;

using LyxTest::Blob;
using LyxTest::Bool;
using LyxTest::Byte;
using LyxTest::Double;
using LyxTest::DWord;
using LyxTest::Err;
using LyxTest::Factory;
using LyxTest::Guid;
using LyxTest::Nil;
using LyxTest::QWord;
using LyxTest::SDWord;
using LyxTest::SQWord;
using LyxTest::Str;
using LyxTest::SWord;
using LyxTest::Word;

// `unit` with one more trait.
inline UnitPtr With(UnitPtr unit, const char* name, UnitPtr value) {
  // The name is copied by Owning, so the caller's text need not outlive the call. The unit is
  // taken by value and handed back, which lets calls nest: each one adds its trait to the result
  // of the one inside it.
  Lyx::Util::AddTrait(*unit, Lyx::StaticName::Owning(name), std::move(value), Factory());
  return unit;
}
inline UnitPtr Flag(UnitPtr unit, const char* name) { return With(std::move(unit), name, Nil()); }

// The elements of an initializer_list are const, and a UnitPtr can be moved but not copied.
// Marking the unit mutable is what lets Composite take it out of the list.
struct Member {
  const char* name;
  mutable UnitPtr unit;
};

inline UnitPtr Composite(std::initializer_list<Member> members) {
  UnitPtr unit = Factory().CreateComposite();
  for (const Member& m : members) {
    // The move empties the member's pointer, so a list can be used to build one composite only.
    Lyx::Detail::AsComposite(*unit)->Set(Factory().CreateProperty(Lyx::StaticName::Owning(m.name), std::move(m.unit)));
  }
  return unit;
}

// Reaches the array inside a unit by double dispatch. The using line keeps the inherited Visit
// overloads visible, which the single overload declared here would otherwise hide.
class ArrayFinder final : public Lyx::Construction::NullVisitor {
 public:
  using Lyx::Construction::NullVisitor::Visit;
  void Visit(Lyx::Construction::ArrayValue& value) override { found = &value; }
  Lyx::Construction::ArrayValue* found = nullptr;
};

struct Element {
  mutable UnitPtr unit;
};

// Needs a unit whose Accept visits an ArrayValue, because found starts as null and is set only by
// that visit. Elements are pushed in list order, so the first one gets index 0.
inline UnitPtr Array(std::initializer_list<Element> elements) {
  UnitPtr unit = Factory().CreateArray();
  ArrayFinder finder;
  unit->Accept(finder);
  for (const Element& e : elements) finder.found->PushBack(std::move(e.unit));
  return unit;
}

// Accepts null, so that a failure message can print a unit that was not produced.
inline std::string Printed(const Lyx::View::Unit* unit) {
  return unit == nullptr ? std::string("(none)") : ConvertToUtf8(Lyx::Util::ToString(*unit));
}

}  // namespace SerializeTest
