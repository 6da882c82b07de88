// Initial seeding verification through the archive-manager stand-in.
#include "enterprise/backup/archive/initial_seeding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/strings/utf8.h"
#include "platform/archive_manager_standin.h"
#include "tests/support/error_matchers.h"

namespace {

using PlatformStandin::ArchiveManagerStandin;
using TestSupport::ExpectThrows;
using TestSupport::HasCode;

// Checks whether an archive counts as verified for initial seeding, with ArchiveManagerStandin
// giving the answers. Each test stores an archive info or an error for a location and archive
// name, then calls IsInitialSeedingVerified. The answer comes from one attribute read as a number.
// An error that means the info can't be had gives a plain false, and other errors are thrown to
// the caller.
const Common::String kLocation = u"omvx:/online?provider=Brimtel&storage=s1";
const Common::String kArchive = u"Archive 1";
const Common::Credentials kCredentials{u"user1", u"secret1"};

// The info holds this one attribute and defaults otherwise, so the result can depend only on the
// given key and value.
ArchiveManagement::ArchiveInfo WithAttribute(const Common::String& key, const Common::String& value) {
  ArchiveManagement::ArchiveInfo info;
  info.Attributes[key] = value;
  return info;
}

struct ValueCase {
  std::u16string value;
  bool verified;
};

TEST(InitialSeeding, AttributeReadsAsANonZeroNumber) {
  // Spaces around the number, a 0x prefix and an H suffix are accepted. Text that is not one whole
  // number, such as "1 2", gives false and does not throw. So does 18446744073709551616, which is
  // 2^64 and one too large for 64 bits.
  const ValueCase cases[] = {
      {u"1", true},   {u"0", false},   {u"", false},   {u"yes", false}, {u" 1 ", true},
      {u"10H", true}, {u"0x0", false}, {u"0x10", true}, {u"1 2", false}, {u"-1", false},
      {u"18446744073709551616", false},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.value));
    ArchiveManagerStandin manager;
    manager.SetArchiveInfo(kLocation, kArchive, WithAttribute(u"initial-seeding-verified", c.value));
    EXPECT_EQ(IsInitialSeedingVerified(manager, kLocation, kArchive, kCredentials), c.verified);
  }
}

TEST(InitialSeeding, TheKeyIsComparedExactly) {
  ArchiveManagerStandin manager;
  // The value is "1" for both keys here, so only the key can make the answer false.
  manager.SetArchiveInfo(kLocation, kArchive, WithAttribute(u"Initial-Seeding-Verified", u"1"));
  EXPECT_FALSE(IsInitialSeedingVerified(manager, kLocation, kArchive, kCredentials));
  manager.SetArchiveInfo(kLocation, kArchive, WithAttribute(u"archive-id", u"1"));
  EXPECT_FALSE(IsInitialSeedingVerified(manager, kLocation, kArchive, kCredentials));
}

TEST(InitialSeeding, TheArgumentsReachTheManagerUnchanged) {
  ArchiveManagerStandin manager;
  manager.SetArchiveInfo(kLocation, kArchive, WithAttribute(u"initial-seeding-verified", u"1"));
  EXPECT_TRUE(IsInitialSeedingVerified(manager, kLocation, kArchive, kCredentials));
  const std::vector<ArchiveManagerStandin::Call> calls = manager.Calls();
  // One question must lead to exactly one request to the manager.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].location_uri, kLocation);
  EXPECT_EQ(calls[0].archive_name, kArchive);
  EXPECT_EQ(calls[0].credentials.UserName, u"user1");
  EXPECT_EQ(calls[0].credentials.Password, u"secret1");
}

// An error of `outer` whose reason is `inner` (0 for none).
Common::Error Chain(uint32_t outer, uint32_t inner) {
  Common::Error error(outer, COMMON_ERROR_LOCATION());
  if (inner != 0) error.SetReason(Common::Error(inner, COMMON_ERROR_LOCATION()));
  return error;
}

TEST(InitialSeeding, AnArchiveWithoutDescriptionIsNotVerified) {
  for (const uint32_t code : {0xa10007u, 0x270030u, 0x4002eeu, 0x40011u}) {
    SCOPED_TRACE(code);
    // Each code is tried at the head of the chain and as the reason below an unrelated 0x123,
    // because the whole chain is searched and not just its outermost error.
    for (const bool outermost : {true, false}) {
      ArchiveManagerStandin manager;
      manager.SetArchiveError(kLocation, kArchive, outermost ? Chain(code, 0x123) : Chain(0x123, code));
      EXPECT_FALSE(IsInitialSeedingVerified(manager, kLocation, kArchive, kCredentials));
    }
    EXPECT_TRUE(IsArchiveInfoUnavailableError(Chain(0x5, code)));
  }
  // An archive the stand-in does not know.
  ArchiveManagerStandin manager;
  EXPECT_FALSE(IsInitialSeedingVerified(manager, kLocation, u"Other", kCredentials));
  EXPECT_TRUE(IsArchiveInfoUnavailableError(ArchiveManagerStandin::MakeNoArchiveError()));
  // Both codes are one above a listed one (0x40011 and 0xa10007), so the match has to be exact.
  EXPECT_FALSE(IsArchiveInfoUnavailableError(Chain(0x40012, 0xa10008)));
  // An empty error has no code to match and does not count as unavailable.
  EXPECT_FALSE(IsArchiveInfoUnavailableError(Common::Error()));
}

TEST(InitialSeeding, AnyOtherManagerErrorIsThrownSharingItsChain) {
  ArchiveManagerStandin manager;
  // Neither code is on the list of the test above, so the error can't be turned into false.
  const Common::Error answer = Chain(0x400123, 0x40012);
  manager.SetArchiveError(kLocation, kArchive, answer);
  const Common::Error thrown =
      ExpectThrows<Common::Error>([&] { IsInitialSeedingVerified(manager, kLocation, kArchive, kCredentials); });
  EXPECT_THAT(thrown, HasCode(0x400123u));
  // Equal heads mean that the caller gets the manager's own chain, with the reason 0x40012 still
  // attached, and not a new error around it.
  EXPECT_EQ(thrown.GetHead(), answer.GetHead());
}

}  // namespace
