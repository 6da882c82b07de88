// One-shot timeouts and the monitor thread that fires them, in deadline order.
#include "core/common/timeout.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <exception>
#include <map>
#include <utility>

#include "core/common/error.h"
#include "core/common/log.h"
#include "core/common/safe_assert.h"
#include "core/common/thread_pool.h"
#include "core/common/trace.h"
#include "core/common/unix/event.h"
#include "core/common/unix/mutex.h"
#include "core/common/unix/scoped_lock.h"

namespace Common {

class TimeoutMonitor;

namespace {

// Both kinds of thread the timeouts make are plain pool threads.
constexpr uint32_t kPoolThreadOption = 2;

uint64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

std::atomic<Detail::MillisecondClock> g_clock{&MonotonicMilliseconds};

uint64_t NowMilliseconds() { return g_clock.load()(); }

uint64_t CallingThread() { return static_cast<uint64_t>(pthread_self()); }

}  // namespace

// Armed timeouts, ordered by deadline and then by address.
using ArmedKey = std::pair<uint64_t, uintptr_t>;

// The implementation behind a handle. The handle, the monitor while it fires the timeout and
// an own thread share it; the last of them disposes of it (Dispose).
class TimeoutImpl {
 public:
  TimeoutImpl(Timeout::Callback callback, void* context, bool run_on_own_thread,
              std::shared_ptr<TimeoutMonitor> monitor);
  ~TimeoutImpl();
  TimeoutImpl(const TimeoutImpl&) = delete;
  TimeoutImpl& operator=(const TimeoutImpl&) = delete;

  // The deleter of the shared implementation.
  static void Dispose(TimeoutImpl* impl);

  void SetSelf(const std::shared_ptr<TimeoutImpl>& self) { self_ = self; }
  void Start(uint32_t delay_ms);
  void Stop();
  // Runs the callback here, or with the own-thread flag on a new thread (`on_own_thread` is
  // set on that thread). Throws Common::Error when that thread cannot be made; the timeout
  // then stays started and never fires.
  void Fire(bool on_own_thread);
  // Stops, then waits for a running callback and the own thread, unless this is the
  // callback's thread.
  void StopAndWait();
  // The thread of the running callback, 0 when none runs.
  uint64_t CallbackThread() {
    ScopedLock<Mutex> guard(lock_);
    return callback_thread_;
  }

 private:
  static uint32_t RunOnOwnThread(void* reference);

  std::weak_ptr<TimeoutImpl> self_;
  const Timeout::Callback callback_;
  void* const context_;
  const std::shared_ptr<TimeoutMonitor> monitor_;
  std::unique_ptr<ThreadAccessor> own_thread_;  // guarded by lock_
  Event completion_{true, false};
  Mutex lock_;
  uint32_t result_ = 0;
  uint64_t deadline_ = 0;
  uint64_t callback_thread_ = 0;  // guarded by lock_
  const bool run_on_own_thread_;
  bool started_ = false;       // guarded by lock_
  bool ever_started_ = false;  // guarded by lock_
};

// The process's monitor; its end stops the monitor thread.
class TimeoutMonitor {
 public:
  struct Data {
    Mutex lock;
    Event wake{false, false};
    std::map<ArmedKey, std::shared_ptr<TimeoutImpl>> armed;  // guarded by lock
    // Set once, read by the monitor thread before and after each wait.
    std::atomic<bool> stop{false};
    std::unique_ptr<ThreadAccessor> thread;
  };

  explicit TimeoutMonitor(std::shared_ptr<Data> data) : data_(std::move(data)) {}
  ~TimeoutMonitor();
  TimeoutMonitor(const TimeoutMonitor&) = delete;
  TimeoutMonitor& operator=(const TimeoutMonitor&) = delete;

  // The live monitor, or a new one with its thread. Throws Common::Error when the thread
  // cannot be made.
  static std::shared_ptr<TimeoutMonitor> Get();

  void Arm(uint64_t deadline, const std::shared_ptr<TimeoutImpl>& timeout);
  void Disarm(uint64_t deadline, const TimeoutImpl* timeout);

