// The chainable handle on a shared unit builder.
//
//   std::unique_ptr<Lyx::Construction::Unit> unit = Lyx::Util::MakeUnitBuilder(factory)
//       .BeginComposite()
//       .Property("Name").String().Trait("Nil").Nil().End().End()
//       .End()
//       .Result();
#pragma once
#include <memory>

#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/unit_builder.h"
#include "enterprise/common/lyx/value_type_index.h"

namespace Lyx::Util {

// A small value sharing one builder and naming the factory, which must outlive every handle.
// Copies share the builder (atomic count), so an operation made through one copy is seen
// through all; the builder is deleted with the last handle, and with it any unit under
// construction. Each building operation calls the builder's operation of that name and returns
// another handle on the same builder; errors of the builder pass through. Handles may be copied
// and destroyed on any thread; the builder behind them is used by one thread at a time.
class UnitBuilderRef {
 public:
  UnitBuilderRef(std::shared_ptr<UnitBuilder> builder, const Construction::UnitFactory& factory)
      : builder_(std::move(builder)), factory_(&factory) {}

  UnitBuilderRef Nil() const;
  UnitBuilderRef Bool(bool value) const;
  UnitBuilderRef Byte(unsigned char value) const;
  UnitBuilderRef SByte(signed char value) const;
  UnitBuilderRef Word(unsigned short value) const;
  UnitBuilderRef SWord(short value) const;
  UnitBuilderRef DWord(unsigned int value) const;
  UnitBuilderRef SDWord(int value) const;
  UnitBuilderRef QWord(unsigned long long value) const;
  UnitBuilderRef SQWord(long long value) const;
  UnitBuilderRef Double(double value) const;
  UnitBuilderRef Blob(const ByteArray& value) const;
  UnitBuilderRef Guid(const Common::Guid& value) const;
  UnitBuilderRef String(const Common::String& value) const;
  // An empty string value, not nil.
  UnitBuilderRef String() const;
  UnitBuilderRef Error(const Common::Error& value) const;
  UnitBuilderRef BeginArray() const;
  UnitBuilderRef BeginComposite() const;
  UnitBuilderRef Property(const StaticName& name) const;
  UnitBuilderRef Trait(const StaticName& name) const;
  UnitBuilderRef End() const;

  // Replays a deep copy of `unit` (value with everything inside, then its traits) into the
  // builder and leaves it open: traits may follow, and End closes it. `unit` is only read.
  UnitBuilderRef Append(const View::Unit& unit) const;

  // The finished root unit, or null when no root was closed since the last Result. The
  // handle stays usable for the next root.
  std::unique_ptr<Construction::Unit> Result() const;
  const Construction::UnitFactory& GetUnitFactory() const { return *factory_; }

 private:
  std::shared_ptr<UnitBuilder> builder_;
  const Construction::UnitFactory* factory_;
};

// A new accumulator on `factory`, owned by the handle alone.
UnitBuilderRef MakeUnitBuilder(const Construction::UnitFactory& factory);

}  // namespace Lyx::Util
