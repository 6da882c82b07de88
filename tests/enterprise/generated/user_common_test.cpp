// Tests of the user record's writer and reader.
#include "enterprise/generated/user_common.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/enterprise/serialize/tree_recorder.h"

namespace {

TEST(User, AnUnsetPrivilegeFlagIsWrittenNullWithoutAValue) {
  SerializeTest::TreeSerializer s;
  s << Core::User{};
  EXPECT_EQ(s.Tree(),
            "Name:text= UID:text= HasAdminPrivileges{optional_type{is_null:bool=1}} "
            "ProfileID:guid=00000000-0000-0000-0000-000000000000");
}

TEST(User, APrivilegeFlagSetToFalseIsWrittenWithItsValue) {
  Common::Guid profile;
  ASSERT_TRUE(Common::ParseGuidOrZero(profile, "8F01AC13-F59E-4851-9204-DE1FD77E36B4"));
  SerializeTest::TreeSerializer s;
  s << Core::User{u"operator", u"S-1-5-21", Core::Optional<bool>(false), profile};
  EXPECT_EQ(s.Tree(),
            "Name:text=operator UID:text=S-1-5-21 HasAdminPrivileges{optional_type{is_null:bool=0 value:bool=0}} "
            "ProfileID:guid=8F01AC13-F59E-4851-9204-DE1FD77E36B4");
}

TEST(User, ReadingANullFlagEmptiesIt) {
  Core::User read{u"a", u"b", Core::Optional<bool>(true), Common::Guid()};
  SerializeTest::TreeDeserializer d("Name:text=x HasAdminPrivileges{optional_type{is_null:bool=1}}");
  d >> read;
  EXPECT_EQ(read.Name, u"x");
  EXPECT_EQ(read.UID, u"b");
  EXPECT_TRUE(read.HasAdminPrivileges.IsEmpty());
}

TEST(User, TheRecordIsItsName) {
  const Serialization::MetaInfo& record = Serialization::GetMetaInfo<Core::User>();
  ASSERT_EQ(record->size(), 1u);
  EXPECT_EQ(record->at(0).Name, std::string("Is"));
  EXPECT_EQ(record->at(0).ValueKind, std::string("StringValue"));
  EXPECT_EQ(record->at(0).Value, std::string("Core::User"));
}

}  // namespace
