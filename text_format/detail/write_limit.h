// The number of text units one Format call of the message formatter may write.
#pragma once
#include <array>
#include <cstddef>

#include "core/common/string.h"

namespace TextFormat::Detail {

// Units that may reach one call's text: literal text outside arguments, the text of each
// outermost argument (padding included) and an unclosed argument's pattern text.
inline constexpr size_t kMaxUnitsPerFormat = size_t{1} << 22;

// Units of nested arguments' texts one call may make or read again: what their subformats
// write (padding included), and what an argument around such a text reads of it unit by unit.
// A choice takes a nested text whole where its units go to the case's text unchanged, so a
// linear nesting costs linear work; this bounds the work of hostile nesting. A nested text is
// not counted as output until an outermost argument writes it.
inline constexpr size_t kMaxNestedUnitsPerFormat = size_t{1} << 24;

// Counts what one call writes, in two allowances: the output's and the nested arguments'.
// The first request that does not fit the allowance in use is cut to what does, reported
// through the safe assertion ("false"), and ends the call's writing: the formatter writes
// nothing after it, and later cuts are not reported again. Belongs to one formatter, like
// its subformats.
class WriteLimit {
 public:
  enum class Allowance { kOutput, kNested };

  // Starts a call with both allowances whole and the output's in use.
  void Reset() {
    used_ = {};
    in_use_ = Allowance::kOutput;
    reached_ = false;
  }

  // The allowance that Room, Take and TakeGrowth count against from now on.
  void Use(Allowance allowance) { in_use_ = allowance; }

  bool Reached() const { return reached_; }
  // Units the allowance in use may still count.
  size_t Room() const { return Total(in_use_) - Used(); }

  // Counts `units` as written and returns how many of them fit.
  size_t Take(size_t units) {
    if (units <= Room()) {
      Used() += units;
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
  static size_t Total(Allowance allowance) {
    return allowance == Allowance::kOutput ? kMaxUnitsPerFormat : kMaxNestedUnitsPerFormat;
  }
  size_t& Used() { return used_[static_cast<size_t>(in_use_)]; }
  size_t Used() const { return used_[static_cast<size_t>(in_use_)]; }
  size_t TakeRest();

  std::array<size_t, 2> used_{};
  Allowance in_use_ = Allowance::kOutput;
  bool reached_ = false;
};

}  // namespace TextFormat::Detail
