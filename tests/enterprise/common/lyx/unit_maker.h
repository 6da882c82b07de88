// Short makers of in-memory unit trees for tests, over the default factory.
//
//   UnitPtr tree = Composite(Prop("a", DWord(1)), Prop("b", Array(Str(u"x"), Nil())));
//   tree = WithTrait(std::move(tree), "Is", Str(u"Thing"));
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/array_value.h"
#include "enterprise/common/lyx/composite_value.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/item_processor.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/traits.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_visitor_adaptor.h"

namespace LyxTest {

using UnitPtr = std::unique_ptr<Lyx::Construction::Unit>;

inline const Lyx::Construction::UnitFactory& Factory() { return Lyx::GetDefaultUnitFactory(); }

inline UnitPtr Nil() { return Factory().CreateNil(); }
inline UnitPtr Bool(bool v) { return Factory().CreateBoolean(v); }
inline UnitPtr Byte(unsigned char v) { return Factory().CreateByte(v); }
inline UnitPtr SByte(signed char v) { return Factory().CreateSByte(v); }
inline UnitPtr Word(unsigned short v) { return Factory().CreateWord(v); }
inline UnitPtr SWord(short v) { return Factory().CreateSWord(v); }
inline UnitPtr DWord(unsigned int v) { return Factory().CreateDWord(v); }
inline UnitPtr SDWord(int v) { return Factory().CreateSDWord(v); }
inline UnitPtr QWord(unsigned long long v) { return Factory().CreateQWord(v); }
inline UnitPtr SQWord(long long v) { return Factory().CreateSQWord(v); }
inline UnitPtr Double(double v) { return Factory().CreateDouble(v); }
inline UnitPtr Blob(Lyx::ByteArray v) { return Factory().CreateBlob(v); }
inline UnitPtr Guid(const Common::Guid& v) { return Factory().CreateGuid(v); }
inline UnitPtr Str(std::u16string v) { return Factory().CreateString(v); }
inline UnitPtr Err(const Common::Error& v) { return Factory().CreateError(v); }

// A GUID from its 16 bytes in storage order.
inline Common::Guid GuidOf(std::initializer_list<uint8_t> bytes) {
  uint8_t raw[16] = {};
  size_t i = 0;
  for (uint8_t b : bytes) raw[i++] = b;
  return Common::Guid::FromBytes(std::span<const uint8_t, 16>(raw, 16));
}

struct Prop {
  Prop(Lyx::StaticName n, UnitPtr v) : name(std::move(n)), value(std::move(v)) {}
  Lyx::StaticName name;
  UnitPtr value;
};

// Hands back the value interface of the unit's kind; the unit must be an array or composite.
struct ContainerCast {
  template <typename V>
  void Visit(V&) {}
  void Visit(Lyx::Construction::ArrayValue& v) { array = &v; }
  void Visit(Lyx::Construction::CompositeValue& v) { composite = &v; }
  Lyx::Construction::ArrayValue* array = nullptr;
  Lyx::Construction::CompositeValue* composite = nullptr;
};

inline Lyx::Construction::ArrayValue& ArrayOf(Lyx::Construction::Unit& unit) {
  ContainerCast cast;
  Lyx::Construction::Detail::UnitVisitorAdaptor<ContainerCast> builder(cast);
  unit.Accept(builder);
  return *cast.array;
}

inline Lyx::Construction::CompositeValue& CompositeOf(Lyx::Construction::Unit& unit) {
  ContainerCast cast;
  Lyx::Construction::Detail::UnitVisitorAdaptor<ContainerCast> builder(cast);
  unit.Accept(builder);
  return *cast.composite;
}

template <typename... U>
UnitPtr Array(U&&... elements) {
  UnitPtr array = Factory().CreateArray();
  (ArrayOf(*array).PushBack(std::forward<U>(elements)), ...);
  return array;
}

template <typename... P>
UnitPtr Composite(P&&... properties) {
  UnitPtr composite = Factory().CreateComposite();
  (CompositeOf(*composite).Set(Factory().CreateProperty(properties.name, std::move(properties.value))), ...);
  return composite;
}

inline UnitPtr WithTrait(UnitPtr unit, const Lyx::StaticName& name, UnitPtr value) {
  unit->GetTraits().Add(Factory().CreateTrait(name, std::move(value)));
  return unit;
}

// The value of a dword unit; -1 for a unit of any other kind.
struct DWordReader {
  void Visit(const Lyx::View::ScalarValue<unsigned int>& v) { value = v.Get(); }
  template <typename V>
  void Visit(const V&) {}
  long long value = -1;
};

inline long long DWordOf(const Lyx::View::Unit& unit) {
  DWordReader reader;
  Lyx::View::Detail::UnitVisitorAdaptor<DWordReader> adaptor(reader);
  unit.Accept(adaptor);
  return reader.value;
}

// True when the unit carries at least one trait of its own.
inline bool HasTraitsOf(const Lyx::View::Unit& unit) {
  struct Any final : Lyx::ItemProcessor<const Lyx::View::Trait> {
    bool Process(const Lyx::View::Trait&) override { return found = true; }
    bool found = false;
  } any;
  unit.GetTraits().ForEach(any);
  return any.found;
}

// A unit of the kind with index `kind` (0 to 16) holding one fixed value of that kind; every
// call makes a new unit with the same value.
inline UnitPtr UnitOfKind(uint32_t kind) {
  switch (kind) {
    case 0: return Nil();
    case 1: return Bool(true);
    case 2: return Byte(1);
    case 3: return SByte(-1);
    case 4: return Word(2);
    case 5: return SWord(-2);
    case 6: return DWord(3);
    case 7: return SDWord(-3);
    case 8: return QWord(4);
    case 9: return SQWord(-4);
    case 10: return Double(0.5);
    case 11: return Blob({1, 2});
    case 12: return Guid(GuidOf({1, 2, 3}));
    case 13: return Str(u"text");
    case 14: return Err(Common::Error());
    case 15: return Array(Nil());
    default: return Composite(Prop("a", Nil()));
  }
}

// Traits kept as a plain list in the given order, duplicates allowed; ForEachNamed filters by
// name. For units whose traits an in-memory collection would not hold.
class ListedTraits final : public Lyx::View::Traits {
 public:
  void Add(const Lyx::StaticName& name, UnitPtr value) { traits_.push_back(Factory().CreateTrait(name, std::move(value))); }
  void ForEach(Lyx::ItemProcessor<const Lyx::View::Trait>& processor) const override {
    for (const auto& trait : traits_) {
      if (processor.Process(*trait)) return;
    }
  }
  void ForEachNamed(const Lyx::StaticName& name, Lyx::ItemProcessor<const Lyx::View::Trait>& processor) const override {
    for (const auto& trait : traits_) {
      if (trait->GetName() == name && processor.Process(*trait)) return;
    }
  }

 private:
  std::vector<std::unique_ptr<Lyx::View::Trait>> traits_;
};

// A read-only unit that presents the value of an owned unit and its own listed traits.
class ListedTraitsUnit final : public Lyx::View::Unit {
 public:
  explicit ListedTraitsUnit(UnitPtr value) : value_(std::move(value)) {}
  ListedTraitsUnit& With(const Lyx::StaticName& name, UnitPtr value) {
    traits_.Add(name, std::move(value));
    return *this;
  }
  void Accept(Lyx::View::UnitReader& reader) const override { value_->Accept(reader); }
  const Lyx::View::Traits& GetTraits() const override { return traits_; }

 private:
  UnitPtr value_;
  ListedTraits traits_;
};

}  // namespace LyxTest
