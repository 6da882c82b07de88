// The test printout of the one-click recovery configuration: no password shows, not even the
// one in the location's URI, and the other fields do.
#include "enterprise/hrl/zelm/one_click_recovery_printing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/common/guid.h"

namespace {

TEST(OneClickRecoveryConfigPrinting, EveryPasswordIsMaskedAndTheOtherFieldsShown) {
  ZelmManagement::OneClickRecoveryConfig config;
  config.ArchiveName = u"Archive";
  config.ArchivePassword = u"canary-archive";
  config.LocationUri = u"smb://alice:canary-uri@server/share";
  config.LocationType = 3;
  config.LocationCredentials = {u"alice", u"canary-location"};
  config.Password = u"canary-boot";
  config.ArchivePasswordLink = {u"archive-link", u"canary-archive-link"};
  config.PasswordLink = {u"boot-link", u"canary-boot-link"};
  EXPECT_EQ(::testing::PrintToString(config),
            "{ArchiveName: \"Archive\", ArchivePassword: ***, LocationUri: \"smb://alice@server/share\", "
            "LocationType: 3, LocationCredentials: {UserName: \"alice\", Password: ***}, Password: ***, "
            "ArchivePasswordLink: {UserName: \"archive-link\", Password: ***}, "
            "PasswordLink: {UserName: \"boot-link\", Password: ***}, PlanID: null}");
  Common::Guid plan;
  ASSERT_TRUE(plan.Parse("5B0C3A6E-1D2F-4A8B-9C7D-0E1F2A3B4C5D"));
  config.PlanID.Set(plan);
  EXPECT_THAT(::testing::PrintToString(config),
              ::testing::EndsWith(", PlanID: 5B0C3A6E-1D2F-4A8B-9C7D-0E1F2A3B4C5D}"));
}

}  // namespace
