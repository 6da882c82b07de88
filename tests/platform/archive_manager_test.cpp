// The archive-manager interface and its stand-in.
#include "platform/archive_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/archive_manager_standin.h"
#include "tests/support/error_matchers.h"

namespace {

using PlatformStandin::ArchiveManagerStandin;
using TestSupport::HasCode;

TEST(ArchiveManager, GetArchiveInfoIsTheTwentySecondVirtualSlot) {
  // A pointer to a virtual member is 1 + the byte offset of its slot in the table.
  auto member = &ArchiveManagement::ArchiveManagerInternal::GetArchiveInfo;
  uintptr_t words[2] = {};
  static_assert(sizeof(member) == sizeof(words));
  std::memcpy(words, &member, sizeof(words));
  EXPECT_EQ(words[0], 1 + 21 * sizeof(void*));
}

TEST(ArchiveManager, StandinDescribesWhatItWasGivenAndRecordsEachCall) {
  ArchiveManagerStandin manager;
  ArchiveManagement::ArchiveInfo given;
  given.ArchiveUri = u"file:/b/A.jvx";
  given.Attributes[u"k"] = u"v";
  manager.SetArchiveInfo(u"file:/b/", u"A", given);

  ArchiveManagement::ArchiveInfo info;
  EXPECT_TRUE(manager.GetArchiveInfo(u"file:/b/", u"A", {u"u", u"p"}, info).IsSuccess());
  EXPECT_EQ(info.ArchiveUri, u"file:/b/A.jvx");
  EXPECT_EQ(info.Attributes, given.Attributes);

  // Another location, or another name, is an archive it does not know.
  ArchiveManagement::ArchiveInfo other;
  const Common::Error unknown = manager.GetArchiveInfo(u"file:/c/", u"A", {}, other);
  EXPECT_THAT(unknown, HasCode(0xa10007u));
  EXPECT_THAT(unknown.GetReason(), HasCode(0x40011u));
  EXPECT_TRUE(other.ArchiveUri.empty());
  EXPECT_THAT(manager.GetArchiveInfo(u"file:/b/", u"a", {}, other), HasCode(0xa10007u));

  // An error set for an archive replaces its description.
  manager.SetArchiveError(u"file:/b/", u"A", Common::Error(0x123, COMMON_ERROR_LOCATION()));
  EXPECT_THAT(manager.GetArchiveInfo(u"file:/b/", u"A", {}, other), HasCode(0x123u));

  ASSERT_EQ(manager.Calls().size(), 4u);
  EXPECT_EQ(manager.Calls()[0].credentials.Password, u"p");
  EXPECT_EQ(manager.Calls()[1].location_uri, u"file:/c/");
  EXPECT_EQ(manager.Calls()[2].archive_name, u"a");
}

}  // namespace