 private:
  static uint32_t Run(void* record);

  std::shared_ptr<Data> data_;
};

namespace {

// The current monitor. Both are constant-initialised, so no first use can race to make them.
Mutex g_monitor_lock;
std::weak_ptr<TimeoutMonitor> g_monitor;  // guarded by g_monitor_lock

// What the monitor thread is handed: its own reference to the data.
struct MonitorRecord {
  std::shared_ptr<TimeoutMonitor::Data> data;
};

}  // namespace

std::shared_ptr<TimeoutMonitor> TimeoutMonitor::Get() {
  ScopedLock<Mutex> guard(g_monitor_lock);
  if (std::shared_ptr<TimeoutMonitor> monitor = g_monitor.lock()) return monitor;
  auto data = std::make_shared<Data>();
  auto monitor = std::make_shared<TimeoutMonitor>(data);
  // Everything is allocated before the thread starts: CreateThread throws only before that.
  auto record = std::make_unique<MonitorRecord>(MonitorRecord{data});
  data->thread = CreateThread(&TimeoutMonitor::Run, record.get(), kPoolThreadOption);
  record.release();  // the thread owns it now
  g_monitor = monitor;
  return monitor;
}

TimeoutMonitor::~TimeoutMonitor() {
  data_->stop.store(true);
  data_->wake.Set();
  if (data_->thread) {
    try {
      // The last timeout may be disposed of on the monitor thread itself, which cannot wait
      // for its own end.
      if (data_->thread->GetThreadId() != CallingThread()) data_->thread->Join();
    } catch (const Error& error) {
      TraceError(kLogError, error);
    }
  }
}

void TimeoutMonitor::Arm(uint64_t deadline, const std::shared_ptr<TimeoutImpl>& timeout) {
  ScopedLock<Mutex> guard(data_->lock);
  const auto [entry, inserted] =
      data_->armed.try_emplace(ArmedKey{deadline, reinterpret_cast<uintptr_t>(timeout.get())}, timeout);
  // Only a new earliest deadline wakes the thread.
  if (inserted && entry == data_->armed.begin()) data_->wake.Set();
}

void TimeoutMonitor::Disarm(uint64_t deadline, const TimeoutImpl* timeout) {
  ScopedLock<Mutex> guard(data_->lock);
  data_->armed.erase(ArmedKey{deadline, reinterpret_cast<uintptr_t>(timeout)});
}

uint32_t TimeoutMonitor::Run(void* raw_record) {
  std::unique_ptr<MonitorRecord> record(static_cast<MonitorRecord*>(raw_record));
  Data& data = *record->data;
  data.wake.Wait();
  while (!data.stop.load()) {
    const uint64_t now = NowMilliseconds();
    ScopedLock<Mutex> guard(data.lock);
    for (;;) {
      if (data.armed.empty()) {
        data.lock.Unlock();
        if (!data.stop.load()) data.wake.Wait();
        data.lock.Lock();
        break;
      }
      const auto first = data.armed.begin();
      if (now < first->first.first) {
        // Below 2^32 as delays are; kept off the value that means "no limit".
        const uint64_t wait = first->first.first - now;
        data.lock.Unlock();
        if (!data.stop.load()) data.wake.Wait(static_cast<uint32_t>(wait < Event::kNoTimeLimit ? wait : Event::kNoTimeLimit - 1));
        data.lock.Lock();
        break;
      }
      // Every entry due by `now` fires before the clock is read again.
      std::shared_ptr<TimeoutImpl> due = std::move(first->second);
      data.armed.erase(first);
      data.lock.Unlock();
      try {
        due->Fire(false);
      } catch (const Error& error) {
        // The timeout's own thread could not be made: that timeout never fires.
        TraceError(kLogError, error);
      } catch (const std::exception& exception) {
        COMMON_LOG(kLogError, "Timeout not fired: %s", exception.what());
      }
      due.reset();  // may dispose of the timeout, and end the monitor, here
      data.lock.Lock();
    }
  }
  return 0;
}

TimeoutImpl::TimeoutImpl(Timeout::Callback callback, void* context, bool run_on_own_thread,
                         std::shared_ptr<TimeoutMonitor> monitor)
    : callback_(callback), context_(context), monitor_(std::move(monitor)), run_on_own_thread_(run_on_own_thread) {}

TimeoutImpl::~TimeoutImpl() {
  if (started_) SafeAssert("!Started", __FILE__, 229);
}

void TimeoutImpl::Dispose(TimeoutImpl* impl) {
  impl->StopAndWait();
  delete impl;
}

void TimeoutImpl::Start(uint32_t delay_ms) {
  ScopedLock<Mutex> guard(lock_);
  if (started_) SafeAssert("!Started", __FILE__, 236);
  started_ = true;
  ever_started_ = true;
  deadline_ = NowMilliseconds() + delay_ms;
  monitor_->Arm(deadline_, self_.lock());
}

void TimeoutImpl::Stop() {
  ScopedLock<Mutex> guard(lock_);
  if (!started_) return;
  started_ = false;
  monitor_->Disarm(deadline_, this);
  completion_.Set();
}

void TimeoutImpl::Fire(bool on_own_thread) {
  ScopedLock<Mutex> guard(lock_);
  if (!started_) return;  // stopped after the monitor took it
  if (on_own_thread || !run_on_own_thread_) {
    // Cleared however the callback ends: a thread id left behind would let a later
    // destruction on that thread skip its waits.
    struct ClearOnExit {
      uint64_t& thread;
      ~ClearOnExit() { thread = 0; }
    } clear_callback_thread{callback_thread_};
    callback_thread_ = CallingThread();
    result_ = callback_(context_);
    started_ = false;
    completion_.Set();
    return;
  }
  // Everything is allocated before the thread starts: CreateThread throws only before that.
  auto reference = std::make_unique<std::shared_ptr<TimeoutImpl>>(self_.lock());
  own_thread_ = CreateThread(&TimeoutImpl::RunOnOwnThread, reference.get(), kPoolThreadOption);
  reference.release();  // the thread owns it now
}

uint32_t TimeoutImpl::RunOnOwnThread(void* raw_reference) {
  std::unique_ptr<std::shared_ptr<TimeoutImpl>> reference(static_cast<std::shared_ptr<TimeoutImpl>*>(raw_reference));
  (*reference)->Fire(true);
  reference.reset();  // may dispose of the timeout here
  return 0;
}

void TimeoutImpl::StopAndWait() {
  Stop();
  ThreadAccessor* own_thread = nullptr;
  {
    ScopedLock<Mutex> guard(lock_);
    if (callback_thread_ == CallingThread()) return;  // inside the callback
    if (!ever_started_) return;                       // never armed: nothing to wait for
    own_thread = own_thread_.get();
  }
  // Once stopped no own thread is made any more, so `own_thread` stays as read.
  completion_.Wait();
  if (own_thread == nullptr) return;
  try {
    if (own_thread->GetThreadId() != CallingThread()) own_thread->Join();
  } catch (const Error& error) {
    TraceError(kLogError, error);
  }
}

Timeout::Timeout(Callback callback, void* context, uint32_t delay_ms, bool run_on_own_thread) {
  std::shared_ptr<TimeoutMonitor> monitor = TimeoutMonitor::Get();
  impl_ = std::shared_ptr<TimeoutImpl>(new TimeoutImpl(callback, context, run_on_own_thread, std::move(monitor)),
                                       &TimeoutImpl::Dispose);
  impl_->SetSelf(impl_);
  impl_->Start(delay_ms);
}

Timeout::~Timeout() {
  impl_->StopAndWait();
  impl_.reset();
}

namespace Detail {

MillisecondClock SetTimeoutClock(MillisecondClock clock) {
  return g_clock.exchange(clock != nullptr ? clock : &MonotonicMilliseconds);
}

uint64_t TimeoutCallbackThread(const Timeout& timeout) { return timeout.impl_->CallbackThread(); }

}  // namespace Detail
}  // namespace Common
