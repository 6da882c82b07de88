// Units of another implementation for tests: each owns an in-memory unit and passes every visit
// and its traits to it, and a factory that makes them from the in-memory factory's units.
#pragma once
#include <memory>
#include <utility>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace LyxTest {

class ForwardingUnit : public Lyx::Construction::Unit {
 public:
  explicit ForwardingUnit(UnitPtr inner) : inner_(std::move(inner)) {}
  void Accept(Lyx::View::UnitReader& reader) const override { std::as_const(*inner_).Accept(reader); }
  void Accept(Lyx::Modification::UnitWriter& writer) override { inner_->Accept(writer); }
  void Accept(Lyx::Construction::UnitBuilder& builder) override { inner_->Accept(builder); }
  const Lyx::View::Traits& GetTraits() const override { return std::as_const(*inner_).GetTraits(); }
  Lyx::Construction::Traits& GetTraits() override { return inner_->GetTraits(); }

 private:
  UnitPtr inner_;
};

// Hands every unit the in-memory factory makes to Wrap; traits and properties are the in-memory
// factory's.
class WrappingUnitFactory : public Lyx::Construction::UnitFactory {
 public:
  UnitPtr CreateNil() const override { return Wrap(inner_.CreateNil()); }
  UnitPtr CreateBoolean(bool v) const override { return Wrap(inner_.CreateBoolean(v)); }
  UnitPtr CreateByte(unsigned char v) const override { return Wrap(inner_.CreateByte(v)); }
  UnitPtr CreateSByte(signed char v) const override { return Wrap(inner_.CreateSByte(v)); }
  UnitPtr CreateWord(unsigned short v) const override { return Wrap(inner_.CreateWord(v)); }
  UnitPtr CreateSWord(short v) const override { return Wrap(inner_.CreateSWord(v)); }
  UnitPtr CreateDWord(unsigned int v) const override { return Wrap(inner_.CreateDWord(v)); }
  UnitPtr CreateSDWord(int v) const override { return Wrap(inner_.CreateSDWord(v)); }
  UnitPtr CreateQWord(unsigned long long v) const override { return Wrap(inner_.CreateQWord(v)); }
  UnitPtr CreateSQWord(long long v) const override { return Wrap(inner_.CreateSQWord(v)); }
  UnitPtr CreateDouble(double v) const override { return Wrap(inner_.CreateDouble(v)); }
  UnitPtr CreateBlob(const Lyx::ByteArray& v) const override { return Wrap(inner_.CreateBlob(v)); }
  UnitPtr CreateGuid(const Common::Guid& v) const override { return Wrap(inner_.CreateGuid(v)); }
  UnitPtr CreateString(const Common::String& v) const override { return Wrap(inner_.CreateString(v)); }
  UnitPtr CreateError(const Common::Error& v) const override { return Wrap(inner_.CreateError(v)); }
  UnitPtr CreateArray() const override { return Wrap(inner_.CreateArray()); }
  UnitPtr CreateComposite() const override { return Wrap(inner_.CreateComposite()); }
  std::unique_ptr<Lyx::View::Trait> CreateTrait(const Lyx::StaticName& name, UnitPtr v) const override {
    return inner_.CreateTrait(name, std::move(v));
  }
  std::unique_ptr<Lyx::Construction::Property> CreateProperty(const Lyx::StaticName& name, UnitPtr v) const override {
    return inner_.CreateProperty(name, std::move(v));
  }

 protected:
  virtual UnitPtr Wrap(UnitPtr inner) const = 0;

 private:
  Lyx::Construction::InMemoryUnitFactory inner_;
};

}  // namespace LyxTest
