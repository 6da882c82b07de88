// Checks shared by the serialization tests: a sink of traced error codes, the counting
// factory's failure as it surfaces, and unit-tree equality with both trees printed.
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/trace.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_equality.h"
#include "tests/enterprise/common/lyx/serialize/unit_trees.h"
#include "tests/support/error_matchers.h"

namespace SerializeTest {

// Records the levels and codes of traced errors at every level.
class ErrorSink final : public Common::TraceLogic {
 public:
  ErrorSink() { Common::AddTraceLogic(this); }
  ~ErrorSink() override { Common::RemoveTraceLogic(this); }
  void TraceError(uintptr_t, uint32_t level, const Common::Error& error) override {
    seen.emplace_back(level, error.GetCode());
  }
  bool ForceAll() const override { return true; }
  std::vector<std::pair<uint32_t, uint32_t>> seen;
};

// The factory's failure 0x0fff0001; or 0xfa000b for no unit written when the failure struck the
// close of "vector", which is traced at level 4 and dropped.
inline void ExpectFactoryFailure(const Common::Error& e, const ErrorSink& sink) {
  if (e.GetCode() == 0xfa000bu) {
    EXPECT_THAT(sink.seen, ::testing::Contains(std::make_pair(4u, 0x0fff0001u)));
    return;
  }
  EXPECT_THAT(e, TestSupport::HasCode(0x0fff0001u));
}

inline void ExpectUnit(const Lyx::View::Unit* actual, const UnitPtr& expected) {
  ASSERT_NE(actual, nullptr);
  EXPECT_TRUE(Lyx::Util::UnitsEqual(*actual, *expected)) << "got\n"
                                                         << Printed(actual) << "expected\n"
                                                         << Printed(expected.get());
}

}  // namespace SerializeTest
