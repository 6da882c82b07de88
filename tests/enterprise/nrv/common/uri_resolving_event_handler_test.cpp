// Tests of the handler that resolves event locators through the host's location manager.
#include "enterprise/nrv/common/uri_resolving_event_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/common/error_record.h"
#include "enterprise/common/async/canceller.h"
#include "enterprise/common/strings/utf8.h"
#include "platform/location_manager_standin.h"
#include "platform/service_provider_standin.h"
#include "tests/enterprise/nrv/common/recording_event_handler.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace {

using TestSupport::ExpectThrows;
using TestSupport::HasCode;

std::string U8(const Common::String& text) { return ConvertToUtf8(text); }

// "level channel | text" of a tagged line; continuation lines as they are.
std::vector<std::string> LevelChannelAndText(const TestSupport::LogCapture& capture) {
  // The text between the second space and the first " | " is cut out, since it is of no use for
  // comparison. A line "3 nrv tag | Failed" gives "3 nrv" + " |" + " Failed", because bar + 2
  // still includes the space after the bar.
  std::vector<std::string> lines;
  for (const std::string& line : capture.Lines()) {
    const size_t first = line.find(' ');
    const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    const size_t bar = line.find(" | ");
    // A line that starts with "| " is kept whole even if another " | " follows, as its first words
    // are not a level and a channel. Detail lines that carry a tag do get cut, and keep their own
    // bar: "3 nrv | | Function: Find".
    if (second == std::string::npos || bar == std::string::npos || line.rfind("| ", 0) == 0) {
      lines.push_back(line);
      continue;
    }
    lines.push_back(line.substr(0, second) + " |" + line.substr(bar + 2));
  }
  return lines;
}

// The location manager reached as the command base reaches it: service 154 of the provider,
// cast by its type name.
class UriResolvingEventHandlerTest : public ::testing::Test {
 protected:
  // Both steps are needed before Manager() works: the component must offer the manager under its
  // type, and the provider must know the component under the same number that Manager() asks for.
  UriResolvingEventHandlerTest() {
    component_.Offer<LocationManagement::LocationManager>(&locations_);
    services_.Register(154, &component_);
  }

  LocationManagement::LocationManager* Manager() {
    Runtime::ServiceComponent* service = services_.GetService(154);
    // DynamicCast finds the interface by the mangled name of its pointer type and returns an
    // untyped pointer, so the name and the static_cast must denote the same type; the compiler
    // cannot check that they do.
    return static_cast<LocationManagement::LocationManager*>(
        service->DynamicCast("PN18LocationManagement15LocationManagerE"));
  }

  // The storage URI is the one field that varies between tests. Host and kind are filler that no
  // expectation here looks at.
  LocationManagement::LocationDescription Location(const char16_t* storage_uri) {
    LocationManagement::LocationDescription location;
    location.HostName = u"host1";
    location.Kind = LocationManagement::LocationKind::NETWORK_SHARE_LOCATION;
    location.StorageUri = storage_uri;
    return location;
  }

  // Members are destroyed in reverse order, so the provider goes before the component and the
  // component before the manager. Keep that order, since each was given a pointer to the one
  // declared above it.
  PlatformStandin::LocationManagerStandin locations_;
  PlatformStandin::ComponentStandin component_;
  PlatformStandin::ServiceProviderStandin services_;
  std::shared_ptr<TestSupport::RecordingEventHandler> target_ = std::make_shared<TestSupport::RecordingEventHandler>();
};

// Credentials and attributes are filled in so that comparing whole events shows whether anything
// besides the URI was changed on the way.
NRV::ArchiveEventInfo Event(const char16_t* uri) {
  NRV::ArchiveEventInfo event;
  event.Uri = uri;
  event.ArchiveCredentials = {u"au", u"ap"};
  event.LocationCredentials = {u"lu", u"lp"};
  event.Attributes = {{"StreamPath", u"/s"}};
  return event;
}

