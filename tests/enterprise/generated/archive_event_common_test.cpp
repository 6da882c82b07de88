// Tests of the archive event record's writer and reader.
#include "enterprise/generated/archive_event_common.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/enterprise/serialize/recording_serializer.h"
#include "tests/enterprise/serialize/tree_recorder.h"

namespace {

using AccessManagement::Logon;
using NRV::ArchiveEventInfo;
using SerializeTest::TreeDeserializer;
using SerializeTest::TreeSerializer;

ArchiveEventInfo Filled() {
  ArchiveEventInfo event;
  event.Uri = u"ujep:///backups/a.tib";
  event.LocationCredentials = Logon{u"loc", u"pw-l"};
  event.ArchiveCredentials = Logon{u"arc", u"pw-a"};
  event.Attributes = {{"Size", u"10"}, {"Kind", u"full"}};
  return event;
}

TEST(ArchiveEventInfo, ArchiveCredentialsAreWrittenBeforeLocationCredentials) {
  TreeSerializer s;
  s << Filled();
  EXPECT_EQ(s.Tree(),
            "Uri:text=ujep:///backups/a.tib "
            "ArchiveCredentials^1<AccessManagement::Logon>{UserName:text=arc Password:text=pw-a} "
            "LocationCredentials^1<AccessManagement::Logon>{UserName:text=loc Password:text=pw-l} "
            "Attributes{map{item{first:narrow=Kind second:text=full} item{first:narrow=Size second:text=10}}}");
  EXPECT_EQ(s.Depth(), 0);
}

TEST(ArchiveEventInfo, AnEmptyRecordWritesEveryKeyAndAnEmptyMap) {
  TreeSerializer s;
  s << ArchiveEventInfo{};
  EXPECT_EQ(s.Tree(),
            "Uri:text= ArchiveCredentials^1<AccessManagement::Logon>{UserName:text= Password:text=} "
            "LocationCredentials^1<AccessManagement::Logon>{UserName:text= Password:text=} Attributes{map{}}");
}

TEST(ArchiveEventInfo, AttributeKeysAreNarrowTextsAndValuesUtf16Texts) {
  SerializeTest::RecordingSerializer s;
  ArchiveEventInfo event;
  event.Attributes = {{"Kind", u"full"}};
  s << event;
  std::vector<std::string> calls;
  for (const std::string& call : s.calls) {
    if (call != "GetFlags") calls.push_back(call);
  }
  ASSERT_GE(calls.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(calls.end() - 8, calls.end()),
            (std::vector<std::string>{"BeginObject Attributes", "BeginObject map", "BeginObject item",
                                      "Write first narrow Kind", "Write second text", "EndObject item", "EndObject map",
                                      "EndObject Attributes"}));
}

TEST(ArchiveEventInfo, AContainerAwareSerializerGetsTheMapWhole) {
  TreeSerializer s(true);
  ArchiveEventInfo event;
  event.Attributes = {{"Size", u"10"}, {"Kind", u"full"}};
  s << event;
  EXPECT_EQ(s.Tree(),
            "Uri:text= ArchiveCredentials^1<AccessManagement::Logon>{UserName:text= Password:text=} "
            "LocationCredentials^1<AccessManagement::Logon>{UserName:text= Password:text=} "
            "Attributes:map{Kind:text=full Size:text=10}");
}

TEST(ArchiveEventInfo, AFailingSerializerLeavesNoObjectOpen) {
  TreeSerializer all;
  all << Filled();
  int thrown = 0;
  // A failure of EndObject is traced and dropped by its scope; every other one passes on.
  for (int fail_at = 1; fail_at <= all.Calls(); ++fail_at) {
    SCOPED_TRACE(fail_at);
    TreeSerializer s(false, fail_at);
    try {
      s << Filled();
    } catch (const Common::Error& e) {
      EXPECT_EQ(e.GetCode(), SerializeTest::kRecorderFailure);
      ++thrown;
    }
    EXPECT_EQ(s.Depth(), 0);
    EXPECT_EQ(s.GetFlags(), 0u);
  }
  EXPECT_GT(thrown, 10);
}

TEST(ArchiveEventInfo, ReadsWhatItWrites) {
  TreeSerializer s;
  s << Filled();
  TreeDeserializer d(s.Tree());
  ArchiveEventInfo read;
  d >> read;
  EXPECT_EQ(read, Filled());
  EXPECT_EQ(d.Depth(), 0u);
}

TEST(ArchiveEventInfo, AnEmptyMapEmptiesTheTarget) {
  ArchiveEventInfo read = Filled();
  TreeDeserializer d("Uri:text=u Attributes{map{}}");
  d >> read;
  EXPECT_EQ(read.Uri, u"u");
  EXPECT_TRUE(read.Attributes.empty());
  EXPECT_EQ(read.ArchiveCredentials, Filled().ArchiveCredentials);
}

TEST(ArchiveEventInfo, ARepeatedAttributeKeepsItsFirstValue) {
  ArchiveEventInfo read;
  TreeDeserializer d(
      "Attributes{map{item{first:narrow=Kind second:text=full} item{first:narrow=Kind second:text=incremental} "
      "item{first:narrow=Size second:text=10}}}");
  d >> read;
  EXPECT_EQ(read.Attributes, (std::map<std::string, Common::String>{{"Kind", u"full"}, {"Size", u"10"}}));
}

TEST(ArchiveEventInfo, AnAttributeKeyReadAsUtf16TextEndsTheMapAfterClearingIt) {
  // The reader asks for a narrow text; a UTF-16 text of that name is another kind.
  ArchiveEventInfo read = Filled();
  TreeDeserializer d(
      "Uri:text=u Attributes{map{item{first:narrow=Size second:text=10} item{first:text=Kind second:text=full}}}");
  d >> read;
  EXPECT_EQ(read.Uri, u"u");
  EXPECT_EQ(read.Attributes, (std::map<std::string, Common::String>{{"Size", u"10"}}));
}

TEST(ArchiveEventInfo, AMissingArchiveCredentialsKeepsThemAndTheRestIsRead) {
  ArchiveEventInfo read = Filled();
  TreeDeserializer d(
      "Uri:text=v LocationCredentials{UserName:text=l2 Password:text=p2} "
      "Attributes{map{item{first:narrow=A second:text=b}}}");
  d >> read;
  EXPECT_EQ(read.Uri, u"v");
  EXPECT_EQ(read.ArchiveCredentials, Filled().ArchiveCredentials);
  EXPECT_EQ(read.LocationCredentials, (Logon{u"l2", u"p2"}));
  EXPECT_EQ(read.Attributes, (std::map<std::string, Common::String>{{"A", u"b"}}));
  EXPECT_EQ(d.Depth(), 0u);
}

TEST(ArchiveEventInfo, CredentialsWithoutAPasswordKeepTheWholeRecord) {
  ArchiveEventInfo read = Filled();
  TreeDeserializer d("ArchiveCredentials{UserName:text=other} LocationCredentials{UserName:text=l2 Password:text=p2}");
  d >> read;
  EXPECT_EQ(read.ArchiveCredentials, Filled().ArchiveCredentials);
  EXPECT_EQ(read.LocationCredentials, (Logon{u"l2", u"p2"}));
  EXPECT_EQ(d.Depth(), 0u);
}

TEST(ArchiveEventInfo, TheRecordIsItsName) {
  const Serialization::MetaInfo& record = Serialization::GetMetaInfo<ArchiveEventInfo>();
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->size(), 1u);
  EXPECT_EQ(record->at(0).Name, std::string("Is"));
  EXPECT_EQ(record->at(0).ValueKind, std::string("StringValue"));
  EXPECT_EQ(record->at(0).Value, std::string("NRV::ArchiveEventInfo"));
  EXPECT_EQ(&Serialization::GetMetaInfo<ArchiveEventInfo>(), &record);
}

}  // namespace
