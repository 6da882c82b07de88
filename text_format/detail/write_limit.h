// The number of text units one Format call of the message formatter may append in all.
#pragma once
#include <cstddef>

#include "core/common/string.h"

namespace TextFormat::Detail {

// Units one call may append: to its text (literal text, argument fields and subformat output),
// to the concord's remembered text and as padding.
inline constexpr size_t kMaxUnitsPerFormat = size_t{1} << 22;

// Counts what one call has appended. The first request that does not fit is cut to what does,
// reported through the safe assertion ("false"), and ends the call's writing: later requests
// get nothing and are not reported again. Belongs to one formatter, like its subformats.
class WriteLimit {
 public:
  // Starts a call with the whole allowance.
  void Reset() {
    used_ = 0;
    reached_ = false;
  }

  bool Reached() const { return reached_; }
  // Units that may still be appended.
  size_t Room() const { return kMaxUnitsPerFormat - used_; }

  // Counts `units` as appended and returns how many of them fit.
  size_t Take(size_t units) {
    if (units <= Room()) {
      used_ += units;
      return units;
    }
    return TakeRest();
  }

  // Counts what `text` gained past `from` and cuts `text` to what fits. False when cut.
  bool TakeGrowth(Common::String& text, size_t from);

  // Reports, once, that a subformat cut its own text at Room(); the formatter counts that
  // text as usual and then writes nothing more.
  void MarkReached();

 private:
  size_t TakeRest();

  size_t used_ = 0;
  bool reached_ = false;
};

}  // namespace TextFormat::Detail