TEST_F(UriResolvingEventHandlerTest, AResolvedLocatorBecomesItsStorageAndTheLocator) {
  locations_.AddLocation(u"yuq:/A/B/C", Location(u"smb://fileserver/share/dir"));
  // A second location under the same locator shows that the first one added wins; its storage must
  // not turn up in the forwarded URI.
  locations_.AddLocation(u"yuq:/A/B/C", Location(u"smb://second/ignored"));
  ASSERT_NE(Manager(), nullptr);
  NRV::UriResolvingEventHandler handler(target_, Manager());
  TestSupport::LogCapture capture(3);
  handler.SliceCreated(Event(u"yuq:/A/B/C"));

  ASSERT_EQ(target_->calls.size(), 1u);
  EXPECT_EQ(target_->calls[0].operation, "SliceCreated");
  // The storage drops "smb:", gains a closing slash and is followed by "#" and the locator that
  // was resolved. The comparison covers the whole event, so credentials and attributes must arrive
  // unchanged.
  NRV::ArchiveEventInfo expected = Event(u"//fileserver/share/dir/#yuq:/A/B/C");
  EXPECT_EQ(target_->calls[0].event, expected);
  EXPECT_TRUE(capture.Lines().empty());

  // One lookup of the locator alone, for the locations whose URI equals it.
  const std::vector<PlatformStandin::LocationManagerStandin::Lookup> lookups = locations_.Lookups();
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0].uris, (std::vector<Common::String>{u"yuq:/A/B/C"}));
  EXPECT_FALSE(lookups[0].options.IncludeDeleted);
  EXPECT_TRUE(lookups[0].options.MatchUri);
  EXPECT_EQ(lookups[0].options.UriComparison, 2u);
  EXPECT_EQ(lookups[0].options.DetailLevel, 1u);
  EXPECT_EQ(lookups[0].options.CredentialsLevel, 1u);
  EXPECT_EQ(lookups[0].options.StatusLevel, 1u);
}

TEST_F(UriResolvingEventHandlerTest, ForwardsEachEventUriInItsNormalForm) {
  locations_.AddLocation(u"yuq:/A/B/C", Location(u"smb://fileserver/share/dir"));
  NRV::UriResolvingEventHandler handler(target_, Manager());
  // In these rows a lookup happens for "yuq:/A/B/C" alone. The upper-case scheme and the bare
  // "yuq:" are forwarded as they are, and a URI that already has a storage before its "#" is only
  // normalized: Daily.jvx is dropped and the locator kept.
  const struct {
    const char16_t* uri;
    const char16_t* forwarded;
    size_t lookups;
  } cases[] = {
      {u"yuq:/A/B/C", u"//fileserver/share/dir/#yuq:/A/B/C", 1},
      {u"file:/var/backup/Daily.jvx", u"/var/backup/", 0},
      {u"", u"", 0},
      {u"YUQ:/A", u"YUQ:/A", 0},
      {u"yuq:", u"yuq:", 0},
      {u"smb://fileserver/share/Daily.jvx#yuq:/A/B/C", u"//fileserver/share/#yuq:/A/B/C", 0},
      {u"ujep:/tape?lib1", u"ujep:/tape?lib1", 0},
  };
  TestSupport::LogCapture capture(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.uri));
    // The manager's list of lookups grows over all rows, so each row is judged by the difference;
    // the recorded calls are cleared instead, which makes calls[0] the row's own.
    const size_t before = locations_.Lookups().size();
    target_->calls.clear();
    handler.ArchiveDeleted(Event(c.uri));
    ASSERT_EQ(target_->calls.size(), 1u);
    EXPECT_EQ(U8(target_->calls[0].event.Uri), U8(c.forwarded));
    EXPECT_EQ(target_->calls[0].event.Attributes, Event(c.uri).Attributes);
    EXPECT_EQ(target_->calls[0].event.LocationCredentials.Password, u"lp");
    EXPECT_EQ(locations_.Lookups().size() - before, c.lookups);
  }
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(UriResolvingEventHandlerTest, EveryOperationResolvesAndReachesItsNamesake) {
  // The resolved storage keeps its last segment and gets a slash, "/var/backup/", whereas the
  // event URI "file:/var/backup/Daily.jvx" in the test above loses its last segment.
  locations_.AddLocation(u"yuq:/A", Location(u"file:/var/backup"));
  NRV::UriResolvingEventHandler handler(target_, Manager());
  for (const std::string& operation : TestSupport::kOperations)
    TestSupport::Deliver(handler, operation, Event(u"yuq:/A"));
  // Stops the test before the loop indexes calls that were not recorded. Events are sent in the
  // order of kOperations, so call i belongs to operation i.
  ASSERT_EQ(target_->calls.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(target_->calls[i].operation, TestSupport::kOperations[i]);
    EXPECT_EQ(target_->calls[i].event.Uri, u"/var/backup/#yuq:/A");
  }
  // No cache: one lookup per event.
  EXPECT_EQ(locations_.Lookups().size(), 5u);
}

