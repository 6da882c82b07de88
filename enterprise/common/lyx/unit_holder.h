// A private deep copy of a view unit, kept alive for asynchronous work.
//
//   Lyx::View::SafeUnitHolder held(object);  // the job reads held.Get() on its own thread
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"

namespace Lyx::View {

// The copy is made with the view unit factory and is never changed, so no other thread writes
// it. Copies share it; the last one releases it, on any thread.
class SafeUnitHolder {
 public:
  // Copies `unit`; throws Common::Error 0xfa001f (no text) when the copy holds no unit (a
  // source that visits no value).
  explicit SafeUnitHolder(const Unit& unit);
  // Keeps `copy`, a private copy that nobody changes afterwards; throws 0xfa001f when it is
  // empty.
  explicit SafeUnitHolder(std::shared_ptr<const Unit> copy);

  // The held copy, valid while this holder or a copy of it lives.
  const Unit& Get() const { return *unit_; }

 private:
  void Validate() const;

  std::shared_ptr<const Unit> shared_;
  const Unit* unit_;
};

}  // namespace Lyx::View
