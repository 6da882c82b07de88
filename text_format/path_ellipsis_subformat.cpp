// Candidate heads and tails of a path around "...".
#include "text_format/path_ellipsis_subformat.h"

#include <cstdint>
#include <vector>

#include "core/common/number_parsing.h"
#include "core/common/safe_assert.h"
#include "text_format/detail/text_utilities.h"

namespace TextFormat {
namespace {

// Shortens a path by trying pairs of separators, one ending the head and a later one starting the
// tail, until the text with "..." between them fits the length in the style. Paths that already
// fit, and paths with fewer separators than this, are written whole even if they are too long.
constexpr size_t kFewestSeparators = 3;

// The path up to and including `head_end`, "...", and the path from `tail_start` on.
void WriteAround(Common::String& output, const Common::String& path, size_t head_end, size_t tail_start) {
  output.append(path, 0, head_end + 1);
  output.append(u"...");
  output.append(path, tail_start, Common::String::npos);
}

}  // namespace

void PathEllipsisSubformat::Format(Common::String& output, const Argument& argument, const ArgumentFields& fields) {
  if (!Detail::IsTextArgument(argument)) {
    Common::SafeAssert("false", __FILE__, __LINE__);
    return;
  }
  const Common::String& path = argument.GetText();
  Common::String style = fields[3];
  Detail::TrimBlanks(style);
  uint64_t longest = 0;
  if (!Common::StringToUInt64(longest, style.c_str(), 10)) {
    Common::SafeAssert("false", __FILE__, __LINE__);
    output.append(path);
    return;
  }
  if (path.size() <= longest) {
    output.append(path);
    return;
  }
  std::vector<size_t> separators;
  for (size_t at = 0; at < path.size(); ++at) {
    if (path[at] == u'/' || path[at] == u'\\') separators.push_back(at);
  }
  const size_t count = separators.size();
  if (count < kFewestSeparators) {
    output.append(path);
    return;
  }
  // With exactly three separators only the last one starts a tail; with more, the last but one is
  // tried first.
  for (size_t tail = count > kFewestSeparators ? count - 2 : count - 1; tail < count; ++tail) {
    // Starts at the separator before the tail and moves left, so the first fit has the longest
    // head. For "/a/b/c/d/file.txt" and 16, the tail "/d/file.txt" has 11 units; heads of 5 and 3
    // units give 19 and 17, and the head "/" gives 15.
    for (size_t head = tail; head-- > 0;) {
      // Head units, "...", tail units: never negative, the head ends before the tail starts.
      const uint64_t length = separators[head] + 1 + 3 + (path.size() - separators[tail]);
      if (length <= longest) {
        WriteAround(output, path, separators[head], separators[tail]);
        return;
      }
    }
  }
  // This text may still be longer than the style asks for.
  WriteAround(output, path, separators.front(), separators.back());
}

}  // namespace TextFormat
