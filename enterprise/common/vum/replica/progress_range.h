// Maps the progress that followed activities report into a parent's slice [first, last] of
// a progress whose total is `total`.
//
//   Vum::ProgressRange range(20, 60, 100, 1, factory);
//   auto shown = range.Process(child_id, progress);  // child at 50 of 100: "Current" 40, "Total" 100
#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "core/common/guid.h"
#include "core/common/unix/mutex.h"
#include "enterprise/common/lyx/forward.h"
#include "enterprise/common/vum/replica/guid_order.h"

namespace Vum {

// Each reporting activity owns a share: its progress scaled to the width of the range. The
// range's progress is first + the mean of the shares, dividing by at least the expected count
// (0 counts as 1). Shares are kept for every activity that ever reported. Process may be
// called from any thread; the factory is borrowed and must outlive the range.
class ProgressRange {
 public:
  // Callers pass first <= last.
  ProgressRange(uint32_t first, uint32_t last, uint32_t total, uint32_t expected_count,
                const Lyx::Construction::UnitFactory& factory);
  ProgressRange(const ProgressRange&) = delete;
  ProgressRange& operator=(const ProgressRange&) = delete;

  // The progress to report in the activity's place: a copy of `progress` with the range's
  // "Current" and "Total". An infinite-progress unit changes no share and gives a fresh
  // infinite-progress unit. A "Current" or "Total" of a kind other than dword throws the type
  // mismatch with the shares unchanged; a failing copy throws after the share was recorded.
  std::shared_ptr<const Lyx::View::Unit> Process(const Common::Guid& activity_id, const Lyx::View::Unit& progress);

  // Records the activity's share from the unit's "Current" and "Total" (missing: 0).
  void Update(const Common::Guid& activity_id, const Lyx::View::Unit& progress);
  // Share = width x current / max(total, 1), kept to 32 bits.
  void SetShare(const Common::Guid& activity_id, uint32_t current, uint32_t total);
  // A deep copy of `progress` whose "Current" is the range's progress and "Total" its total.
  std::shared_ptr<const Lyx::View::Unit> Compose(const Lyx::View::Unit& progress);
  // The dword property `name` of a composite; 0 when it is missing.
  static uint32_t ReadCount(const Lyx::View::Unit& unit, const Lyx::StaticName& name);

 private:
  const Lyx::Construction::UnitFactory* factory_;
  std::map<Common::Guid, uint32_t, GuidLess> shares_;
  Common::Mutex mutex_;
  uint32_t first_;
  uint32_t width_;
  uint32_t total_;
  uint32_t expected_count_;
};

}  // namespace Vum
