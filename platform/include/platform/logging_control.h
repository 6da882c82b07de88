// Controls of the logging library stand-in, for the host program and tests: where lines go and
// which levels pass. Not part of what a real host gives the module.
//
// A line reads "<date> <time> <level> <channel> <file>:<line> <function> | <text>", with two
// blanks before the text per log section open on the writing thread. Trace entries have no
// line tag and write "-" in its place. Every line is flushed at once.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace PlatformStandin {

// Lines are appended to the file at `path` (made when missing). False, and lines keep going
// where they went, when it cannot be opened.
bool SetLogFile(const std::string& path);

// Lines go to standard error (the default).
void SetLogToStandardError();

// Sees the text of each log entry that passes (several lines when it holds line breaks), with
// its level, after it is written; on the writing thread, outside the library's lock.
using LogObserver = std::function<void(uint32_t level, std::string_view text)>;

// Hands every entry from now on to `observer` as well; an empty one stops that.
void SetLogObserver(LogObserver observer);

// Lines of a level below `threshold` are dropped (default 2).
void SetLogThreshold(uint32_t threshold);

}  // namespace PlatformStandin
