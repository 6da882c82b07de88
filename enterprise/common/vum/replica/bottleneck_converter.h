// Turns a followed activity's bottleneck into the one its replica reports.
#pragma once
#include <memory>

#include "core/common/guid.h"
#include "core/common/non_copyable.h"
#include "enterprise/common/lyx/forward.h"

namespace Vum {

class BottleneckConverter : private Common::NonCopyable {
 public:
  virtual ~BottleneckConverter() = default;
  // A unit of kind nil: report no bottleneck. Called on the replica's thread.
  virtual std::shared_ptr<const Lyx::View::Unit> Convert(const Common::Guid& activity_id,
                                                         const Lyx::View::Unit& bottleneck) = 0;

 protected:
  BottleneckConverter() = default;
};

}  // namespace Vum
