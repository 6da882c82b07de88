// The base of almost every job: a process-wide unique id and a generic description.
#pragma once
#include <cstdint>

#include "enterprise/common/async/action.h"

namespace Async {

// Ids come from one process-wide counter, pre-incremented: the first job made gets 1.
class BaseJob : public Job {
 public:
  BaseJob();
  uint64_t GetId() const override { return id_; }
  // The localized text for a generic job, at this function.
  WorkDescription Describe() const override;

 private:
  const uint64_t id_;
};

}  // namespace Async
