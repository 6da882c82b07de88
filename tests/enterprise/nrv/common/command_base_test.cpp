// Tests of the command-service command bases: services, unit factory and the storage location
// details of a running command.
#include "enterprise/nrv/common/command_base.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/strings/utf8.h"
#include "tests/enterprise/nrv/common/service_command.h"
#include "tests/enterprise/nrv/common/zero_code_error.h"
#include "tests/support/error_matchers.h"

namespace {

using LocationManagement::LocationKind;
using TestSupport::HasCode;
using TestSupport::IsSuccess;

using Command = NrvTest::ServiceCommand<NRV::CommonCommandBase>;

std::string Printed(const Lyx::View::Unit& unit) { return ConvertToUtf8(Lyx::Util::ToString(unit)); }

Common::Guid LocationId() {
  Common::Guid id;
  id.Parse("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
  return id;
}

LocationManagement::LocationDescription Location(LocationKind kind, const char16_t* host_name) {
  return {LocationId(), host_name, kind, u"omvx:/online?account=a"};
}

// Sets the storage-host suffix for a test and puts the empty default back.
struct SuffixScope {
  explicit SuffixScope(const std::string& suffix) { NRV::SetStorageHostSuffix(suffix); }
  ~SuffixScope() { NRV::SetStorageHostSuffix(""); }
};

class CommonCommandBaseTest : public ::testing::Test {
 protected:
  // AddLocationDetails(uri) inside a run: the printed unit, or the error it threw.
  std::optional<std::string> Details(const Common::String& uri, Common::Error* thrown = nullptr) {
    std::optional<std::string> printed;
    command_.body = [&] {
      try {
        const Lyx::Unit details = command_.AddLocationDetails(uri);
        printed = Printed(details.GetUnit());
      } catch (const Common::Error& error) {
        if (thrown != nullptr) *thrown = error;
      }
    };
    EXPECT_THAT(command_.Execute(host_.context), IsSuccess());
    return printed;
  }

  NrvTest::ServiceHost host_;
  Command command_;
};

constexpr char kOnlineDescription[] =
    " Root (Composite)\n"
    "   HostName (Common::String) = %s\n"
    "   ID (Common::Guid) = 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9\n"
    "   StorageKind (Composite)\n"
    "     LocationKind (Common::String) = ONLINE_LOCATION\n"
    "   StorageUri (Common::String) = omvx:/online?account=a\n";

std::string OnlineDescription(const std::string& host_name) {
  std::string text = kOnlineDescription;
  text.replace(text.find("%s"), 2, host_name);
  return text;
}

TEST(StorageHostName, ShownOnlyWhenItEndsWithTheSuffixAtALabelBoundary) {
  struct Case {
    const char16_t* suffix;
    const char16_t* host_name;
    const char16_t* shown;
  };
  const Case cases[] = {
      {u"storage.example.com", u"eu1.storage.example.com", u"eu1.storage.example.com"},
      {u"storage.example.com", u"a.b.storage.example.com", u"a.b.storage.example.com"},
      {u"storage.example.com", u"storage.example.com", u"storage.example.com"},
      {u"storage.example.com", u"EU1.STORAGE.example.com", u"partner-storage"},
      {u"storage.example.com", u"eu1.storage.example.COM", u"partner-storage"},
      {u"storage.example.com", u"10.0.0.1", u"partner-storage"},
      {u"storage.example.com", u"storage.example.com.other.net", u"partner-storage"},
      {u"storage.example.com", u"xstorage.example.com", u"partner-storage"},
      {u"storage.example.com", u"example.com", u"partner-storage"},
      {u"storage.example.com", u"", u"partner-storage"},
      {u".storage.example.com", u"eu1.storage.example.com", u"eu1.storage.example.com"},
      {u".storage.example.com", u"xstorage.example.com", u"partner-storage"},
      {u".storage.example.com", u"storage.example.com", u"partner-storage"},
      {u"", u"10.0.0.1", u"10.0.0.1"},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ConvertToUtf8(c.suffix) + " / " + ConvertToUtf8(c.host_name));
    EXPECT_EQ(NRV::ShownStorageHostName(c.host_name, c.suffix), Common::String(c.shown));
  }
}

TEST(StorageHostName, TheSettingIsReadAsUtf8AndEmptyByDefault) {
  EXPECT_EQ(NRV::GetStorageHostSuffix(), u"");
  const SuffixScope suffix("st\xc3\xb6rage.example.com");
  EXPECT_EQ(NRV::GetStorageHostSuffix(), u"st\u00f6rage.example.com");
}

TEST(LocationKindToUnit, TheKindsNameUnderRoot) {
  const std::unique_ptr<Lyx::Construction::Unit> unit =
      NRV::LocationKindToUnit(LocationKind::ONLINE_LOCATION, Lyx::GetDefaultUnitFactory());
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(Printed(*unit), " Root (Composite)\n   LocationKind (Common::String) = ONLINE_LOCATION\n");
}

TEST_F(CommonCommandBaseTest, AnOnlineLocationIsDescribedAndAskedWithEmptyCredentials) {
  host_.locations.DescribeLocation(u"omvx:/online?x=1", Location(LocationKind::ONLINE_LOCATION, u"eu1.example.com"));
  EXPECT_EQ(Details(u"omvx:/online?x=1"), OnlineDescription("eu1.example.com"));
  const auto queries = host_.locations.Queries();
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0].uri, u"omvx:/online?x=1");
  EXPECT_EQ(queries[0].credentials.UserName, u"");
  EXPECT_EQ(queries[0].credentials.Password, u"");
  EXPECT_FALSE(queries[0].flag);
}

