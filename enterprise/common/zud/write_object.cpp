#include "enterprise/common/zud/write_object.h"

#include <utility>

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

namespace {

// The write and the job that runs it, in one block: every pointer to the job owns the write,
// and the job goes first.
struct WriteRun {
  WriteRun(Core::EntryPoint entry, ViewSpec view, const Lyx::View::Unit& object,
           PostOffice& post_office, ObjectRegistry& registry, const Lyx::Construction::UnitFactory& factory)
      : write(object, registry, factory), job(std::move(entry), std::move(view), write, post_office, factory) {}

  WriteObject write;
  ObjectProcessingImpl::ObjectProcessingJob job;
};

}  // namespace

std::shared_ptr<Async::Job> StartWriteObject(Core::EntryPoint entry, const Lyx::View::Unit& object,
                                             PostOffice& post_office, ObjectRegistry& registry,
                                             const Lyx::Construction::UnitFactory& factory,
                                             Async::ActionHandler& handler) {
  const Lyx::View::Unit& key = GetObjectKey(object);
  auto run = std::make_shared<WriteRun>(std::move(entry), ObjectProcessingImpl::MakeKeyView(key, factory), object,
                                        post_office, registry, factory);
  const std::shared_ptr<ObjectProcessingImpl::ObjectProcessingJob> job(run, &run->job);
  job->Start(job, handler);
  return job;
}

}  // namespace Zud::Detail
