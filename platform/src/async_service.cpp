// Stand-in async service: a FIFO of works run by worker threads (or by the test, in manual
// mode), one-shot ticks on a timer thread or a virtual clock, per-thread environments and a
// per-thread callback storage of its own.
//
// It never touches a Common::Error: results pass through the error bridge the module attached.
#include "platform/async_service.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/async_service_control.h"

namespace {

using PlatformStandin::AsyncServiceCounts;
using PlatformStandin::AsyncServiceMode;

std::atomic<uint64_t> g_last_job_id{0};

Async::WorkDescription StandinDescription(const char16_t* text) {
  return Async::WorkDescription(text, Common::ErrorLocation{0, __FILE__, "Describe", 0});
}

// A queued work; `queued` is cleared when a worker takes it or a cancel removes it.
struct WorkItem {
  Async::Work* work = nullptr;
  Async::ActionHandler* handler = nullptr;
  bool queued = true;
};

// A pending tick, keyed by its end in the timer map.
struct TickItem {
  Async::ActionHandler* handler = nullptr;
  bool pending = true;
};

class ServiceStandin;
ServiceStandin& Instance();

class Labelled final : public Async::Environment, public std::enable_shared_from_this<Labelled> {
 public:
  explicit Labelled(std::string label) : label_(std::move(label)) {}
  void Enter() override;
  void Leave() override;
  void Resume() override;
  const std::string& label() const { return label_; }

 private:
  std::string label_;
};

// The calling thread's current environment (null: its own) and what each Enter replaced.
thread_local std::shared_ptr<Labelled> t_current;
thread_local std::vector<std::shared_ptr<Labelled>> t_entered_over;
thread_local std::shared_ptr<Labelled> t_own;

void Labelled::Enter() {
  t_entered_over.push_back(t_current);
  t_current = shared_from_this();
}

void Labelled::Leave() {
  // A null current is the thread's own environment (a Resume of it leaves null).
  Labelled* const current = t_current ? t_current.get() : t_own.get();
  if (current != this || t_entered_over.empty()) {
    std::fputs("async service stand-in: Leave of an environment that is not current\n", stderr);
    return;
  }
  t_current = std::move(t_entered_over.back());
  t_entered_over.pop_back();
}

void Labelled::Resume() {
  // The thread's own environment is current when nothing else is.
  t_current = t_own.get() == this ? nullptr : shared_from_this();
}

class Provider final : public Async::EnvironmentProvider {
 public:
  std::shared_ptr<Async::Environment> GetCurrentEnvironment() override {
    if (t_current) return t_current;
    if (!t_own) t_own = std::make_shared<Labelled>("");
    return t_own;
  }
};

thread_local Async::SynchronizationCallback* t_top_callback = nullptr;

class CallbackStorage final : public Async::SynchronizationCallbackStorage {
 public:
  Async::SynchronizationCallback* Top() override { return t_top_callback; }
  void Push(Async::SynchronizationCallback* callback) override {
    callback->SetNext(t_top_callback);
    t_top_callback = callback;
  }
  Async::SynchronizationCallback* Pop() override {
    Async::SynchronizationCallback* top = t_top_callback;
    if (top != nullptr) t_top_callback = top->GetNext();
    return top;
  }
  void Run(Async::Job* job) override {
    for (Async::SynchronizationCallback* cb = t_top_callback; cb != nullptr; cb = cb->GetNext()) {
      if (cb->Synchronize(job)) return;
    }
  }
};

class ServiceStandin final : public Async::Service, public Async::TimerSource {
 public:
  std::shared_ptr<Async::Job> Execute(Async::Work& work, Async::ActionHandler& handler) override;
  Async::EnvironmentProvider& GetEnvironmentProvider() override { return provider_; }
  Async::SynchronizationCallbackStorage& GetCallbackStorage() override { return storage_; }
  Async::TimerSource& GetTimerSource() override { return *this; }
  void AttachErrorBridge(Async::ErrorBridge* bridge) override { bridge_.store(bridge, std::memory_order_release); }
  std::shared_ptr<Async::Metronome> CreateMetronome(uint32_t milliseconds) override;

  std::shared_ptr<Async::Job> StartTick(uint32_t milliseconds, Async::ActionHandler& handler);
  void CancelWork(const std::shared_ptr<WorkItem>& item);
  void CancelTick(const std::shared_ptr<TickItem>& item);

  void Configure(AsyncServiceMode mode, size_t workers);
  bool RunOne();
  void Advance(uint32_t milliseconds);
  void WaitIdle();
  AsyncServiceCounts Counts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_;
  }
  void ResetCounts() {
    std::lock_guard<std::mutex> lock(mutex_);
    counts_ = AsyncServiceCounts();
  }

