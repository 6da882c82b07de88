/*
 * Checks the queue that carries activity events from producer threads to a reader: order,
 * blocking, ownership and behaviour under contention. Events enter through Push, which takes them
 * over, and leave through Read, which waits for one, or TryPop, which returns false on an empty
 * queue. TaggedEvent counts its live instances in a counter owned by the test, so a lost or leaked
 * event shows up as a wrong count. That counter is declared before the queue and so outlives the
 * events left in it.
 */
#include "enterprise/common/vum/replica/blocking_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "enterprise/common/runtime/activity_listener.h"

namespace {

// Carries who pushed it and its place in that producer's sequence.
class TaggedEvent final : public Vum::ActivityEvent {
 public:
  TaggedEvent(int producer, int sequence, std::atomic<int>* alive)
      : producer(producer), sequence(sequence), alive_(alive) {
    ++*alive_;
  }
  ~TaggedEvent() override { --*alive_; }
  void Deliver(Runtime::ActivityListener&) override {}
  const int producer;
  const int sequence;

 private:
  std::atomic<int>* alive_;
};

// Push must empty the caller's pointer, which shows that ownership has moved into the queue.
void PushTagged(Vum::EventConsumer& consumer, int producer, int sequence, std::atomic<int>* alive) {
  std::unique_ptr<Vum::ActivityEvent> event = std::make_unique<TaggedEvent>(producer, sequence, alive);
  consumer.Push(event);
  EXPECT_EQ(event, nullptr);
}

TEST(BlockingQueue, FirstInFirstOut) {
  std::atomic<int> alive{0};
  Vum::BlockingQueue queue;
  std::shared_ptr<Vum::ActivityEvent> out;
  EXPECT_FALSE(queue.TryPop(out));
  for (int i = 0; i < 3; ++i) PushTagged(queue, 0, i, &alive);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(queue.Read(out).IsSuccess());
    EXPECT_EQ(static_cast<TaggedEvent&>(*out).sequence, i);
  }
  EXPECT_FALSE(queue.TryPop(out));
}

// Two events are pushed and never read; destroying the queue must bring the count from 2 back to
// 0.
TEST(BlockingQueue, LeftEventsDieWithTheQueue) {
  std::atomic<int> alive{0};
  {
    Vum::BlockingQueue queue;
    PushTagged(queue, 0, 0, &alive);
    PushTagged(queue, 0, 1, &alive);
    EXPECT_EQ(alive.load(), 2);
  }
  EXPECT_EQ(alive.load(), 0);
}

TEST(BlockingQueue, ReadWaitsForAPush) {
  std::atomic<int> alive{0};
  Vum::BlockingQueue queue;
  std::atomic<bool> got{false};
  std::thread reader([&] {
    std::shared_ptr<Vum::ActivityEvent> out;
    (void)queue.Read(out);
    got = out != nullptr;
  });
  // Gives the reader time to enter Read. The check after it cannot fail on a slow machine, because
  // nothing has been pushed yet; only a Read that returns an event too early would trip it.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(got.load());
  PushTagged(queue, 0, 0, &alive);
  reader.join();
  EXPECT_TRUE(got.load());
}

// Producers push from their threads while one reader takes; every event arrives once, and
// each producer's events in its order.
TEST(BlockingQueueConcurrency, EachEventOnceInProducerOrder) {
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 500;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int rounds = 0;
  // Runs at least once, then repeats until 2 seconds or 50 rounds are over; a round moves 4 * 500
  // = 2000 events.
  do {
    std::atomic<int> alive{0};
    Vum::BlockingQueue queue;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
      // p is copied because the loop variable changes while the threads run. The queue and the
      // counter are taken by reference, which holds since the producers are joined before the
      // round's scope ends.
      producers.emplace_back([&, p] {
        for (int i = 0; i < kPerProducer; ++i) PushTagged(queue, p, i, &alive);
      });
    }
    // next[p] is the sequence number expected from producer p. Events of different producers may
    // interleave freely.
    std::vector<int> next(kProducers, 0);
    int out_of_order = 0;
    for (int taken = 0; taken < kProducers * kPerProducer; ++taken) {
      std::shared_ptr<Vum::ActivityEvent> out;
      // Stays an EXPECT: an ASSERT would leave the test with joinable producer threads and
      // terminate the process.
      EXPECT_TRUE(queue.Read(out).IsSuccess());
      const auto* tagged = dynamic_cast<const TaggedEvent*>(out.get());
      // A mismatch does not advance next, so after one lost event the producer's later ones count
      // as out of order too.
      if (tagged == nullptr || tagged->sequence != next[tagged->producer]) {
        ++out_of_order;
        continue;
      }
      ++next[tagged->producer];
    }
    for (std::thread& producer : producers) producer.join();
    EXPECT_EQ(out_of_order, 0);
    EXPECT_EQ(next, std::vector<int>(kProducers, kPerProducer));
    std::shared_ptr<Vum::ActivityEvent> extra;
    EXPECT_FALSE(queue.TryPop(extra));
    // Holds because out lives for one pass of the loop and releases its event there.
    EXPECT_EQ(alive.load(), 0);
    ++rounds;
  } while (std::chrono::steady_clock::now() < deadline && rounds < 50);
}

}  // namespace
