// Trace sinks: the level filter, ForceAll, the order of sinks, the composite's life, and the
// process-wide functions with the safe assertion's event sink.
#include "core/common/trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/common/safe_assert.h"
#include "enterprise/common/strings/utf8.h"

namespace Common {
namespace {

using Detail::TraceFanOut;

// Records every call it gets as one line in a journal shared by several sinks.
class RecordingSink : public TraceLogic {
 public:
  // Builds an unbound sink, which arrays of sinks need. Bind must follow before an event arrives,
  // because the recording methods dereference journal_ without a null check.
  RecordingSink() = default;
  RecordingSink(std::vector<std::string>* journal, std::string name, bool force_all = false)
      : journal_(journal), name_(std::move(name)), force_all_(force_all) {}
  void Bind(std::vector<std::string>* journal, std::string name) {
    journal_ = journal;
    name_ = std::move(name);
  }

  // The call without a context gets its own wording in the journal, so a test can tell which
  // overload was used. The expected lines hold only the plain "trace" wording, even for events
  // sent without a context.
  void Trace(uint32_t level, uint32_t facility, uint32_t code, const char16_t* text) override {
    Record("trace without context", 0, level, facility, code, text);
  }
  void Trace(uintptr_t context, uint32_t level, uint32_t facility, uint32_t code, const char16_t* text) override {
    Record("trace", context, level, facility, code, text);
  }
  void TraceBuffer(uintptr_t context, uint32_t level, uint32_t facility, uint32_t code, const char16_t* text,
                   const void* buffer, uint32_t size) override {
    Record("buffer", context, level, facility, code, text);
    // Record has just pushed this event's line, so back() is the line to extend. The bytes are
    // taken by size and need no terminator.
    journal_->back() += " [" + std::string(static_cast<const char*>(buffer), size) + "]";
  }
  void TraceError(uintptr_t context, uint32_t level, const Error& error) override {
    journal_->push_back(name_ + " error " + std::to_string(context) + " " + std::to_string(level) + " " +
                        std::to_string(error.GetCode()));
    // Keeps the error itself, since the journal line holds only its code and a test compares the
    // chain head.
    last_error = error;
  }
  bool ForceAll() const override { return force_all_; }

  Error last_error;

 private:
  void Record(const char* what, uintptr_t context, uint32_t level, uint32_t facility, uint32_t code,
              const char16_t* text) {
    // A null text is written as "(null)", so it never reaches the UTF-8 conversion and stays
    // distinct from an empty text.
    journal_->push_back(name_ + " " + what + " " + std::to_string(context) + " " + std::to_string(level) + " " +
                        std::to_string(facility) + " " + std::to_string(code) + " " +
                        (text == nullptr ? "(null)" : MakeUtf8String(text)));
  }

