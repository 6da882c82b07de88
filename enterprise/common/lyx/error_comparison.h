// Three-way comparison of error values: the codes of the whole chain first, then the
// parameters of each record; every error that reads as success is level with every other.
#pragma once
#include "core/common/error.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// -1, 0 or 1. Head codes decide first (unsigned); under the same non-zero code the inner
// reasons are compared the same way, then the head records' parameters. Both errors are only
// read; an exception of a record kind passes through.
int CompareErrors(const Common::Error& a, const Common::Error& b);
// CompareErrors of the two errors held.
int CompareErrorValues(const View::ComplexValue<Common::Error>& a, const View::ComplexValue<Common::Error>& b);
// The parameters of the two head records, name by name in the order of their parameter-name
// lists. The last name of a list ("$module" in every list of the system) is never compared.
int CompareErrorParameters(const Common::Error& a, const Common::Error& b);
// One parameter of the two head records: UTF-16 texts (shorter first, then the little-endian
// bytes), else 8-bit texts (bytewise), else the numbers (signed).
int CompareErrorParameter(const char* name, const Common::Error& a, const Common::Error& b);

}  // namespace Lyx::Util
