// The chainable handle on a shared unit builder.
#include "enterprise/common/lyx/unit_builder_ref.h"

#include <utility>

#include "core/common/error.h"
#include "enterprise/common/lyx/hierarchy_walk.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_accumulator.h"
#include "enterprise/common/lyx/unit_building_walkers.h"

namespace Lyx::Util {

UnitBuilderRef UnitBuilderRef::Nil() const {
  builder_->Nil();
  return *this;
}
UnitBuilderRef UnitBuilderRef::Bool(bool value) const {
  builder_->Bool(value);
  return *this;
}
UnitBuilderRef UnitBuilderRef::Byte(unsigned char value) const {
  builder_->Byte(value);
  return *this;
}
UnitBuilderRef UnitBuilderRef::SByte(signed char value) const {
  builder_->SByte(value);
  return *this;
}
UnitBuilderRef UnitBuilderRef::Word(unsigned short value) const {
  builder_->Word(value);
  return *this;
}
UnitBuilderRef UnitBuilderRef::SWord(short value) const {
  builder_->SWord(value);
  return *this;
}
UnitBuilderRef UnitBuilderRef::DWord(unsigned int value) const {
  builder_->DWord(value);
  return *this;
}
UnitBuilderRef UnitBuilderRef::SDWord(int value) const {
  builder_->SDWord(value);
  return *this;
}
UnitBuilderRef UnitBuilderRef::QWord(unsigned long long value) const {
  builder_->QWord(value);
  return *this;
}
UnitBuilderRef UnitBuilderRef::SQWord(long long value) const {
  builder_->SQWord(value);
  return *this;
}
UnitBuilderRef UnitBuilderRef::Double(double value) const {
  builder_->Double(value);
  return *this;
}
UnitBuilderRef UnitBuilderRef::Blob(const ByteArray& value) const {
  builder_->Blob(value);
  return *this;
}
UnitBuilderRef UnitBuilderRef::Guid(const Common::Guid& value) const {
  builder_->Guid(value);
  return *this;
}
UnitBuilderRef UnitBuilderRef::String(const Common::String& value) const {
  builder_->String(value);
  return *this;
}
UnitBuilderRef UnitBuilderRef::String() const {
  builder_->String(Common::String());
  return *this;
}
UnitBuilderRef UnitBuilderRef::Error(const Common::Error& value) const {
  builder_->Error(value);
  return *this;
}
UnitBuilderRef UnitBuilderRef::BeginArray() const {
  builder_->BeginArray();
  return *this;
}
UnitBuilderRef UnitBuilderRef::BeginComposite() const {
  builder_->BeginComposite();
  return *this;
}
UnitBuilderRef UnitBuilderRef::Property(const StaticName& name) const {
  builder_->Property(name);
  return *this;
}
UnitBuilderRef UnitBuilderRef::Trait(const StaticName& name) const {
  builder_->Trait(name);
  return *this;
}
UnitBuilderRef UnitBuilderRef::End() const {
  builder_->End();
  return *this;
}

UnitBuilderRef UnitBuilderRef::Append(const View::Unit& unit) const {
  UnitBuilderRef result = *this;
  UnitConstructingWalker walker(result);
  walker.BeginUnit();
  WalkValueFirstGuide guide;
  WalkHierarchyContent(unit, guide, walker);
  return result;
}

std::unique_ptr<Construction::Unit> UnitBuilderRef::Result() const { return builder_->Result(); }

UnitBuilderRef MakeUnitBuilder(const Construction::UnitFactory& factory) {
  return UnitBuilderRef(std::make_shared<UnitAccumulator>(factory), factory);
}

}  // namespace Lyx::Util
