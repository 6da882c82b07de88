#include "enterprise/common/zud/promise_facade.h"

#include <utility>

#include "core/common/error_location.h"
#include "enterprise/common/async/adaptors.h"
#include "enterprise/common/async/detail/keep_alive.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/zud/view_options.h"
#include "platform/post_office.h"

namespace Zud::PromiseFacadeImpl {
namespace {

constexpr char kLocationFile[] = "enterprise/common/zud/promise_facade";
constexpr uint64_t kFileConstant = Common::Detail::SourceFileConstant(kLocationFile);

constexpr Common::ErrorLocation At(const char* function, uint32_t line) {
  return Common::ErrorLocation{kFileConstant + line, kLocationFile, function, line};
}

}  // namespace

void CountReader::ReadObject(const Lyx::View::Unit& object) { *target_ = GetCounterValue(object); }

std::shared_ptr<Async::Job> ReadCountAction(Core::EntryPoint entry, ViewSpec view, uint32_t& count,
                                            ServiceHolder services, Async::ActionHandler& handler) {
  const Lyx::Construction::UnitFactory& factory = services.GetUnitFactory(At("ReadCountAction", 382));
  view = SetIdCounter(view, factory);
  count = 0;
  auto reader = std::make_shared<CountReader>(count);
  PostOffice& post_office = services.GetPostOffice(At("ReadCountAction", 384));
  return Async::Detail::KeepAlive([&] { return post_office.Report(entry, view, reader, handler); }, reader);
}

std::unique_ptr<Async::Action> Register(const ServiceHolder& services, std::shared_ptr<const Lyx::View::Unit> unit) {
  ObjectRegistry& registry = services.GetObjectRegistry(At("Register", 242));
  const Lyx::View::Unit& target = *unit;
  auto perform = [&registry, &target](Async::ActionHandler& handler) { return registry.Register(target, handler); };
  return std::make_unique<Async::Detail::ActionAdaptor<decltype(perform), std::shared_ptr<const Lyx::View::Unit>>>(
      std::move(perform), std::move(unit));
}

}  // namespace Zud::PromiseFacadeImpl
