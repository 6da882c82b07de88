// Threads of the host's thread-pool library, controlled through an accessor.
//
//   auto thread = Common::CreateThread(&Body, &context, 2);
//   if (!thread->Wait(1000)) ...;  // the accessor closes the thread's handle when destroyed
#pragma once
#include <cstdint>
#include <memory>

namespace Common {

// One pool thread. Every query throws the Common::Error that the library reports for it (code
// 0xFFF3 when the reported bytes read back as no error); its result is then not returned. Any thread may call, one handle being released only once.
class ThreadAccessor {
 public:
  // Releases the library's handle; never waits for the thread.
  virtual ~ThreadAccessor() = default;
  // Returns once the thread has ended.
  virtual void Join() = 0;
  // True when the thread ended within `milliseconds`.
  virtual bool Wait(uint32_t milliseconds) = 0;
  // Not supported for a pool thread: raises a safe assertion and returns.
  virtual void Terminate() = 0;
  // The thread's POSIX identifier, comparable with pthread_self.
  virtual uint64_t GetThreadId() = 0;
  // Not supported for a pool thread: raises a safe assertion and returns.
  virtual void SetPriority(int32_t priority) = 0;
  virtual int32_t GetPriority() = 0;
  // What the thread's function returned.
  virtual uint32_t GetExitCode() = 0;
};

// A thread's body: takes the creator's argument and returns the exit code.
using ThreadFunction = uint32_t (*)(void* argument);

// Starts `function(argument)` on a new pool thread; `option` goes to the library unchanged.
// Throws Common::Error with code 7 when the library makes no thread, and std::bad_alloc when
// the accessor cannot be allocated; either comes before the thread starts, so on a throw
// `function` never runs and `argument` may be freed.
std::unique_ptr<ThreadAccessor> CreateThread(ThreadFunction function, void* argument, uint32_t option);

}  // namespace Common
