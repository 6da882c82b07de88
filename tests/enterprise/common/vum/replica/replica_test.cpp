/*
 * Drives a replica through a whole run with scripted clients and a recording listener. Execute
 * starts listening on the clients, whose notifications pass through a queue to the listener until
 * a finish marker is reached. That marker comes from the expected number of completions or from
 * Cancel, and what is queued behind it is not delivered. The tests fix the outcome for either way
 * of ending, the release of the clients' handles, and the behaviour when listening throws. The
 * last test runs notifying threads against a cancel from another thread.
 */
#include "enterprise/common/vum/replica/replica.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/vum/replica/completion_counting_handler.h"
#include "enterprise/common/vum/replica/event_provider.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/vum/replica/client_test_support.h"
#include "tests/support/error_matchers.h"

namespace {

using ReplicaTest::Chain;
using ReplicaTest::Factory;
using ReplicaTest::Failure;
using ReplicaTest::Id;
using ReplicaTest::NotifyCompletion;
using ReplicaTest::RecordingListener;
using ReplicaTest::ScriptedClient;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using testing::ElementsAre;

constexpr uint32_t kAllFlags = 7;

// The count is the number of completions that ends the run, and it is not derived from the number
// of clients: a test with several clients has to pass it if all of them are to be waited for.
Vum::ReplicaParameters WithClients(std::shared_ptr<ScriptedClient> client,
                                   std::vector<std::shared_ptr<Runtime::ActivityClient>> further = {},
                                   uint32_t count = 1) {
  Vum::ReplicaParameters parameters;
  parameters.client = std::move(client);
  parameters.further_clients = std::move(further);
  parameters.count = count;
  parameters.first = 0;
  parameters.last = 100;
  parameters.total = 100;
  return parameters;
}

// The listener is shared, because the replica and notifying threads hold on to it as well.
struct Fixture {
  PlatformStandin::PostOfficeStandin post_office;
  std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
};

TEST(Replica, FirstCompletionEndsTheRunWithCountOne) {
  Fixture fixture;
  auto client = std::make_shared<ScriptedClient>(Id(1), [](const std::shared_ptr<Runtime::ActivityListener>& l) {
    l->OnStarted(Id(1));
    l->OnCompleted(Id(1));
    // Sent after the completion that satisfies the count, so it stands behind the marker and must
    // not show up in the recorded operations.
    l->OnResult(Id(1), *Factory().CreateString(u"late"));
  });
  {
    Vum::Replica replica(COMMON_LINE_TAG(), WithClients(client), fixture.post_office, fixture.listener, Factory());
    EXPECT_THAT(replica.Execute(kAllFlags), IsSuccess());
    // Checked while the replica still exists: the handle is given back by Execute, not only by the
    // destructor.
    EXPECT_TRUE(client->HandleReleased());
  }
  EXPECT_THAT(client->Flags(), ElementsAre(kAllFlags));
  EXPECT_THAT(fixture.listener->Operations(), ElementsAre("OnStarted", "OnCompleted"));
}

TEST(Replica, TwoClientsWithCountTwoEndOnlyAfterBoth) {
  Fixture fixture;
  // Declared outside the script, so the thread can outlive the listening call and be joined at the
  // end.
  std::thread late;
  auto first = std::make_shared<ScriptedClient>(
      Id(1), [](const std::shared_ptr<Runtime::ActivityListener>& l) { l->OnCompleted(Id(1)); });
  auto second = std::make_shared<ScriptedClient>(Id(2), [&](const std::shared_ptr<Runtime::ActivityListener>& l) {
    // Listener and recorder are captured by value, which keeps both alive for as long as the
    // thread runs.
    late = std::thread([l, recorder = fixture.listener] {
      // Only once the first completion has been delivered.
      while (recorder->Operations().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // The first completion has already been delivered here, so this result arriving at the
      // listener shows that the run went on after it.
      l->OnResult(Id(2), *Factory().CreateString(u"second"));
      l->OnCompleted(Id(2));
    });
  });
  {
    Vum::Replica replica(COMMON_LINE_TAG(), WithClients(first, {second}, 2), fixture.post_office, fixture.listener,
                         Factory());
    EXPECT_THAT(replica.Execute(kAllFlags), IsSuccess());
    EXPECT_TRUE(first->HandleReleased());
    EXPECT_TRUE(second->HandleReleased());
  }
  late.join();
  const std::vector<ReplicaTest::Call> calls = fixture.listener->Calls();
  // Three calls in a fixed order: the first client's completion, then the second client's result
  // and completion.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].operation, "OnCompleted");
  EXPECT_EQ(calls[0].activity, Id(1));
  EXPECT_EQ(calls[1].operation, "OnResult");
  EXPECT_EQ(calls[2].operation, "OnCompleted");
  EXPECT_EQ(calls[2].activity, Id(2));
}

// Cancels given inside the client's listening; the outcome's head code, 0 for success.
struct CancelCase {
  const char* name;
  bool failed_completion;         // a completion result 0xE0000011 comes first
  std::vector<Common::Error> cancels;
  uint32_t outcome;
};

TEST(Replica, CancelEndsTheRun) {
  // A chain of 0x01350016 over 0xF90002 counts as a plain cancellation and adds no failure: alone
  // it ends in success, and after a failed completion the earlier 0xE0000011 stays the outcome.
  // Another reason becomes the outcome itself, and with two cancels the first one decides.
  const CancelCase cases[] = {
      {"cancellation alone", false, {Chain(0x01350016, 0xF90002)}, 0},
      {"cancellation after a failure", true, {Chain(0x01350016, 0xF90002)}, 0xE0000011},
      {"failure reason", false, {Failure(0xE0000022)}, 0xE0000022},
      {"second marker never processed", false, {Failure(0xE0000022), Failure(0xE0000033)}, 0xE0000022},
  };
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fixture;
    // Filled in once the replica exists. The script needs it only during Execute, which comes
    // later.
    Vum::Replica* running = nullptr;
    auto client = std::make_shared<ScriptedClient>(Id(1), [&](const std::shared_ptr<Runtime::ActivityListener>& l) {
      // Queued ahead of the cancels, so the failure is processed before the marker ends the run.
      if (c.failed_completion) l->OnCompletionResult(Id(1), *Factory().CreateError(Failure(0xE0000011)));
      for (const Common::Error& reason : c.cancels) running->Cancel(reason);
      // Comes after the cancels, so it stands behind the marker.
      l->OnStarted(Id(1));
    });
    Vum::Replica replica(COMMON_LINE_TAG(), WithClients(client), fixture.post_office, fixture.listener, Factory());
    running = &replica;
    const Common::Error outcome = replica.Execute(kAllFlags);
    EXPECT_EQ(outcome.GetCode(), c.outcome);
    // Nothing after the first marker reaches the listener.
    for (const std::string& operation : fixture.listener->Operations()) EXPECT_NE(operation, "OnStarted");
  }
}

// An error from listening leaves Execute as an exception and is not turned into an outcome. The
// replica's destructor must then return, although no completion ever came.
TEST(Replica, ThrowingListenLeavesAndDestructionReturns) {
  for (const bool first_throws : {true, false}) {
    SCOPED_TRACE(first_throws ? "the client throws" : "a further client throws");
    Fixture fixture;
    auto first = std::make_shared<ScriptedClient>(Id(1));
    auto second = std::make_shared<ScriptedClient>(Id(2));
    (first_throws ? first : second)->ThrowOnListen(Failure(0xE0000044));
    {
      Vum::Replica replica(COMMON_LINE_TAG(), WithClients(first, {second}), fixture.post_office, fixture.listener,
                           Factory());
      try {
        (void)replica.Execute(kAllFlags);
        ADD_FAILURE() << "Execute returned";
      } catch (const Common::Error& error) {
        EXPECT_THAT(error, HasCode(0xE0000044u));
      }
      // Only in this case had the first client been listened to before the error, so only here is
      // there a handle to give back.
      if (!first_throws) {
        EXPECT_TRUE(first->HandleReleased());
      }
    }
    EXPECT_TRUE(fixture.listener->Operations().empty());
  }
}

TEST(CompletionCountingHandler, QueuesOneSuccessMarkerAfterTheExpectedCompletion) {
  auto queue = std::make_shared<Vum::BlockingQueue>();
  RecordingListener target;
  // The processor is built but never run, so everything queued stays there for the test to take
  // out.
  Vum::EventProcessor processor(queue, target, 0, 0, 100, 3, nullptr, Factory(), nullptr);
  auto provider = std::make_shared<Vum::EventProvider>(queue, Factory());
  Vum::CompletionCountingHandler handler(provider, 3, queue, &processor);
  // Four completions against an expected three: the marker follows the third one directly, and the
  // fourth is queued behind it without a second marker.
  for (uint8_t n = 1; n <= 4; ++n) handler.OnCompleted(Id(n));
  std::vector<std::string> kinds;
  std::shared_ptr<Vum::ActivityEvent> event;
  while (queue->TryPop(event)) {
    kinds.push_back(dynamic_cast<Vum::FinishMarker*>(event.get()) != nullptr ? "marker" : "event");
  }
  EXPECT_THAT(kinds, ElementsAre("event", "event", "event", "marker", "event"));
}

// Clients notify from threads of their own while another thread cancels: the run ends once,
// nothing reaches the listener after Execute has returned, and threads notifying after the
// replica is gone are harmless.
TEST(ReplicaConcurrency, NotifyingClientsAndARacingCancel) {
  // Serves as the number of clients and as the count, so success requires a completion from each
  // of them.
  constexpr int kClients = 4;
  constexpr int kProgressNotices = 20;
  // The test ends after 300 rounds or two seconds, whichever comes first; a round already begun is
  // finished.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int round = 0; round < 300 && std::chrono::steady_clock::now() < deadline; ++round) {
    Fixture fixture;
    std::vector<std::thread> notifiers;
    // Guards the vector of threads, to which the clients' scripts add.
    std::mutex notifiers_lock;
    std::vector<std::shared_ptr<ScriptedClient>> clients;
    for (uint8_t n = 1; n <= kClients; ++n) {
      clients.push_back(std::make_shared<ScriptedClient>(Id(n), [&, n](const std::shared_ptr<Runtime::ActivityListener>& l) {
        std::lock_guard<std::mutex> hold(notifiers_lock);
        // Takes the listener by value, since the thread may go on notifying after the replica has
        // been destroyed.
        notifiers.emplace_back([l, n] {
          for (uint32_t i = 0; i < kProgressNotices; ++i) l->OnProgress(Id(n), *ReplicaTest::Progress(i, 100));
          NotifyCompletion(*l, Id(n));
        });
      }));
    }
    std::vector<std::shared_ptr<Runtime::ActivityClient>> further(clients.begin() + 1, clients.end());
    std::size_t delivered = 0;
    Common::Error outcome;
    {
      Vum::Replica replica(COMMON_LINE_TAG(), WithClients(clients[0], further, kClients), fixture.post_office,
                           fixture.listener, Factory());
      std::thread canceller([&] {
        // Moves the cancel by 0 to 49 microseconds from round to round, so that it meets different
        // stages of the run.
        std::this_thread::sleep_for(std::chrono::microseconds(round % 50));
        replica.Cancel(Failure(0xE0000055));
      });
      outcome = replica.Execute(kAllFlags);
      // Taken as soon as Execute is back, while notifiers may still be at work; the comparison
      // below shows whether anything was delivered after that.
      delivered = fixture.listener->Calls().size();
      // Joined inside the block, because the thread uses the replica.
      canceller.join();
    }
    // Joined only after the replica is gone, so that late notifications really meet a destroyed
    // one.
    for (std::thread& notifier : notifiers) notifier.join();
    EXPECT_EQ(fixture.listener->Calls().size(), delivered);
    const std::vector<std::string> operations = fixture.listener->Operations();
    const auto completions = std::count(operations.begin(), operations.end(), "OnCompleted");
    // The cancel carries a real failure, so a success can only come from the count.
    if (outcome.IsSuccess()) {
      // Ended by the count: every completion came first, the last one just before the end.
      EXPECT_EQ(completions, kClients);
      ASSERT_FALSE(operations.empty());
      EXPECT_EQ(operations.back(), "OnCompleted");
    } else {
      // A cancelled run may have delivered some completions, but never more than one for each
      // client.
      EXPECT_THAT(outcome, HasCode(0xE0000055u));
      EXPECT_LE(completions, kClients);
    }
    // Stops at the first failing round, so the same failure is not reported hundreds of times.
    if (HasFailure()) break;
  }
}

}  // namespace
