// The interface through which the field accessors of a data object report failures.
#pragma once
#include <cstdint>

#include "enterprise/common/lyx/detail/non_copyable.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx {

// A handler may throw or return; an accessor whose handler returns goes on with a fallback
// value of its own.
class ErrorHandler : private ::Lyx::Detail::NonCopyable {
 public:
  ErrorHandler() = default;
  virtual ~ErrorHandler() = default;
  // The object's composite has no property `name`.
  virtual void PropertyNotFound(const StaticName& name) = 0;
  // The property holds a value of kind `actual`; the accessor expects kind `expected`.
  virtual void PropertyTypeMismatch(const StaticName& name, uint32_t expected, uint32_t actual) = 0;
  // Reading or converting the property failed with `error`.
  virtual void PropertyProcessingError(const StaticName& name, const Common::Error& error) = 0;
};

}  // namespace Lyx
