// Async service of the host process: works run on service threads, thread environments, the
// per-thread synchronization-callback storage and one-shot timer ticks. Shared by the module
// and the host.
//
// Error values cross this boundary only inside module code: the host never makes, copies or
// destroys a Common::Error. It reports through the error bridge that the module attaches
// (Service::AttachErrorBridge), which runs a work and hands its result to the handler, or makes
// the success and cancel results.
#pragma once
#include <cstdint>
#include <memory>

#include "enterprise/common/async/action.h"
#include "platform/api.h"

namespace Async {

// A piece of work for a service thread.
class Work {
 public:
  Work() = default;
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;
  virtual ~Work() = default;

  virtual Common::Error Run() = 0;
  // The service may ask a running work to stop early; works that cannot stop ignore it.
  virtual void Interrupt() = 0;
};

// A callback of the calling thread's stack, asked before the thread blocks in a wait.
class SynchronizationCallback {
 public:
  SynchronizationCallback() = default;
  SynchronizationCallback(const SynchronizationCallback&) = delete;
  SynchronizationCallback& operator=(const SynchronizationCallback&) = delete;
  virtual ~SynchronizationCallback() = default;

  // The next older callback of the thread's stack, or null.
  virtual SynchronizationCallback* GetNext() const = 0;
  virtual void SetNext(SynchronizationCallback* next) = 0;
  // `job` is the job being waited for, or null. True stops the walk.
  virtual bool Synchronize(Job* job) = 0;
};

// The per-thread stacks of synchronization callbacks. Each thread sees only its own stack.
class SynchronizationCallbackStorage {
 public:
  SynchronizationCallbackStorage() = default;
  SynchronizationCallbackStorage(const SynchronizationCallbackStorage&) = delete;
  SynchronizationCallbackStorage& operator=(const SynchronizationCallbackStorage&) = delete;
  virtual ~SynchronizationCallbackStorage() = default;

  // The calling thread's newest callback, or null.
  virtual SynchronizationCallback* Top() = 0;
  virtual void Push(SynchronizationCallback* callback) = 0;
  // Removes and returns the newest callback (null when there is none).
  virtual SynchronizationCallback* Pop() = 0;
  // Asks the callbacks, newest first, until one answers true.
  virtual void Run(Job* job) = 0;
};

// A thread environment of the service.
class Environment {
 public:
  Environment() = default;
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  virtual ~Environment() = default;

  // Makes it current on the calling thread.
  virtual void Enter() = 0;
  // Undoes the calling thread's Enter of it.
  virtual void Leave() = 0;
  // Makes a saved environment current on the calling thread again.
  virtual void Resume() = 0;
};

class EnvironmentProvider {
 public:
  EnvironmentProvider() = default;
  EnvironmentProvider(const EnvironmentProvider&) = delete;
  EnvironmentProvider& operator=(const EnvironmentProvider&) = delete;
  virtual ~EnvironmentProvider() = default;

  // The calling thread's current environment; never empty.
  virtual std::shared_ptr<Environment> GetCurrentEnvironment() = 0;
};

// One-shot timer ticks of a fixed delay.
class Metronome {
 public:
  Metronome() = default;
  Metronome(const Metronome&) = delete;
  Metronome& operator=(const Metronome&) = delete;
  virtual ~Metronome() = default;

  // Completes `handler` once: success after the delay, on a service thread, or the cancelled
  // error at once inside the job's Cancel. Never completes inside Tick.
  virtual std::shared_ptr<Job> Tick(ActionHandler& handler) = 0;
};

class TimerSource {
 public:
  TimerSource() = default;
  TimerSource(const TimerSource&) = delete;
  TimerSource& operator=(const TimerSource&) = delete;
  virtual ~TimerSource() = default;

  // A metronome whose ticks last `milliseconds`.
  virtual std::shared_ptr<Metronome> CreateMetronome(uint32_t milliseconds) = 0;
};

// Implemented by the module: the service's only way to make or pass on a Common::Error.
class ErrorBridge {
 public:
  ErrorBridge() = default;
  ErrorBridge(const ErrorBridge&) = delete;
  ErrorBridge& operator=(const ErrorBridge&) = delete;
  virtual ~ErrorBridge() = default;

  // Runs `work` and reports its result to `handler`.
  virtual void RunWork(Work& work, ActionHandler& handler) = 0;
  virtual void ReportSuccess(ActionHandler& handler) = 0;
  // Reports the framework's cancelled error (0xF90002).
  virtual void ReportCancelled(ActionHandler& handler) = 0;
};

class Service {
 public:
  Service() = default;
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  virtual ~Service() = default;

  // Queues `work` (borrowed until reported) and reports its result to `handler` once, from a
  // service thread. Cancelling the job before the work starts reports the cancelled error
  // inside Cancel, and the work never runs; later the cancel changes nothing.
  virtual std::shared_ptr<Job> Execute(Work& work, ActionHandler& handler) = 0;
  virtual EnvironmentProvider& GetEnvironmentProvider() = 0;
  virtual SynchronizationCallbackStorage& GetCallbackStorage() = 0;
  virtual TimerSource& GetTimerSource() = 0;
  // The bridge must stay valid while the service may report; attaching again replaces it.
  virtual void AttachErrorBridge(ErrorBridge* bridge) = 0;
};

}  // namespace Async

// Writes the process's async service into `*slot`, or leaves it null when there is none. The
// service lives until the process exits. Any thread.
PLATFORM_API void GetAsyncService(Async::Service** slot);
