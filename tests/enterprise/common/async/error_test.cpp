/*
 * Checks how async errors are classified, shared and made. IsGenuineFailure is given whole chains
 * of reasons, because a cancel or another silent code counts at any depth. Static errors are
 * created at the first Get and then returned as the same object, also when several threads race
 * for it. The Make functions are checked for their code, text, location and parameters.
 */
#include "enterprise/common/async/error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/error_matchers.h"

namespace {

using TestSupport::HasCode;
using TestSupport::TextIs;

// Makes a chain whose first code is the outermost: {0xF90004, 0xF90002} gives 0xF90004 with
// 0xF90002 as its reason. An empty list gives a success.
Common::Error Chain(std::initializer_list<uint32_t> codes) {
  Common::Error head;
  // Built from the innermost out.
  std::vector<uint32_t> ordered(codes);
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
    Common::Error outer(*it, COMMON_ERROR_LOCATION());
    // In the first pass `head` is still empty, so the innermost error gets no real reason.
    outer.SetReason(head);
    head = outer;
  }
  return head;
}

TEST(AsyncError, GenuineFailureLooksThroughTheWholeChain) {
  struct Case {
    const char* name;
    Common::Error error;
    bool genuine;
  };
  // One silent code outweighs the rest: 0xF90004 over 0x00AB0001 over 0xF9000A is not genuine
  // although a plain failure is in the chain. The last row has framework codes but no silent one,
  // so it is genuine.
  const Case cases[] = {
      {"success", Common::Error(), false},
      {"plain failure", Chain({0x00AB0001}), true},
      {"cancelled", Chain({0xF90002}), false},
      {"cancelled below a failure context", Chain({0xF90004, 0xF90002}), false},
      {"silent deep down", Chain({0xF90004, 0x00AB0001, 0xF9000A}), false},
      {"other silent code", Chain({0x00AB0001, 0xF90017}), false},
      {"framework failure", Chain({0xF90004, 0xF90006, 0x00AB0001}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Async::IsGenuineFailure(c.error), c.genuine);
  }
}

TEST(AsyncError, StaticErrorsHaveTheirCodesAndStay) {
  const Common::Error& undefined = Async::UndefinedResultError::Get();
  EXPECT_THAT(undefined, HasCode(0xF90001));
  EXPECT_THAT(undefined, TextIs("The result of the operation is not known yet."));
  EXPECT_STREQ(undefined.GetLocation().function, "Get");
  // The same address, not just an equal error, so a reference to it can be held.
  EXPECT_EQ(&Async::UndefinedResultError::Get(), &undefined);
  EXPECT_THAT(Async::StepsFinishedError::Get(), HasCode(0xF90003));
  EXPECT_THAT(Async::StepsFinishedError::Get(), TextIs(""));
  EXPECT_THAT(Async::CyclicSequenceEndError::Get(), HasCode(0xF9000F));
}

TEST(StaticErrorConcurrency, RacingFirstGetsReturnOneError) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  // Ends after 50 rounds or 300 ms, whichever comes first, so a slow machine runs fewer rounds.
  for (int round = 0; round < 50 && std::chrono::steady_clock::now() < end; ++round) {
    // A new record in each round, since only the first Get of a record can race.
    const Async::StaticError record(0x00AB0100, Async::StaticError::kNoText);
    const Common::Error* seen[8] = {};
    std::vector<std::thread> threads;
    // Each thread writes its own slot and the slots are read after the joins, so they need no
    // lock.
    for (auto& slot : seen) threads.emplace_back([&record, &slot] { slot = &record.Get(); });
    for (std::thread& t : threads) t.join();
    for (const Common::Error* error : seen) {
      EXPECT_EQ(error, seen[0]);
      EXPECT_THAT(*error, HasCode(0x00AB0100));
      // Checks the content too: the threads must share one head.
      EXPECT_EQ(error->GetHead(), seen[0]->GetHead());
    }
  }
}

TEST(AsyncError, MadeErrors) {
  const Common::Error cancelled = Async::MakeCancelledError(Common::ErrorLocation{5, "f.cpp", "Here", 9});
  EXPECT_THAT(cancelled, HasCode(0xF90002));
  EXPECT_THAT(cancelled, TextIs("The operation was cancelled."));
  // The location is the caller's, whereas the pending job error below names the function that
  // makes it.
  EXPECT_STREQ(cancelled.GetLocation().function, "Here");

  const Common::Error empty = Async::MakePendingJobEmptyError();
  EXPECT_THAT(empty, HasCode(0xF90001));
  EXPECT_THAT(empty, TextIs("Pending job is empty"));
  EXPECT_STREQ(empty.GetLocation().function, "MakePendingJobEmptyError");
  EXPECT_EQ(empty.GetNumberParameter("TraceLevel"), 1u);
  EXPECT_STREQ(empty.GetParameterNames(), "TraceLevel,$module");
  EXPECT_STREQ(empty.GetAsciiParameter("$module"), Common::kModuleName);

  const Common::Error failure =
      Async::MakeJobFailureError(Async::MakeWorkDescription(u"copying", Common::ErrorLocation{40, "c.cpp", "Copy", 4}));
  EXPECT_THAT(failure, HasCode(0xF90004));
  EXPECT_THAT(failure, TextIs("copying"));
  EXPECT_EQ(failure.GetLocation().id, 40u);
  EXPECT_EQ(failure.GetLocation().line, 4u);
}

}  // namespace
