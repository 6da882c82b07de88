#include "enterprise/common/zud/news_actions.h"

#include <utility>

#include "enterprise/common/async/cyclic_runner.h"

namespace Zud::Actions {

std::shared_ptr<Async::Job> ReadNews::Perform(Async::ActionHandler& handler) {
  return subscription_->ReadNews(*reader_, handler);
}

std::shared_ptr<Async::Job> ReadNewsCyclic::Perform(Async::ActionHandler& handler) {
  return Async::StartCyclicRunner(std::make_unique<ReadNews>(*subscription_, *reader_), handler);
}

std::shared_ptr<Async::Job> AsyncReadNews::Perform(Async::ActionHandler& handler) {
  return subscription_->ReadNews(*reader_, handler);
}

std::shared_ptr<Async::Job> AsyncReadNewsCyclic::Perform(Async::ActionHandler& handler) {
  return Async::StartCyclicRunner(std::make_unique<AsyncReadNews>(*subscription_, *reader_), handler);
}

}  // namespace Zud::Actions
