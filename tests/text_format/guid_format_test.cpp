// GUIDs as their upper-case text without braces.
#include "text_format/guid_format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace TextFormat {
namespace {

// Checks that the first three fields of a GUID are read low byte first, so bytes 13 AC 01 8F give
// 8F01AC13, while the last eight bytes keep their order.
TEST(GuidFormat, WritesTheTextFormWithoutBraces) {
  constexpr uint8_t kBytes[16] = {0x13, 0xAC, 0x01, 0x8F, 0x9E, 0xF5, 0x51, 0x48,
                                  0x92, 0x04, 0xDE, 0x1F, 0xD7, 0x7E, 0x36, 0xB4};
  const std::unique_ptr<GuidFormat> guids = CreateGuidFormat();
  EXPECT_EQ(guids->Format(Common::Guid::FromBytes(kBytes)), u"8F01AC13-F59E-4851-9204-DE1FD77E36B4");
  EXPECT_EQ(guids->Format(Common::Guid()), u"00000000-0000-0000-0000-000000000000");
}

}  // namespace
}  // namespace TextFormat
