// Tests of the progress record: its setters and times, its meta information, and writing and
// reading it through the serializer interfaces.
#include "enterprise/core/workers/progresses/progress_common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/serialize/lyx_deserializer.h"
#include "enterprise/common/lyx/serialize/lyx_serializer.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/serialize/scopes.h"
#include "tests/enterprise/serialize/text_recording_serializer.h"
#include "tests/support/error_matchers.h"

namespace {

using ::testing::ElementsAre;
using TestSupport::HasCode;

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// Answers the five fields from its members; the read of `fail_at` throws 0x0fff0004.
class FieldDeserializer final : public Serialization::Deserializer {
 public:
  std::string fail_at;
  unsigned int total = 7;
  unsigned int current = 3;
  Common::String message = u"copying";
  std::vector<unsigned char> data = {1, 2, 3};
  long long timestamp = 1234;

  FieldDeserializer& Read(const Serialization::Key& k, unsigned int& v) override {
    Check(k);
    v = k.Name == "Total" ? total : current;
    return *this;
  }
  FieldDeserializer& Read(const Serialization::Key& k, Common::String& v) override { return Check(k), v = message, *this; }
  FieldDeserializer& Read(const Serialization::Key& k, std::vector<unsigned char>& v) override {
    return Check(k), v = data, *this;
  }
  FieldDeserializer& Read(const Serialization::Key& k, long long& v) override { return Check(k), v = timestamp, *this; }
  FieldDeserializer& Read(const Serialization::Key& k, bool&) override { return Unexpected(k); }
  FieldDeserializer& Read(const Serialization::Key& k, unsigned char&) override { return Unexpected(k); }
  FieldDeserializer& Read(const Serialization::Key& k, Common::Guid&) override { return Unexpected(k); }
  FieldDeserializer& Read(const Serialization::Key& k, Common::Error&) override { return Unexpected(k); }
  FieldDeserializer& Read(const Serialization::Key& k, double&) override { return Unexpected(k); }
  FieldDeserializer& Read(const Serialization::Key& k, unsigned long long&) override { return Unexpected(k); }
  FieldDeserializer& Read(const Serialization::Key& k, int&) override { return Unexpected(k); }
  FieldDeserializer& Read(const Serialization::Key& k, std::string&) override { return Unexpected(k); }
  FieldDeserializer& Read(const Serialization::Key& k, short&) override { return Unexpected(k); }
  FieldDeserializer& Read(const Serialization::Key& k, unsigned short&) override { return Unexpected(k); }
  FieldDeserializer& Read(const Serialization::Key& k, Serialization::SharedBlob&) override { return Unexpected(k); }
  Serialization::Key GetNextKey() override { return Serialization::Key("", false); }
  void EnterNode(const Serialization::Key&) override {}
  void LeaveNode(const Serialization::Key&) override {}
  uint64_t GetSubjectVersion() override { return 0; }

  std::vector<std::string> reads;

 private:
  void Check(const Serialization::Key& k) {
    reads.push_back(k.Name);
    if (k.Name == fail_at) throw Common::Error(0x0fff0004u, COMMON_ERROR_LOCATION());
  }
  FieldDeserializer& Unexpected(const Serialization::Key& k) {
    ADD_FAILURE() << "unexpected read of " << k.Name;
    return *this;
  }
};

Core::Progress Filled() {
  Core::Progress progress;
  progress.SetTotal(100);
  progress.SetCurrent(50);
  progress.SetMessage(u"old");
  const unsigned char bytes[] = {9, 8};
  progress.SetApplicationData(bytes, sizeof(bytes));
  progress.SetTimestamp(42);
  return progress;
}

void ExpectSame(const Core::Progress& actual, const Core::Progress& expected) {
  EXPECT_EQ(actual.GetTotal(), expected.GetTotal());
  EXPECT_EQ(actual.GetCurrent(), expected.GetCurrent());
  EXPECT_EQ(actual.GetMessage(), expected.GetMessage());
  ASSERT_EQ(actual.GetApplicationDataSize(), expected.GetApplicationDataSize());
  EXPECT_EQ(std::vector<uint8_t>(actual.GetApplicationData(), actual.GetApplicationData() + actual.GetApplicationDataSize()),
            std::vector<uint8_t>(expected.GetApplicationData(),
                                 expected.GetApplicationData() + expected.GetApplicationDataSize()));
  EXPECT_EQ(actual.GetTimestamp(), expected.GetTimestamp());
}

TEST(Progress, StartsEmptyAtTheCurrentTime) {
  const int64_t before = Now();
  const Core::Progress progress;
  EXPECT_EQ(progress.GetTotal(), 0u);
  EXPECT_EQ(progress.GetCurrent(), 0u);
  EXPECT_TRUE(progress.GetMessage().empty());
  EXPECT_EQ(progress.GetApplicationData(), nullptr);
  EXPECT_EQ(progress.GetApplicationDataSize(), 0u);
  EXPECT_GE(progress.GetTimestamp(), before);
}

TEST(Progress, EverySetterButSetTimestampMovesTheTime) {
  using Setter = void (*)(Core::Progress&);
  const std::pair<const char*, Setter> setters[] = {
      {"same total", [](Core::Progress& p) { p.SetTotal(p.GetTotal()); }},
      {"current", [](Core::Progress& p) { p.SetCurrent(1); }},
      {"message", [](Core::Progress& p) { p.SetMessage(u"m"); }},
      {"data", [](Core::Progress& p) { p.SetApplicationData("ab", 2); }},
  };
  for (const auto& [name, set] : setters) {
    SCOPED_TRACE(name);
    Core::Progress progress;
    progress.SetTimestamp(0);
    EXPECT_EQ(progress.GetTimestamp(), 0);
    const int64_t before = Now();
    set(progress);
    EXPECT_GE(progress.GetTimestamp(), before);
  }
}

TEST(Progress, ApplicationDataIsCopiedAndResized) {
  Core::Progress progress;
  char bytes[] = {'a', 'b', 'c'};
  progress.SetApplicationData(bytes, 3);
  bytes[0] = 'z';
  progress.SetApplicationData(bytes + 1, 2);
  ASSERT_EQ(progress.GetApplicationDataSize(), 2u);
  EXPECT_EQ(progress.GetApplicationData()[0], 'b');
  progress.SetApplicationData(nullptr, 0);
  EXPECT_EQ(progress.GetApplicationData(), nullptr);
}

TEST(Progress, MetaInfoNamesTheType) {
  const Serialization::MetaInfo& info = Core::Progress::GetMetaInfo();
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->size(), 1u);
  EXPECT_STREQ((*info)[0].Name, "Is");
  EXPECT_STREQ((*info)[0].ValueKind, "StringValue");
  EXPECT_STREQ((*info)[0].Value, "Core::Progress");
  EXPECT_EQ(&Core::Progress::GetMetaInfo(), &info);
}

