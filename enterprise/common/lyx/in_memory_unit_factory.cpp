// The factory of in-memory units, and the process-wide one.
#include "enterprise/common/lyx/in_memory_unit_factory.h"

#include <utility>

#include "core/common/error.h"
#include "core/common/unix/lazy_semaphore_mutex.h"
#include "core/common/unix/scoped_lock.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/detail/error_value_copy.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/property_holder.h"
#include "enterprise/common/lyx/trait_holder.h"
#include "enterprise/common/lyx/value_holder.h"

namespace Lyx {
namespace Construction {
namespace {

template <typename T>
std::unique_ptr<Unit> MakeScalar(T value) {
  return std::make_unique<Object<ScalarValueHolder<T>>>(value);
}

template <typename T>
std::unique_ptr<Unit> MakeComplex(const T& value) {
  return std::make_unique<Object<ComplexValueHolder<T>>>(value);
}

}  // namespace

std::unique_ptr<Unit> InMemoryUnitFactory::CreateNil() const { return std::make_unique<Object<NilValueHolder>>(); }
std::unique_ptr<Unit> InMemoryUnitFactory::CreateBoolean(bool value) const { return MakeScalar(value); }
std::unique_ptr<Unit> InMemoryUnitFactory::CreateByte(unsigned char value) const { return MakeScalar(value); }
std::unique_ptr<Unit> InMemoryUnitFactory::CreateSByte(signed char value) const { return MakeScalar(value); }
std::unique_ptr<Unit> InMemoryUnitFactory::CreateWord(unsigned short value) const { return MakeScalar(value); }
std::unique_ptr<Unit> InMemoryUnitFactory::CreateSWord(short value) const { return MakeScalar(value); }
std::unique_ptr<Unit> InMemoryUnitFactory::CreateDWord(unsigned int value) const { return MakeScalar(value); }
std::unique_ptr<Unit> InMemoryUnitFactory::CreateSDWord(int value) const { return MakeScalar(value); }
std::unique_ptr<Unit> InMemoryUnitFactory::CreateQWord(unsigned long long value) const { return MakeScalar(value); }
std::unique_ptr<Unit> InMemoryUnitFactory::CreateSQWord(long long value) const { return MakeScalar(value); }
std::unique_ptr<Unit> InMemoryUnitFactory::CreateDouble(double value) const { return MakeScalar(value); }
std::unique_ptr<Unit> InMemoryUnitFactory::CreateBlob(const ByteArray& value) const { return MakeComplex(value); }
std::unique_ptr<Unit> InMemoryUnitFactory::CreateGuid(const Common::Guid& value) const { return MakeComplex(value); }
std::unique_ptr<Unit> InMemoryUnitFactory::CreateString(const Common::String& value) const {
  return MakeComplex(value);
}

std::unique_ptr<Unit> InMemoryUnitFactory::CreateError(const Common::Error& value) const {
  return std::make_unique<Object<ComplexValueHolder<Common::Error>>>(::Lyx::Detail::CopyErrorValue(value));
}

std::unique_ptr<Unit> InMemoryUnitFactory::CreateArray() const { return std::make_unique<Object<ArrayValueHolder>>(); }
std::unique_ptr<Unit> InMemoryUnitFactory::CreateComposite() const {
  return std::make_unique<Object<CompositeValueHolder>>();
}

// `value` is owned here from the call on, so it is deleted when the holder cannot be made.
std::unique_ptr<View::Trait> InMemoryUnitFactory::CreateTrait(const StaticName& name,
                                                              std::unique_ptr<Unit> value) const {
  return std::make_unique<TraitHolder>(name, std::move(value));
}

std::unique_ptr<Property> InMemoryUnitFactory::CreateProperty(const StaticName& name,
                                                              std::unique_ptr<Unit> value) const {
  return std::make_unique<PropertyHolder>(name, std::move(value));
}

std::unique_ptr<UnitFactory> MakeInMemoryUnitFactory() { return std::make_unique<InMemoryUnitFactory>(); }

}  // namespace Construction

namespace {

// Constant-initialised, so valid before any initialiser runs; destroyed at unload.
Common::LazySemaphoreMutex g_default_factory_lock;

}  // namespace

const Construction::UnitFactory& GetDefaultUnitFactory() {
  Common::ScopedLock guard(g_default_factory_lock);
  // Made once, on the first call; deleted at unload, before the lock.
  static const std::unique_ptr<Construction::UnitFactory> factory = Construction::MakeInMemoryUnitFactory();
  return *factory;
}

}  // namespace Lyx