TEST_F(UriResolvingEventHandlerTest, ALocatorNoLocationHoldsStaysAndIsLoggedOnce) {
  NRV::UriResolvingEventHandler handler(target_, Manager());
  TestSupport::LogCapture capture(1);
  handler.SliceMetaUpdated(Event(u"yuq:/A/B/C"));
  ASSERT_EQ(target_->calls.size(), 1u);
  // A failed resolution does not hold the event back: it still arrives, equal in every field to
  // the one sent.
  EXPECT_EQ(target_->calls[0].event, Event(u"yuq:/A/B/C"));
  // The headline and the function line are compared and the other detail lines left open, since
  // this error is raised in the code under test and its file and line may move.
  const std::vector<std::string> lines = LevelChannelAndText(capture);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "3 nrv | Failed to resolve yuq 'yuq:/A/B/C': Error 0x15b0014: No storage location holds the archive "
            "locator.");
  EXPECT_THAT(lines, ::testing::Contains("3 nrv | | Function: ResolveStorageUri"));
  EXPECT_EQ(locations_.Lookups().size(), 1u);
}

TEST_F(UriResolvingEventHandlerTest, ALookupErrorLeavesTheLocatorAndIsLoggedWithItsDescription) {
  // The location would match, so an unresolved URI below can come only from the error and not from
  // a missing entry.
  locations_.AddLocation(u"yuq:/A/B/C", Location(u"smb://fileserver/share/dir"));
  locations_.FailWith(Common::Error(0x00fc0031, u"Lookup failed", Common::ErrorLocation{0x10, "host.cpp", "Find", 7}));
  NRV::UriResolvingEventHandler handler(target_, Manager());
  TestSupport::LogCapture capture(1);
  handler.ArchiveCreated(Event(u"yuq:/A/B/C"));
  ASSERT_EQ(target_->calls.size(), 1u);
  EXPECT_EQ(target_->calls[0].event.Uri, u"yuq:/A/B/C");
  // The whole list can be compared here because the test chose the error's location itself: 0x10,
  // "host.cpp", "Find" and 7 come back in the detail lines.
  EXPECT_EQ(
      LevelChannelAndText(capture),
      (std::vector<std::string>{"3 nrv | Failed to resolve yuq 'yuq:/A/B/C': Error 0xfc0031: Lookup failed",
                                "3 nrv | | Location: 0x10", "3 nrv | | File: host.cpp:7", "3 nrv | | Function: Find",
                                "3 nrv | | $module: vesk_backup_command_addon_glxa64_42608"}));
}

TEST_F(UriResolvingEventHandlerTest, AnErrorWhoseHeadCodeIsZeroIsSuccess) {
  // Counted once by itself, so it is never freed.
  static Common::ErrorRecord zero = {1,       0,       nullptr, &Common::kPlainErrorRecordKind, 0,
                                     nullptr, nullptr, 0,       sizeof(Common::ErrorRecord)};
  // A matching location is present together with the error, so the outcome depends on how the
  // error is judged. Testing for a record instead of for a non-zero code would leave the locator
  // unresolved and log a failure.
  locations_.AddLocation(u"yuq:/A/B/C", Location(u"smb://fileserver/share/dir"));
  locations_.FailWith(Common::Error(&zero));
  NRV::UriResolvingEventHandler handler(target_, Manager());
  TestSupport::LogCapture capture(3);
  handler.SliceDeleted(Event(u"yuq:/A/B/C"));
  ASSERT_EQ(target_->calls.size(), 1u);
  EXPECT_EQ(target_->calls[0].event.Uri, u"//fileserver/share/dir/#yuq:/A/B/C");
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(UriResolvingEventHandlerTest, ResolveStorageUriGivesTheFirstLocationsStorageUriAsItIs) {
  locations_.AddLocation(u"yuq:/A", Location(u"smb://FileServer/Share"));
  const NRV::UriResolvingEventHandler handler(target_, Manager());
  // Called directly, the method returns the storage text with its scheme and letter case; the
  // change to the "//" form belongs to the event path.
  EXPECT_EQ(handler.ResolveStorageUri(u"yuq:/A"), u"smb://FileServer/Share");
  // Starts after the successful call, so the lines belong to the miss below, which returns its
  // argument.
  TestSupport::LogCapture capture(3);
  EXPECT_EQ(handler.ResolveStorageUri(u"yuq:/B"), u"yuq:/B");
  const std::vector<std::string> lines = LevelChannelAndText(capture);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "3 nrv | Failed to resolve yuq 'yuq:/B': Error 0x15b0014: No storage location holds the archive locator.");
}

