// Readers that forward to another reader.
#include "enterprise/common/lyx/delegating_unit_reader.h"

#include <gtest/gtest.h>

#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "tests/enterprise/common/lyx/test_units.h"

namespace Lyx {
namespace {

TEST(DelegatingUnitReader, ForwardsThroughAChainToTheLastReader) {
  LyxTest::UnitsOfEveryKind units;
  const std::vector<const View::Unit*> all = units.All();
  // The position of a unit in All() is also the type index that the visitor must report for it.
  for (uint32_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    Util::GetValueTypeIndexVisitor visitor;
    View::Detail::UnitVisitorAdaptor<Util::GetValueTypeIndexVisitor> last(visitor);
    View::DelegatingUnitReader middle(last);
    // Without the cast, overload resolution would pick the copy constructor and `first` would
    // become a copy of `middle` instead of a reader in front of it.
    View::DelegatingUnitReader first(static_cast<View::UnitReader&>(middle));
    all[i]->Accept(first);
    EXPECT_EQ(visitor.GetIndex(), i);
  }
}

// Changes what a string does and forwards the rest.
struct StringsAsNil : View::DelegatingUnitReader {
  using DelegatingUnitReader::DelegatingUnitReader;
  using DelegatingUnitReader::Visit;
  // Passes a nil to the inherited overload, which forwards it to the target. Declaring this
  // override would hide the other Visit overloads, so the using-declaration above is needed to
  // reach them.
  void Visit(const View::ComplexValue<Common::String>&) override { Visit(nil); }
  NilValueHolder nil;
};

TEST(DelegatingUnitReader, DerivedReaderOverridesSomeVisits) {
  LyxTest::UnitsOfEveryKind units;
  Util::GetValueTypeIndexVisitor visitor;
  View::Detail::UnitVisitorAdaptor<Util::GetValueTypeIndexVisitor> target(visitor);
  StringsAsNil reader(target);
  // The string arrives as nil, index 0, while the dword goes through unchanged as index 6.
  units.string.Accept(reader);
  EXPECT_EQ(visitor.GetIndex(), 0u);
  units.dword.Accept(reader);
  EXPECT_EQ(visitor.GetIndex(), 6u);
}

}  // namespace
}  // namespace Lyx
