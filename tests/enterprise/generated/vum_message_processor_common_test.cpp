// Tests of the message-processor component's description.
#include "enterprise/generated/vum_message_processor_common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/error_matchers.h"

namespace {

TEST(MessageProcessorComponentInfo, TellsItsIdAndNumbers) {
  const Core::ComponentInfo& info = Vum::GetMessageProcessorComponentInfo();
  EXPECT_EQ(&info, &Vum::GetMessageProcessorComponentInfo());
  EXPECT_EQ(info.GetComponentId(), 304u);
  EXPECT_EQ(info.GetSecondNumber(), 0u);
  EXPECT_EQ(info.GetFourthNumber(), 5u);
  EXPECT_EQ(info.GetFifthNumber(), 1u);
  EXPECT_EQ(info.GetSixthNumber(), 0u);
}

TEST(MessageProcessorComponentInfo, DescribesMethodsOneAndTwo) {
  const Core::ComponentInfo& info = Vum::GetMessageProcessorComponentInfo();
  for (int32_t index : {1, 2}) {
    SCOPED_TRACE(index);
    Core::MethodDescriptor descriptor{7, 7};
    EXPECT_TRUE(info.GetMethodInfo(index, descriptor).IsSuccess());
    EXPECT_EQ(descriptor, (Core::MethodDescriptor{0, 2}));
  }
  for (int32_t index : {0, 3, -1}) {
    SCOPED_TRACE(index);
    Core::MethodDescriptor descriptor{7, 8};
    const Common::Error error = info.GetMethodInfo(index, descriptor);
    EXPECT_THAT(error, TestSupport::HasCode(0xb9000cu));
    EXPECT_STREQ(error.GetLocation().function, "GetMethodInfo");
    EXPECT_EQ(error.GetLocation().line, 120u);
    EXPECT_NE(std::string(error.GetLocation().file).find("vum_message_processor_common"), std::string::npos);
    EXPECT_EQ(descriptor, (Core::MethodDescriptor{7, 8}));
  }
}

}  // namespace
