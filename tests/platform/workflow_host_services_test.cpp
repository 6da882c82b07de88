// The host services a backup workflow reaches, as stand-ins offered through the service
// provider stand-in: the archive manager (365) with its cache holds and post operations, the
// credentials resolver on the profile services (627), machine information (145) and the
// location manager's describe (154); each missing or of another type on request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "core/common/error_location.h"
#include "enterprise/common/runtime/component_registry.h"
#include "enterprise/common/runtime/service_holder.h"
#include "platform/archive_manager_standin.h"
#include "platform/credentials_resolver.h"
#include "platform/location_manager_standin.h"
#include "platform/machine_information_standin.h"
#include "platform/profile_services_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/support/error_matchers.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;
using TestSupport::IsSuccess;

struct WorkflowHostServices : ::testing::Test {
  // The holder receives the address of the provider while nothing is registered yet; that is
  // enough because the lookups come later, in the test bodies.
  WorkflowHostServices() : holder(&services) {
    // All three interfaces lead to the same object, so a test can act through one of them and read
    // the totals from archives. Each is offered under its own type, which lets the last test
    // withdraw one and still find another.
    archive_component.Offer<ArchiveManagement::CacheManager>(&archives);
    archive_component.Offer<ArchiveManagement::ArchiveManagerInternal>(&archives);
    archive_component.Offer<ArchiveManagement::PostOperations>(&archives);
    machine_component.Offer<MachineManagement::Information>(&machine);
    location_component.Offer<LocationManagement::LocationManager>(&locations);
    services.Register(365, &archive_component);
    services.Register(627, &profiles);
    services.Register(145, &machine_component);
    services.Register(154, &location_component);
  }

  PlatformStandin::ArchiveManagerStandin archives;
  PlatformStandin::ProfileServicesStandin profiles;
  PlatformStandin::MachineInformationStandin machine;
  PlatformStandin::LocationManagerStandin locations;
  PlatformStandin::ComponentStandin archive_component;
  PlatformStandin::ComponentStandin machine_component;
  PlatformStandin::ComponentStandin location_component;
  PlatformStandin::ServiceProviderStandin services;
  Runtime::ServiceHolder holder;
};

TEST_F(WorkflowHostServices, CacheHoldsAreCountedWhileTheyLive) {
  // A missing service or interface throws out of the lookup, as the last test shows, so the result
  // is dereferenced without a null check.
  ArchiveManagement::CacheManager& cache = *holder.GetService<ArchiveManagement::CacheManager>(365);
  std::unique_ptr<ArchiveManagement::CacheObject> first = cache.HoldCache();
  // The stream is opened between the two holds to show that it counts as neither a hold taken nor
  // a live one: both totals stay at 2, not 3.
  std::unique_ptr<ArchiveManagement::CacheObject> stream = cache.OpenStream(u"/s", nullptr, {});
  std::unique_ptr<ArchiveManagement::CacheObject> second = cache.HoldCache();
  EXPECT_EQ(archives.HoldsTaken(), 2u);
  EXPECT_EQ(archives.LiveHolds(), 2u);
  first.reset();
  stream.reset();
  // Holds taken is a running total and stays at 2 after a release, while live holds drops from 2
  // to 1.
  EXPECT_EQ(archives.HoldsTaken(), 2u);
  EXPECT_EQ(archives.LiveHolds(), 1u);
  EXPECT_EQ(archives.LiveObjects(), 1u);
  // A failing or empty hold is not counted.
  archives.FailOpen(PlatformStandin::ArchiveManagerStandin::Open::kHold,
                    Common::Error(0x008F0003u, u"cancelled", COMMON_ERROR_LOCATION()));
  // HoldCache reports a failure by throwing, unlike FinishValidatedArchive or Describe, which
  // return the error.
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)cache.HoldCache(); }), HasCode(0x008F0003u));
  // A default error clears the scripted failure; otherwise the next call would throw again and not
  // reach the null answer.
  archives.FailOpen(PlatformStandin::ArchiveManagerStandin::Open::kHold, Common::Error());
  archives.GiveNullFrom(PlatformStandin::ArchiveManagerStandin::Open::kHold, true);
  EXPECT_EQ(cache.HoldCache(), nullptr);
  EXPECT_EQ(archives.HoldsTaken(), 2u);
  second.reset();
  EXPECT_EQ(archives.LiveHolds(), 0u);
}

