// GUIDs: text form both ways, the scanner's leniency, generation and its bits.
#include "core/common/guid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/support/assertion_capture.h"

namespace Common {
namespace {

using TestSupport::ExitAfterCapturingAssertions;

constexpr std::array<uint8_t, 16> kCommandIdBytes = {0x13, 0xAC, 0x01, 0x8F, 0x9E, 0xF5, 0x51, 0x48,
                                                     0x92, 0x04, 0xDE, 0x1F, 0xD7, 0x7E, 0x36, 0xB4};
constexpr const char* kCommandIdText = "8F01AC13-F59E-4851-9204-DE1FD77E36B4";

TEST(Guid, TextFormOfKnownBytes) {
  const Guid guid = Guid::FromBytes(kCommandIdBytes);
  EXPECT_EQ(guid.Data1(), 0x8F01AC13u);
  EXPECT_EQ(guid.Data2(), 0xF59Eu);
  EXPECT_EQ(guid.Data3(), 0x4851u);
  EXPECT_EQ(guid.ToString(), kCommandIdText);
  char buffer[37];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(GuidToString(buffer, guid), buffer);
  EXPECT_STREQ(buffer, kCommandIdText);
  EXPECT_EQ(GuidToString(nullptr, guid), nullptr);
  EXPECT_EQ(Guid().ToString(), "00000000-0000-0000-0000-000000000000");
}

struct ParseCase {
  const char* text;
  bool parses;
  std::array<uint8_t, 16> bytes;  // when it parses
};

TEST(Guid, ParsesTheTextFormAsTheCLibraryScansIt) {
  const ParseCase cases[] = {
      {"8F01AC13-F59E-4851-9204-DE1FD77E36B4", true, kCommandIdBytes},
      {"8f01ac13-f59e-4851-9204-de1fd77e36b4", true, kCommandIdBytes},
      {" 8F01AC13-F59E-4851-9204-DE1FD77E36B4", true, kCommandIdBytes},
      {"8F01AC13-F59E-4851-9204-DE1FD77E36B4}", true, kCommandIdBytes},
      {"8F01AC13-F59E-4851-9204-DE1FD77E36B4 and more", true, kCommandIdBytes},
      {"1-2-3-0405-060708090A0B", true, {1, 0, 0, 0, 2, 0, 3, 0, 4, 5, 6, 7, 8, 9, 0x0A, 0x0B}},
      {"{8F01AC13-F59E-4851-9204-DE1FD77E36B4}", false, {}},
      {"8F01AC13-F59E-4851-9204-DE1FD77E36", false, {}},
      {"8F01AC13F59E-4851-9204-DE1FD77E36B4", false, {}},
      {"8F01AC13-F59E-4851-9204", false, {}},
      {"", false, {}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    Guid guid = Guid::FromBytes(kCommandIdBytes);
    guid.Parse("00000000-0000-0000-0000-000000000001");
    const Guid before = guid;
    EXPECT_EQ(guid.Parse(c.text), c.parses);
    EXPECT_EQ(guid.Bytes(), c.parses ? c.bytes : before.Bytes());
    Guid zeroed = before;
    EXPECT_EQ(ParseGuidOrZero(zeroed, c.text), c.parses);
    EXPECT_EQ(zeroed.Bytes(), c.parses ? c.bytes : Guid().Bytes());
  }
}

TEST(Guid, ParsesUtf16Text) {
  Guid guid;
  EXPECT_TRUE(guid.Parse(String(u"8f01ac13-f59e-4851-9204-de1fd77e36b4")));
  EXPECT_EQ(guid.Bytes(), kCommandIdBytes);
}

TEST(Guid, GeneratedGuidsAreRandomVersion4) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    Guid guid;
    ASSERT_TRUE(guid.Generate(GuidKind::kRandom));
    const std::string text = guid.ToString();
    SCOPED_TRACE(text);
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
    EXPECT_EQ(guid.Data3() >> 12, 4);
    EXPECT_EQ(guid.Data4()[0] & 0xC0, 0x80);
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 200u);
}

class GuidAssertions : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(GuidAssertions, GenerateOfAnotherKindAssertsAndLeavesTheGuid) {
  EXPECT_EXIT(ExitAfterCapturingAssertions([] {
                Guid guid = Guid::FromBytes(kCommandIdBytes);
                return !guid.Generate(static_cast<GuidKind>(1)) && guid.Bytes() == kCommandIdBytes;
              }),
              ::testing::ExitedWithCode(0), "Assertion failed: false, file core/common/guid.cpp");
}

TEST_F(GuidAssertions, ParseOfNoTextAssertsAndFails) {
  EXPECT_EXIT(ExitAfterCapturingAssertions([] {
                Guid guid = Guid::FromBytes(kCommandIdBytes);
                Guid zeroed = guid;
                return !guid.Parse(static_cast<const char*>(nullptr)) && guid.Bytes() == kCommandIdBytes &&
                       !ParseGuidOrZero(zeroed, nullptr) && zeroed == Guid();
              }),
              ::testing::ExitedWithCode(0), "Assertion failed: text != nullptr, file core/common/guid.cpp");
}

}  // namespace
}  // namespace Common
