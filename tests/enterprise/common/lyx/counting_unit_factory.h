// A unit factory over the in-memory one that counts its makes by kind and can fail the Nth.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "core/common/error.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_factory.h"

namespace LyxTest {

// The code every failed make throws.
inline constexpr uint32_t kFailedMakeCode = 0x0fff0002u;

// Counts units by kind index (0 to 16), traits and properties. With `fail_at` N > 0 the Nth make
// of any sort throws Common::Error kFailedMakeCode (a value handed in is deleted).
class CountingUnitFactory final : public Lyx::Construction::UnitFactory {
 public:
  using Ptr = std::unique_ptr<Lyx::Construction::Unit>;

  // With 0 no make fails, because makes_ is already 1 at the first comparison. With 3, two makes
  // go through, the third throws and later ones succeed again.
  explicit CountingUnitFactory(uint64_t fail_at = 0) : fail_at_(fail_at) {}

  // `kind` must be 0 to 16; the array access does no range check.
  uint64_t Units(uint32_t kind) const { return units_[kind]; }
  uint64_t Traits() const { return traits_; }
  uint64_t Properties() const { return properties_; }
  // Includes a make that threw, which the counts by sort leave out: after a failure this is one
  // more than units, traits and properties together.
  uint64_t Makes() const { return makes_; }

  // The comma operator runs Count first, so a make chosen to fail throws before the in-memory
  // factory builds anything. The number is the slot in units_ that Units() reads.
  Ptr CreateNil() const override { return Count(0), base_.CreateNil(); }
  Ptr CreateBoolean(bool v) const override { return Count(1), base_.CreateBoolean(v); }
  Ptr CreateByte(unsigned char v) const override { return Count(2), base_.CreateByte(v); }
  Ptr CreateSByte(signed char v) const override { return Count(3), base_.CreateSByte(v); }
  Ptr CreateWord(unsigned short v) const override { return Count(4), base_.CreateWord(v); }
  Ptr CreateSWord(short v) const override { return Count(5), base_.CreateSWord(v); }
  Ptr CreateDWord(unsigned int v) const override { return Count(6), base_.CreateDWord(v); }
  Ptr CreateSDWord(int v) const override { return Count(7), base_.CreateSDWord(v); }
  Ptr CreateQWord(unsigned long long v) const override { return Count(8), base_.CreateQWord(v); }
  Ptr CreateSQWord(long long v) const override { return Count(9), base_.CreateSQWord(v); }
  Ptr CreateDouble(double v) const override { return Count(10), base_.CreateDouble(v); }
  Ptr CreateBlob(const Lyx::ByteArray& v) const override { return Count(11), base_.CreateBlob(v); }
  Ptr CreateGuid(const Common::Guid& v) const override { return Count(12), base_.CreateGuid(v); }
  Ptr CreateString(const Common::String& v) const override { return Count(13), base_.CreateString(v); }
  Ptr CreateError(const Common::Error& v) const override { return Count(14), base_.CreateError(v); }
  Ptr CreateArray() const override { return Count(15), base_.CreateArray(); }
  Ptr CreateComposite() const override { return Count(16), base_.CreateComposite(); }
  // `value` is owned by the parameter, so when Fail() throws, unwinding deletes it with everything
  // below it and the caller has nothing left to free.
  std::unique_ptr<Lyx::View::Trait> CreateTrait(const Lyx::StaticName& name, Ptr value) const override {
    Fail();
    ++traits_;
    return base_.CreateTrait(name, std::move(value));
  }
  std::unique_ptr<Lyx::Construction::Property> CreateProperty(const Lyx::StaticName& name, Ptr value) const override {
    Fail();
    ++properties_;
    return base_.CreateProperty(name, std::move(value));
  }

 private:
  // One running number covers units, traits and properties. With fail_at 2, a CreateNil followed
  // by a CreateProperty fails in the CreateProperty.
  void Fail() const {
    ++makes_;
    if (fail_at_ != 0 && makes_ == fail_at_) throw Common::Error(kFailedMakeCode, COMMON_ERROR_LOCATION());
  }
  // Fail() must come first, so that a make that throws isn't counted as a unit.
  void Count(uint32_t kind) const {
    Fail();
    ++units_[kind];
  }

  Lyx::Construction::InMemoryUnitFactory base_;
  uint64_t fail_at_;
  // The counters are mutable because the factory interface's create methods are const.
  mutable uint64_t makes_ = 0;
  mutable uint64_t traits_ = 0;
  mutable uint64_t properties_ = 0;
  mutable std::array<uint64_t, 17> units_{};
};

}  // namespace LyxTest
