// Makes the calling thread's ioctl and pthread_create calls answer as a test says, without
// reaching the kernel. The test program replaces both functions; every call that no fake claims
// goes on to the C library (or the sanitizer runtime in front of it) unchanged.
//
//   TestSupport::FakeIoctl block_size(FIGETBSZ, 256);
//   file.IOCTL(&request);  // its FIGETBSZ call reads 256
//
//   TestSupport::FailThreadStarts fail(EAGAIN);
//   dir.EnableNotification(&sink);  // its thread cannot be started
#pragma once

namespace TestSupport {

// While alive, the calling thread's ioctl calls with `request` return 0 and store `answer` in
// the int their argument points to. Fakes of different requests may live together; the newest
// of the same request wins. Destroy them in reverse order of making.
class FakeIoctl {
 public:
  FakeIoctl(unsigned long request, int answer);
  ~FakeIoctl();
  FakeIoctl(const FakeIoctl&) = delete;
  FakeIoctl& operator=(const FakeIoctl&) = delete;

  // Calls answered so far, and the int the last one found at its argument before answering.
  int Calls() const { return calls_; }
  int LastFound() const { return last_found_; }

 private:
  friend bool AnswerFakeIoctl(unsigned long request, void* argument);
  unsigned long request_;
  int answer_;
  int calls_ = 0;
  int last_found_ = 0;
  FakeIoctl* outer_;
};

// While alive, the calling thread's pthread_create calls start nothing and return
// `error_number`. Does not nest.
class FailThreadStarts {
 public:
  explicit FailThreadStarts(int error_number);
  ~FailThreadStarts();
  FailThreadStarts(const FailThreadStarts&) = delete;
  FailThreadStarts& operator=(const FailThreadStarts&) = delete;

  // Calls refused so far.
  int Calls() const;
};

}  // namespace TestSupport
