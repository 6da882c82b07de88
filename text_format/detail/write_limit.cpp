// The per-call allowances of written units.
#include "text_format/detail/write_limit.h"

#include "core/common/safe_assert.h"

namespace TextFormat::Detail {

// Cuts written text to the allowance in use: a request that does not fit takes the remaining room
// and marks the limit as reached.
size_t WriteLimit::TakeRest() {
  const size_t room = Room();
  Used() += room;
  MarkReached();
  return room;
}

bool WriteLimit::TakeGrowth(Common::String& text, size_t from) {
  if (text.size() <= from) return true;
  const size_t grown = text.size() - from;
  const size_t kept = Take(grown);
  if (kept == grown) return true;
  // Text before the starting position is kept; with 10 new units and room for 4, the last 6 go.
  text.resize(from + kept);
  return false;
}

void WriteLimit::MarkReached() {
  if (reached_) return;
  reached_ = true;
  Common::SafeAssert("false", __FILE__, __LINE__);
}

}  // namespace TextFormat::Detail
