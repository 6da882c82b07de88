#include "enterprise/common/zud/objects_reader.h"

#include <memory>
#include <utility>

#include "core/common/log.h"
#include "core/common/trace.h"
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "enterprise/common/lyx/serialize/plain_object_serialization.h"
#include "enterprise/serialize/deserializer.h"
#include "enterprise/serialize/key.h"

namespace Zud {

void ObjectsReader::ReadObject(const Lyx::View::Unit& object) {
  const Lyx::Construction::UnitFactory& factory = GetUnitFactory();
  std::unique_ptr<Serialization::Deserializer> deserializer = Lyx::Serialization::CreateDeserializer(&object, 0, factory);
  const Serialization::Key root("Root", false);
  Lyx::Unit unit;
  deserializer->EnterNode(root);
  Lyx::Serialization::ReadConstUnit(*deserializer, unit);
  try {
    deserializer->LeaveNode(root);
  } catch (const Common::Error& error) {
    Common::TraceError(Common::kLogError, error);
  }
  target_->push_back(std::move(unit));
}

}  // namespace Zud
