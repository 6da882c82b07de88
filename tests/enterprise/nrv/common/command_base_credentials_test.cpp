// The command bases' credentials: given ones kept, otherwise a fresh lookup of the run's
// activity asked with the bases' own call sites.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error_location.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/access/client/user_profile.h"
#include "enterprise/nrv/common/command_base.h"
#include "tests/enterprise/managers/credentials/credentials_host.h"
#include "tests/enterprise/nrv/common/service_command.h"
#include "tests/support/error_matchers.h"

namespace {

using namespace CredentialsTest;
using Operation = PlatformStandin::ProfileServicesStandin::Operation;
using TestSupport::HasCode;
using TestSupport::IsSuccess;

using Command = NrvTest::ServiceCommand<NRV::CommonCommandBase>;

const Common::Guid kProfile = Id("11111111-2222-3333-4444-555555555555");
constexpr uint64_t kCommandBaseFile = Common::Detail::SourceFileConstant("enterprise/nrv/common/command_base");

std::string Text(const Common::Credentials& credentials) {
  return ConvertToUtf8(credentials.UserName) + "/" + ConvertToUtf8(credentials.Password);
}

class CommandBaseCredentialsTest : public ::testing::Test {
 protected:
  // Runs `body` inside Execute; a Common::Error it throws is kept.
  void Run(const std::function<void()>& body) {
    command_.body = [&] {
      try {
        body();
      } catch (const Common::Error& error) {
        thrown_ = error;
      }
    };
    EXPECT_THAT(command_.Execute(host_.context), IsSuccess());
  }
  // Puts the lookup's services beside the command host's and gives the activity a profile.
  void AddLookupServices() {
    lookup_host_ = std::make_unique<CredentialsHost>(host_.services);
    host_.context.SetUserProfile(std::make_shared<AccessManagement::Facade::PersistentProfile>(
        COMMON_ERROR_LOCATION(), kProfile, AccessManagement::GetProfileServices(host_.services)));
  }
  // (kind, location tag) of each credentials query the profile services got.
  std::vector<std::pair<uint32_t, uint64_t>> Queries() const {
    std::vector<std::pair<uint32_t, uint64_t>> queries;
    for (const auto& call : lookup_host_->profiles.Calls()) {
      if (call.operation != Operation::kGetProfileCredentials) continue;
      queries.emplace_back(call.kind, call.caller ? call.caller->LocationTag : 0);
    }
    return queries;
  }

  NrvTest::ServiceHost host_;
  std::unique_ptr<CredentialsHost> lookup_host_;
  Command command_;
  Common::Error thrown_;
};

TEST_F(CommandBaseCredentialsTest, GivenCredentialsOrPasswordAreReturnedWithoutALookup) {
  // No profile services are registered: a lookup would fail.
  Common::Credentials credentials;
  Common::String password;
  Run([&] {
    credentials = command_.GetLocationCredentials(kShareUri, {u"", u"given-pass"});
    EXPECT_EQ(Text(command_.GetLocationCredentials(kShareUri, {u"given-user", u""})), "given-user/");
    password = command_.GetArchivePassword(kShareUri, u"given");
  });
  EXPECT_THAT(thrown_, IsSuccess());
  EXPECT_EQ(Text(credentials), "/given-pass");
  EXPECT_EQ(ConvertToUtf8(password), "given");
  EXPECT_EQ(host_.context.UserProfileRequests(), 0u);
}

TEST_F(CommandBaseCredentialsTest, EmptyGivenOnesAskTheLookupWithTheBasesCallSites) {
  AddLookupServices();
  lookup_host_->profiles.AddCredentials(kProfile, 9, kVmFileUri, {u"vm-user", u"vm-pass"});
  lookup_host_->profiles.AddCredentials(kProfile, 5, kShareUri, {u"share-user", u"share-pass"});
  lookup_host_->profiles.AddCredentials(kProfile, 6, kShareUri, {u"archive-user", u"archive-pass"});
  std::vector<std::string> answers;
  Run([&] {
    answers.push_back(Text(command_.GetLocationCredentials(kVmFileUri, {})));
    answers.push_back(Text(command_.GetLocationCredentials(kShareUri, {})));
    answers.push_back(Text(command_.GetLocationCredentials(u"smb://other/share", {})));
    answers.push_back(ConvertToUtf8(command_.GetArchivePassword(kShareUri, u"")));
    answers.push_back(ConvertToUtf8(command_.GetArchivePassword(u"smb://other/share", u"")));
  });
  EXPECT_THAT(thrown_, IsSuccess());
  EXPECT_THAT(answers, testing::ElementsAre("vm-user/vm-pass", "share-user/share-pass", "/", "archive-pass", ""));
  const uint64_t location = kCommandBaseFile + 236;
  const uint64_t archive = kCommandBaseFile + 244;
  EXPECT_THAT(Queries(), testing::ElementsAre(std::pair(9u, location), std::pair(5u, location),
                                              std::pair(5u, location), std::pair(6u, archive),
                                              std::pair(6u, archive)));
  // A fresh lookup each call.
  EXPECT_EQ(host_.context.UserProfileRequests(), 5u);
}

TEST_F(CommandBaseCredentialsTest, TheAgentAnswersOnlineLocationsAndLookupErrorsPassOn) {
  AddLookupServices();
  lookup_host_->StoreAgentConfiguration("agent-1", u"agent-user");
  Common::Credentials credentials;
  Run([&] { credentials = command_.GetLocationCredentials(kOnlineUri, {}); });
  EXPECT_EQ(Text(credentials), "agent-user/agent-user");

  lookup_host_->profiles.FailWith(Operation::kGetProfileCredentials,
                                  Common::Error(0xE0000063u, COMMON_ERROR_LOCATION()));
  Run([&] { (void)command_.GetArchivePassword(kShareUri, u""); });
  EXPECT_THAT(thrown_, HasCode(0x02760003u));
}

TEST_F(CommandBaseCredentialsTest, NoProfileServicesFailTheLookupsConstruction) {
  Run([&] { (void)command_.GetLocationCredentials(kShareUri, {}); });
  EXPECT_THAT(thrown_, HasCode(0x00AC0002u));
}

}  // namespace
