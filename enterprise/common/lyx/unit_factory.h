// The factory interface that makes every owned unit, trait and property.
#pragma once
#include <memory>

#include "core/common/string.h"
#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Construction {

// One creation per kind in kind order, then traits and properties. Each returns a new owned
// object without traits, which the factory does not keep. Failures (resources exhausted) are
// thrown as Common::Error.
class UnitFactory : private ::Lyx::Detail::NonCopyable {
 public:
  UnitFactory() = default;
  virtual ~UnitFactory() = default;

  virtual std::unique_ptr<Unit> CreateNil() const = 0;
  virtual std::unique_ptr<Unit> CreateBoolean(bool value) const = 0;
  virtual std::unique_ptr<Unit> CreateByte(unsigned char value) const = 0;
  virtual std::unique_ptr<Unit> CreateSByte(signed char value) const = 0;
  virtual std::unique_ptr<Unit> CreateWord(unsigned short value) const = 0;
  virtual std::unique_ptr<Unit> CreateSWord(short value) const = 0;
  virtual std::unique_ptr<Unit> CreateDWord(unsigned int value) const = 0;
  virtual std::unique_ptr<Unit> CreateSDWord(int value) const = 0;
  virtual std::unique_ptr<Unit> CreateQWord(unsigned long long value) const = 0;
  virtual std::unique_ptr<Unit> CreateSQWord(long long value) const = 0;
  virtual std::unique_ptr<Unit> CreateDouble(double value) const = 0;
  // The unit keeps its own copy of the value.
  virtual std::unique_ptr<Unit> CreateBlob(const ByteArray& value) const = 0;
  virtual std::unique_ptr<Unit> CreateGuid(const Common::Guid& value) const = 0;
  virtual std::unique_ptr<Unit> CreateString(const Common::String& value) const = 0;
  virtual std::unique_ptr<Unit> CreateError(const Common::Error& value) const = 0;
  // Empty containers.
  virtual std::unique_ptr<Unit> CreateArray() const = 0;
  virtual std::unique_ptr<Unit> CreateComposite() const = 0;
  // Take `value` over (it is deleted when the trait or property cannot be made); a null
  // `value` throws Lyx::ModuleError 0xfa000b.
  virtual std::unique_ptr<View::Trait> CreateTrait(const StaticName& name, std::unique_ptr<Unit> value) const = 0;
  virtual std::unique_ptr<Property> CreateProperty(const StaticName& name, std::unique_ptr<Unit> value) const = 0;
};

}  // namespace Lyx::Construction
