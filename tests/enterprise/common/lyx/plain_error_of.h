// Catches the plain error a visit throws.
#pragma once

#include <gtest/gtest.h>

#include "core/common/error.h"
#include "enterprise/common/lyx/module_error.h"

namespace Lyx {

// Runs `visit` and returns the error it throws, failing when it throws none or throws the
// object model's own exception type instead of the plain error.
template <typename Visit>
Common::Error PlainErrorOf(Visit visit) {
  try {
    visit();
  } catch (const ModuleError&) {
    ADD_FAILURE() << "thrown as Lyx::ModuleError";
  } catch (const Common::Error& e) {
    return e;
  }
  ADD_FAILURE() << "nothing thrown";
  return Common::Error();
}

}  // namespace Lyx
