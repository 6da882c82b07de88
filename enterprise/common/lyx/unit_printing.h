// A unit tree as indented, human-readable text, for error messages and logs.
//
//   Lyx::Util::ToString(unit)  // u" Root (Composite)\n   A (j) = 5\n"
//
// One line for the unit, named "Root", then, two blanks further in, one line per trait
// (bracketed, everything inside it run on), then one line per array element (named 0, 1, ...)
// or property (by name), recursively. Scalars show a type letter and the value, texts and
// names are UTF-8, errors show their code, location id and text, and each inner reason on a
// line of its own, one step further in, up to 32 steps below the error's line.
#pragma once
#include <cstddef>
#include <ostream>
#include <string_view>

#include "core/common/string.h"
#include "enterprise/common/lyx/forward.h"

namespace Lyx::Util {

// Writes the printout of `unit` into `out`, every line beginning with `indentation`. The
// walk keeps its place in a stack of its own, not in calls, so any depth prints. With
// `line_end` every line ends with "\n" and the stream is flushed after it; without, nothing
// ends the lines and all runs on. Blob sizes and error codes follow the stream's number
// settings. Raises nothing of its own; once the stream has failed, the rest of the tree is
// not walked. The unit must not change while it is printed.
void Print(const View::Unit& unit, std::string_view indentation, std::ostream& out, bool line_end);
// Print with the indentation " " and line ends, in decimal, as UTF-16.
Common::String ToString(const View::Unit& unit);
// ToString cut after `max_bytes` bytes of its UTF-8 text (never inside a character), then "...";
// the walk stops at the cut, so a large unit costs no more than the kept part.
Common::String ToString(const View::Unit& unit, size_t max_bytes);

// Print and ToString(unit, max_bytes) for errors, traces and test output: each property named
// "...Password" and each unit marked "Obscured" shows its kind and "***" in place of its value,
// and nothing below it.
void PrintMasked(const View::Unit& unit, std::string_view indentation, std::ostream& out, bool line_end);
Common::String ToMaskedString(const View::Unit& unit, size_t max_bytes);
// The same with every line beginning with `indentation`.
Common::String ToMaskedString(const View::Unit& unit, std::string_view indentation, size_t max_bytes);

// The most bytes of a unit's printout that an error carries.
inline constexpr size_t kErrorPrintoutBytes = 4096;

}  // namespace Lyx::Util
