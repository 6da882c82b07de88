// Makes the calling thread's wall-clock reads fail, without reaching the kernel: the test
// program replaces gettimeofday and time; every call while no fake is armed goes on to the C
// library (or the sanitizer runtime in front of it) unchanged.
//
//   TestSupport::FailClockReads unreadable;
//   Common::DateTime::NowUtc();   // invalid
#pragma once

namespace TestSupport {

// While alive, the calling thread's gettimeofday and time calls fail with EFAULT (time
// returns -1). Does not nest.
class FailClockReads {
 public:
  FailClockReads();
  ~FailClockReads();
  FailClockReads(const FailClockReads&) = delete;
  FailClockReads& operator=(const FailClockReads&) = delete;
};

}  // namespace TestSupport
