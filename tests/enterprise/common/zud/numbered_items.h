// Numbered objects and a thread-safe log of what readers saw, for the read and feed tests.
#pragma once
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/common/unix/sync_test_support.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "tests/enterprise/common/lyx/unit_maker.h"

namespace ZudTests {

// How long a test waits for what another thread delivers.
constexpr std::chrono::seconds kPatience(20);

// An object {"Number": number}.
inline std::shared_ptr<const Lyx::View::Unit> Item(unsigned int number) {
  return std::shared_ptr<const Lyx::View::Unit>(LyxTest::Composite(LyxTest::Prop("Number", LyxTest::DWord(number))));
}
inline std::string NumberOf(const Lyx::View::Unit& object) {
  return std::to_string(LyxTest::DWordOf(Lyx::Util::GetProperty(object, "Number").GetValue()));
}

// Entries added from any thread.
class EntryLog {
 public:
  void Add(std::string entry) {
    std::lock_guard<std::mutex> hold(mutex_);
    entries_.push_back(std::move(entry));
  }
  std::vector<std::string> Entries() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return entries_;
  }
  // True once `count` entries have come within the patience.
  bool AwaitCount(size_t count) const {
    return TestSupport::WaitUntil([&] { return Entries().size() >= count; }, kPatience);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

}  // namespace ZudTests
