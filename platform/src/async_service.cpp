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
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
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

// Posted items live in slabs of kSlabBytes, aligned to their size so that an item finds its
// slab by its address. A slab carries its own shared count (the control block of the shared
// pointers the service hands out for its items lives inside it), so an item costs its three
// words and nothing else: no allocator call, no count of its own. The queue holds a slab
// until every item of it was taken; the jobs returned for its items hold it until they are
// dropped. A slab whose last holder lets go goes to the service's idle slabs, which serve the
// next slab whatever thread posts; past kIdleSlabs they go back to the heap.
// Slabs of 8 KiB keep the free room of the slab being filled small beside a thousand pending
// works; the idle slabs hold at most 32 MiB.
constexpr size_t kSlabBytes = 8192;
constexpr size_t kIdleSlabs = 4096;
// Room for the shared count's block (a pointer, a deleter and an allocator, all small).
constexpr size_t kCountBytes = 48;

class ExecuteJob;
struct Slab;

// Idle slabs, from any thread.
class IdleSlabs {
 public:
  void* Take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (FreeSlab* slab = head_) {
        head_ = slab->next;
        --count_;
        return slab;
      }
    }
    return ::operator new(kSlabBytes, std::align_val_t{kSlabBytes});
  }
  void Give(void* memory) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (count_ < kIdleSlabs) {
        auto* slab = static_cast<FreeSlab*>(memory);
        slab->next = head_;
        head_ = slab;
        ++count_;
        return;
      }
    }
    ::operator delete(memory, std::align_val_t{kSlabBytes});
  }
  size_t Release() {
    FreeSlab* head = nullptr;
    size_t count = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      head = std::exchange(head_, nullptr);
      count = std::exchange(count_, 0);
    }
    while (head != nullptr) {
      FreeSlab* const next = head->next;
      ::operator delete(head, std::align_val_t{kSlabBytes});
      head = next;
    }
    return count;
  }

 private:
  struct FreeSlab {
    FreeSlab* next;
  };
  std::mutex mutex_;
  FreeSlab* head_ = nullptr;
  size_t count_ = 0;
};

// Never destroyed: slabs may come back while the process exits.
IdleSlabs& Idle() {
  static IdleSlabs* const idle = new IdleSlabs();
  return *idle;
}

// Places the shared count's block inside its slab and hands the slab back to the idle slabs
// when that block goes: the last touch of the slab's memory.
template <typename T>
struct CountAllocator {
  using value_type = T;
  explicit CountAllocator(Slab* slab) : slab(slab) {}
  template <typename U>
  CountAllocator(const CountAllocator<U>& other) : slab(other.slab) {}
  T* allocate(size_t n);
  void deallocate(T* pointer, size_t n);
  template <typename U>
  bool operator==(const CountAllocator<U>& other) const {
    return slab == other.slab;
  }
  Slab* slab;
};

struct SlabDeleter {
  void operator()(Slab* slab) const;
};

// A pending tick, keyed by its end in the timer map.
struct TickItem {
  Async::ActionHandler* handler = nullptr;
  bool pending = true;
};

class ServiceStandin;
[[gnu::always_inline]] inline ServiceStandin& Instance();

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

// Every pass of a module's processing loop pushes and pops here: the initial-exec model spares
// the lookup of the library's thread storage (the library is loaded with the program).
__attribute__((tls_model("initial-exec"))) thread_local Async::SynchronizationCallback* t_top_callback = nullptr;

