/*
 * Pins the texts, hashes and flags of the header names, so that a changed spelling or flag fails
 * here.
 */
#include "enterprise/common/zud/header_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HeaderNames, OwnTheirTextsWithHashZero) {
  struct Case {
    // A pointer, so the checks look at the shared constant itself and not at a copy.
    const Lyx::StaticName* name;
    const char* text;
  };
  const Case cases[] = {
      {&Zud::HeaderNames::kTimeNowOffset, "TimeNowOffset"},   {&Zud::HeaderNames::kCacheReadDisabled, "CacheReadDisabled"},
      {&Zud::HeaderNames::kChannelId, "ChannelID"},           {&Zud::HeaderNames::kChannelCreation, "ChannelCreation"},
      {&Zud::HeaderNames::kChannelRemoval, "ChannelRemoval"}, {&Zud::HeaderNames::kChannelError, "ChannelError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(c.name->GetText(), c.text);
    EXPECT_EQ(c.name->GetHash(), 0u);
    EXPECT_TRUE(c.name->OwnsText());
  }
  // Made into a string so that the characters are compared, not addresses.
  EXPECT_EQ(std::u16string(Zud::HeaderNames::kRegistry), u"Registry");
  EXPECT_EQ(Zud::HeaderNames::kClassIdKey.Name, "ClassID");
  EXPECT_EQ(Zud::HeaderNames::kClassIdKey.Flags, 0u);
  EXPECT_EQ(Zud::HeaderNames::kObjectKey.Name, "Object");
  EXPECT_EQ(Zud::HeaderNames::kObjectKey.Flags, 0u);
}

}  // namespace
