#include "enterprise/common/zud/write_actions.h"

#include <utility>

#include "enterprise/common/async/detail/keep_alive.h"
#include "enterprise/common/zud/unregister_by_pattern.h"
#include "enterprise/common/zud/write_object.h"

namespace Zud::Actions {

Overwrite::Overwrite(const Core::EntryPoint& entry, Lyx::View::SafeUnitHolder object, PostOffice& post_office,
                     ObjectRegistry& registry, const Lyx::Construction::UnitFactory& factory)
    : ReadWriteAction(entry, post_office, registry, factory), object_(std::move(object)) {}

std::shared_ptr<Async::Job> Overwrite::Perform(Async::ActionHandler& handler) {
  Core::EntryPoint entry = entry_;
  const Lyx::View::SafeUnitHolder object = object_;
  return Async::Detail::KeepAlive(
      [&] {
        return Zud::Detail::StartWriteObject(std::move(entry), object.Get(), *post_office_, *registry_, *factory_,
                                             handler);
      },
      object);
}

UnregisterByPattern::UnregisterByPattern(const Core::EntryPoint& entry, Lyx::View::SafeUnitHolder pattern,
                                         PostOffice& post_office, ObjectRegistry& registry,
                                         const Lyx::Construction::UnitFactory& factory)
    : ReadWriteAction(entry, post_office, registry, factory), pattern_(std::move(pattern)) {}

std::shared_ptr<Async::Job> UnregisterByPattern::Perform(Async::ActionHandler& handler) {
  const Core::EntryPoint entry = entry_;
  const Lyx::View::SafeUnitHolder pattern = pattern_;
  return Async::Detail::KeepAlive(
      [&] { return StartUnregisterByPattern(entry, *post_office_, *registry_, pattern.Get(), handler, *factory_); },
      pattern);
}

}  // namespace Zud::Actions
