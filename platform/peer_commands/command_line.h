// The argument text of a runner split into words, without a shell: blanks (space, tab) part
// the words; a double-quoted stretch keeps its blanks and may join the text around it, and
// inside it \" stands for " and \\ for \. Nothing else is special: $, `, ;, |, *, <, a
// backslash outside quotes and every other character stay text.
//
//   SplitArguments("a \"b c\" d\\e")  // {"a", "b c", "d\\e"}
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PlatformStandin {

// The words of `text` (UTF-8), or none when a quote is left open or the text holds a NUL
// character (which no program argument can carry). Linear in the text's length.
std::optional<std::vector<std::string>> SplitArguments(std::string_view text);

}  // namespace PlatformStandin
