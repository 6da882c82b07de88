// Posting asynchronous work through job controls and chaining steps on the async service
// stand-in in manual mode (one thread), against Boost.Asio posting and running handlers.
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "bench/async_peer.h"
#include "bench/bench_registry.h"
#include "bench/heap_in_use.h"
#include "bench/malloc_count.h"
#include "enterprise/common/async/action_sequence.h"
#include "enterprise/common/async/job_control.h"
#include "enterprise/common/async/service.h"
#include "enterprise/common/async/step_control.h"
#include "platform/async_service_control.h"

namespace {

// C allocator calls per job of the timed loop, beside the units the registry reports.
class MallocsPerJob {
 public:
  explicit MallocsPerJob(benchmark::State& state) : state_(state), before_(Bench::MallocCount()) {}
  void Report(size_t jobs) {
    const double runs = static_cast<double>(state_.iterations()) * static_cast<double>(jobs);
    if (runs > 0) state_.counters["mallocs_per_unit"] = static_cast<double>(Bench::MallocCount() - before_) / runs;
  }

 private:
  benchmark::State& state_;
  const uint64_t before_;
};

// Puts the stand-in in manual mode for one benchmark run.
class ManualService {
 public:
  ManualService() : service_(Async::GetServiceInstance()) {
    PlatformStandin::ConfigureAsyncService(PlatformStandin::AsyncServiceMode::kManual);
  }
  ~ManualService() { PlatformStandin::ConfigureAsyncService(PlatformStandin::AsyncServiceMode::kThreaded); }
  Async::Service& Get() { return *service_; }

 private:
  Async::Service* service_;
};

// An action that posts itself as the work; the work succeeds.
class PostingAction final : public Async::Action, public Async::Work {
 public:
  explicit PostingAction(Async::Service& service) : service_(service) {}
  std::shared_ptr<Async::Job> Perform(Async::ActionHandler& handler) override { return service_.Execute(*this, handler); }
  Common::Error Run() override { return Common::Error(); }
  void Interrupt() override {}

 private:
  Async::Service& service_;
};

class Counter final : public Async::ActionHandler {
 public:
  void Completed(const Common::Error& result) override { count += result.IsSuccess() ? 1 : 0; }
  size_t count = 0;
};

// One job: its control and its posting action.
struct PostJob {
  PostJob() : action(*Async::GetServiceInstance()) {}
  Async::JobControl control;
  PostingAction action;
};

// The jobs are one array, as a caller keeps its jobs; each posts its work.
std::unique_ptr<PostJob[]> PostAll(size_t jobs, Counter& counter) {
  auto posted = std::make_unique<PostJob[]>(jobs);
  for (size_t i = 0; i < jobs; ++i) posted[i].control.Perform(posted[i].action, counter, nullptr);
  return posted;
}

// The timed rounds' array: its memory is kept from round to round and each round makes and
// destroys its jobs in it. A fresh array of a million jobs (96 MB) would be mapped anew by the
// C allocator each round, and the kernel's first touch of its pages would be half the round.
// Its pages are touched once before the rounds, untimed.
class PostRounds {
 public:
  explicit PostRounds(size_t jobs) : jobs_(jobs), memory_(std::allocator<PostJob>().allocate(jobs)) {
    std::memset(static_cast<void*>(memory_), 0, jobs * sizeof(PostJob));
  }
  ~PostRounds() { std::allocator<PostJob>().deallocate(memory_, jobs_); }
  PostRounds(const PostRounds&) = delete;
  PostRounds& operator=(const PostRounds&) = delete;
  void Post(Counter& counter) {
    for (size_t i = 0; i < jobs_; ++i) {
      PostJob* const job = std::construct_at(memory_ + i);
      job->control.Perform(job->action, counter, nullptr);
    }
  }
  void Destroy() { std::destroy_n(memory_, jobs_); }

