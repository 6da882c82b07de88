// Captures what the logging library stand-in writes, for tests that read their log lines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// While it lives, the stand-in writes to a fresh scratch file with `threshold`; afterwards to
// standard error with the default threshold 2.
class LogCapture {
 public:
  explicit LogCapture(uint32_t threshold = 1);
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture();

  // The lines written so far, each without its time stamp ("2026-01-02 03:04:05.678 "); a line
  // without a well-formed stamp is kept whole.
  std::vector<std::string> Lines() const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace TestSupport
