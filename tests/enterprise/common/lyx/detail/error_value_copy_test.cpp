// The error a new error unit holds.
#include "enterprise/common/lyx/detail/error_value_copy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/common/parameterized_error.h"
#include "tests/support/error_matchers.h"

namespace Lyx::Detail {
namespace {

constexpr Common::ErrorParameterSpec kParams[] = {{"TraceLevel", Common::ErrorParameterType::kNumber}};
constinit const Common::ParameterizedErrorKind kKind("TraceLevel,$module", kParams);

// An empty error has no record at all, so its head is null. The success constant and a
// default-constructed error must both end up that way.
TEST(CopyErrorValue, SuccessGivesTheEmptyError) {
  EXPECT_EQ(CopyErrorValue(Common::Success).GetHead(), nullptr);
  EXPECT_EQ(CopyErrorValue(Common::Error()).GetHead(), nullptr);
}

TEST(CopyErrorValue, FailureIsCopiedWithItsWholeChain) {
  // The source has a number parameter, a full location and, from the next statement, a reason with
  // its own code and text, so a loss in any of these parts shows up in the checks below.
  Common::Error source = kKind.Make(0xfa000d, u"Property missing", {uint64_t{1}},
                                    Common::ErrorLocation{0x1234, "a.cpp", "Find", 12});
  source.SetReason(Common::Error(0x00fc0031, u"inner", Common::ErrorLocation{}));
  const Common::ErrorRecord* head = source.GetHead();

  const Common::Error copy = CopyErrorValue(source);
  ASSERT_NE(copy.GetHead(), nullptr);
  // A different head means that the copy has a record of its own and doesn't share the source's.
  EXPECT_NE(copy.GetHead(), head);
  EXPECT_THAT(copy, TestSupport::HasCode(0xfa000d));
  EXPECT_EQ(copy.GetText(), u"Property missing");
  EXPECT_EQ(copy.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_EQ(copy.GetLocation().id, 0x1234u);
  EXPECT_EQ(copy.GetLocation().line, 12u);
  EXPECT_STREQ(copy.GetLocation().function, "Find");
  EXPECT_THAT(copy.GetReason(), TestSupport::HasCode(0x00fc0031));
  EXPECT_EQ(copy.GetReason().GetText(), u"inner");
  // The source is unchanged and still its only owner.
  EXPECT_EQ(source.GetHead(), head);
  // A count of 1 confirms that the copy took no share in this record.
  EXPECT_EQ(head->count, 1u);
}

}  // namespace
}  // namespace Lyx::Detail
