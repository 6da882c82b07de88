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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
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

// Blocks of one size kept per thread for reuse, as a host's job allocator keeps them: a block
// freed on a thread serves that thread's next allocation of the size; past kCachedBlocks they go
// back to the heap. No lock and no atomic on either path.
constexpr size_t kCachedBlocks = 1024;

struct FreeBlock {
  FreeBlock* next;
};

// Trivially destructible, so it stays usable while the thread's other destructors run.
struct ThreadBlocks {
  FreeBlock* head;
  size_t count;
  bool closed;  // the thread is exiting: blocks go straight back to the heap
};

// Returns a thread's cached blocks to the heap when the thread exits.
template <size_t Size>
struct ThreadBlocksCloser {
  ThreadBlocks* blocks;
  ~ThreadBlocksCloser() {
    blocks->closed = true;
    while (FreeBlock* block = blocks->head) {
      blocks->head = block->next;
      ::operator delete(block);
    }
    blocks->count = 0;
  }
};

template <size_t Size>
struct BlockCache {
  static_assert(Size >= sizeof(FreeBlock));
  static inline thread_local ThreadBlocks t_blocks{};

  static void* Allocate() {
    if (FreeBlock* block = t_blocks.head) {
      t_blocks.head = block->next;
      --t_blocks.count;
      return block;
    }
    return ::operator new(Size);
  }
  static void Deallocate(void* pointer) {
    if (t_blocks.closed || t_blocks.count >= kCachedBlocks) {
      ::operator delete(pointer);
      return;
    }
    if (t_blocks.count == 0) {
      // Registers the thread's closer on first use.
      static thread_local ThreadBlocksCloser<Size> closer{&t_blocks};
      (void)closer;
    }
    auto* block = static_cast<FreeBlock*>(pointer);
    block->next = t_blocks.head;
    t_blocks.head = block;
    ++t_blocks.count;
  }
};

// The allocator of queue items: one block per item (the shared pointer's count and the item
// together), from the calling thread's cache.
template <typename T>
struct ItemAllocator {
  using value_type = T;
  ItemAllocator() = default;
  template <typename U>
  ItemAllocator(const ItemAllocator<U>& /*other*/) {}
  T* allocate(size_t n) {
    if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
    return static_cast<T*>(BlockCache<sizeof(T)>::Allocate());
  }
  void deallocate(T* pointer, size_t n) {
    if (n != 1) {
      ::operator delete(pointer);
      return;
    }
    BlockCache<sizeof(T)>::Deallocate(pointer);
  }
  template <typename U>
  bool operator==(const ItemAllocator<U>& /*other*/) const {
    return true;
  }
};

// A pending tick, keyed by its end in the timer map.
struct TickItem {
  Async::ActionHandler* handler = nullptr;
  bool pending = true;
};

class ServiceStandin;
class ExecuteJob;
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
  void CancelWork(ExecuteJob& item);
  void CancelTick(const std::shared_ptr<TickItem>& item);

  void Configure(AsyncServiceMode mode, size_t workers);
  // Manual mode: runs up to `limit` queued works on the calling thread; the count.
  size_t RunQueued(size_t limit);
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
  // Takes the oldest queued item out of the queue with its work and handler; false when none
  // is queued. Items cancelled while queued are dropped on the way.
  bool TakeLocked(Async::Work*& work, Async::ActionHandler*& handler, std::shared_ptr<ExecuteJob>& item);
  bool IdleLocked() const { return queued_ == 0 && running_ == 0 && ticks_.empty() && firing_ == 0; }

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
  // The FIFO of posted items: each item holds the next, the last is `tail_`. Cancelled items
  // stay linked until they reach the head; `queued_` counts the others.
  std::shared_ptr<ExecuteJob> head_;
  ExecuteJob* tail_ = nullptr;
  size_t queued_ = 0;
  size_t running_ = 0;
  std::multimap<uint64_t, std::shared_ptr<TickItem>> ticks_;  // by end, in microseconds
  size_t firing_ = 0;
  uint64_t virtual_now_ = 0;  // milliseconds
  AsyncServiceCounts counts_;
};

