// The in-memory factory: values as given, error values shared or copied, traits and properties
// taking their unit, and the process-wide default factory.
#include "enterprise/common/lyx/in_memory_unit_factory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "core/common/error.h"
#include "core/common/error_record.h"
#include "core/common/parameterized_error.h"
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"
#include "enterprise/common/lyx/value_holder.h"
#include "tests/enterprise/common/lyx/unit_maker.h"
#include "tests/support/error_matchers.h"

namespace Lyx::Construction {
namespace {

using namespace LyxTest;  // NOLINT: the unit makers
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

// The value held by a unit of kind T.
template <typename T>
T ValueOf(const View::Unit& unit) {
  // The cast pins the exact holder type, so a factory that makes the right number under another
  // kind fails here. When the cast gives null the failure is recorded and T{} returned, so the
  // test goes on without reading through null.
  const auto* object = dynamic_cast<const Object<ScalarValueHolder<T>>*>(&unit);
  EXPECT_NE(object, nullptr);
  return object != nullptr ? object->GetValue().Get() : T{};
}

// The reference form of the cast throws std::bad_cast for a unit of another kind, because there is
// no value to hand back by reference. The result points into the unit, so the unit has to outlive
// it; a temporary unit lasts to the end of the full expression, which is long enough for a
// comparison inside EXPECT_EQ.
template <typename T>
const T& ComplexOf(const View::Unit& unit) {
  const auto& object = dynamic_cast<const Object<ComplexValueHolder<T>>&>(unit);
  return object.GetValue().Get();
}

// The integers are picked so that a wrong type on the way would change them: 200 does not fit a
// signed char, 60000 a short, nor 4000000000 an int, and each would come back negative.
TEST(InMemoryUnitFactory, MakesUnitsHoldingTheGivenValues) {
  const InMemoryUnitFactory factory;
  EXPECT_NE(dynamic_cast<const Object<NilValueHolder>*>(factory.CreateNil().get()), nullptr);
  EXPECT_EQ(ValueOf<bool>(*factory.CreateBoolean(true)), true);
  EXPECT_EQ(ValueOf<unsigned char>(*factory.CreateByte(200)), 200);
  EXPECT_EQ(ValueOf<signed char>(*factory.CreateSByte(-100)), -100);
  EXPECT_EQ(ValueOf<unsigned short>(*factory.CreateWord(60000)), 60000);
  EXPECT_EQ(ValueOf<short>(*factory.CreateSWord(-30000)), -30000);
  EXPECT_EQ(ValueOf<unsigned int>(*factory.CreateDWord(4000000000u)), 4000000000u);
  EXPECT_EQ(ValueOf<int>(*factory.CreateSDWord(-2000000000)), -2000000000);
  // All 64 bits are set, so a pass through 32 bits would give 4294967295 instead.
  EXPECT_EQ(ValueOf<unsigned long long>(*factory.CreateQWord(~0ull)), ~0ull);
  EXPECT_EQ(ValueOf<long long>(*factory.CreateSQWord(-(1ll << 62))), -(1ll << 62));
  EXPECT_EQ(ValueOf<double>(*factory.CreateDouble(-0.25)), -0.25);
  // The extra parentheses keep the commas of the braced list from splitting it into several macro
  // arguments.
  EXPECT_EQ(ComplexOf<ByteArray>(*factory.CreateBlob({1, 2, 3})), (ByteArray{1, 2, 3}));
  EXPECT_TRUE(ComplexOf<ByteArray>(*factory.CreateBlob({})).empty());
  EXPECT_EQ(ComplexOf<Common::Guid>(*factory.CreateGuid(GuidOf({9, 8}))), GuidOf({9, 8}));
  EXPECT_EQ(ComplexOf<Common::String>(*factory.CreateString(u"text")), u"text");
  EXPECT_EQ(GetArraySize(*factory.CreateArray()), 0u);
  EXPECT_NE(dynamic_cast<const Object<CompositeValueHolder>*>(factory.CreateComposite().get()), nullptr);
  EXPECT_FALSE(HasTraitsOf(*factory.CreateString(u"text")));
}

TEST(InMemoryUnitFactory, KeepsItsOwnCopyOfComplexValues) {
  const InMemoryUnitFactory factory;
  Common::String text = u"before";
  ByteArray bytes{1};
  const UnitPtr string = factory.CreateString(text);
  const UnitPtr blob = factory.CreateBlob(bytes);
  // Both sources change only after the units exist. A unit that referred to them would now read
  // u"after" and {1, 2}.
  text = u"after";
  bytes.push_back(2);
  EXPECT_EQ(ComplexOf<Common::String>(*string), u"before");
  EXPECT_EQ(ComplexOf<ByteArray>(*blob), ByteArray{1});
}

// The name given here is the one the copied error is asked for below, where it has to give back
// the 3 passed to Make.
constexpr Common::ErrorParameterSpec kSpecs[] = {{"TraceLevel", Common::ErrorParameterType::kNumber}};
constinit const Common::ParameterizedErrorKind kKind("TraceLevel,$module", kSpecs);

// A success has no record, so its head is null and there is nothing to copy. A failure gets a
// record of its own, with the code, the text and the parameters carried over.
TEST(InMemoryUnitFactory, SharesSuccessAndCopiesFailures) {
  const InMemoryUnitFactory factory;
  const UnitPtr success = factory.CreateError(Common::Success);
  EXPECT_EQ(ComplexOf<Common::Error>(*success).GetHead(), nullptr);

  const Common::Error failure = kKind.Make(0xfa0001, u"went wrong", {uint64_t{3}}, COMMON_ERROR_LOCATION());
  const UnitPtr copied = factory.CreateError(failure);
  const Common::Error& held = ComplexOf<Common::Error>(*copied);
  EXPECT_NE(held.GetHead(), failure.GetHead());
  EXPECT_THAT(held, HasCode(0xfa0001));
  EXPECT_EQ(held.GetText(), u"went wrong");
  EXPECT_EQ(held.GetNumberParameter("TraceLevel"), 3u);
  // The count still at 1 shows that the unit holds no reference to the source's record; sharing it
  // would have made this 2.
  EXPECT_EQ(failure.GetHead()->count, 1u);
}

TEST(InMemoryUnitFactory, SharesAChainWhoseHeadReadsAsSuccess) {
  // A record laid out by hand, never destroyed: its count cannot reach 0.
  Common::ErrorRecord head{};
  // The record is a local variable, so nothing may release it as if it were on the heap. The few
  // references dropped in this test are far from using up 2^40.
  head.count = uint64_t{1} << 40;
  // Code 0 under a head that is not null is the point of the case: the factory shares by what the
  // error reads as, not by whether it has a record. The unit therefore shows the address of this
  // very head.
  head.code = 0;
  head.kind = &Common::kPlainErrorRecordKind;
  head.size = sizeof(head);
  const Common::Error zero(&head);
  // The factory is a temporary that is gone after this statement, so the unit is read below
  // without the factory that made it.
  const UnitPtr unit = InMemoryUnitFactory().CreateError(zero);
  EXPECT_EQ(ComplexOf<Common::Error>(*unit).GetHead(), &head);
}

TEST(InMemoryUnitFactory, TraitsAndPropertiesTakeTheirUnit) {
  const InMemoryUnitFactory factory;
  UnitPtr value = factory.CreateDWord(3);
  // The address is taken before the move, which leaves value null. The trait must then show the
  // same object, not an equal copy.
  const View::Unit* raw = value.get();
  const std::unique_ptr<View::Trait> trait = factory.CreateTrait("T", std::move(value));
  EXPECT_EQ(&trait->GetValue(), raw);
  EXPECT_STREQ(trait->GetName().GetText(), "T");
  const std::unique_ptr<Property> property = factory.CreateProperty("p", factory.CreateNil());
  EXPECT_STREQ(property->GetName().GetText(), "p");

  // A null unit is refused when the trait or property is made, so neither can exist without a
  // value for GetValue to refer to.
  EXPECT_THAT(ExpectThrows<ModuleError>([&] { factory.CreateTrait("T", nullptr); }), HasCode(0xfa000b));
  EXPECT_THAT(ExpectThrows<ModuleError>([&] { factory.CreateProperty("p", nullptr); }), HasCode(0xfa000b));
}

TEST(InMemoryUnitFactory, MakesIndependentFactories) {
  const std::unique_ptr<UnitFactory> a = MakeInMemoryUnitFactory();
  const std::unique_ptr<UnitFactory> b = MakeInMemoryUnitFactory();
  // Both factories are alive here, so different addresses do mean two objects and not one address
  // used twice.
  EXPECT_NE(a.get(), b.get());
  EXPECT_NE(dynamic_cast<const InMemoryUnitFactory*>(a.get()), nullptr);
}

TEST(GetDefaultUnitFactory, IsOneInMemoryFactoryForEveryThread) {
  const UnitFactory* first = &GetDefaultUnitFactory();
  EXPECT_EQ(&GetDefaultUnitFactory(), first);
  EXPECT_NE(dynamic_cast<const InMemoryUnitFactory*>(first), nullptr);
  // The vector has its full size before a thread starts, so it does not reallocate and each thread
  // writes only its own slot without a lock. The null filling makes a slot that was never written
  // fail the comparison at the end.
  std::vector<const UnitFactory*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] {
      for (int n = 0; n < 100; ++n) seen[i] = &GetDefaultUnitFactory();
    });
  }
  // The joins come before the slots are read: they order the plain writes before the reads, and
  // destroying a thread that is still joinable would end the program.
  for (std::thread& t : threads) t.join();
  for (const UnitFactory* f : seen) EXPECT_EQ(f, first);
}

}  // namespace
}  // namespace Lyx::Construction
