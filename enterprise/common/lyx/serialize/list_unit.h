// Lists of texts and of data objects as units of the object model: written under "Root" as a
// "vector" of "item"s, read back, and set as the property of a data object; and records with
// a field table written and read under "Root".
//
//   std::unique_ptr<Lyx::Construction::Unit> unit = Lyx::Serialization::SerializeToUnit(names, factory);
//   Lyx::Serialization::DeserializeFromUnit(*unit, names, factory);
//   Lyx::SetObjectProperty(names, object.Branch(), "IncludeClasses", object.Factory());
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/serialize/plain_object_serialization.h"
#include "enterprise/common/lyx/serialize/serialization_names.h"
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "enterprise/serialize/container_aware_serializer.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/field_table.h"
#include "enterprise/serialize/scopes.h"
#include "enterprise/serialize/serializer.h"

namespace Serialization {

// A data-object element is written whole, as the object-model field of its unit.
template <typename T>
struct ItemWriter<T, std::enable_if_t<std::is_base_of_v<Lyx::BaseObject, T>>> {
  static void Write(Serializer& serializer, const Key& key, const T& value) {
    Lyx::Serialization::WriteObject(serializer, key, value);
  }
};

}  // namespace Serialization

namespace Lyx::Serialization {
namespace Detail {

// The container-aware interface of `serializer`, or null.
::Serialization::ContainerAwareSerializer* FindContainerAware(::Serialization::Serializer& serializer);

// Opens "vector", writes each element as "item" with the flag word put back after each one
// that changed it, and closes "vector"; an error of that close is traced at level 4 and
// dropped. Errors of the elements pass through, with "vector" closed.
template <typename T>
void WriteVector(::Serialization::Serializer& serializer, const std::vector<T>& list) {
  ::Serialization::ObjectScope vector(serializer, ::Serialization::Key(Names::kVector, false));
  for (const T& element : list) {
    const uint64_t flags = serializer.GetFlags();
    ::Serialization::ItemWriter<T>::Write(serializer, ::Serialization::Key(::Serialization::kItemKeyName, false),
                                          element);
    if (serializer.GetFlags() != flags) serializer.SetFlags(flags);
  }
}

// Throws Lyx::ModuleError 0xfa000b when a write left no unit.
void CheckWritten(const std::unique_ptr<Construction::Unit>& unit);

}  // namespace Detail

// Writes `list` as the object "Root": the whole list to the container-aware interface when the
// serializer offers it, otherwise its "vector". Errors of the serializer, and of closing "Root",
// pass through.
template <typename T>
void WriteList(::Serialization::Serializer& serializer, const std::vector<T>& list) {
  ::Serialization::ObjectScope root(serializer, ::Serialization::Key("Root", false));
  if (::Serialization::ContainerAwareSerializer* aware = Detail::FindContainerAware(serializer)) {
    ::Serialization::ValueIterator elements(list.begin(), list.end());
    aware->WriteVector(::Serialization::Key(Names::kVector, false), elements);
  } else {
    Detail::WriteVector(serializer, list);
  }
  root.End();
}

// A new unit holding `list` as the object-model serializer over `factory` writes it: an array
// of the elements' units marked "IsContainer" = "vector". Errors of the factory pass through;
// nothing is left behind then.
template <typename T>
std::unique_ptr<Construction::Unit> SerializeToUnit(const std::vector<T>& list,
                                                    const Construction::UnitFactory& factory) {
  std::unique_ptr<Construction::Unit> unit;
  {
    std::unique_ptr<::Serialization::Serializer> serializer = CreateSerializer(factory, unit);
    WriteList(*serializer, list);
  }
  Detail::CheckWritten(unit);
  return unit;
}

// The module number that the "Root" key of T's own unit carries: a table type's own, unless a
// type's header gives another.
template <typename T>
struct UnitForm;
template <::Serialization::Tabled T>
struct UnitForm<T> {
  static constexpr uint64_t kModule = ::Serialization::Table<T>::kModule;
};

// A type written into a unit of its own by its codec.
template <typename T>
concept UnitRecord = requires { UnitForm<T>::kModule; } && ::Serialization::Encodable<T> &&
                     ::Serialization::Decodable<T>;

// A new unit holding `record` under "Root": the key carries T's module number and T's type
// record, the flag word stays 0, and an error of closing "Root" is traced at level 4 and
// dropped. Errors of the writer pass through.
template <UnitRecord T>
std::unique_ptr<Construction::Unit> SerializeToUnit(const T& record, const Construction::UnitFactory& factory) {
  std::unique_ptr<Construction::Unit> unit;
  {
    std::unique_ptr<::Serialization::Serializer> serializer = CreateSerializer(factory, unit);
    const ::Serialization::Key root(Names::kRoot, UnitForm<T>::kModule, ::Serialization::Codec<T>::TypeInfo(),
                                    ::Serialization::EmptyMetaInfo(), false);
    ::Serialization::Codec<T>::Write(*serializer, root, record);
  }
  Detail::CheckWritten(unit);
  return unit;
}

// Reads `record` from "Root" of `unit` as its reader does: for a table type field by field,
// fields that are missing or fail keeping their values. A unit without "Root" throws
// Common::Error and leaves `record` as it was.
template <UnitRecord T>
void DeserializeFromUnit(const View::Unit& unit, T& record, const Construction::UnitFactory& factory) {
  std::unique_ptr<::Serialization::Deserializer> deserializer = CreateDeserializer(&unit, 0, factory);
  ::Serialization::Codec<T>::Read(*deserializer, ::Serialization::Key(Names::kRoot, false), record);
}

// Reads `text` from a string unit as the deserializer reads an 8-bit text under "Root": the
// text up to its first NUL unit, as UTF-8. A unit of another kind throws Lyx::ModuleError
// 0xfa000a and leaves `text` as it was.
void DeserializeFromUnit(const View::Unit& unit, std::string& text, const Construction::UnitFactory& factory);

// Fills `list` with the texts of the unit that SerializeToUnit writes for a list of texts;
// `list` is cleared first. Throws Common::Error when the unit holds no such list (`list` is
// then left partly filled or empty).
void DeserializeFromUnit(const View::Unit& unit, std::vector<Common::String>& list,
                         const Construction::UnitFactory& factory);

// Fills `list` with views of the data objects of the unit that SerializeToUnit writes for a list
// of data objects; each element shares a copy of its unit and takes the default handler.
// `list` is cleared first. Throws Common::Error when the unit holds no such list.
template <typename T>
  requires std::is_base_of_v<BaseObject, T>
void DeserializeFromUnit(const View::Unit& unit, std::vector<T>& list, const Construction::UnitFactory& factory) {
  std::unique_ptr<::Serialization::Deserializer> deserializer = CreateDeserializer(&unit, 0, factory);
  ::Serialization::DeserializationScope root(*deserializer, ::Serialization::Key(Names::kRoot, false));
  ::Serialization::DeserializationScope vector(*deserializer, ::Serialization::Key(Names::kVector, false));
  list.clear();
  const ::Serialization::Key item(::Serialization::kItemKeyName, true);
  while (deserializer->GetNextKey() == item) {
    BranchLoader loader;
    ReadObject(*deserializer, item, loader);
    EnsureBranchLoaderIsValid(loader);
    list.emplace_back(PlainObjectData(loader.Root, *loader.Factory));
  }
}

}  // namespace Lyx::Serialization

