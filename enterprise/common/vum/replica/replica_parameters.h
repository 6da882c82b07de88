// What a replica follows: the activities, how many must complete, and how their progress is
// folded into the caller's.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "enterprise/common/async/action.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/runtime/activity_client.h"
#include "enterprise/common/vum/replica/bottleneck_converter.h"

namespace Vum {

// A value; a replica keeps its own copy.
struct ReplicaParameters {
  // Selects the followed activities' stored objects; may be empty.
  std::shared_ptr<const Lyx::View::Unit> pattern;
  // The view options that go with the pattern; may be empty.
  std::shared_ptr<const Lyx::View::Unit> options;
  // The followed activity's client; when set the replica listens through clients.
  std::shared_ptr<Runtime::ActivityClient> client;
  // Further activities listened to through their clients; none may be null.
  std::vector<std::shared_ptr<Runtime::ActivityClient>> further_clients;
  // Without a client: the action whose completion ends the run; may be empty.
  std::shared_ptr<Async::Action> action;
  // How many followed activities must complete; at least 1 with clients.
  uint32_t count = 1;
  // The slice [first, last] of total that the followed progress fills.
  uint32_t first = 0;
  uint32_t last = 0;
  uint32_t total = 0;
  // Followed activities whose record matches it pass their progress unchanged; may be empty.
  std::shared_ptr<const Lyx::View::Unit> own_progress_pattern;
  // May be empty.
  std::shared_ptr<BottleneckConverter> bottleneck_converter;
};

}  // namespace Vum
