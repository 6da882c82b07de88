// Log capture: a scratch file per capture, read back line by line.
#include "tests/support/log_capture.h"

#include <atomic>
#include <cctype>
#include <sstream>

#include "platform/logging_control.h"
#include "tests/support/scratch_dir.h"

namespace TestSupport {
namespace {

std::atomic<int> g_captures{0};

// "YYYY-MM-DD HH:MM:SS.mmm "
bool HasTimeStamp(const std::string& line) {
  // A 'd' stands for a digit and any other character for itself. The shape is 24 characters long,
  // the length that Lines() cuts off, so the two must change together.
  constexpr const char kShape[] = "dddd-dd-dd dd:dd:dd.ddd ";
  if (line.size() < sizeof kShape - 1) return false;
  for (size_t i = 0; i + 1 < sizeof kShape; ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
    if (kShape[i] == 'd' ? !digit : line[i] != kShape[i]) return false;
  }
  return true;
}

}  // namespace

LogCapture::LogCapture(uint32_t threshold)
    : path_(ScratchPath("log_capture_" + std::to_string(g_captures.fetch_add(1)) + ".log")) {
  // Numbering starts at 0 in each process, and a child may share the scratch folder, so a file of
  // the same name can already exist. It is emptied before the log is pointed at it.
  WriteWholeFile(path_, "");
  PlatformStandin::SetLogFile(path_);
  PlatformStandin::SetLogThreshold(threshold);
}

LogCapture::~LogCapture() {
  PlatformStandin::SetLogToStandardError();
  PlatformStandin::SetLogThreshold(2);
}

std::vector<std::string> LogCapture::Lines() const {
  std::vector<std::string> lines;
  std::istringstream in(ReadWholeFile(path_));
  for (std::string line; std::getline(in, line);) {
    // A line that is only a stamp becomes an empty string but still counts as a line.
    lines.push_back(HasTimeStamp(line) ? line.substr(24) : line);
  }
  return lines;
}

}  // namespace TestSupport
