// The serializer interface of the object model: a serializer that also takes whole units.
#pragma once
#include <memory>

#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/serialize/serializer.h"

namespace Lyx::Serialization {

// Registered under the type name "PN3Lyx13Serialization18LyxAwareSerializerE"; code holding a
// plain Serializer asks DynamicCast for it.
class LyxAwareSerializer : public ::Serialization::Serializer, private ::Lyx::Detail::NonCopyable {
 public:
  // Writes a deep copy of `unit` with its traits under `key`; null writes a nil unit marked
  // "IsEmpty". `unit` is only read.
  virtual void WriteUnit(const ::Serialization::Key& key, const View::Unit* unit) = 0;
  // Writes `unit` itself with the key's traits under `key`, taking it over instead of copying
  // it; null writes as WriteUnit of null. `unit` is made with GetUnitFactory().
  virtual void TakeUnit(const ::Serialization::Key& key, std::unique_ptr<Construction::Unit> unit) = 0;
  // The factory that the written units are made with.
  virtual const Construction::UnitFactory& GetUnitFactory() = 0;
};

}  // namespace Lyx::Serialization
