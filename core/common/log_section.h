// Log sections: a guard that brackets an operation in the log, entered with a title and left
// when the guard's scope ends, also when an exception unwinds it.
//
//   Logging::Section section(Common::kLogInformation, COMMON_LINE_TAG());
//   section.Enter("Backing up %s", name);
//   ...  // lines logged here are inside the section
#pragma once
#include <cstdint>

#include "core/common/line_tag.h"

namespace Logging {

// Whether the section logs anything is decided once, at construction, by the logging
// library's level check. Lives on one thread's stack; not copyable.
class Section {
 public:
  Section(Tracer* tracer, uint32_t level, Common::LineTag tag) noexcept;
  Section(uint32_t level, Common::LineTag tag) noexcept : Section(nullptr, level, tag) {}
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;
  // Leaves the section, telling the library whether an exception is propagating.
  ~Section();

  // Opens the section with a printf-style title; `format` may be null (no title). Nothing
  // when the level was not enabled. Call it at most once.
  void Enter(const char* format = nullptr, ...) noexcept __attribute__((format(printf, 2, 3)));

  bool IsEnabled() const noexcept { return enabled_; }

 private:
  void Leave() noexcept;

  Tracer* tracer_;
  uint32_t level_;
  bool enabled_;
  Common::LineTag tag_;
  LoggingSectionState state_{};
  int uncaught_at_start_;
};

}  // namespace Logging
