// The deserializer interface of the object model: a deserializer that also hands over whole
// units and names the factory of the data it reads.
#pragma once
#include <memory>

#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/serialize/deserializer.h"

namespace Lyx::Serialization {

// Registered under the type name "PN3Lyx13Serialization20LyxAwareDeserializerE".
class LyxAwareDeserializer : public ::Serialization::Deserializer, private ::Lyx::Detail::NonCopyable {
 public:
  // The holder's unit is replaced by a deep copy of the unit of `key`, made with
  // GetUnitFactory, or by null when that unit is marked "IsEmpty". A failure leaves the holder
  // as it was. The three forms behave alike.
  virtual void ReadUnit(const ::Serialization::Key& key, std::unique_ptr<Construction::Unit>& holder) = 0;
  virtual void ReadUnit(const ::Serialization::Key& key, std::shared_ptr<Construction::Unit>& holder) = 0;
  virtual void ReadUnit(const ::Serialization::Key& key, std::shared_ptr<const View::Unit>& holder) = 0;
  // The unit of `key` as it stands in the tree read, without a copy, or null when that unit is
  // marked "IsEmpty"; valid as long as the tree. Fails as ReadUnit does.
  virtual const View::Unit* PeekUnit(const ::Serialization::Key& key) = 0;
  // The factory that copies are made with.
  virtual const Construction::UnitFactory& GetUnitFactory() = 0;
};

}  // namespace Lyx::Serialization
