// Texts of unit paths: escaping names, building paths and finding or splitting off components.
//
// A path is a sequence of components, each a separator and a name: '.' for a property of a
// composite (or a decimal index into an array), '^' for a trait. Inside a name every '.' is
// written "&d;" and every '^' "&r;"; '&' itself is not escaped, so a name holding "&d;" reads
// back as '.'.
//
//   Lyx::Util::MakePropertyPath("x.y^z")       // u".x&d;y&r;z"
//   Common::String path = u".a^b";
//   Lyx::Util::SplitLastPathComponent(path);  // name "b", path u".a"
#pragma once
#include <string_view>

#include "core/common/string.h"
#include "enterprise/common/lyx/static_name.h"

namespace Lyx::Util {

inline constexpr char16_t kPropertySeparator = u'.';
inline constexpr char16_t kTraitSeparator = u'^';

// True for '.' and '^'.
constexpr bool IsPathSeparator(char16_t c) { return c == kPropertySeparator || c == kTraitSeparator; }
// True for '.' only.
constexpr bool IsPropertySeparator(char16_t c) { return c == kPropertySeparator; }

// A copy of `name` with every '.' replaced by "&d;", then every '^' by "&r;".
Common::String EscapePathName(std::u16string_view name);
// In place: every "&d;" becomes '.', then every "&r;" becomes '^'. Replaced text is not scanned
// again.
void UnescapePathName(Common::String& text);

// "." and the escaped UTF-16 form of the name.
Common::String MakePropertyPath(const StaticName& name);
// Appends "." and the escaped name to `path`.
void AppendPropertyPath(Common::String& path, const StaticName& name);
// `parent`, ".", and the escaped name.
Common::String MakeChildPath(std::u16string_view parent, const StaticName& name);
// "." and `text` as it is, not escaped.
Common::String MakeRawPropertyPath(std::u16string_view text);

// The end of the first component of [begin, end): a leading separator belongs to the
// component, and a separator doubled ("..", "^^") does not end it. `end` when no separator
// follows.
const char16_t* FindComponentEnd(const char16_t* begin, const char16_t* end);

// Removes the last component from `path` and returns its unescaped name (owning its text, hash
// 0). A separator in the last position, or one doubled, stays in the name. With no separator
// the whole path is the name and `path` becomes empty; the empty path, "." and "^" give the
// empty name and stay. `is_trait`, when given, is set to whether the removed separator was '^'
// (unchanged when no separator was removed).
StaticName SplitLastPathComponent(Common::String& path, bool* is_trait = nullptr);

}  // namespace Lyx::Util
