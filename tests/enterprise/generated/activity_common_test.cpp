// Tests of the activity origin's and the activity time period's writers and readers.
#include "enterprise/generated/activity_common.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/enterprise/serialize/tree_recorder.h"

namespace {

Common::Guid GuidFrom(const char* text) {
  Common::Guid guid;
  EXPECT_TRUE(Common::ParseGuidOrZero(guid, text));
  return guid;
}

TEST(ActivityOrigin, WritesBothGuidsWithoutFieldTraits) {
  SerializeTest::TreeSerializer s;
  s << Vum::ActivityOrigin{GuidFrom("8F01AC13-F59E-4851-9204-DE1FD77E36B4"),
                           GuidFrom("F30407D6-601F-11E0-9C67-FF46DFD72085")};
  EXPECT_EQ(s.Tree(),
            "ParentProcess:guid=8F01AC13-F59E-4851-9204-DE1FD77E36B4 "
            "ParentActivity:guid=F30407D6-601F-11E0-9C67-FF46DFD72085");
}

TEST(ActivityTimePeriod, WritesEveryTimeInSecondsAlsoWhenZero) {
  SerializeTest::TreeSerializer zero;
  zero << Vum::ActivityTimePeriod{};
  EXPECT_EQ(zero.Tree(), "CreationTime[Measure]:i64=0 StartTime[Measure]:i64=0 FinishTime[Measure]:i64=0");
  SerializeTest::TreeSerializer s;
  s << Vum::ActivityTimePeriod{1700000000, -1, 1700000060};
  EXPECT_EQ(s.Tree(),
            "CreationTime[Measure]:i64=1700000000 StartTime[Measure]:i64=-1 FinishTime[Measure]:i64=1700000060");
  for (const char* name : {"CreationTime", "StartTime", "FinishTime"}) {
    SCOPED_TRACE(name);
    const Serialization::MetaInfo& traits = Serialization::Table<Vum::ActivityTimePeriod>::FieldTraits().Find(name);
    ASSERT_EQ(traits->size(), 1u);
    EXPECT_EQ(traits->at(0).Name, std::string("Measure"));
    EXPECT_EQ(traits->at(0).ValueKind, std::string("StringValue"));
    EXPECT_EQ(traits->at(0).Value, std::string("seconds"));
  }
}

TEST(ActivityTimePeriod, AMissingTimeKeepsItsValue) {
  Vum::ActivityTimePeriod read{7, 8, 9};
  SerializeTest::TreeDeserializer d("CreationTime:i64=1 FinishTime:i64=3");
  d >> read;
  EXPECT_EQ(read, (Vum::ActivityTimePeriod{1, 8, 3}));
}

TEST(ActivityRecordTypes, EachRecordIsItsName) {
  for (const auto& [record, name] : {std::pair{&Serialization::GetMetaInfo<Vum::ActivityOrigin>(), "Vum::ActivityOrigin"},
                                     std::pair{&Serialization::GetMetaInfo<Vum::ActivityTimePeriod>(),
                                               "Vum::ActivityTimePeriod"}}) {
    SCOPED_TRACE(name);
    ASSERT_EQ((*record)->size(), 1u);
    EXPECT_EQ((*record)->at(0).Name, std::string("Is"));
    EXPECT_EQ((*record)->at(0).ValueKind, std::string("StringValue"));
    EXPECT_EQ((*record)->at(0).Value, std::string(name));
  }
}

}  // namespace