TEST_F(WorkflowHostServices, PostOperationsRecordTheFinishedArchiveAndFailOnASwitch) {
  ArchiveManagement::PostOperations& post = *holder.GetService<ArchiveManagement::PostOperations>(365);
  EXPECT_THAT(post.FinishValidatedArchive(u"file:/b/", u"Archive.tibx", {u"lu", u"lp"}), IsSuccess());
  archives.FailFinish(Common::Error(0x00A10061u, u"busy", COMMON_ERROR_LOCATION()));
  EXPECT_THAT(post.FinishValidatedArchive(u"file:/c/", u"Other.tibx", {}), HasCode(0x00A10061u));
  const auto finished = archives.Finished();
  // The failing call is recorded as well, in call order, so there are two entries. The assertion
  // ends the test before the indexing below could run past a shorter list.
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(finished[0].location_uri, u"file:/b/");
  EXPECT_EQ(finished[0].archive_name, u"Archive.tibx");
  EXPECT_EQ(finished[0].credentials.UserName, u"lu");
  EXPECT_EQ(finished[1].location_uri, u"file:/c/");
}

TEST_F(WorkflowHostServices, TheResolverAnswersLinksFromItsTable) {
  AccessManagement::CredentialsResolverManager& resolver =
      *holder.GetService<AccessManagement::CredentialsResolverManager>(627);
  // The first pair is what the resolver is asked with, the second what it fills in.
  profiles.AddLink({u"link-user", u"link-id"}, {u"real-user", u"real-password"});
  AccessManagement::Logon filled;
  EXPECT_THAT(resolver.Resolve({u"link-user", u"link-id"}, filled), IsSuccess());
  EXPECT_EQ(filled.UserName, u"real-user");
  EXPECT_EQ(filled.Password, u"real-password");

  // The output starts with a user name of its own, so a write on the failing path would show.
  AccessManagement::Logon untouched{u"kept", u""};
  // The user name matches the stored link and only the id differs, so both parts have to match.
  EXPECT_THAT(resolver.Resolve({u"link-user", u"other"}, untouched),
              HasCode(PlatformStandin::ProfileServicesStandin::kUnknownLinkCode));
  EXPECT_EQ(untouched.UserName, u"kept");
  // A scripted failure wins over the table: the link that resolved above now gives this code.
  profiles.FailWith(PlatformStandin::ProfileServicesStandin::Operation::kResolve,
                    Common::Error(0x02760004u, u"vault locked", COMMON_ERROR_LOCATION()));
  AccessManagement::Logon empty;
  EXPECT_THAT(resolver.Resolve({u"link-user", u"link-id"}, empty), HasCode(0x02760004u));
  EXPECT_TRUE(empty.Password.empty());

  const auto calls = profiles.Calls();
  // All three calls are recorded: the answered one, the unknown link and the scripted failure.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].operation, PlatformStandin::ProfileServicesStandin::Operation::kResolve);
  EXPECT_EQ(calls[0].arguments, (std::vector<Common::String>{u"link-user", u"link-id"}));
  // The recorded flag is true for the link that was resolved and false for the unknown one.
  EXPECT_TRUE(calls[0].flag);
  EXPECT_FALSE(calls[1].flag);
}

TEST_F(WorkflowHostServices, MachineInformationFillsTheRecordWithTheFlagAsSet) {
  MachineManagement::Information& information = *holder.GetService<MachineManagement::Information>(145);
  MachineManagement::MachineInformation record;
  EXPECT_THAT(information.GetMachineInformation(record), IsSuccess());
  EXPECT_EQ(record.Flags & 1u, 0u);
  machine.SetRecord({u"machine", 7, 0x10});
  // The flag is bit 0 and is combined with the scripted flags: 0x10 with the bit set reads 0x11.
  machine.SetFlag(true);
  EXPECT_THAT(information.GetMachineInformation(record), IsSuccess());
  EXPECT_EQ(record.Text, u"machine");
  EXPECT_EQ(record.First, 7u);
  EXPECT_EQ(record.Flags, 0x11u);
  // Reusing the record shows that the flags are written anew: 0x11 goes back to 0x10 and the
  // scripted bit survives.
  machine.SetFlag(false);
  EXPECT_THAT(information.GetMachineInformation(record), IsSuccess());
  EXPECT_EQ(record.Flags, 0x10u);
  machine.FailWith(Common::Error(0x00AB0001u, u"down", COMMON_ERROR_LOCATION()));
  MachineManagement::MachineInformation fresh;
  EXPECT_THAT(information.GetMachineInformation(fresh), HasCode(0x00AB0001u));
  EXPECT_EQ(fresh.Text, u"");
  // The count includes the failing call: one with the default record, two with the scripted one
  // and one failure.
  EXPECT_EQ(machine.Calls(), 4u);
}

