// The lazily made, atomically published default unit of a data class.
#include "enterprise/common/lyx/static_instance.h"

#include "enterprise/common/lyx/unit.h"

namespace Lyx::Util {

StaticInstance::~StaticInstance() { delete unit_.load(std::memory_order_acquire); }

const Construction::Unit* StaticInstance::Get() const {
  Construction::Unit* published = unit_.load(std::memory_order_acquire);
  if (published != nullptr) return published;
  std::unique_ptr<Construction::Unit> made;
  creator_(made);
  Construction::Unit* expected = nullptr;
  if (unit_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel, std::memory_order_acquire)) {
    return made.release();
  }
  // Another thread published first: its unit is the one; ours goes with `made`.
  return expected;
}

}  // namespace Lyx::Util