 private:
  const size_t jobs_;
  PostJob* const memory_;
};

// Heap bytes per pending job, measured on a thread of its own after the stand-in gave its
// idle slabs back to the heap. The stand-in's only cache is those idle slabs: whole 8 KiB
// slabs (337 posted works each) whose works are done and whose jobs were dropped, up to 4,096
// of them, shared by every thread. With it emptied nothing kept warm serves the jobs: their
// slabs are new, and the fresh thread's C allocator cache holds nothing yet. What is counted:
// the caller's job control and action (96 bytes) and the stand-in's share of a slab (24 bytes
// an item, and the slab's header). The peer is measured on a fresh thread too.
double OurBytesPerPendingJob(size_t jobs) {
  double bytes = 0;
  std::thread([&] {
    PlatformStandin::ReleaseIdleAsyncSlabs();
    Counter counter;
    const size_t before = Bench::HeapInUse();
    std::unique_ptr<PostJob[]> posted = PostAll(jobs, counter);
    const size_t after = Bench::HeapInUse();
    PlatformStandin::RunAsyncUntilIdle();
    bytes = static_cast<double>(after - before) / static_cast<double>(jobs);
  }).join();
  return bytes;
}

[[maybe_unused]] const bool kPost = Bench::RegisterCase(
    "AsyncPost", std::vector<size_t>{1000, 10000, 100000, 1000000},
    {
        {"module",
         [](benchmark::State& state, size_t jobs) {
           ManualService service;
           PostRounds rounds(jobs);
           MallocsPerJob mallocs(state);
           for (auto _ : state) {
             Counter counter;
             rounds.Post(counter);
             PlatformStandin::RunAsyncUntilIdle();
             rounds.Destroy();
             if (counter.count != jobs) state.SkipWithError("a job did not complete");
           }
           mallocs.Report(jobs);
           state.counters["bytes_per_unit"] = OurBytesPerPendingJob(jobs);
         }},
        {"asio",
         [](benchmark::State& state, size_t jobs) {
           MallocsPerJob mallocs(state);
           for (auto _ : state) {
             if (Bench::AsyncPeer::PostAndRun(jobs) != jobs) state.SkipWithError("a handler did not run");
           }
           mallocs.Report(jobs);
           double bytes = 0;
           std::thread([&] { bytes = Bench::AsyncPeer::BytesPerPendingJob(jobs); }).join();
           state.counters["bytes_per_unit"] = bytes;
         }},
    });

void AsioChain(benchmark::State& state, size_t steps) {
  MallocsPerJob mallocs(state);
  for (auto _ : state) {
    if (Bench::AsyncPeer::Chain(steps) != steps) state.SkipWithError("the chain broke");
  }
  mallocs.Report(steps);
}

[[maybe_unused]] const bool kSequence = Bench::RegisterCase(
    "AsyncChainSequence", std::vector<size_t>{10000},
    {
        {"module",
         [](benchmark::State& state, size_t steps) {
           ManualService service;
           auto step = std::make_shared<PostingAction>(service.Get());
           Async::ActionSequence sequence;
           for (size_t i = 0; i < steps; ++i) sequence.Execute(step);
           MallocsPerJob mallocs(state);
           for (auto _ : state) {
             Counter done;
             std::shared_ptr<Async::Job> job = sequence.Perform(done);
             if (PlatformStandin::RunAsyncUntilIdle() != steps || done.count != 1) state.SkipWithError("broken");
           }
           mallocs.Report(steps);
         }},
        {"asio", &AsioChain},
    });

// Starts the next step from each completion until `steps` have run.
class NextStep final : public Async::StepHandler {
 public:
  NextStep(Async::StepControl& control, Async::Action& step, size_t steps)
      : control_(control), step_(step), steps_(steps) {}
  Common::Error Handle(const Common::Error& /*previous*/) override {
    if (++done_ < steps_) control_.PerformStep(step_, this);
    return Common::Error();
  }
  bool AcceptsFailure() const override { return false; }

 private:
  Async::StepControl& control_;
  Async::Action& step_;
  const size_t steps_;
  size_t done_ = 0;
};

[[maybe_unused]] const bool kSteps = Bench::RegisterCase(
    "AsyncChainSteps", std::vector<size_t>{10000},
    {
        {"module",
         [](benchmark::State& state, size_t steps) {
           ManualService service;
           PostingAction step(service.Get());
           MallocsPerJob mallocs(state);
           for (auto _ : state) {
             auto control = std::make_shared<Async::StepControl>();
             Counter done;
             NextStep next(*control, step, steps);
             control->Setup(&done, nullptr, nullptr);
             control->PerformStep(step, &next);
             if (PlatformStandin::RunAsyncUntilIdle() != steps || done.count != 1) state.SkipWithError("broken");
           }
           mallocs.Report(steps);
         }},
        {"asio", &AsioChain},
    });

}  // namespace
