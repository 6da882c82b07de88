// The object model's exception type and its record kind.
#include "enterprise/common/lyx/module_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/error_matchers.h"

namespace Lyx {
namespace {

using TestSupport::HasCode;
using TestSupport::TextIs;

constexpr Common::ErrorLocation kSite{0x5cd0989439b91c3d, "traits_holder.cpp", "Add", 109};

TEST(ModuleError, RecordsAnswerTraceLevelOneAndTheModule) {
  Common::Error e = Detail::MakeObjectModelError(kErrorIndexOutOfRange, u"out of range", kSite);
  EXPECT_THAT(e, HasCode(0xfa000f));
  EXPECT_THAT(e, TextIs("out of range"));
  EXPECT_EQ(e.GetLocation().id, 0x5cd0989439b91c3du);
  EXPECT_STREQ(e.GetParameterNames(), "TraceLevel,$module");
  EXPECT_EQ(e.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_STREQ(e.GetAsciiParameter("$module"), "vesk_backup_command_addon_glxa64_42608");
  EXPECT_EQ(e.GetWideParameter("TraceLevel"), nullptr);
  EXPECT_TRUE(Detail::MakeObjectModelError(0, u"x", kSite).IsSuccess());
}

TEST(ModuleError, SharesTheChainAndIsCaughtAsTheCommonError) {
  const Common::Error made = Detail::MakeObjectModelError(kErrorNullItem, nullptr, kSite);
  try {
    throw ModuleError(made);
  } catch (const Common::Error& caught) {
    EXPECT_EQ(caught.GetHead(), made.GetHead());
    EXPECT_THAT(caught, HasCode(0xfa000b));
    return;
  }
  FAIL() << "not caught";
}

TEST(ModuleError, CodesHaveTheirValues) {
  const uint32_t kCodes[] = {kErrorMissingOrInvalid,     kErrorTypeMismatch,        kErrorNullItem,
                             kErrorNotApplicable,        kErrorPropertyNotFound,    kErrorMalformedPattern,
                             kErrorIndexOutOfRange,      kErrorAssignMissingProperty, kErrorAssignKindMismatch,
                             kErrorAssignMissingTrait,   kErrorInvalidAccessor,     kErrorConversion,
                             kErrorSerialization,        kErrorDeserialization,     kErrorBranchNotFound,
                             kErrorTraitNotUnique,       kErrorTraitMissing,        kErrorEmptyUnitHolder,
                             kErrorInvalidConstAccessor, kErrorMalformedByteForm};
  const uint32_t kExpected[] = {0xfa0001, 0xfa000a, 0xfa000b, 0xfa000c, 0xfa000d, 0xfa000e, 0xfa000f,
                                0xfa0010, 0xfa0011, 0xfa0012, 0xfa0016, 0xfa0018, 0xfa0019, 0xfa001a,
                                0xfa001b, 0xfa001c, 0xfa001d, 0xfa001f, 0xfa0020, 0xfa0021};
  static_assert(std::size(kCodes) == std::size(kExpected));
  for (size_t i = 0; i < std::size(kCodes); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kCodes[i], kExpected[i]);
  }
}

}  // namespace
}  // namespace Lyx