namespace Lyx {
namespace Detail {

// Replaces the property `name` of `branch` with `unit`, first copying onto it the traits of the
// old property's unit whose names it lacks, other than "IsEmpty" and "ptr_mark". On failure the
// property keeps its old unit.
void ReplaceProperty(Construction::Unit& branch, const StaticName& name, std::unique_ptr<Construction::Unit> unit,
                     const Construction::UnitFactory& factory);

}  // namespace Detail

// Writes `list` into a new unit and makes it the property `name` of `branch`, keeping the old
// unit's traits as ReplaceProperty does. Errors pass through with the property unchanged.
template <typename T>
void SetObjectProperty(const std::vector<T>& list, Construction::Unit& branch, const StaticName& name,
                       const Construction::UnitFactory& factory) {
  Detail::ReplaceProperty(branch, name, Serialization::SerializeToUnit(list, factory), factory);
}

// Writes `record` into a new unit and makes it the property `name` of `branch`, as the list
// form does.
template <Serialization::UnitRecord T>
void SetObjectProperty(const T& record, Construction::Unit& branch, const StaticName& name,
                       const Construction::UnitFactory& factory) {
  Detail::ReplaceProperty(branch, name, Serialization::SerializeToUnit(record, factory), factory);
}

// Makes the string unit that the object-model serializer writes for `text` as an 8-bit value
// under "Root" (the text up to its first NUL, malformed UTF-8 replaced) the property `name` of
// `branch`, as the list form does.
void SetObjectProperty(const std::string& text, Construction::Unit& branch, const StaticName& name,
                       const Construction::UnitFactory& factory);

// Makes a deep copy of `unit` made with `factory` (a null one: an empty composite) the property
// `name` of `branch`, as the list form does.
void SetObjectProperty(const std::shared_ptr<const View::Unit>& unit, Construction::Unit& branch,
                       const StaticName& name, const Construction::UnitFactory& factory);

}  // namespace Lyx
