// The description of a runtime component: its id, a few fixed numbers and its methods.
#pragma once
#include <cstdint>

#include "core/common/error.h"

namespace Core {

// Two words per method; nothing in the module reads them.
struct MethodDescriptor {
  uint32_t first = 0;
  uint32_t second = 0;
  bool operator==(const MethodDescriptor&) const = default;
};

// Descriptions are static objects, stateless and callable from any thread.
class ComponentInfo {
 public:
  // The id the description is filed under.
  virtual uint32_t GetComponentId() const = 0;
  // Fixed numbers of the description that nothing in the module reads.
  virtual uint32_t GetSecondNumber() const = 0;
  // Fills `descriptor` for a known method index and returns success; otherwise returns an
  // error and leaves `descriptor` as it was.
  [[nodiscard]] virtual Common::Error GetMethodInfo(int32_t index, MethodDescriptor& descriptor) const = 0;
  virtual uint32_t GetFourthNumber() const = 0;
  virtual uint32_t GetFifthNumber() const = 0;
  virtual uint32_t GetSixthNumber() const = 0;
  virtual ~ComponentInfo() = default;
};

}  // namespace Core