// A posted work: the queue's item and the job returned for it, one block.
class ExecuteJob final : public Async::Job {
 public:
  ExecuteJob(Async::Work& work, Async::ActionHandler& handler) : work_(&work), handler_(&handler) {}
  Async::WorkDescription Describe() const override { return StandinDescription(u"Stand-in work"); }
  // Numbered when first asked.
  uint64_t GetId() const override {
    uint64_t id = id_.load(std::memory_order_acquire);
    if (id != 0) return id;
    const uint64_t fresh = ++g_last_job_id;
    return id_.compare_exchange_strong(id, fresh, std::memory_order_acq_rel) ? fresh : id;
  }
  void Cancel() override { Instance().CancelWork(*this); }

 private:
  friend class ServiceStandin;
  // Guarded by the service's lock. `work_` is null once the item was taken or cancelled.
  Async::Work* work_;
  Async::ActionHandler* handler_;
  std::shared_ptr<ExecuteJob> next_;
  mutable std::atomic<uint64_t> id_{0};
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
  std::shared_ptr<ExecuteJob> item = std::allocate_shared<ExecuteJob>(ItemAllocator<ExecuteJob>(), work, handler);
  std::lock_guard<std::mutex> lock(mutex_);
  ExecuteJob* const last = tail_;
  tail_ = item.get();
  (last != nullptr ? last->next_ : head_) = item;
  ++queued_;
  ++counts_.works_queued;
  if (mode_ == AsyncServiceMode::kThreaded) {
    StartThreadsLocked();
    work_ready_.notify_one();
  }
  return item;
}

bool ServiceStandin::TakeLocked(Async::Work*& work, Async::ActionHandler*& handler,
                                std::shared_ptr<ExecuteJob>& item) {
  while (head_) {
    item = std::move(head_);
    head_ = std::move(item->next_);
    if (!head_) tail_ = nullptr;
    work = std::exchange(item->work_, nullptr);
    if (work == nullptr) continue;  // cancelled while queued
    handler = item->handler_;
    --queued_;
    return true;
  }
  return false;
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

void ServiceStandin::CancelWork(ExecuteJob& item) {
  Async::ActionHandler* handler = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (item.work_ == nullptr) return;
    // Left linked: the queue drops it when it reaches the head.
    item.work_ = nullptr;
    handler = item.handler_;
    --queued_;
    ++counts_.works_cancelled;
    ++running_;  // idle waiters wait for the report below
  }
  Bridge().ReportCancelled(*handler);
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
    work_ready_.wait(lock, [this] { return stopping_ || queued_ != 0; });
    if (stopping_) return;
    Async::Work* work = nullptr;
    Async::ActionHandler* handler = nullptr;
    std::shared_ptr<ExecuteJob> item;
    if (!TakeLocked(work, handler, item)) continue;
    ++running_;
    lock.unlock();
    item.reset();
    Bridge().RunWork(*work, *handler);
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
  if (queued_ != 0 || !ticks_.empty()) {
    std::fputs("async service stand-in: reconfigured while works or ticks are pending\n", stderr);
    std::abort();
  }
  mode_ = mode;
  worker_count_ = std::max<size_t>(workers, 1);
  virtual_now_ = 0;
}

size_t ServiceStandin::RunQueued(size_t limit) {
  size_t count = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  while (count < limit) {
    Async::Work* work = nullptr;
    Async::ActionHandler* handler = nullptr;
    std::shared_ptr<ExecuteJob> item;
    if (!TakeLocked(work, handler, item)) break;
    ++running_;
    lock.unlock();
    item.reset();
    Bridge().RunWork(*work, *handler);
    // The next item is taken under the same lock.
    lock.lock();
    ++counts_.works_run;
    --running_;
    ++count;
  }
  return count;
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
bool RunAsyncWork() { return Instance().RunQueued(1) != 0; }
size_t RunAsyncUntilIdle() { return Instance().RunQueued(SIZE_MAX); }
void AdvanceAsyncClock(uint32_t milliseconds) { Instance().Advance(milliseconds); }
void WaitAsyncIdle() { Instance().WaitIdle(); }
AsyncServiceCounts GetAsyncServiceCounts() { return Instance().Counts(); }
void ResetAsyncServiceCounts() { Instance().ResetCounts(); }

std::shared_ptr<Async::Environment> MakeLabelledEnvironment(const std::string& label) {
  return std::make_shared<Labelled>(label);
}

std::string CurrentEnvironmentLabel() { return t_current ? t_current->label() : std::string(); }

}  // namespace PlatformStandin
