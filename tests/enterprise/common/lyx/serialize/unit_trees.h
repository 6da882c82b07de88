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

namespace SerializeTest {

using UnitPtr = std::unique_ptr<Lyx::Construction::Unit>;

inline const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

inline UnitPtr Nil() { return Factory().CreateNil(); }
inline UnitPtr Bool(bool v) { return Factory().CreateBoolean(v); }
inline UnitPtr Byte(unsigned char v) { return Factory().CreateByte(v); }
inline UnitPtr Word(unsigned short v) { return Factory().CreateWord(v); }
inline UnitPtr SWord(short v) { return Factory().CreateSWord(v); }
inline UnitPtr DWord(unsigned int v) { return Factory().CreateDWord(v); }
inline UnitPtr SDWord(int v) { return Factory().CreateSDWord(v); }
inline UnitPtr QWord(unsigned long long v) { return Factory().CreateQWord(v); }
inline UnitPtr SQWord(long long v) { return Factory().CreateSQWord(v); }
inline UnitPtr Double(double v) { return Factory().CreateDouble(v); }
inline UnitPtr Str(const char16_t* v) { return Factory().CreateString(Common::String(v)); }
inline UnitPtr Blob(Lyx::ByteArray v) { return Factory().CreateBlob(v); }
inline UnitPtr Guid(const Common::Guid& v) { return Factory().CreateGuid(v); }
inline UnitPtr Err(const Common::Error& v) { return Factory().CreateError(v); }

// `unit` with one more trait.
inline UnitPtr With(UnitPtr unit, const char* name, UnitPtr value) {
  Lyx::Util::AddTrait(*unit, Lyx::StaticName::Owning(name), std::move(value), Factory());
  return unit;
}
inline UnitPtr Flag(UnitPtr unit, const char* name) { return With(std::move(unit), name, Nil()); }

struct Member {
  const char* name;
  mutable UnitPtr unit;
};

inline UnitPtr Composite(std::initializer_list<Member> members) {
  UnitPtr unit = Factory().CreateComposite();
  for (const Member& m : members) {
    Lyx::Detail::AsComposite(*unit)->Set(Factory().CreateProperty(Lyx::StaticName::Owning(m.name), std::move(m.unit)));
  }
  return unit;
}

class ArrayFinder final : public Lyx::Construction::NullVisitor {
 public:
  using Lyx::Construction::NullVisitor::Visit;
  void Visit(Lyx::Construction::ArrayValue& value) override { found = &value; }
  Lyx::Construction::ArrayValue* found = nullptr;
};

struct Element {
  mutable UnitPtr unit;
};

inline UnitPtr Array(std::initializer_list<Element> elements) {
  UnitPtr unit = Factory().CreateArray();
  ArrayFinder finder;
  unit->Accept(finder);
  for (const Element& e : elements) finder.found->PushBack(std::move(e.unit));
  return unit;
}

inline std::string Printed(const Lyx::View::Unit* unit) {
  return unit == nullptr ? std::string("(none)") : ConvertToUtf8(Lyx::Util::ToString(*unit));
}

}  // namespace SerializeTest
