// The factory of in-memory units, and the process-wide one.
#pragma once
#include <memory>

#include "enterprise/common/lyx/unit_factory.h"

namespace Lyx {
namespace Construction {

// Makes Lyx::Object units over the in-memory holders. It keeps no state: any number of
// instances behave alike, and one may serve any number of threads at once.
class InMemoryUnitFactory final : public UnitFactory {
 public:
  InMemoryUnitFactory() = default;

  std::unique_ptr<Unit> CreateNil() const override;
  std::unique_ptr<Unit> CreateBoolean(bool value) const override;
  std::unique_ptr<Unit> CreateByte(unsigned char value) const override;
  std::unique_ptr<Unit> CreateSByte(signed char value) const override;
  std::unique_ptr<Unit> CreateWord(unsigned short value) const override;
  std::unique_ptr<Unit> CreateSWord(short value) const override;
  std::unique_ptr<Unit> CreateDWord(unsigned int value) const override;
  std::unique_ptr<Unit> CreateSDWord(int value) const override;
  std::unique_ptr<Unit> CreateQWord(unsigned long long value) const override;
  std::unique_ptr<Unit> CreateSQWord(long long value) const override;
  std::unique_ptr<Unit> CreateDouble(double value) const override;
  std::unique_ptr<Unit> CreateBlob(const ByteArray& value) const override;
  std::unique_ptr<Unit> CreateGuid(const Common::Guid& value) const override;
  std::unique_ptr<Unit> CreateString(const Common::String& value) const override;
  // Shares `value`'s chain when it reads as Common::Success does, otherwise holds an
  // independent copy read back from the error byte form.
  std::unique_ptr<Unit> CreateError(const Common::Error& value) const override;
  std::unique_ptr<Unit> CreateArray() const override;
  std::unique_ptr<Unit> CreateComposite() const override;
  std::unique_ptr<View::Trait> CreateTrait(const StaticName& name, std::unique_ptr<Unit> value) const override;
  std::unique_ptr<Property> CreateProperty(const StaticName& name, std::unique_ptr<Unit> value) const override;
};

// A new in-memory factory, owned by the caller.
std::unique_ptr<UnitFactory> MakeInMemoryUnitFactory();

}  // namespace Construction

// The process-wide in-memory factory, made on the first call; valid until unload. Every call
// takes the default factory's recursive lock, so a thread may call it again while inside.
const Construction::UnitFactory& GetDefaultUnitFactory();

}  // namespace Lyx
