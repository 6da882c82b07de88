// Tests of the flag, object and reading scopes.
#include "enterprise/serialize/scopes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/trace.h"
#include "tests/enterprise/serialize/recording_serializer.h"

namespace {

using Serialization::Key;
using SerializeTest::RecordingDeserializer;
using SerializeTest::RecordingSerializer;

// Records the levels and codes of traced errors; receives every level.
class ErrorSink final : public Common::TraceLogic {
 public:
  ErrorSink() { Common::AddTraceLogic(this); }
  ~ErrorSink() override { Common::RemoveTraceLogic(this); }
  void TraceError(uintptr_t, uint32_t level, const Common::Error& error) override {
    seen.push_back({level, error.GetCode()});
  }
  bool ForceAll() const override { return true; }
  struct Seen {
    uint32_t level;
    uint32_t code;
  };
  std::vector<Seen> seen;
};

struct FlagsCase {
  uint64_t word;
  uint64_t requested;
  uint64_t key_flags;
  std::vector<std::string> calls;
};

TEST(FlagsScope, ChangesTheWordOnlyWhenTheRequestDiffers) {
  const FlagsCase cases[] = {
      {57, 57, 0, {"GetFlags", "GetFlags"}},
      {1, 57, 57, {"GetFlags", "SetFlags 57", "GetFlags", "SetFlags 1"}},
      {0, 57, 57, {"GetFlags", "SetFlags 57", "GetFlags", "SetFlags 0"}},
      {1, 0, 0, {"GetFlags", "GetFlags"}},
  };
  for (const FlagsCase& c : cases) {
    SCOPED_TRACE(c.word * 100 + c.requested);
    RecordingSerializer serializer;
    serializer.SetFlags(c.word);
    serializer.calls.clear();
    {
      Serialization::FlagsScope scope(serializer, c.requested);
      EXPECT_EQ(scope.Flags(), c.key_flags);
      serializer.GetFlags();
    }
    EXPECT_EQ(serializer.calls, c.calls);
    EXPECT_EQ(serializer.GetFlags(), c.word);
  }
}

TEST(ObjectScope, EndsWithItsOwnCopyOfTheKey) {
  RecordingSerializer serializer;
  {
    std::string name = "Field";
    Key key(name.c_str(), false);
    Serialization::ObjectScope scope(serializer, key);
    key.Name = "Changed";
  }
  EXPECT_EQ(serializer.calls, (std::vector<std::string>{"BeginObject Field", "EndObject Field"}));
}

TEST(ObjectScope, EndObjectErrorIsTracedAtLevelFourOnly) {
  ErrorSink sink;
  RecordingSerializer serializer;
  serializer.fail_end = Common::Error(0x0fff0002u, COMMON_ERROR_LOCATION());
  { Serialization::ObjectScope scope(serializer, Key("F", false)); }
  ASSERT_EQ(sink.seen.size(), 1u);
  EXPECT_EQ(sink.seen[0].level, 4u);
  EXPECT_EQ(sink.seen[0].code, 0x0fff0002u);
}

TEST(ObjectScope, EndPassesTheErrorAndTheDestructorDoesNothingMore) {
  ErrorSink sink;
  RecordingSerializer serializer;
  serializer.fail_end = Common::Error(0x0fff0002u, COMMON_ERROR_LOCATION());
  {
    Serialization::ObjectScope scope(serializer, Key("F", false));
    EXPECT_THROW(scope.End(), Common::Error);
  }
  EXPECT_TRUE(sink.seen.empty());
  EXPECT_EQ(serializer.calls, (std::vector<std::string>{"BeginObject F", "EndObject F"}));
}

TEST(DeserializationScope, LeaveNodeErrorIsTracedAtLevelFourOnly) {
  ErrorSink sink;
  RecordingDeserializer deserializer;
  deserializer.fail_leave = Common::Error(0x0fff0003u, COMMON_ERROR_LOCATION());
  { Serialization::DeserializationScope scope(deserializer, Key("F", false)); }
  EXPECT_EQ(deserializer.calls, (std::vector<std::string>{"EnterNode F", "LeaveNode F"}));
  ASSERT_EQ(sink.seen.size(), 1u);
  EXPECT_EQ(sink.seen[0].level, 4u);
  EXPECT_EQ(sink.seen[0].code, 0x0fff0003u);
}

TEST(DeserializationScope, FailedEnterLeavesNothingToUndo) {
  RecordingDeserializer deserializer;
  deserializer.fail_enter = Common::Error(0x0fff0004u, COMMON_ERROR_LOCATION());
  EXPECT_THROW(Serialization::DeserializationScope(deserializer, Key("F", false)), Common::Error);
  EXPECT_EQ(deserializer.calls, (std::vector<std::string>{"EnterNode F"}));
}

}  // namespace
