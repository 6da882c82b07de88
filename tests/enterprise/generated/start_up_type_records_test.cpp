// The type records that start-up builds for the generated types of single files.
#include <gtest/gtest.h>

#include <string>

#include "enterprise/generated/activity_common.h"
#include "enterprise/generated/archive_common.h"
#include "enterprise/generated/archive_event_common.h"
#include "enterprise/generated/qeb_common.h"
#include "enterprise/generated/scripts_common.h"
#include "enterprise/generated/security_manager_common.h"
#include "enterprise/generated/time_period_common.h"
#include "enterprise/generated/user_common.h"
#include "enterprise/serialize/meta_info.h"

namespace {

TEST(StartUpTypeRecords, EachHoldsOneIsTraitAndTheItemKeysAlsoItsPrimaryKey) {
  struct Case {
    const Serialization::MetaInfo* record;
    const char* type;
    bool primary_key;
  };
  const Case cases[] = {
      {&Serialization::GetMetaInfo<ArchiveManagement::DeleteSliceFilter>(), "ArchiveManagement::DeleteSliceFilter",
       false},
      {&Serialization::GetMetaInfo<ArchiveManagement::ArchiveSettings>(), "ArchiveManagement::ArchiveSettings", false},
      {&Serialization::GetMetaInfo<ArchiveManagement::ArchiveInfo>(), "ArchiveManagement::ArchiveInfo", false},
      {&Serialization::GetMetaInfo<NRV::ArchiveEventInfo>(), "NRV::ArchiveEventInfo", false},
      {&Serialization::GetMetaInfo<Core::Scripts::Dto::Script>(), "Core::Scripts::Dto::Script", false},
      {&Serialization::GetMetaInfo<SecurityManagement::X509Certificate>(), "SecurityManagement::X509Certificate",
       false},
      {&Serialization::GetMetaInfo<Common::TimePeriod>(), "Common::TimePeriod", false},
      {&Serialization::GetMetaInfo<Core::User>(), "Core::User", false},
      {&Serialization::GetMetaInfo<Vesk::Qeb::ItemKey>(), "Vesk::Qeb::ItemKey", true},
      {&Serialization::GetMetaInfo<Vum::ActivityOrigin>(), "Vum::ActivityOrigin", false},
      {&Serialization::GetMetaInfo<Vum::ActivityTimePeriod>(), "Vum::ActivityTimePeriod", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const Serialization::MetaInfo& record = *c.record;
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->size(), c.primary_key ? 2u : 1u);
    EXPECT_STREQ(record->at(0).Name, "Is");
    EXPECT_STREQ(record->at(0).ValueKind, "StringValue");
    EXPECT_EQ(std::string(record->at(0).Value), c.type);
    if (!c.primary_key) continue;
    EXPECT_STREQ(record->at(1).Name, "PrimaryKey");
    EXPECT_STREQ(record->at(1).ValueKind, "NilValue");
    EXPECT_STREQ(record->at(1).Value, "");
  }
}

}  // namespace
