// GUIDs as text.
//
//   TextFormat::CreateGuidFormat()->Format(id);  // u"8F01AC13-F59E-4851-9204-DE1FD77E36B4"
#pragma once
#include <memory>

#include "core/common/guid.h"
#include "core/common/string.h"

namespace TextFormat {

// No state; any thread.
class GuidFormat {
 public:
  virtual ~GuidFormat() = default;

  // The upper-case text form without braces.
  virtual Common::String Format(const Common::Guid& guid) = 0;
};

// Never null.
std::unique_ptr<GuidFormat> CreateGuidFormat();

}  // namespace TextFormat