 private:
  Async::ErrorBridge& Bridge() {
    Async::ErrorBridge* bridge = bridge_.load(std::memory_order_acquire);
    if (bridge == nullptr) {
      std::fputs("async service stand-in: no error bridge attached\n", stderr);
      std::abort();
    }
    return *bridge;
  }
  uint64_t NowLocked() const;
  void StartThreadsLocked();
  void StopThreads();
  void WorkerLoop();
  void TimerLoop();
  bool IdleLocked() const { return works_.empty() && running_ == 0 && ticks_.empty() && firing_ == 0; }

  Provider provider_;
  CallbackStorage storage_;
  std::atomic<Async::ErrorBridge*> bridge_{nullptr};

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable timer_changed_;
  std::condition_variable idle_;
  AsyncServiceMode mode_ = AsyncServiceMode::kThreaded;
  size_t worker_count_ = 2;
  bool threads_started_ = false;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  std::deque<std::shared_ptr<WorkItem>> works_;
  size_t running_ = 0;
  std::multimap<uint64_t, std::shared_ptr<TickItem>> ticks_;  // by end, in microseconds
  size_t firing_ = 0;
  uint64_t virtual_now_ = 0;  // milliseconds
  AsyncServiceCounts counts_;
};

class ExecuteJob final : public Async::Job {
 public:
  explicit ExecuteJob(std::shared_ptr<WorkItem> item) : item_(std::move(item)) {}
  Async::WorkDescription Describe() const override { return StandinDescription(u"Stand-in work"); }
  uint64_t GetId() const override { return id_; }
  void Cancel() override { Instance().CancelWork(item_); }

 private:
  const uint64_t id_ = ++g_last_job_id;
  std::shared_ptr<WorkItem> item_;
};

class TickJob final : public Async::Job {
 public:
  explicit TickJob(std::shared_ptr<TickItem> item) : item_(std::move(item)) {}
  Async::WorkDescription Describe() const override { return StandinDescription(u"Stand-in tick"); }
  uint64_t GetId() const override { return id_; }
  void Cancel() override { Instance().CancelTick(item_); }

 private:
  const uint64_t id_ = ++g_last_job_id;
  std::shared_ptr<TickItem> item_;
};

class MetronomeStandin final : public Async::Metronome {
 public:
  explicit MetronomeStandin(uint32_t milliseconds) : milliseconds_(milliseconds) {}
  std::shared_ptr<Async::Job> Tick(Async::ActionHandler& handler) override {
    return Instance().StartTick(milliseconds_, handler);
  }

 private:
  const uint32_t milliseconds_;
};

uint64_t ServiceStandin::NowLocked() const {
  if (mode_ == AsyncServiceMode::kManual) return virtual_now_ * 1000;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

std::shared_ptr<Async::Job> ServiceStandin::Execute(Async::Work& work, Async::ActionHandler& handler) {
  auto item = std::make_shared<WorkItem>();
  item->work = &work;
  item->handler = &handler;
  auto job = std::make_shared<ExecuteJob>(item);
  std::lock_guard<std::mutex> lock(mutex_);
  works_.push_back(std::move(item));
  ++counts_.works_queued;
  if (mode_ == AsyncServiceMode::kThreaded) {
    StartThreadsLocked();
    work_ready_.notify_one();
  }
  return job;
}

std::shared_ptr<Async::Metronome> ServiceStandin::CreateMetronome(uint32_t milliseconds) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_.metronomes;
  }
  return std::make_shared<MetronomeStandin>(milliseconds);
}

std::shared_ptr<Async::Job> ServiceStandin::StartTick(uint32_t milliseconds, Async::ActionHandler& handler) {
  auto item = std::make_shared<TickItem>();
  item->handler = &handler;
  auto job = std::make_shared<TickJob>(item);
  std::lock_guard<std::mutex> lock(mutex_);
  ticks_.emplace(NowLocked() + uint64_t{milliseconds} * 1000, std::move(item));
  ++counts_.ticks_started;
  if (mode_ == AsyncServiceMode::kThreaded) {
    StartThreadsLocked();
    timer_changed_.notify_all();
  }
  return job;
}

void ServiceStandin::CancelWork(const std::shared_ptr<WorkItem>& item) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!item->queued) return;
    item->queued = false;
    works_.erase(std::find(works_.begin(), works_.end(), item));
    ++counts_.works_cancelled;
    ++running_;  // idle waiters wait for the report below
  }
  Bridge().ReportCancelled(*item->handler);
  std::lock_guard<std::mutex> lock(mutex_);
  --running_;
  if (IdleLocked()) idle_.notify_all();
}

void ServiceStandin::CancelTick(const std::shared_ptr<TickItem>& item) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!item->pending) return;
    item->pending = false;
    for (auto it = ticks_.begin(); it != ticks_.end(); ++it) {
      if (it->second == item) {
        ticks_.erase(it);
        break;
      }
    }
    ++counts_.ticks_cancelled;
    ++firing_;
  }
  Bridge().ReportCancelled(*item->handler);
  std::lock_guard<std::mutex> lock(mutex_);
  --firing_;
  if (IdleLocked()) idle_.notify_all();
}