TEST_F(CommonCommandBaseTest, TheConfiguredSuffixDecidesTheHostName) {
  const SuffixScope suffix("storage.example.com");
  host_.locations.DescribeLocation(u"omvx:/a", Location(LocationKind::ONLINE_LOCATION, u"eu1.storage.example.com"));
  host_.locations.DescribeLocation(u"omvx:/b", Location(LocationKind::ONLINE_LOCATION, u"EU1.STORAGE.example.com"));
  host_.locations.DescribeLocation(u"omvx:/c",
                                   Location(LocationKind::ONLINE_LOCATION, u"storage.example.com.other.net"));
  EXPECT_EQ(Details(u"omvx:/a"), OnlineDescription("eu1.storage.example.com"));
  EXPECT_EQ(Details(u"omvx:/b"), OnlineDescription("partner-storage"));
  EXPECT_EQ(Details(u"omvx:/c"), OnlineDescription("partner-storage"));
}

TEST_F(CommonCommandBaseTest, OtherKindsAndFailedQueriesGiveTheUriItself) {
  host_.locations.DescribeLocation(u"/backups", Location(LocationKind::LOCAL_FOLDER_LOCATION, u"host"));
  EXPECT_EQ(Details(u"/backups"), " Root (Common::String) = /backups\n");
  // Unknown to the stand-in: its query fails.
  EXPECT_EQ(Details(u"omvx:/unknown"), " Root (Common::String) = omvx:/unknown\n");
  host_.locations.DescribeLocation(u"omvx:/online", Location(LocationKind::ONLINE_LOCATION, u"host"));
  host_.locations.FailQueriesWith(Common::Error(0x00A50001, u"refused", COMMON_ERROR_LOCATION()));
  EXPECT_EQ(Details(u"omvx:/online"), " Root (Common::String) = omvx:/online\n");
}

TEST_F(CommonCommandBaseTest, AQueryErrorOfCodeZeroCountsAsSuccess) {
  host_.locations.DescribeLocation(u"omvx:/online", Location(LocationKind::ONLINE_LOCATION, u"eu1.example.com"));
  host_.locations.FailQueriesWith(NrvTest::ZeroCodeError());
  EXPECT_EQ(Details(u"omvx:/online"), OnlineDescription("eu1.example.com"));
}

TEST_F(CommonCommandBaseTest, TheLocationManagerIsRequired) {
  Common::Error thrown;
  host_.services.Remove(154);
  EXPECT_EQ(Details(u"omvx:/online", &thrown), std::nullopt);
  EXPECT_THAT(thrown, HasCode(0x00AC0002u));

  PlatformStandin::ComponentStandin other;
  host_.services.Register(154, &other);
  EXPECT_EQ(Details(u"omvx:/online", &thrown), std::nullopt);
  EXPECT_THAT(thrown, HasCode(0x017E0019u));
}

TEST_F(CommonCommandBaseTest, ServicesComeFromTheRunsContextAndTheFactoryFromTheArgument) {
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  std::unique_ptr<Lyx::Construction::Unit> argument = factory.CreateComposite();
  command_.SetArgument(argument, factory);
  Runtime::ServiceProvider* seen = nullptr;
  command_.body = [&] { seen = &command_.GetServices(); };
  EXPECT_THAT(command_.Execute(host_.context), IsSuccess());
  EXPECT_EQ(seen, &host_.services);
  EXPECT_EQ(&command_.GetUnitFactory(), &factory);
}

}  // namespace