TEST_F(UriResolvingEventHandlerTest, APasswordInAnUnresolvedLocatorIsNotLogged) {
  NRV::UriResolvingEventHandler handler(target_, Manager());
  TestSupport::LogCapture capture(1);
  handler.SliceCreated(Event(u"yuq://u:secret@h/A"));
  ASSERT_EQ(target_->calls.size(), 1u);
  EXPECT_EQ(target_->calls[0].event.Uri, u"yuq://u:secret@h/A");
  const std::vector<std::string> lines = LevelChannelAndText(capture);
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines[0], ::testing::StartsWith("3 nrv | Failed to resolve yuq 'yuq://u@h/A': "));
  // Searches the raw lines, because LevelChannelAndText cuts a part out of them and would hide a
  // password there.
  for (const std::string& line : capture.Lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(UriResolvingEventHandlerTest, FinalizeReachesTheInnerHandlerWithTheSameCanceller) {
  NRV::UriResolvingEventHandler handler(target_, Manager());
  const std::unique_ptr<AppBackup::Canceller> canceller = AppBackup::CreateStandardCanceller();
  handler.Finalize(*canceller);
  ASSERT_EQ(target_->finalized_with.size(), 1u);
  // Compares addresses, so a wrapper or copy of the canceller would fail.
  EXPECT_EQ(target_->finalized_with[0], canceller.get());
  EXPECT_TRUE(locations_.Lookups().empty());
}

// Fails in SliceCreated before anything is recorded; the other operations still record as in the
// base.
class ThrowingHandler : public TestSupport::RecordingEventHandler {
 public:
  void SliceCreated(const NRV::ArchiveEventInfo&) override {
    throw Common::Error(0x00fc0031, "inner failed", COMMON_ERROR_LOCATION());
  }
};

TEST_F(UriResolvingEventHandlerTest, ErrorsOfTheInnerHandlerAndOfTheNormalFormsPassThrough) {
  // "/var/backup" holds no locator, so no lookup can fail and the error can only be the inner
  // handler's. Unlike lookup errors, which are logged and swallowed, it must reach the caller.
  NRV::UriResolvingEventHandler throwing(std::make_shared<ThrowingHandler>(), Manager());
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { throwing.SliceCreated(Event(u"/var/backup")); }), HasCode(0x00fc0031u));
  // The URI value refuses the text: nothing reaches the inner handler.
  NRV::UriResolvingEventHandler handler(target_, Manager());
  EXPECT_THAT(ExpectThrows<Common::Error>([&] { handler.SliceCreated(Event(u"abc://server1/a[1]")); }),
              HasCode(0x260002u));
  EXPECT_TRUE(target_->calls.empty());
}

TEST(UriResolvingEventHandler, ANullInnerHandlerIsReportedAndRefused) {
  // The body runs in a child process, which leaves the assertion capture of the other tests alone.
  // Exit code 0 stands for a true result.
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                PlatformStandin::LocationManagerStandin locations;
                try {
                  NRV::UriResolvingEventHandler handler(nullptr, &locations);
                } catch (const Common::Error& error) {
                  // Both effects are required: the thrown code and a captured assertion that
                  // starts with this text. The file name and line after it are left open.
                  return error.GetCode() == 0xFFFFFFFFu &&
                         TestSupport::CapturedAssertions().rfind("Assertion failed: Handler, file ", 0) == 0;
                }
                // Reached when the constructor accepts the null handler, which makes the test
                // fail.
                return false;
              }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
