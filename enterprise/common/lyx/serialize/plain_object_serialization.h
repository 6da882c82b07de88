// Data objects and bare units as fields of data types written and read through the plain
// serializer interfaces.
//
//   Lyx::Serialization::WriteObject(serializer, Serialization::Key("Details", false), details);
//   Lyx::Serialization::BranchLoader loader;
//   Lyx::Serialization::ReadObject(deserializer, Serialization::Key("Details", false), loader);
//   Lyx::Serialization::EnsureBranchLoaderIsValid(loader);
//
// With the object-model serializer or deserializer the unit is handed over directly (a copy of
// it becomes the field's unit); with any other, the unit travels in its byte form under the
// members "is_empty" (bool) and "value" (byte vector).
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/key.h"
#include "enterprise/serialize/serializer.h"

namespace Lyx {
class BaseObject;
class Unit;
}  // namespace Lyx

namespace Lyx::Serialization {

// What is read for a data-object field: the root unit (empty when none was read) and the
// factory the object's units are made with (not owned).
struct BranchLoader {
  std::shared_ptr<Construction::Unit> Root;
  const Construction::UnitFactory* Factory = nullptr;
};

// Writes the object's branch (an object without branch like an empty unit) as the object field
// named by `key`. An error of the field's EndObject is traced at level 4 and dropped; the field
// is also closed when the write fails, before the error passes on.
void WriteObject(::Serialization::Serializer& serializer, const ::Serialization::Key& key, const BaseObject& object);
// Reads the object field named by `key` into `loader`: its Root and the factory of the data
// (the deserializer's own for the object-model deserializer, else the default factory). An
// error of leaving the field is traced at level 4 and dropped.
void ReadObject(::Serialization::Deserializer& deserializer, const ::Serialization::Key& key, BranchLoader& loader);
// Throws a plain Common::Error 0xfa0001 (with "TraceLevel" 1) when the loader has no factory.
void EnsureBranchLoaderIsValid(const BranchLoader& loader);

// Write `unit` (may be null) as the content of the field the caller has opened.
void WriteOwnedUnit(::Serialization::Serializer& serializer, const std::unique_ptr<Construction::Unit>& unit);
void WriteSharedUnit(::Serialization::Serializer& serializer, const std::shared_ptr<const View::Unit>& unit);

// The factory of the object-model serializer, whose units TakeOwnedUnit hands over without a
// copy; null for any other serializer.
const Construction::UnitFactory* HandOverFactory(::Serialization::Serializer& serializer);
// Writes `unit` (may be null) as WriteOwnedUnit does; the object-model serializer takes it over
// whole, so it must then be made with HandOverFactory(serializer).
void TakeOwnedUnit(::Serialization::Serializer& serializer, std::unique_ptr<Construction::Unit> unit);

// Read the content of the field the caller has entered. The slot's previous unit is deleted,
// also when no unit is read (the slot becomes empty).
void ReadOwnedUnit(::Serialization::Deserializer& deserializer, std::unique_ptr<Construction::Unit>& slot);
// True for the object-model deserializer, with `unit` set to the entered field's content as it
// stands in its tree (null when it is marked "IsEmpty"); false, `unit` untouched, for any other.
bool PeekUnit(::Serialization::Deserializer& deserializer, const View::Unit*& unit);
// Puts the unit read at the handle's path (Lyx::Unit::Set); nothing is put when none is read.
void ReadConstUnit(::Serialization::Deserializer& deserializer, Unit& handle);
// Replaces `shared` by a new reference to the unit read, or by an empty one.
void ReadSharedUnit(::Serialization::Deserializer& deserializer, std::shared_ptr<const View::Unit>& shared);
// `unit` as the view unit it is (for code that sees the unit classes only declared).
const View::Unit* ViewOf(const Construction::Unit* unit) noexcept;
// Hands the content of the entered field to `reader` (null when none is read) and returns its
// result: the object-model deserializer's unit as it stands in its tree, else a unit read as
// ReadOwnedUnit reads it, deleted once `reader` returns.
template <typename Reader>
auto ReadUnitInPlace(::Serialization::Deserializer& deserializer, Reader&& reader) {
  const View::Unit* borrowed = nullptr;
  std::unique_ptr<Construction::Unit> owned;
  if (!PeekUnit(deserializer, borrowed)) {
    ReadOwnedUnit(deserializer, owned);
    borrowed = ViewOf(owned.get());
  }
  return reader(borrowed);
}

}  // namespace Lyx::Serialization