TEST_F(WorkflowHostServices, DescribeAnswersAKindPerUri) {
  LocationManagement::LocationManager& manager = *holder.GetService<LocationManagement::LocationManager>(154);
  locations.SetKind(u"ujep:/tape", LocationManagement::LocationKind::TAPE_LOCATION);
  locations.SetKind(u"file:/b/", LocationManagement::LocationKind::LOCAL_FOLDER_LOCATION);
  LocationManagement::LocationDescription described;
  EXPECT_THAT(manager.Describe(u"ujep:/tape", {u"tu", u"tp"}, described), IsSuccess());
  // The kind is compared as a number, so renumbering the enumeration fails here even if its names
  // still match.
  EXPECT_EQ(static_cast<uint32_t>(described.Kind), 6u);
  // The same description is passed again and must be overwritten, or it would still read 6.
  EXPECT_THAT(manager.Describe(u"file:/b/", {}, described), IsSuccess());
  EXPECT_NE(static_cast<uint32_t>(described.Kind), 6u);
  LocationManagement::LocationDescription unknown;
  EXPECT_THAT(manager.Describe(u"file:/other/", {}, unknown),
              HasCode(PlatformStandin::LocationManagerStandin::kUnknownLocationCode));
  locations.FailDescribeWith(Common::Error(0x00A5000Fu, u"down", COMMON_ERROR_LOCATION()));
  LocationManagement::LocationDescription failed;
  // This address has a kind set, yet the scripted failure comes first and leaves the kind unknown.
  EXPECT_THAT(manager.Describe(u"ujep:/tape", {}, failed), HasCode(0x00A5000Fu));
  EXPECT_EQ(failed.Kind, LocationManagement::LocationKind::UNKNOWN_LOCATION);
  const auto describes = locations.Describes();
  // Successful and failing calls are both recorded, which makes four.
  ASSERT_EQ(describes.size(), 4u);
  EXPECT_EQ(describes[0].uri, u"ujep:/tape");
  EXPECT_EQ(describes[0].credentials.Password, u"tp");
}

TEST_F(WorkflowHostServices, EachServiceIsMissingOrOfAnotherTypeOnRequest) {
  // The component stays registered under 365 and only lacks this interface, so the lookup fails as
  // a bad cast and not as a missing service.
  archive_component.Withdraw<ArchiveManagement::CacheManager>();
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)holder.GetService<ArchiveManagement::CacheManager>(365); }),
              HasCode(Runtime::kServiceBadCastCode));
  EXPECT_NE(holder.GetService<ArchiveManagement::PostOperations>(365), nullptr);
  machine_component.Withdraw<MachineManagement::Information>();
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)holder.GetService<MachineManagement::Information>(145); }),
              HasCode(Runtime::kServiceBadCastCode));
  // With the numbers gone the error changes: 145 gave a bad cast a moment ago and now gives not
  // found. PostOperations was found just before, so an earlier success does not keep a removed
  // service reachable.
  for (const uint32_t id : {365u, 627u, 145u, 154u}) services.Remove(id);
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)holder.GetService<ArchiveManagement::PostOperations>(365); }),
              HasCode(Runtime::kServiceNotFoundCode));
  EXPECT_THAT(ExpectThrows<Common::Error>(
                  [&] { (void)holder.GetService<AccessManagement::CredentialsResolverManager>(627); }),
              HasCode(Runtime::kServiceNotFoundCode));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)holder.GetService<MachineManagement::Information>(145); }),
              HasCode(Runtime::kServiceNotFoundCode));
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { (void)holder.GetService<LocationManagement::LocationManager>(154); }),
              HasCode(Runtime::kServiceNotFoundCode));
}

}  // namespace
