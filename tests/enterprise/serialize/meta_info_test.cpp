// Tests of type records and field-trait maps.
#include "enterprise/serialize/meta_info.h"

#include <gtest/gtest.h>

#include <string>

#include "enterprise/serialize/unit_constants.h"

namespace {

using Serialization::FieldMetaInfoMap;
using Serialization::MetaInfo;

std::string Traits(const MetaInfo& info) {
  if (info == nullptr) return "(empty)";
  std::string text;
  for (const Serialization::MetaInfoTrait& t : *info) {
    text += std::string(text.empty() ? "" : " ") + t.Name + ":" + t.ValueKind + "=" + t.Value;
  }
  return text;
}

TEST(TypeRecord, IsComesFirstThenTheTypesOwnTraits) {
  EXPECT_EQ(Traits(Serialization::MakeTypeRecord("Vesk::Qeb::ItemKey", {{"PrimaryKey", Serialization::kNilValue, ""}})),
            "Is:StringValue=Vesk::Qeb::ItemKey PrimaryKey:NilValue=");
  EXPECT_EQ(Traits(Serialization::MakeTypeRecord("Common::TimePeriod")), "Is:StringValue=Common::TimePeriod");
}

TEST(FieldMetaInfoMap, FindsFieldsByTheirBytesAndGivesTheEmptyRecordOtherwise) {
  const FieldMetaInfoMap map({
      {"Key", {{"Obscured", Serialization::kNilValue, ""}}},
      {"Name\xc3\xa9", {{"Searchable", Serialization::kNilValue, ""}}},
      {"Age", {{"Measure", Serialization::kStringValue, "seconds"}, {"TaskAffecting", Serialization::kNilValue, ""}}},
      {"Key", {{"PrimaryKey", Serialization::kNilValue, ""}}},
  });
  EXPECT_EQ(map.Size(), 3u);
  struct Case {
    std::string field;  // a copy, so the lookup compares texts, not addresses
    const char* traits;
  };
  const Case cases[] = {
      {"Key", "PrimaryKey:NilValue="},
      {"Name\xc3\xa9", "Searchable:NilValue="},
      {"Age", "Measure:StringValue=seconds TaskAffecting:NilValue="},
      {"Body", "(empty)"},
      {"key", "(empty)"},
      {"Name", "(empty)"},
      {"", "(empty)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(Traits(map.Find(c.field.c_str())), c.traits);
  }
  EXPECT_EQ(map.Find("Body"), Serialization::EmptyMetaInfo());
}

TEST(UnitConstants, HoldTheHeaderNamesAndKeys) {
  const Serialization::UnitConstants constants;
  EXPECT_EQ(constants.TimeNowOffset, "TimeNowOffset");
  EXPECT_EQ(constants.CacheReadDisabled, "CacheReadDisabled");
  EXPECT_EQ(constants.ChannelId, "ChannelID");
  EXPECT_EQ(constants.ChannelCreation, "ChannelCreation");
  EXPECT_EQ(constants.ChannelRemoval, "ChannelRemoval");
  EXPECT_EQ(constants.ChannelError, "ChannelError");
  EXPECT_EQ(constants.ClassId.Name, "ClassID");
  EXPECT_EQ(constants.Object.Name, "Object");
  EXPECT_EQ(constants.ClassId.Flags, 0u);
  EXPECT_EQ(constants.Object.TypeInfo, nullptr);
}

}  // namespace
