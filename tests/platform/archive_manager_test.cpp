// The archive-manager interface and its stand-in.
#include "platform/archive_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// As the cache manager: each open is recorded with its arguments, and what it returns records its
// destruction, also after the stand-in is gone; switches make an open throw or give null.
TEST(ArchiveManagerStandin, CacheOpensAreRecordedAndTheirObjectsDestructionToo) {
  using Open = PlatformStandin::ArchiveManagerStandin::Open;
  class Resolver final : public ArchiveManagement::CredentialsResolver {} resolver;
  std::unique_ptr<ArchiveManagement::CacheObject> stream;
  std::vector<std::string> destroyed;
  {
    PlatformStandin::ArchiveManagerStandin manager;
    ArchiveManagement::CacheManager& cache = manager;
    std::unique_ptr<ArchiveManagement::CacheObject> hold = cache.HoldCache();
    std::unique_ptr<ArchiveManagement::UpdatableStateHolder> holder =
        cache.OpenArchiveAtLocation(u"/a/#yuq:/L", &resolver, {u"lu", u"lp"});
    stream = cache.OpenStream(u"/a/s", &resolver, {u"au", u"ap"});
    manager.FailOpen(Open::kArchive, Common::Error(0x00A10071, u"refused", COMMON_ERROR_LOCATION()));
    EXPECT_THAT(TestSupport::ExpectThrows<Common::Error>([&] { (void)cache.OpenArchive(u"/a/", &resolver, {}); }),
                HasCode(0x00A10071u));
    manager.FailOpen(Open::kArchive, Common::Error());
    manager.GiveNullFrom(Open::kArchive, true);
    EXPECT_EQ(cache.OpenArchive(u"/a/", nullptr, {}), nullptr);
    manager.GiveNullFrom(Open::kArchive, false);
    EXPECT_NE(cache.OpenArchive(u"/a/", nullptr, {}), nullptr);

    const auto opens = manager.Opens();
    ASSERT_EQ(opens.size(), 6u);
    EXPECT_EQ(opens[0].open, Open::kHold);
    EXPECT_EQ(opens[1].open, Open::kAtLocation);
    EXPECT_EQ(opens[1].uri, u"/a/#yuq:/L");
    EXPECT_EQ(opens[1].resolver, &resolver);
    EXPECT_EQ(opens[1].credentials.Password, u"lp");
    EXPECT_EQ(opens[2].label, "stream /a/s");
    EXPECT_EQ(opens[3].label, "");
    EXPECT_EQ(opens[4].label, "");
    EXPECT_EQ(opens[5].label, "archive /a/");
    holder.reset();
    EXPECT_EQ(manager.LiveObjects(), 2u);
    destroyed = manager.Destroyed();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"archive /a/", "location /a/#yuq:/L"}));
  }
  stream.reset();
}

}  // namespace
