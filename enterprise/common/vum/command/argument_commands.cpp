#include "enterprise/common/vum/command/argument_commands.h"

#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/serialize/plain_object_serialization.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/serialize/key.h"

namespace Vum::Detail {
namespace {

constexpr const char kRoot[] = "Root";

}  // namespace

Lyx::PlainObjectData ReadRootObject(const Lyx::View::Unit& unit, const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<::Serialization::Deserializer> deserializer = Lyx::Serialization::CreateDeserializer(&unit, 0, factory);
  Lyx::Serialization::BranchLoader loader;
  Lyx::Serialization::ReadObject(*deserializer, ::Serialization::Key(kRoot, false), loader);
  Lyx::Serialization::EnsureBranchLoaderIsValid(loader);
  if (loader.Root == nullptr) return Lyx::PlainObjectData();
  return Lyx::PlainObjectData(loader.Root, *loader.Factory);
}

std::unique_ptr<Lyx::Construction::Unit> WriteRootObject(const Lyx::BaseObject& object,
                                                         const Lyx::Construction::UnitFactory& factory) {
  std::unique_ptr<Lyx::Construction::Unit> unit;
  {
    std::unique_ptr<::Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(factory, unit);
    Lyx::Serialization::WriteObject(*serializer, ::Serialization::Key(kRoot, false), object);
  }
  return unit;
}

}  // namespace Vum::Detail
