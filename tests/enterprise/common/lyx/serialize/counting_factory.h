// A unit factory over the in-memory one that counts its makes and can fail the Nth.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>

#include "core/common/error.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"

namespace SerializeTest {

// Every make counts; with `fail_at` N > 0 the Nth make throws Common::Error 0x0fff0001
// (made objects handed in are deleted).
class CountingFactory final : public Lyx::Construction::UnitFactory {
 public:
  // Makes are numbered from 1, which leaves 0 free to mean that nothing fails and the factory only
  // counts.
  explicit CountingFactory(uint64_t fail_at = 0) : fail_at_(fail_at) {}

  // Includes the make that failed, because the counter goes up before the throw.
  uint64_t Makes() const { return makes_; }

  // The comma operator runs Count() to its end before the base factory is called, so a failing
  // make throws before any object exists. The create methods below rely on the same order.
  std::unique_ptr<Lyx::Construction::Unit> CreateNil() const override { return Count(), base_.CreateNil(); }
  std::unique_ptr<Lyx::Construction::Unit> CreateBoolean(bool v) const override { return Count(), base_.CreateBoolean(v); }
  std::unique_ptr<Lyx::Construction::Unit> CreateByte(unsigned char v) const override { return Count(), base_.CreateByte(v); }
  std::unique_ptr<Lyx::Construction::Unit> CreateSByte(signed char v) const override { return Count(), base_.CreateSByte(v); }
  std::unique_ptr<Lyx::Construction::Unit> CreateWord(unsigned short v) const override { return Count(), base_.CreateWord(v); }
  std::unique_ptr<Lyx::Construction::Unit> CreateSWord(short v) const override { return Count(), base_.CreateSWord(v); }
  std::unique_ptr<Lyx::Construction::Unit> CreateDWord(unsigned int v) const override { return Count(), base_.CreateDWord(v); }
  std::unique_ptr<Lyx::Construction::Unit> CreateSDWord(int v) const override { return Count(), base_.CreateSDWord(v); }
  std::unique_ptr<Lyx::Construction::Unit> CreateQWord(unsigned long long v) const override {
    return Count(), base_.CreateQWord(v);
  }
  std::unique_ptr<Lyx::Construction::Unit> CreateSQWord(long long v) const override { return Count(), base_.CreateSQWord(v); }
  std::unique_ptr<Lyx::Construction::Unit> CreateDouble(double v) const override { return Count(), base_.CreateDouble(v); }
  std::unique_ptr<Lyx::Construction::Unit> CreateBlob(const Lyx::ByteArray& v) const override {
    return Count(), base_.CreateBlob(v);
  }
  std::unique_ptr<Lyx::Construction::Unit> CreateGuid(const Common::Guid& v) const override {
    return Count(), base_.CreateGuid(v);
  }
  std::unique_ptr<Lyx::Construction::Unit> CreateString(const Common::String& v) const override {
    return Count(), base_.CreateString(v);
  }
  std::unique_ptr<Lyx::Construction::Unit> CreateError(const Common::Error& v) const override {
    return Count(), base_.CreateError(v);
  }
  std::unique_ptr<Lyx::Construction::Unit> CreateArray() const override { return Count(), base_.CreateArray(); }
  std::unique_ptr<Lyx::Construction::Unit> CreateComposite() const override { return Count(), base_.CreateComposite(); }
  // Traits and properties count like units: a composite with one dword property takes three makes,
  // for the composite, the dword and the property.
  std::unique_ptr<Lyx::View::Trait> CreateTrait(const Lyx::StaticName& name,
                                                std::unique_ptr<Lyx::Construction::Unit> value) const override {
    // Runs before the value is moved on. If it throws, the value still belongs to the parameter
    // and is destroyed with it, so a failed make does not leak what it was given.
    Count();
    return base_.CreateTrait(name, std::move(value));
  }
  std::unique_ptr<Lyx::Construction::Property> CreateProperty(
      const Lyx::StaticName& name, std::unique_ptr<Lyx::Construction::Unit> value) const override {
    // The value was already counted if this factory made it, so failing at the property's own make
    // also tests the release of a finished value.
    Count();
    return base_.CreateProperty(name, std::move(value));
  }

 private:
  // Const because the create methods of the interface are const; that is why the counter is
  // mutable.
  void Count() const {
    ++makes_;
    // Tests for equality, so only one make fails and later ones work again. With fail_at 2 the
    // first make passes, the second throws and the third passes, which lets code under test still
    // create objects after the error.
    if (fail_at_ != 0 && makes_ == fail_at_) throw Common::Error(0x0fff0001u, COMMON_ERROR_LOCATION());
  }

  Lyx::Construction::InMemoryUnitFactory base_;
  uint64_t fail_at_;
  mutable uint64_t makes_ = 0;
};

}  // namespace SerializeTest