class CallbackStorage final : public Async::SynchronizationCallbackStorage {
 public:
  Async::SynchronizationCallback* Top() override { return t_top_callback; }
  void Push(Async::SynchronizationCallback* callback) override {
    Async::SynchronizationCallback* const top = t_top_callback;
    t_top_callback = callback;
    callback->SetNext(top);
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

// The service's lock: taken by one exchange and given back by a store, where a mutex pays a
// second read-modify-write to give back. It is held only for a few steps on the queue or the
// timer map, never across a call out of the service, so a waiter spins, yielding the processor.
class QueueLock {
 public:
  void lock() {
    if (!try_lock()) [[unlikely]] {
      LockContended();
    }
  }
  bool try_lock() { return !locked_.exchange(true, std::memory_order_acquire); }
  void unlock() { locked_.store(false, std::memory_order_release); }

 private:
  // Out of line, so that the callers' common path saves no registers for the spin.
  [[gnu::noinline]] void LockContended() {
    do {
      while (locked_.load(std::memory_order_relaxed)) std::this_thread::yield();
    } while (locked_.exchange(true, std::memory_order_acquire));
  }

  std::atomic<bool> locked_{false};
};

class ServiceStandin final : public Async::Service, public Async::TimerSource {
 public:
  std::shared_ptr<Async::Job> Execute(Async::Work& work, Async::ActionHandler& handler) override;
  Async::EnvironmentProvider& GetEnvironmentProvider() override { return provider_; }
  Async::SynchronizationCallbackStorage& GetCallbackStorage() override { return storage_; }
  Async::TimerSource& GetTimerSource() override { return *this; }
  void AttachErrorBridge(Async::ErrorBridge* bridge) override { bridge_.store(bridge, std::memory_order_release); }
  std::shared_ptr<Async::Metronome> CreateMetronome(uint32_t milliseconds) override;

  // Execute past its common case, the lock held: given back on return.
  [[gnu::noinline]] std::shared_ptr<Async::Job> ExecuteLocked(Async::Work& work, Async::ActionHandler& handler);
  // Execute whose lock was taken: waits for it, then as ExecuteLocked.
  [[gnu::noinline]] std::shared_ptr<Async::Job> ExecuteContended(Async::Work& work, Async::ActionHandler& handler);
  std::shared_ptr<Async::Job> StartTick(uint32_t milliseconds, Async::ActionHandler& handler);
  void CancelWork(ExecuteJob& item);
  void CancelTick(TickItem& item);

  void Configure(AsyncServiceMode mode, size_t workers);
  // Manual mode: runs up to `limit` queued works on the calling thread; the count.
  size_t RunQueued(size_t limit);
  void Advance(uint32_t milliseconds);
  void WaitIdle();
  AsyncServiceCounts Counts() {
    std::lock_guard<QueueLock> lock(mutex_);
    return counts_;
  }
  void ResetCounts() {
    std::lock_guard<QueueLock> lock(mutex_);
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
  bool TakeLocked(Async::Work*& work, Async::ActionHandler*& handler);
  // TakeLocked past the common case: a slab to leave, a cancelled item or an empty queue.
  [[gnu::noinline]] bool TakeSlowLocked(Async::Work*& work, Async::ActionHandler*& handler);
  // Places a new item in `slab`, which has room, and returns its job.
  std::shared_ptr<Async::Job> PlaceLocked(Slab& slab, Async::Work& work, Async::ActionHandler& handler);
  // A fresh slab at the queue's end.
  [[gnu::noinline]] Slab* AppendSlabLocked();
  // Threaded mode: the workers (and the timer) run, one of them takes the new item.
  [[gnu::noinline]] void WakeWorkerLocked();
  // Drops the queue's hold on its oldest slab, every item of which was taken.
  void ReleaseHeadLocked();
  bool IdleLocked() const { return queued_ == 0 && running_ == 0 && ticks_.empty() && firing_ == 0; }

  Provider provider_;
  CallbackStorage storage_;
  std::atomic<Async::ErrorBridge*> bridge_{nullptr};

  QueueLock mutex_;
  std::condition_variable_any work_ready_;
  std::condition_variable_any timer_changed_;
  std::condition_variable_any idle_;
  AsyncServiceMode mode_ = AsyncServiceMode::kThreaded;
  size_t worker_count_ = 2;
  bool threads_started_ = false;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  // The FIFO of posted items: slabs from the oldest with an item not yet taken to the one
  // being filled. Cancelled items stay until they reach the head; `queued_` counts the others.
  Slab* head_ = nullptr;
  Slab* tail_ = nullptr;
  size_t queued_ = 0;
  size_t running_ = 0;
  std::multimap<uint64_t, std::shared_ptr<TickItem>> ticks_;  // by end, in microseconds
  // The end the timer thread sleeps until (kNoEnd: until woken); 0 while it is awake and will
  // look at the ticks again. A tick that ends no earlier needs no wake-up: a cancelled tick
  // only makes the thread wake for nothing, once.
  static constexpr uint64_t kNoEnd = UINT64_MAX;
  uint64_t timer_sleeps_until_ = 0;
  // The metronomes made, by period.
  std::vector<std::pair<uint32_t, std::shared_ptr<Async::Metronome>>> metronomes_;
  size_t firing_ = 0;
  uint64_t virtual_now_ = 0;  // milliseconds
  AsyncServiceCounts counts_;
};

// A posted work: the queue's item and the job returned for it, three words of its slab.
class ExecuteJob final : public Async::Job {
 public:
  ExecuteJob(Async::Work& work, Async::ActionHandler& handler) : work_(&work), handler_(&handler) {}
  Async::WorkDescription Describe() const override { return StandinDescription(u"Stand-in work"); }
  // The slab's first number and the item's place in it.
  uint64_t GetId() const override;
  void Cancel() override { Instance().CancelWork(*this); }

 private:
  friend class ServiceStandin;
  // Guarded by the service's lock. `work_` is null once the item was taken or cancelled.
  Async::Work* work_;
  Async::ActionHandler* handler_;
};

struct SlabHeader {
  // The block of the slab's shared count, placed here by CountAllocator.
  alignas(std::max_align_t) unsigned char count[kCountBytes];
  // The rest is guarded by the service's lock while the slab is queued.
  Slab* next = nullptr;
  // The queue's hold, until every item was taken.
  std::shared_ptr<Slab> queued;
  uint64_t first_id = 0;
  uint32_t made = 0;
  uint32_t taken = 0;
};

struct Slab final : SlabHeader {
  static constexpr size_t kItems = (kSlabBytes - sizeof(SlabHeader)) / sizeof(ExecuteJob);
  ExecuteJob* Item(size_t index) { return reinterpret_cast<ExecuteJob*>(items + index * sizeof(ExecuteJob)); }
  static const Slab* Of(const ExecuteJob* item) {
    return reinterpret_cast<const Slab*>(reinterpret_cast<uintptr_t>(item) & ~uintptr_t{kSlabBytes - 1});
  }
  alignas(ExecuteJob) unsigned char items[kItems * sizeof(ExecuteJob)];
};
static_assert(sizeof(Slab) <= kSlabBytes);
static_assert(sizeof(ExecuteJob) == 3 * sizeof(void*));

uint64_t ExecuteJob::GetId() const {
  const Slab* const slab = Slab::Of(this);
  const auto offset = static_cast<size_t>(reinterpret_cast<const unsigned char*>(this) - slab->items);
  return slab->first_id + offset / sizeof(ExecuteJob);
}

template <typename T>
T* CountAllocator<T>::allocate(size_t n) {
  static_assert(sizeof(T) <= kCountBytes && alignof(T) <= alignof(std::max_align_t));
  if (n != 1) throw std::bad_alloc();
  return reinterpret_cast<T*>(slab->count);
}

// The count's block is gone by now; nothing else of the slab is alive.
template <typename T>
void CountAllocator<T>::deallocate(T* /*pointer*/, size_t /*n*/) {
  Slab* const memory = slab;
  memory->~Slab();
  Idle().Give(memory);
}

void SlabDeleter::operator()(Slab* slab) const {
  for (uint32_t i = 0; i < slab->made; ++i) slab->Item(i)->~ExecuteJob();
}

class TickJob final : public Async::Job {
 public:
  // `item` lives as long as the job: both are parts of one record.
  explicit TickJob(TickItem& item) : item_(&item) {}
  Async::WorkDescription Describe() const override { return StandinDescription(u"Stand-in tick"); }
  uint64_t GetId() const override { return id_; }
  void Cancel() override { Instance().CancelTick(*item_); }

 private:
  const uint64_t id_ = ++g_last_job_id;
  TickItem* const item_;
};

// A tick's item and its job in one block.
struct TickRecord {
  TickItem item;
  TickJob job{item};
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

Slab* ServiceStandin::AppendSlabLocked() {
  Slab* const slab = new (Idle().Take()) Slab;
  slab->first_id = g_last_job_id.fetch_add(Slab::kItems) + 1;
  slab->queued = std::shared_ptr<Slab>(slab, SlabDeleter{}, CountAllocator<Slab>(slab));
  (tail_ != nullptr ? tail_->next : head_) = slab;
  tail_ = slab;
  return slab;
}

void ServiceStandin::WakeWorkerLocked() {
  StartThreadsLocked();
  work_ready_.notify_one();
}

void ServiceStandin::ReleaseHeadLocked() {
  Slab* const slab = head_;
  head_ = slab->next;
  if (head_ == nullptr) tail_ = nullptr;
  // The slab goes once the jobs of its items are dropped too; maybe here.
  const std::shared_ptr<Slab> hold = std::move(slab->queued);
}

// Made under the lock, which guards the queue's hold.
inline std::shared_ptr<Async::Job> ServiceStandin::PlaceLocked(Slab& slab, Async::Work& work,
                                                              Async::ActionHandler& handler) {
  ExecuteJob* const item = new (slab.Item(slab.made)) ExecuteJob(work, handler);
  ++slab.made;
  ++queued_;
  ++counts_.works_queued;
  return std::shared_ptr<Async::Job>(slab.queued, item);
}

// The common post makes no call: the lock free, room in the slab being filled, no thread to
// wake. Everything else goes on in ExecuteLocked.
std::shared_ptr<Async::Job> ServiceStandin::Execute(Async::Work& work, Async::ActionHandler& handler) {
  if (!mutex_.try_lock()) [[unlikely]] {
    return ExecuteContended(work, handler);
  }
  Slab* const slab = tail_;
  if (slab == nullptr || slab->made == Slab::kItems || mode_ != AsyncServiceMode::kManual) [[unlikely]] {
    return ExecuteLocked(work, handler);
  }
  std::shared_ptr<Async::Job> job = PlaceLocked(*slab, work, handler);
  mutex_.unlock();
  return job;
}

std::shared_ptr<Async::Job> ServiceStandin::ExecuteContended(Async::Work& work, Async::ActionHandler& handler) {
  mutex_.lock();
  return ExecuteLocked(work, handler);
}

std::shared_ptr<Async::Job> ServiceStandin::ExecuteLocked(Async::Work& work, Async::ActionHandler& handler) {
  const std::lock_guard<QueueLock> lock(mutex_, std::adopt_lock);
  Slab* slab = tail_;
  if (slab == nullptr || slab->made == Slab::kItems) slab = AppendSlabLocked();
  std::shared_ptr<Async::Job> job = PlaceLocked(*slab, work, handler);
  if (mode_ == AsyncServiceMode::kThreaded) WakeWorkerLocked();
  return job;
}

// The common take: the head slab's next item, queued, and not its slab's last.
inline bool ServiceStandin::TakeLocked(Async::Work*& work, Async::ActionHandler*& handler) {
  Slab* const slab = head_;
  if (slab != nullptr && slab->taken < slab->made && slab->taken + 1 < Slab::kItems) {
    ExecuteJob* const item = slab->Item(slab->taken);
    if (item->work_ != nullptr) [[likely]] {
      ++slab->taken;
      work = std::exchange(item->work_, nullptr);
      handler = item->handler_;
      --queued_;
      return true;
    }
  }
  return TakeSlowLocked(work, handler);
}

bool ServiceStandin::TakeSlowLocked(Async::Work*& work, Async::ActionHandler*& handler) {
  while (Slab* const slab = head_) {
    if (slab->taken == slab->made) {
      if (slab->made < Slab::kItems) return false;  // the slab being filled
      ReleaseHeadLocked();
      continue;
    }
    ExecuteJob* const item = slab->Item(slab->taken++);
    work = std::exchange(item->work_, nullptr);
    handler = item->handler_;
    if (slab->taken == Slab::kItems) ReleaseHeadLocked();
    if (work == nullptr) continue;  // cancelled while queued
    --queued_;
    return true;
  }
  return false;
}

std::shared_ptr<Async::Metronome> ServiceStandin::CreateMetronome(uint32_t milliseconds) {
  std::lock_guard<QueueLock> lock(mutex_);
  ++counts_.metronomes;
  // A metronome holds nothing but its period: one per period serves every caller.
  for (const auto& [period, metronome] : metronomes_) {
    if (period == milliseconds) return metronome;
  }
  return metronomes_.emplace_back(milliseconds, std::make_shared<MetronomeStandin>(milliseconds)).second;
}

std::shared_ptr<Async::Job> ServiceStandin::StartTick(uint32_t milliseconds, Async::ActionHandler& handler) {
  const auto record = std::make_shared<TickRecord>();
  record->item.handler = &handler;
  std::shared_ptr<TickItem> item(record, &record->item);
  std::shared_ptr<Async::Job> job(record, &record->job);
  std::lock_guard<QueueLock> lock(mutex_);
  const uint64_t end = NowLocked() + uint64_t{milliseconds} * 1000;
  ticks_.emplace(end, std::move(item));
  ++counts_.ticks_started;
  if (mode_ == AsyncServiceMode::kThreaded) {
    StartThreadsLocked();
    if (end < timer_sleeps_until_) {
      timer_sleeps_until_ = 0;
      ++counts_.timer_wakeups;
      timer_changed_.notify_all();
    }
  }
  return job;
}

void ServiceStandin::CancelWork(ExecuteJob& item) {
  Async::ActionHandler* handler = nullptr;
  {
    std::lock_guard<QueueLock> lock(mutex_);
    if (item.work_ == nullptr) return;
    // Left linked: the queue drops it when it reaches the head.
    item.work_ = nullptr;
    handler = item.handler_;
    --queued_;
    ++counts_.works_cancelled;
    ++running_;  // idle waiters wait for the report below
  }
  Bridge().ReportCancelled(*handler);
  std::lock_guard<QueueLock> lock(mutex_);
  --running_;
  if (IdleLocked()) idle_.notify_all();
}

void ServiceStandin::CancelTick(TickItem& item) {
  {
    std::lock_guard<QueueLock> lock(mutex_);
    if (!item.pending) return;
    item.pending = false;
    for (auto it = ticks_.begin(); it != ticks_.end(); ++it) {
      if (it->second.get() == &item) {
        ticks_.erase(it);
        break;
      }
    }
    ++counts_.ticks_cancelled;
    ++firing_;
  }
  Bridge().ReportCancelled(*item.handler);
  std::lock_guard<QueueLock> lock(mutex_);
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
    std::lock_guard<QueueLock> lock(mutex_);
    stopping_ = true;
    threads.swap(threads_);
    work_ready_.notify_all();
    timer_changed_.notify_all();
  }
  for (std::thread& thread : threads) thread.join();
  std::lock_guard<QueueLock> lock(mutex_);
  threads_started_ = false;
  stopping_ = false;
}

void ServiceStandin::WorkerLoop() {
  std::unique_lock<QueueLock> lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [this] { return stopping_ || queued_ != 0; });
    if (stopping_) return;
    Async::Work* work = nullptr;
    Async::ActionHandler* handler = nullptr;
    if (!TakeLocked(work, handler)) continue;
    ++running_;
    lock.unlock();
    Bridge().RunWork(*work, *handler);
    lock.lock();
    ++counts_.works_run;
    --running_;
    if (IdleLocked()) idle_.notify_all();
  }
}

void ServiceStandin::TimerLoop() {
  std::unique_lock<QueueLock> lock(mutex_);
  for (;;) {
    if (stopping_) return;
    if (ticks_.empty()) {
      timer_sleeps_until_ = kNoEnd;
      timer_changed_.wait(lock);
      timer_sleeps_until_ = 0;
      continue;
    }
    const uint64_t now = NowLocked();
    auto first = ticks_.begin();
    if (first->first > now) {
      timer_sleeps_until_ = first->first;
      timer_changed_.wait_for(lock, std::chrono::microseconds(first->first - now));
      timer_sleeps_until_ = 0;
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
  std::lock_guard<QueueLock> lock(mutex_);
  if (queued_ != 0 || !ticks_.empty()) {
    std::fputs("async service stand-in: reconfigured while works or ticks are pending\n", stderr);
    std::abort();
  }
  mode_ = mode;
  worker_count_ = std::max<size_t>(workers, 1);
  virtual_now_ = 0;
}

size_t ServiceStandin::RunQueued(size_t limit) {
  // Gives the lock up for a scope, and takes it back on the way out, by a throw too.
  class Unlocked {
   public:
    explicit Unlocked(QueueLock& lock) : lock_(lock) { lock_.unlock(); }
    ~Unlocked() { lock_.lock(); }
    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;

   private:
    QueueLock& lock_;
  };
  size_t count = 0;
  const std::lock_guard<QueueLock> lock(mutex_);
  while (count < limit) {
    Async::Work* work = nullptr;
    Async::ActionHandler* handler = nullptr;
    if (!TakeLocked(work, handler)) break;
    ++running_;
    {
      const Unlocked unlocked(mutex_);
      Bridge().RunWork(*work, *handler);
    }
    // The next item is taken under the same lock.
    ++counts_.works_run;
    --running_;
    ++count;
  }
  return count;
}

void ServiceStandin::Advance(uint32_t milliseconds) {
  std::unique_lock<QueueLock> lock(mutex_);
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
  std::unique_lock<QueueLock> lock(mutex_);
  idle_.wait(lock, [this] { return IdleLocked(); });
}

// Never destroyed: threads may still use it while the process exits.
std::atomic<ServiceStandin*> g_instance{nullptr};

[[gnu::noinline]] ServiceStandin& MakeInstance() {
  static ServiceStandin* const instance = new ServiceStandin();
  g_instance.store(instance, std::memory_order_release);
  return *instance;
}

// Made by the first call; the others read one word.
inline ServiceStandin& Instance() {
  ServiceStandin* const instance = g_instance.load(std::memory_order_acquire);
  return instance != nullptr ? *instance : MakeInstance();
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
size_t ReleaseIdleAsyncSlabs() { return Idle().Release(); }

std::shared_ptr<Async::Environment> MakeLabelledEnvironment(const std::string& label) {
  return std::make_shared<Labelled>(label);
}

std::string CurrentEnvironmentLabel() { return t_current ? t_current->label() : std::string(); }

}  // namespace PlatformStandin
