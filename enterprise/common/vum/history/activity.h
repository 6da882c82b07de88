// The stored activity record: a data object whose fields live in one composite unit.
#pragma once
#include "core/common/guid.h"
#include "enterprise/common/lyx/plain_object.h"

namespace Vum::History::Plain {

// Copies share the unit tree. Not safe for concurrent use of one tree.
class Activity : public Lyx::BaseObject {
 public:
  // No unit: every accessor fails with 0xfa0001.
  Activity() noexcept = default;
  // Shares the data's root, branch, factory and handler.
  explicit Activity(const Lyx::PlainObjectData& data) noexcept : BaseObject(data) {}

  // The "ID" field; it counts as set afterwards. A missing or mistyped field goes to the
  // object's handler and gives the null GUID when the handler returns.
  Common::Guid GetID() const;
};

}  // namespace Vum::History::Plain
