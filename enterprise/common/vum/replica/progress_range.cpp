/*
 * Scales each activity's progress to the width of the range, remembers it by id, and reports the
 * start of the range plus the mean of what is remembered. Recording and composing lock separately,
 * so a result may already include a newer share from another thread.
 */
#include "enterprise/common/vum/replica/progress_range.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/common/unix/scoped_lock.h"
#include "enterprise/common/lyx/data_accessor.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_factory.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/vum/activity_patterns.h"
#include "enterprise/common/vum/unit_to_core_progress.h"

namespace Vum {
namespace {

uint32_t Saturated(uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

ProgressRange::ProgressRange(uint32_t first, uint32_t last, uint32_t total, uint32_t expected_count,
                             const Lyx::Construction::UnitFactory& factory)
    : factory_(&factory),
      first_(first),
      width_(last - first),
      total_(total),
      expected_count_(expected_count) {}

std::shared_ptr<const Lyx::View::Unit> ProgressRange::Process(const Common::Guid& activity_id,
                                                              const Lyx::View::Unit& progress) {
  if (IsInfiniteProgressUnit(progress)) {
    // The shares stay as they are, yet the fresh unit still passes through Compose and gets
    // "Current" and "Total" from them.
    const Lyx::Unit fresh = MakeInfiniteProgressUnit();
    return Compose(fresh.GetUnit());
  }
  Update(activity_id, progress);
  return Compose(progress);
}

void ProgressRange::Update(const Common::Guid& activity_id, const Lyx::View::Unit& progress) {
  // Both counts are read before anything is stored, so a throwing read leaves the old share.
  const uint32_t current = ReadCount(progress, "Current");
  const uint32_t total = ReadCount(progress, "Total");
  SetShare(activity_id, current, total);
}

void ProgressRange::SetShare(const Common::Guid& activity_id, uint32_t current, uint32_t total) {
  // In 64 bits, so a product past 32 bits saturates instead of wrapping.
  const uint32_t share = Saturated(uint64_t{width_} * current / std::max<uint32_t>(total, 1));
  Common::ScopedLock<Common::Mutex> hold(mutex_);
  // Replaces the activity's earlier share, so repeated reports do not add up. With width 40, 50 of
  // 100 stores 20.
  shares_[activity_id] = share;
}

std::shared_ptr<const Lyx::View::Unit> ProgressRange::Compose(const Lyx::View::Unit& progress) {
  uint64_t sum = 0;
  uint64_t count = 0;
  {
    Common::ScopedLock<Common::Mutex> hold(mutex_);
    for (const auto& [id, share] : shares_) sum += share;
    // Expected activities that have not reported count as 0, and extra ones raise the divisor.
    // With first 20, shares 40 and 20 and an expected count of 4, the value is 20 + 60 / 4 = 35.
    count = std::max<uint64_t>({expected_count_, 1, shares_.size()});
  }
  const uint32_t value = Saturated(first_ + sum / count);
  std::unique_ptr<Lyx::Construction::Unit> copy = Lyx::Util::Copy(progress, *factory_);
  Lyx::Util::AddProperty(*copy, "Current", factory_->CreateDWord(value), *factory_);
  Lyx::Util::AddProperty(*copy, "Total", factory_->CreateDWord(total_), *factory_);
  return std::shared_ptr<const Lyx::View::Unit>(std::move(copy));
}

uint32_t ProgressRange::ReadCount(const Lyx::View::Unit& unit, const Lyx::StaticName& name) {
  const Lyx::ConstDataAccessor property = Lyx::ConstDataAccessor(unit)[name];
  if (!property.IsValid()) return 0;
  return Lyx::Util::GetValue<unsigned int>(property.Get());
}

}  // namespace Vum