  std::vector<std::string>* journal_ = nullptr;
  std::string name_;
  bool force_all_ = false;
};

class TraceTest : public ::testing::Test {
 protected:
  // The level is global to the process, so it goes back to 2 here. The tests that set no level
  // count on that: their events at level 2 pass and those at level 1 are dropped.
  void TearDown() override { SetTraceLevel(2); }
  std::vector<std::string> journal_;
};

TEST_F(TraceTest, LevelFilterPassesForcedSinksAlways) {
  RecordingSink plain(&journal_, "plain");
  RecordingSink forced(&journal_, "forced", true);
  TraceFanOut fan_out;
  fan_out.Add(&plain);
  fan_out.Add(&forced);

  // The global level is signed and the event level unsigned. An event passes when its level is at
  // or above the global one: with 4 set, 3 is dropped and 4 passes, and with -1 set even 0 passes.
  struct LevelCase {
    int32_t global_level;
    uint32_t event_level;
    bool plain_gets_it;
  };
  constexpr LevelCase kCases[] = {
      {2, 1, false}, {2, 2, true}, {2, 3, true}, {4, 3, false}, {4, 4, true}, {0, 0, true}, {-1, 0, true},
      // A level that does not fit the signed global level is still above it.
      {2, 0x80000000u, true},
  };
  for (const LevelCase& c : kCases) {
    SCOPED_TRACE(std::to_string(c.global_level) + " / " + std::to_string(c.event_level));
    SetTraceLevel(c.global_level);
    // The journal is emptied for each case, so the comparison below sees the lines of one event
    // only.
    journal_.clear();
    fan_out.Trace(7, c.event_level, 1, 2, u"t");
    std::vector<std::string> expected;
    const std::string tail = " trace 7 " + std::to_string(c.event_level) + " 1 2 t";
    // The forced sink is expected in every case, the plain one only where the level lets the event
    // through. For global level 2 and event level 1 that leaves the single line "forced trace 7 1
    // 1 2 t".
    if (c.plain_gets_it) expected.push_back("plain" + tail);
    expected.push_back("forced" + tail);
    // Sinks come in order of address, whatever their order of registration.
    if (&forced < &plain) std::swap(expected.front(), expected.back());
    EXPECT_EQ(journal_, expected);
  }
  fan_out.Remove(&plain);
  fan_out.Remove(&forced);
}

TEST_F(TraceTest, EveryKindOfEventIsFilteredAlike) {
  RecordingSink plain(&journal_, "plain");
  TraceFanOut fan_out;
  fan_out.Add(&plain);
  // The journal prints codes in decimal: 0x00FC0031 appears as 16515121.
  const Error error(0x00FC0031, u"Bad value", ErrorLocation{0x10, "a.cpp", "F", 7});
  // Level 1 lies below the global 2, so all three kinds must be dropped before the same kinds are
  // sent at or above the level.
  fan_out.Trace(0, 1, 1, 2, u"dropped");
  fan_out.TraceBuffer(0, 1, 1, 2, u"dropped", "xy", 2);
  fan_out.TraceError(0, 1, error);
  EXPECT_TRUE(journal_.empty());
  fan_out.TraceBuffer(5, 2, 1, 2, nullptr, "xy", 2);
  fan_out.TraceError(6, 3, error);
  EXPECT_EQ(journal_, (std::vector<std::string>{"plain buffer 5 2 1 2 (null) [xy]", "plain error 6 3 16515121"}));
  fan_out.Remove(&plain);
}

TEST_F(TraceTest, SinksAreCalledInOrderOfAddress) {
  // Array elements lie at rising addresses, so s0 to s3 is the address order. Adding them as 2, 0,
  // 3, 1 shows that registration order has no influence.
  RecordingSink sinks[4];
  for (int i = 0; i < 4; ++i) sinks[i].Bind(&journal_, "s" + std::to_string(i));
  TraceFanOut fan_out;
  for (int i : {2, 0, 3, 1}) fan_out.Add(&sinks[i]);
  fan_out.Trace(0, 2, 0, 0, u"x");
  EXPECT_EQ(journal_, (std::vector<std::string>{"s0 trace 0 2 0 0 x", "s1 trace 0 2 0 0 x", "s2 trace 0 2 0 0 x",
                                                "s3 trace 0 2 0 0 x"}));
  for (RecordingSink& sink : sinks) fan_out.Remove(&sink);
}

TEST_F(TraceTest, CompositeLivesFromTheFirstSinkToTheLast) {
  RecordingSink first(&journal_, "first");
  RecordingSink second(&journal_, "second");
  TraceFanOut fan_out;
  EXPECT_EQ(fan_out.GetComposite(), nullptr);
  // Level 5 would pass the filter, so the silence comes from having no sink.
  fan_out.Trace(0, 5, 0, 0, u"nobody");  // no composite: nothing happens
  fan_out.Remove(&first);                // unknown sink, no composite
  EXPECT_EQ(fan_out.GetComposite(), nullptr);

  fan_out.Add(&first);
  TraceLogic* composite = fan_out.GetComposite();
  ASSERT_NE(composite, nullptr);
  fan_out.Add(&second);
  // The second sink joins the existing composite, and removing the first one keeps it, so a
  // pointer obtained earlier stays the same until the last sink goes.
  EXPECT_EQ(fan_out.GetComposite(), composite);
  fan_out.Remove(&first);
  EXPECT_EQ(fan_out.GetComposite(), composite);
  fan_out.Remove(&second);
  EXPECT_EQ(fan_out.GetComposite(), nullptr);
  EXPECT_TRUE(journal_.empty());
}

TEST_F(TraceTest, SinkAddedTwiceIsKeptOnce) {
  RecordingSink sink(&journal_, "sink");
  TraceFanOut fan_out;
  fan_out.Add(&sink);
  fan_out.Add(&sink);
  fan_out.Trace(0, 2, 0, 0, u"once");
  EXPECT_EQ(journal_, (std::vector<std::string>{"sink trace 0 2 0 0 once"}));
  // One removal undoes both additions, since no count of registrations is kept.
  fan_out.Remove(&sink);
  EXPECT_EQ(fan_out.GetComposite(), nullptr);
}

TEST_F(TraceTest, CompositeIgnoresCallsWithoutContextAndForcesNothing) {
  RecordingSink sink(&journal_, "sink", true);
  TraceFanOut fan_out;
  fan_out.Add(&sink);
  // This reference is good only while a sink is registered, because removing the last one ends the
  // composite.
  TraceLogic& composite = *fan_out.GetComposite();
  // The sink forces all events and level 2 would pass anyway, so the filter cannot explain the
  // empty journal: the composite drops these overloads itself.
  composite.Trace(2, 0, 0, u"x");
  composite.TraceBuffer(2, 0, 0, u"x", "b", 1);
  composite.TraceError(2, Error(1, ErrorLocation{}));
  EXPECT_TRUE(journal_.empty());
  // The composite answers false although its sink answers true. Forcing is decided for each sink,
  // not for the group.
  EXPECT_FALSE(composite.ForceAll());
  composite.Trace(3, 2, 0, 0, u"x");
  EXPECT_EQ(journal_, (std::vector<std::string>{"sink trace 3 2 0 0 x"}));
  fan_out.Remove(&sink);
}

TEST_F(TraceTest, ProcessFunctionsReachRegisteredSinks) {
  RecordingSink sink(&journal_, "sink");
  AddTraceLogic(&sink);
  // An event without a context reaches the sink as one with context 0. Facility 0x149 is printed
  // as 329.
  Trace(2, 0x149, 3, u"without context");
  Trace(9, 2, 0x149, 4, u"with context");
  TraceBuffer(2, 1, 2, u"buffer", "ab", 2);
  Trace(1, 0, 0, u"below the level");
  const Error error(0x01490002, u"Failed", ErrorLocation{0x10, "a.cpp", "F", 7});
  TraceError(4, error);
  // With the level raised to 5 the same level 4 error is dropped, which is why the journal holds
  // just one error line.
  SetTraceLevel(5);
  TraceError(4, error);
  RemoveTraceLogic(&sink);
  Trace(5, 0, 0, u"after removal");

  EXPECT_EQ(journal_, (std::vector<std::string>{"sink trace 0 2 329 3 without context",
                                                "sink trace 9 2 329 4 with context",
                                                "sink buffer 0 2 1 2 buffer [ab]", "sink error 0 4 21561346"}));
  // The error value itself: its chain is shared, not copied.
  EXPECT_EQ(sink.last_error.GetHead(), error.GetHead());
}

// Keeps the UTF-16 texts it is traced, a null text as "(null)".
class TextSink : public TraceLogic {
 public:
  void Trace(uintptr_t, uint32_t, uint32_t, uint32_t, const char16_t* text) override {
    // A std::u16string must not be built from a null pointer, so null is replaced first.
    texts.push_back(text == nullptr ? u"(null)" : text);
  }
  std::vector<std::u16string> texts;
};

TEST_F(TraceTest, AssertEventSinkWidensEachByteToOneUnit) {
  RecordingSink sink(&journal_, "sink");
  TextSink texts;
  AddTraceLogic(&sink);
  AddTraceLogic(&texts);
  AssertEventSink(5, 0, 27, "Assertion failed: x");
  // UTF-8 of "Grüße" and a byte that is no UTF-8 at all: each byte stays one unit.
  AssertEventSink(5, 0, 27, "Gr\xC3\xBC\xC3\x9F" "e \xFF");
  AssertEventSink(5, 0, 27, nullptr);
  RemoveTraceLogic(&texts);
  RemoveTraceLogic(&sink);
  // The two UTF-8 bytes C3 BC arrive as the two units U+00C3 and U+00BC, not as one U+00FC, and
  // the lone byte FF becomes U+00FF.
  EXPECT_EQ(texts.texts,
            (std::vector<std::u16string>{u"Assertion failed: x", u"Gr\u00C3\u00BC\u00C3\u009Fe \u00FF", u"(null)"}));
  EXPECT_EQ(journal_.size(), 3u);
  EXPECT_EQ(journal_[0], "sink trace 0 5 0 27 Assertion failed: x");
  EXPECT_EQ(journal_[2], "sink trace 0 5 0 27 (null)");
}

TEST_F(TraceTest, FailedSafeAssertionIsTracedFromStartUp) {
  // In this style the child process runs the test binary afresh instead of continuing from a fork,
  // so it has its own start-up.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child's journal is invisible to the parent, so the child prints it to stderr, where the
  // pattern is matched. The anchors at both ends also rule out extra lines.
  EXPECT_EXIT(
      {
        setenv("BRIMTEL_SAFE_ASSERT", "event", 1);
        RecordingSink sink(&journal_, "sink");
        AddTraceLogic(&sink);
        SafeAssert("x", "a.cpp", 3);
        RemoveTraceLogic(&sink);
        for (const std::string& line : journal_) std::fprintf(stderr, "%s\n", line.c_str());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^sink trace 0 5 0 27 Assertion failed: x, file a\\.cpp, line 3\n$");
}

// Counts what it gets; safe to call from several threads.
class CountingSink : public TraceLogic {
 public:
  // The tracer threads enter this at the same time, hence the atomic counter in place of a
  // journal.
  void Trace(uintptr_t, uint32_t, uint32_t, uint32_t, const char16_t*) override { count.fetch_add(1); }
  std::atomic<int> count{0};
};

// The level is set on one thread while others trace (ThreadSanitizer checks the access).
TEST_F(TraceTest, LevelMayChangeWhileOtherThreadsTrace) {
  CountingSink sink;
  TraceFanOut fan_out;
  fan_out.Add(&sink);
  std::atomic<bool> stop{false};
  std::vector<std::thread> tracers;
  for (int t = 0; t < 4; ++t) {
    tracers.emplace_back([&] {
      while (!stop.load()) fan_out.Trace(0, 3, 0, 0, u"x");
    });
  }
  // Level 3 events are dropped while the level is 4 and pass while it is 2. How many pass depends
  // on timing, so no count is checked during this phase.
  for (int i = 0; i < 1000; ++i) SetTraceLevel(i % 2 == 0 ? 4 : 2);
  stop.store(true);
  // The tracers must end before the count is read, or their events would disturb the exact
  // difference of one checked below. They also use fan_out and stop by reference.
  for (std::thread& tracer : tracers) tracer.join();
  SetTraceLevel(2);
  const int before = sink.count.load();
  fan_out.Trace(0, 3, 0, 0, u"x");
  EXPECT_EQ(sink.count.load(), before + 1);
  fan_out.Remove(&sink);
}

}  // namespace
}  // namespace Common
