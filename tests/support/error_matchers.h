// gmock matchers and helpers for Common::Error.
#pragma once
#include <gmock/gmock.h>

#include <functional>
#include <ostream>
#include <string>

#include "core/common/error.h"
#include "enterprise/common/strings/utf8.h"

namespace Common {
// Prints the whole chain when a matcher fails.
void PrintTo(const Error& error, std::ostream* os);
}  // namespace Common

namespace TestSupport {

MATCHER_P(HasCode, code, "has code " + ::testing::PrintToString(code)) {
  return arg.GetCode() == static_cast<uint32_t>(code);
}

MATCHER_P(TextIs, text, "has text \"" + std::string(text) + "\"") {
  return ConvertToUtf8(arg.GetText()) == std::string(text);
}

MATCHER_P(TextContains, text, "has a text containing \"" + std::string(text) + "\"") {
  return ConvertToUtf8(arg.GetText()).find(text) != std::string::npos;
}

MATCHER(IsSuccess, "is success") { return arg.IsSuccess(); }

// Runs `body` and returns the exception of type E it throws; fails the test when it throws
// nothing.
template <typename E>
E ExpectThrows(const std::function<void()>& body) {
  try {
    body();
  } catch (const E& e) {
    return e;
  }
  ADD_FAILURE() << "expected an exception";
  return E();
}

// Makes record allocations fail while alive: the Nth one and, with `from_then_on`, every later
// one too. Counts the allocations it saw.
class FailNthRecordAllocation {
 public:
  explicit FailNthRecordAllocation(int n, bool from_then_on = false);
  ~FailNthRecordAllocation();
  FailNthRecordAllocation(const FailNthRecordAllocation&) = delete;
  FailNthRecordAllocation& operator=(const FailNthRecordAllocation&) = delete;

  int Seen() const;
};

}  // namespace TestSupport
