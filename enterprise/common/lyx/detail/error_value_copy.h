// The error a new error unit holds: the given chain shared when it reads as success, otherwise
// an independent copy through the error byte form.
#pragma once
#include "core/common/error.h"

namespace Lyx::Detail {

// Shares `error`'s chain when its head code is that of Common::Success, is the empty error
// when both are empty, and otherwise reads back the byte form of `error` (the empty error when
// nothing can be read back). `error` is not changed. May throw std::bad_alloc.
Common::Error CopyErrorValue(const Common::Error& error);

}  // namespace Lyx::Detail
