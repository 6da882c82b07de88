// Private base of the object model's interfaces: no copies, no assignment.
#pragma once

namespace Lyx::Detail {

class NonCopyable {
 protected:
  NonCopyable() = default;
  ~NonCopyable() = default;

 public:
  NonCopyable(const NonCopyable&) = delete;
  NonCopyable& operator=(const NonCopyable&) = delete;
};

}  // namespace Lyx::Detail
