// Tests of the one-click recovery configuration's writer.
#include "enterprise/generated/zelm_common.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/enterprise/serialize/recording_serializer.h"
#include "tests/enterprise/serialize/tree_recorder.h"

namespace {

using AccessManagement::Logon;
using ZelmManagement::OneClickRecoveryConfig;

TEST(OneClickRecoveryConfig, AConfigurationWithoutAPlanWritesEveryKeyAndANullPlan) {
  SerializeTest::TreeSerializer s;
  s << OneClickRecoveryConfig{};
  EXPECT_EQ(s.Tree(),
            "ArchiveName:text= ArchivePassword:text= LocationUri:text= LocationType:u32=0 "
            "LocationCredentials^1<AccessManagement::Logon>{UserName:text= Password:text=} Password:text= "
            "ArchivePasswordLink^1<AccessManagement::Logon>{UserName:text= Password:text=} "
            "PasswordLink^1<AccessManagement::Logon>{UserName:text= Password:text=} "
            "PlanID{optional_type{is_null:bool=1}}");
}

TEST(OneClickRecoveryConfig, AFilledConfigurationWritesItsFieldsInOrder) {
  OneClickRecoveryConfig config;
  config.ArchiveName = u"Weekly";
  config.ArchivePassword = u"pw-a";
  config.LocationUri = u"ujep:///backups";
  config.LocationType = 2;
  config.LocationCredentials = Logon{u"loc", u"pw-l"};
  config.Password = u"pw";
  config.ArchivePasswordLink = Logon{u"link-a", u"pw-la"};
  config.PasswordLink = Logon{u"link", u"pw-lp"};
  Common::Guid plan;
  ASSERT_TRUE(Common::ParseGuidOrZero(plan, "8F01AC13-F59E-4851-9204-DE1FD77E36B4"));
  config.PlanID.Set(plan);
  SerializeTest::TreeSerializer s;
  s << config;
  EXPECT_EQ(s.Tree(),
            "ArchiveName:text=Weekly ArchivePassword:text=pw-a LocationUri:text=ujep:///backups LocationType:u32=2 "
            "LocationCredentials^1<AccessManagement::Logon>{UserName:text=loc Password:text=pw-l} Password:text=pw "
            "ArchivePasswordLink^1<AccessManagement::Logon>{UserName:text=link-a Password:text=pw-la} "
            "PasswordLink^1<AccessManagement::Logon>{UserName:text=link Password:text=pw-lp} "
            "PlanID{optional_type{is_null:bool=0 value:guid=8F01AC13-F59E-4851-9204-DE1FD77E36B4}}");
}

TEST(OneClickRecoveryConfig, UnderRootTheFlagWordIsOneOnlyAroundEachLogon) {
  SerializeTest::RecordingSerializer s;
  {
    const Serialization::Key root("Root", 6, Serialization::GetMetaInfo<OneClickRecoveryConfig>(),
                                  Serialization::EmptyMetaInfo(), false);
    Serialization::ObjectScope object(s, root);
    s << OneClickRecoveryConfig{};
  }
  std::vector<std::string> calls;
  for (const std::string& call : s.calls) {
    if (call != "GetFlags") calls.push_back(call);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "BeginObject Root",
                       "Write ArchiveName text",
                       "Write ArchivePassword text",
                       "Write LocationUri text",
                       "Write LocationType u32 0",
                       "SetFlags 1",
                       "BeginObject LocationCredentials",
                       "Write UserName text",
                       "Write Password text",
                       "EndObject LocationCredentials",
                       "SetFlags 0",
                       "Write Password text",
                       "SetFlags 1",
                       "BeginObject ArchivePasswordLink",
                       "Write UserName text",
                       "Write Password text",
                       "EndObject ArchivePasswordLink",
                       "SetFlags 0",
                       "SetFlags 1",
                       "BeginObject PasswordLink",
                       "Write UserName text",
                       "Write Password text",
                       "EndObject PasswordLink",
                       "SetFlags 0",
                       "BeginObject PlanID",
                       "BeginObject optional_type",
                       "Write is_null bool true",
                       "EndObject optional_type",
                       "EndObject PlanID",
                       "EndObject Root",
                   }));
}

TEST(OneClickRecoveryConfig, TheRecordIsItsName) {
  const Serialization::MetaInfo& record = Serialization::GetMetaInfo<OneClickRecoveryConfig>();
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->size(), 1u);
  EXPECT_STREQ(record->at(0).Name, "Is");
  EXPECT_STREQ(record->at(0).ValueKind, "StringValue");
  EXPECT_STREQ(record->at(0).Value, "ZelmManagement::OneClickRecoveryConfig");
}

}  // namespace
