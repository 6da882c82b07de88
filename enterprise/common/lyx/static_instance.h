// The lazily made, atomically published default unit of a data class.
//
//   void MakeDefault(std::unique_ptr<Lyx::Construction::Unit>& out) { out = ...; }
//   constinit Lyx::Util::StaticInstance default_unit(&MakeDefault);
//   const Lyx::Construction::Unit* unit = default_unit.Get();
#pragma once
#include <atomic>
#include <memory>

#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// Constant-initialised, so Get works from another file's static initialiser. Get may be
// called from any number of threads at once without a lock; the published unit is read-only.
class StaticInstance : private ::Lyx::Detail::NonCopyable {
 public:
  // Fills `unit` with a new unit, or leaves it null.
  using Creator = void (*)(std::unique_ptr<Construction::Unit>& unit);

  constexpr explicit StaticInstance(Creator creator) noexcept : creator_(creator) {}
  // Deletes the published unit.
  virtual ~StaticInstance();

  // The published unit, made by the creator on first use and owned by the instance. Several
  // threads may make one at once; one is published, the others are deleted. A creator's null
  // is returned and the next call tries again; a creator's failure passes out, nothing published.
  const Construction::Unit* Get() const;

 private:
  Creator creator_;
  mutable std::atomic<Construction::Unit*> unit_{nullptr};
};

}  // namespace Lyx::Util
