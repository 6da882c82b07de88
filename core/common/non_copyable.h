// A base for types that must not be copied.
#pragma once

namespace Common {

// Derive from it (privately) to delete copy construction and copy assignment.
class NonCopyable {
 public:
  NonCopyable(const NonCopyable&) = delete;
  NonCopyable& operator=(const NonCopyable&) = delete;

 protected:
  NonCopyable() = default;
  ~NonCopyable() = default;
};

}  // namespace Common
