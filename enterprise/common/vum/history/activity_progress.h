// The class-id texts of the activity history's progress records.
#pragma once
#include "core/common/string.h"

namespace Vum::History::Plain {

struct ActivityProgress {
  // "Vum::History::Plain::ActivityProgress"; shared and read-only, from any thread.
  static const Common::String& ClassId();
};

struct InfiniteProgress {
  // "Vum::History::Plain::InfiniteProgress"; shared and read-only, from any thread.
  static const Common::String& ClassId();
};

}  // namespace Vum::History::Plain