void ServiceStandin::StartThreadsLocked() {
  if (threads_started_) return;
  threads_started_ = true;
  stopping_ = false;
  for (size_t i = 0; i < worker_count_; ++i) threads_.emplace_back([this] { WorkerLoop(); });
  threads_.emplace_back([this] { TimerLoop(); });
}

void ServiceStandin::StopThreads() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    threads.swap(threads_);
    work_ready_.notify_all();
    timer_changed_.notify_all();
  }
  for (std::thread& thread : threads) thread.join();
  std::lock_guard<std::mutex> lock(mutex_);
  threads_started_ = false;
  stopping_ = false;
}

void ServiceStandin::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [this] { return stopping_ || !works_.empty(); });
    if (stopping_) return;
    std::shared_ptr<WorkItem> item = std::move(works_.front());
    works_.pop_front();
    item->queued = false;
    ++running_;
    lock.unlock();
    Bridge().RunWork(*item->work, *item->handler);
    item.reset();
    lock.lock();
    ++counts_.works_run;
    --running_;
    if (IdleLocked()) idle_.notify_all();
  }
}

void ServiceStandin::TimerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stopping_) return;
    if (ticks_.empty()) {
      timer_changed_.wait(lock);
      continue;
    }
    const uint64_t now = NowLocked();
    auto first = ticks_.begin();
    if (first->first > now) {
      timer_changed_.wait_for(lock, std::chrono::microseconds(first->first - now));
      continue;
    }
    std::shared_ptr<TickItem> item = std::move(first->second);
    ticks_.erase(first);
    item->pending = false;
    ++firing_;
    lock.unlock();
    Bridge().ReportSuccess(*item->handler);
    lock.lock();
    ++counts_.ticks_fired;
    --firing_;
    if (IdleLocked()) idle_.notify_all();
  }
}

void ServiceStandin::Configure(AsyncServiceMode mode, size_t workers) {
  StopThreads();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!works_.empty() || !ticks_.empty()) {
    std::fputs("async service stand-in: reconfigured while works or ticks are pending\n", stderr);
    std::abort();
  }
  mode_ = mode;
  worker_count_ = std::max<size_t>(workers, 1);
  virtual_now_ = 0;
}

bool ServiceStandin::RunOne() {
  std::shared_ptr<WorkItem> item;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (works_.empty()) return false;
    item = std::move(works_.front());
    works_.pop_front();
    item->queued = false;
    ++running_;
  }
  Bridge().RunWork(*item->work, *item->handler);
  std::lock_guard<std::mutex> lock(mutex_);
  ++counts_.works_run;
  --running_;
  return true;
}

void ServiceStandin::Advance(uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  const uint64_t end = virtual_now_ + milliseconds;
  while (!ticks_.empty() && ticks_.begin()->first <= end * 1000) {
    auto first = ticks_.begin();
    virtual_now_ = first->first / 1000;
    std::shared_ptr<TickItem> item = std::move(first->second);
    ticks_.erase(first);
    item->pending = false;
    ++firing_;
    lock.unlock();
    Bridge().ReportSuccess(*item->handler);
    lock.lock();
    ++counts_.ticks_fired;
    --firing_;
  }
  virtual_now_ = end;
}

void ServiceStandin::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return IdleLocked(); });
}

// Never destroyed: threads may still use it while the process exits.
ServiceStandin& Instance() {
  static ServiceStandin* const instance = new ServiceStandin();
  return *instance;
}

std::atomic<bool> g_available{true};

}  // namespace

void GetAsyncService(Async::Service** slot) {
  if (slot == nullptr) return;
  *slot = g_available.load(std::memory_order_acquire) ? &Instance() : nullptr;
}

namespace PlatformStandin {

void ConfigureAsyncService(AsyncServiceMode mode, size_t workers) { Instance().Configure(mode, workers); }
void SetAsyncServiceAvailable(bool available) { g_available.store(available, std::memory_order_release); }
bool RunAsyncWork() { return Instance().RunOne(); }
size_t RunAsyncUntilIdle() {
  size_t count = 0;
  while (Instance().RunOne()) ++count;
  return count;
}
void AdvanceAsyncClock(uint32_t milliseconds) { Instance().Advance(milliseconds); }
void WaitAsyncIdle() { Instance().WaitIdle(); }
AsyncServiceCounts GetAsyncServiceCounts() { return Instance().Counts(); }
void ResetAsyncServiceCounts() { Instance().ResetCounts(); }

std::shared_ptr<Async::Environment> MakeLabelledEnvironment(const std::string& label) {
  return std::make_shared<Labelled>(label);
}

std::string CurrentEnvironmentLabel() { return t_current ? t_current->label() : std::string(); }

}  // namespace PlatformStandin
