// Actions that write the store: store one object under its key, or remove the objects that
// match a pattern. Each Perform starts a new write with the same inputs; the job keeps the
// held unit alive.
//
//   Zud::Actions::Overwrite overwrite(CORE_ENTRY_POINT(), Lyx::View::SafeUnitHolder(object), post_office,
//                                     registry, factory);
//   control.Perform(overwrite, waiter, nullptr);  // an update of the stored object, or a registration
#pragma once
#include <memory>

#include "enterprise/common/async/action.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/lyx/unit_holder.h"
#include "enterprise/common/zud/entry_point.h"

namespace Zud {

class PostOffice;
class ObjectRegistry;

namespace Actions::Detail {

// What every write request carries: a copy of the entry point, and the borrowed post office,
// object registry and unit factory, which must outlive every job.
class ReadWriteAction : public virtual Async::Action {
 public:
  ReadWriteAction(const Core::EntryPoint& entry, PostOffice& post_office, ObjectRegistry& registry,
                  const Lyx::Construction::UnitFactory& factory)
      : entry_(entry), post_office_(&post_office), registry_(&registry), factory_(&factory) {}
  ReadWriteAction(const ReadWriteAction&) = delete;
  ReadWriteAction& operator=(const ReadWriteAction&) = delete;

 protected:
  Core::EntryPoint entry_;
  PostOffice* post_office_;
  ObjectRegistry* registry_;
  const Lyx::Construction::UnitFactory* factory_;
};

}  // namespace Actions::Detail

namespace Actions {

// Updates each stored object with the key of the held object by its difference, or registers
// the object when none is stored. An object without a key throws 0x00fc000a out of Perform.
class Overwrite final : public Detail::ReadWriteAction {
 public:
  Overwrite(const Core::EntryPoint& entry, Lyx::View::SafeUnitHolder object, PostOffice& post_office,
            ObjectRegistry& registry, const Lyx::Construction::UnitFactory& factory);
  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override;

 private:
  Lyx::View::SafeUnitHolder object_;
};

// Removes the stored objects that match the held pattern, in batches of at most 100 after one
// count of them.
class UnregisterByPattern final : public Detail::ReadWriteAction {
 public:
  UnregisterByPattern(const Core::EntryPoint& entry, Lyx::View::SafeUnitHolder pattern, PostOffice& post_office,
                      ObjectRegistry& registry, const Lyx::Construction::UnitFactory& factory);
  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override;

 private:
  Lyx::View::SafeUnitHolder pattern_;
};

}  // namespace Actions
}  // namespace Zud
