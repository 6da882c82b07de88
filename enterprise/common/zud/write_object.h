// Writes one object under its key: each stored object with the key gets an update carrying its
// difference to the object; with none stored, the object is registered.
//
//   auto job = Zud::Detail::StartWriteObject(CORE_ENTRY_POINT(), object, post_office, registry, factory, handler);
#pragma once
#include <memory>

#include "enterprise/common/async/action.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/zud/entry_point.h"
#include "enterprise/common/zud/object_processor.h"

namespace Zud {

class ObjectRegistry;

namespace Detail {

// The processor of a write. The object, the registry and the factory are borrowed. The key and
// the change belong to the update in progress and stay until the next Process.
class WriteObject final : public ObjectProcessor {
 public:
  WriteObject(const Lyx::View::Unit& object, ObjectRegistry& registry, const Lyx::Construction::UnitFactory& factory);
  ~WriteObject() override;

  // Updates under a copy of the object's key with Diff(stored, object).
  std::shared_ptr<Async::Job> Process(const Lyx::View::Unit& stored, Async::ActionHandler& handler) override;
  // Registers the object.
  std::shared_ptr<Async::Job> ProcessNone(Async::ActionHandler& handler) override;

 private:
  const Lyx::View::Unit* object_;
  ObjectRegistry* registry_;
  const Lyx::Construction::UnitFactory* factory_;
  std::unique_ptr<Lyx::Construction::Unit> key_;
  std::unique_ptr<Lyx::Construction::Unit> change_;
};

// Starts the write of `object`, which the caller keeps alive until the job is released; the
// job keeps the processor. `handler` gets the whole write's result once. An object without a
// key throws 0x00fc000a and nothing is started.
std::shared_ptr<Async::Job> StartWriteObject(Core::EntryPoint entry, const Lyx::View::Unit& object,
                                             PostOffice& post_office, ObjectRegistry& registry,
                                             const Lyx::Construction::UnitFactory& factory,
                                             Async::ActionHandler& handler);

}  // namespace Detail
}  // namespace Zud
