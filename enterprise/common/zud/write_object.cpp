#include "enterprise/common/zud/write_object.h"

#include "enterprise/common/async/detail/keep_alive.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_diff.h"
#include "enterprise/common/zud/get_object_key.h"
#include "platform/post_office.h"

namespace Zud::Detail {

WriteObject::WriteObject(const Lyx::View::Unit& object, ObjectRegistry& registry,
                         const Lyx::Construction::UnitFactory& factory)
    : object_(&object), registry_(&registry), factory_(&factory) {}

WriteObject::~WriteObject() = default;

std::shared_ptr<Async::Job> WriteObject::Process(const Lyx::View::Unit& stored, Async::ActionHandler& handler) {
  change_ = Lyx::Util::Diff(stored, *object_, *factory_);
  key_ = Lyx::Util::Copy(GetObjectKey(*object_), *factory_);
  return registry_->Update(*key_, *change_, handler);
}

std::shared_ptr<Async::Job> WriteObject::ProcessNone(Async::ActionHandler& handler) {
  return registry_->Register(*object_, handler);
}

std::shared_ptr<Async::Job> StartWriteObject(const Core::EntryPoint& entry, const Lyx::View::Unit& object,
                                             PostOffice& post_office, ObjectRegistry& registry,
                                             const Lyx::Construction::UnitFactory& factory,
                                             Async::ActionHandler& handler) {
  auto write = std::make_shared<WriteObject>(object, registry, factory);
  const Lyx::View::Unit& key = GetObjectKey(object);
  return Async::Detail::KeepAlive(
      [&] { return ObjectProcessingImpl::ProcessObjects(entry, key, post_office, *write, factory, handler); },
      write);
}

}  // namespace Zud::Detail
