// Texts of unit paths.
#include "enterprise/common/lyx/unit_path_text.h"

#include "enterprise/common/lyx/detail/path_component_name.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Util {
namespace {

// Builds path texts from names and takes paths apart again. The building functions that take a
// name escape it, so that a separator inside it cannot be read as the start of a component. The
// two splitting functions tell a single separator from a doubled one, one scanning from the front,
// the other from the back.
constexpr std::u16string_view kEscapedProperty = u"&d;";
constexpr std::u16string_view kEscapedTrait = u"&r;";

// Replaces every `from` in `text` by `to`, left to right, never scanning inserted text.
void ReplaceAll(Common::String& text, std::u16string_view from, std::u16string_view to) {
  size_t at = text.find(from);
  while (at != Common::String::npos) {
    text.replace(at, from.size(), to);
    // Resumes behind the inserted text, whose length may differ from that of `from`.
    at = text.find(from, at + to.size());
  }
}

Common::String EscapedName(const StaticName& name) { return EscapePathName(Common::MakeU16String(name.GetText())); }

}  // namespace

Common::String EscapePathName(std::u16string_view name) {
  Common::String text(name);
  // The order of the passes is free: neither replacement contains the other separator.
  ReplaceAll(text, u".", kEscapedProperty);
  ReplaceAll(text, u"^", kEscapedTrait);
  return text;
}

void UnescapePathName(Common::String& text) {
  ReplaceAll(text, kEscapedProperty, u".");
  ReplaceAll(text, kEscapedTrait, u"^");
}

Common::String MakePropertyPath(const StaticName& name) {
  Common::String path(1, kPropertySeparator);
  path += EscapedName(name);
  return path;
}

void AppendPropertyPath(Common::String& path, const StaticName& name) {
  path += kPropertySeparator;
  path += EscapedName(name);
}

Common::String MakeChildPath(std::u16string_view parent, const StaticName& name) {
  Common::String path(parent);
  AppendPropertyPath(path, name);
  return path;
}

Common::String MakeRawPropertyPath(std::u16string_view text) {
  Common::String path(1, kPropertySeparator);
  // A separator in `text` stays active: "a.b" gives ".a.b", two components.
  path += text;
  return path;
}

const char16_t* FindComponentEnd(const char16_t* begin, const char16_t* end) {
  if (begin == end) return end;
  const char16_t* p = begin;
  if (IsPathSeparator(*p)) ++p;
  while (p != end) {
    if (!IsPathSeparator(*p)) {
      ++p;
      continue;
    }
    // A lone separator ends the component even as the last character. In ".a..b.c" the pair at 2
    // is skipped and the result points at index 5.
    if (p + 1 == end || p[1] != *p) return p;
    // A doubled separator belongs to the name.
    p += 2;
  }
  return end;
}

StaticName SplitLastPathComponent(Common::String& path, bool* is_trait) {
  if (path.empty() || (path.size() == 1 && IsPathSeparator(path[0]))) return StaticName();
  size_t i = path.size();
  size_t found = Common::String::npos;
  while (i > 0) {
    --i;
    const char16_t c = path[i];
    // For ".a." the last '.' is passed over and the one at 0 is found, leaving "a." as the name
    // text.
    if (!IsPathSeparator(c) || i + 1 == path.size()) continue;
    if (i > 0 && path[i - 1] == c) {
      --i;  // the doubled separator stays in the name
      continue;
    }
    found = i;
    break;
  }
  const size_t name_begin = found == Common::String::npos ? 0 : found + 1;
  const Detail::PathComponentName name(path.data() + name_begin, path.data() + path.size());
  // Must come before `path` is cleared or resized, because the component was built from pointers
  // into its buffer.
  StaticName result = name.ToStaticName();
  if (found == Common::String::npos) {
    path.clear();
    return result;
  }
  if (is_trait != nullptr) *is_trait = path[found] == kTraitSeparator;
  path.resize(found);
  return result;
}

}  // namespace Lyx::Util
