// Unload in fresh children: with nothing made it deletes nothing and leaves the trace level;
// after the collector was used it collects at trace level 6 and deletes every metaclass.
#include "processor/ref/unload.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/common/trace.h"
#include "processor/ref/meta_class.h"
#include "tests/processor/ref/ref_test_objects.h"
#include "tests/support/assertion_capture.h"

namespace ProcessorTest {
namespace {

// Records the levels of the events the global trace level lets through.
class LevelRecorder final : public Common::TraceLogic {
 public:
  void Trace(uintptr_t, uint32_t level, uint32_t, uint32_t, const char16_t*) override {
    // One digit is appended per event, so the string shows both how many events passed and in what
    // order.
    levels += std::to_string(level);
  }
  std::string levels;
};

// Traces one event at level 5 and one at 6 when it dies.
class TracingMember final : public Processor::CollectorMember {
 public:
  // The two events tell the trace levels apart: at level 6 a death records only "6", while at a
  // level that lets 5 through it would record "56".
  explicit TracingMember(int& deaths) : deaths_(deaths) {}
  ~TracingMember() override {
    ++deaths_;
    Common::Trace(5, 0, 0, u"five");
    Common::Trace(6, 0, 0, u"six");
  }

 private:
  int& deaths_;
};

class UnloadTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(UnloadTest, NothingMadeNothingDeletedAndTheTraceLevelKept) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                // Registered by address and local to the body, so it has to be removed again
                // before the body returns.
                LevelRecorder recorder;
                Common::AddTraceLogic(&recorder);
                const size_t deleted = Processor::Detail::Unload();
                // Gets through only if Unload has not left the level at 6; the recorded "5" is the
                // proof.
                Common::Trace(5, 0, 0, u"after");
                Common::RemoveTraceLogic(&recorder);
                std::fprintf(stderr, "deleted %zu, levels %s\n", deleted, recorder.levels.c_str());
                return deleted == 0 && recorder.levels == "5";
              }),
              ::testing::ExitedWithCode(0), "deleted 0, levels 5");
}

TEST_F(UnloadTest, MetaClassesMadeAreDeletedOnce) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                Processor::InterfaceMetaClass<Processor::Browser>::Get();
                Processor::InterfaceMetaClass<Processor::TextInterface>::Get();
                // The browser's base metaclass is made on the way.
                Tally tally;
                TestBrowser browser(tally);
                // The visitor discards what it is given. The enumeration is run for its side
                // effect of making the base metaclass, which brings the two made above to the
                // expected three.
                struct Ignore final : Processor::BaseVisitor {
                  bool Visit(const Processor::InterfaceRef&) override { return false; }
                } ignore;
                browser.GetMetaClass()->EnumerateBases(static_cast<Processor::Browser*>(&browser), ignore);
                LevelRecorder recorder;
                Common::AddTraceLogic(&recorder);
                const size_t deleted = Processor::Detail::Unload();
                // A second run must find nothing: the first one has to forget the metaclasses it
                // deleted, or they would be deleted twice.
                const size_t again = Processor::Detail::Unload();
                Common::Trace(5, 0, 0, u"after");
                Common::RemoveTraceLogic(&recorder);
                std::fprintf(stderr, "deleted %zu then %zu, levels %s\n", deleted, again, recorder.levels.c_str());
                return deleted == 3 && again == 0 && recorder.levels == "5";
              }),
              ::testing::ExitedWithCode(0), "deleted 3 then 0, levels 5");
}

TEST_F(UnloadTest, UsedCollectorIsCollectedAtTraceLevelSix) {
  EXPECT_EXIT(TestSupport::ExitAfterCapturingAssertions([] {
                int deaths = 0;
                for (int i = 0; i < 3; ++i) {
                  auto* member = new TracingMember(deaths);
                  // The test never releases this count, so the three deaths can only come from the
                  // collection inside Unload.
                  member->AddRef();
                  Processor::Collector::Join(member);
                }
                // Added after the members have joined, so that it records just what happens during
                // Unload.
                LevelRecorder recorder;
                Common::AddTraceLogic(&recorder);
                Processor::Detail::Unload();
                Common::RemoveTraceLogic(&recorder);
                std::fprintf(stderr, "deaths %d, levels %s\n", deaths, recorder.levels.c_str());
                // Each of the three members traces at 5 and 6 while dying, and only the 6 passes.
                // Collecting at a level that admits 5 would give "565656" instead.
                return deaths == 3 && recorder.levels == "666";
              }),
              ::testing::ExitedWithCode(0), "deaths 3, levels 666");
}

}  // namespace
}  // namespace ProcessorTest
