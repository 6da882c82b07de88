// Tests of the centralized protection rules' writers.
#include "enterprise/generated/centralized_rules_common.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/enterprise/serialize/recording_serializer.h"
#include "tests/enterprise/serialize/tree_recorder.h"

namespace {

using Vesk::Dto::CentralizedProtectionRules;
using Vesk::Dto::CompositeRule;

CentralizedProtectionRules Filled() {
  return {3, {u"*.doc", u"", u"/home"}, {{u"Name", u"db"}, {u"", u""}}};
}

TEST(CentralizedProtectionRules, EmptyVectorsWriteEmptyVectorObjects) {
  SerializeTest::TreeSerializer s;
  s << CentralizedProtectionRules{};
  EXPECT_EQ(s.Tree(), "RulesType:u32=0 Rules{vector{}} NamedRules{vector{}}");
}

TEST(CentralizedProtectionRules, TextsAreWrittenAsGivenInVectorOrder) {
  SerializeTest::TreeSerializer s;
  s << Filled();
  EXPECT_EQ(s.Tree(),
            "RulesType:u32=3 Rules{vector{item:text=*.doc item:text= item:text=/home}} "
            "NamedRules{vector{item^1<Vesk::Dto::CompositeRule>{PropertyName:text=Name PropertyValue:text=db} "
            "item^1<Vesk::Dto::CompositeRule>{PropertyName:text= PropertyValue:text=}}}");
  EXPECT_EQ(s.GetFlags(), 0u);
}

TEST(CentralizedProtectionRules, TheFlagWordIsOneOnlyAroundEachNamedRule) {
  SerializeTest::RecordingSerializer s;
  s << Filled();
  std::vector<std::string> calls;
  for (const std::string& call : s.calls) {
    if (call != "GetFlags") calls.push_back(call);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "Write RulesType u32 3",
                       "BeginObject Rules",
                       "BeginObject vector",
                       "Write item text",
                       "Write item text",
                       "Write item text",
                       "EndObject vector",
                       "EndObject Rules",
                       "BeginObject NamedRules",
                       "BeginObject vector",
                       "SetFlags 1",
                       "BeginObject item",
                       "Write PropertyName text",
                       "Write PropertyValue text",
                       "EndObject item",
                       "SetFlags 0",
                       "SetFlags 1",
                       "BeginObject item",
                       "Write PropertyName text",
                       "Write PropertyValue text",
                       "EndObject item",
                       "SetFlags 0",
                       "EndObject vector",
                       "EndObject NamedRules",
                   }));
}

TEST(CentralizedProtectionRules, UnderAWordOfOneTheNamedRulesChangeNothing) {
  SerializeTest::RecordingSerializer s;
  s.SetFlags(1);
  s.calls.clear();
  s << Filled();
  for (const std::string& call : s.calls) EXPECT_NE(call.rfind("SetFlags", 0), 0u) << call;
}

TEST(CentralizedProtectionRules, AContainerAwareSerializerGetsEachVectorOnceWithItsIterator) {
  SerializeTest::TreeSerializer s(true);
  s << Filled();
  EXPECT_EQ(s.Tree(),
            "RulesType:u32=3 Rules:vector{item:text=*.doc item:text= item:text=/home} "
            "NamedRules:vector{item{PropertyName:text=Name PropertyValue:text=db} "
            "item{PropertyName:text= PropertyValue:text=}}");
}

TEST(CentralizedProtectionRules, TheRecordsAreTheirNames) {
  const std::pair<const Serialization::MetaInfo*, const char*> records[] = {
      {&Serialization::GetMetaInfo<CentralizedProtectionRules>(), "Vesk::Dto::CentralizedProtectionRules"},
      {&Serialization::GetMetaInfo<CompositeRule>(), "Vesk::Dto::CompositeRule"},
  };
  for (const auto& [record, name] : records) {
    SCOPED_TRACE(name);
    ASSERT_NE(*record, nullptr);
    ASSERT_EQ((*record)->size(), 1u);
    EXPECT_STREQ((*record)->at(0).Name, "Is");
    EXPECT_STREQ((*record)->at(0).ValueKind, "StringValue");
    EXPECT_STREQ((*record)->at(0).Value, name);
  }
}

}  // namespace
