// An error holding one record whose code is 0: a success that still carries a record.
#pragma once
#include "core/common/error.h"
#include "core/common/error_record.h"

namespace NrvTest {

inline Common::Error ZeroCodeError() {
  static Common::ErrorRecord zero = {1,       0,       nullptr, &Common::kPlainErrorRecordKind, 0,
                                     nullptr, nullptr, 0,       sizeof(Common::ErrorRecord)};
  return Common::Error(&zero);
}

}  // namespace NrvTest