TEST(Progress, WriteGivesTheFiveFieldsInOrder) {
  // A key with flags or meta information would add " flags=" or " meta=" to its line.
  SerializeTest::TextRecordingSerializer serializer;
  Core::Progress::Write(serializer, Filled());
  EXPECT_THAT(serializer.calls, ElementsAre("Write Total u32 100", "Write Current u32 50", "Write Message u16 old",
                                            "Write ApplicationData bytes 9,8", "Write Timestamp i64 42"));
}

TEST(Progress, ReadAppliesTheFieldsWithTheTimeRead) {
  FieldDeserializer input;
  Core::Progress progress = Filled();
  Core::Progress::Read(input, progress);
  EXPECT_THAT(input.reads, ElementsAre("Total", "Current", "Message", "ApplicationData", "Timestamp"));
  Core::Progress expected;
  expected.SetTotal(7);
  expected.SetCurrent(3);
  expected.SetMessage(u"copying");
  expected.SetApplicationData("\x01\x02\x03", 3);
  expected.SetTimestamp(1234);
  ExpectSame(progress, expected);
}

TEST(Progress, EmptyDataReadKeepsTheDataHeld) {
  FieldDeserializer input;
  input.data.clear();
  Core::Progress progress = Filled();
  Core::Progress::Read(input, progress);
  ASSERT_EQ(progress.GetApplicationDataSize(), 2u);
  EXPECT_EQ(progress.GetApplicationData()[0], 9);
  EXPECT_EQ(progress.GetTotal(), 7u);
}

TEST(Progress, FailureInTheFirstFourFieldsLeavesTheRecord) {
  for (const char* field : {"Total", "Current", "Message", "ApplicationData"}) {
    SCOPED_TRACE(field);
    FieldDeserializer input;
    input.fail_at = field;
    Core::Progress progress = Filled();
    EXPECT_THAT(TestSupport::ExpectThrows<Common::Error>([&] { Core::Progress::Read(input, progress); }),
                HasCode(0x0fff0004u));
    ExpectSame(progress, Filled());
  }
}

TEST(Progress, FailedTimestampIsSkippedAndKeepsTheSettersTime) {
  FieldDeserializer input;
  input.fail_at = "Timestamp";
  Core::Progress progress = Filled();
  const int64_t before = Now();
  Core::Progress::Read(input, progress);
  EXPECT_EQ(progress.GetTotal(), 7u);
  EXPECT_EQ(progress.GetMessage(), u"copying");
  EXPECT_GE(progress.GetTimestamp(), before);
}

TEST(Progress, RoundTripThroughTheObjectModel) {
  const Lyx::Construction::InMemoryUnitFactory factory;
  std::unique_ptr<Lyx::Construction::Unit> unit;
  {
    std::unique_ptr<Serialization::Serializer> serializer = Lyx::Serialization::CreateSerializer(factory, unit);
    Serialization::ObjectScope root(*serializer, Serialization::Key("Root", false));
    Core::Progress::Write(*serializer, Filled());
    root.End();
  }
  ASSERT_NE(unit, nullptr);
  std::unique_ptr<Serialization::Deserializer> deserializer = Lyx::Serialization::CreateDeserializer(unit.get(), 0, factory);
  Serialization::DeserializationScope root(*deserializer, Serialization::Key("Root", false));
  Core::Progress progress;
  Core::Progress::Read(*deserializer, progress);
  ExpectSame(progress, Filled());
}

}  // namespace
