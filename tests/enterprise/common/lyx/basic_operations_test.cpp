// The factory a component carries, and the error when it has none.
#include "enterprise/common/lyx/basic_operations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/module_error.h"
#include "tests/support/error_matchers.h"

namespace Lyx::Util {
namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::TextIs;

TEST(BasicOperations, GivesTheFactoryItWasMadeWith) {
  const Construction::InMemoryUnitFactory factory;
  const BasicOperations operations(&factory);
  // Compares addresses: the very factory passed in must come back, not a copy, so it has to
  // outlive `operations`.
  EXPECT_EQ(&operations.GetUnitFactory(), &factory);
}

TEST(BasicOperations, WithoutAFactoryThrowsTheMissingFactoryError) {
  // Construction with null succeeds; the error comes only when the factory is asked for.
  const BasicOperations operations(nullptr);
  const ModuleError e = ExpectThrows<ModuleError>([&] { operations.GetUnitFactory(); });
  EXPECT_THAT(e, HasCode(0xfa0001));
  EXPECT_THAT(e, TextIs("Unit factory is not defined"));
  EXPECT_EQ(e.GetLocation().id, 0xd7bc2601151d42c5ull);
  EXPECT_STREQ(e.GetLocation().function, "GetUnitFactory");
  EXPECT_EQ(e.GetLocation().line, 57u);
  // Only the end of the path is compared, so the directory in front of it may differ from one
  // build to another.
  EXPECT_THAT(e.GetLocation().file, ::testing::EndsWith("enterprise/common/lyx/basic_operations.cpp"));
  EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
}

}  // namespace
}  // namespace Lyx::Util
