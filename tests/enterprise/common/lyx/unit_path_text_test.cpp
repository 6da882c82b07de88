// Tests of the path texts: escaping, building, component ends and splitting.
#include "enterprise/common/lyx/unit_path_text.h"

#include <gtest/gtest.h>

#include <string>

#include "enterprise/common/strings/utf8.h"

namespace {

using Lyx::StaticName;

std::string Utf8(const Common::String& text) { return ConvertToUtf8(text); }

TEST(UnitPathText, BuildsEscapedPaths) {
  struct Case {
    const char* name;
    const char16_t* property_path;
  };
  // Only the two separators are escaped, '.' as "&d;" and '^' as "&r;". An empty name gives the
  // bare separator ".".
  constexpr Case kCases[] = {
      {"a", u".a"},
      {"x.y^z", u".x&d;y&r;z"},
      {"..", u".&d;&d;"},
      {"^", u".&r;"},
      // '&' is not escaped, so this name reads back as "a.b".
      {"a&d;b", u".a&d;b"},
      {"", u"."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const StaticName name = StaticName::Owning(c.name);
    EXPECT_EQ(Lyx::Util::MakePropertyPath(name), c.property_path);
    EXPECT_EQ(Lyx::Util::MakeChildPath(u".p", name), Common::String(u".p") + c.property_path);
    Common::String appended = u"^t";
    Lyx::Util::AppendPropertyPath(appended, name);
    // The text already there is kept as it is: its '^' is a separator and must not be escaped
    // along with the new name.
    EXPECT_EQ(appended, Common::String(u"^t") + c.property_path);
  }
  // The raw form only puts the separator in front, so "a.b^c" keeps its separators and reads as
  // several components.
  EXPECT_EQ(Lyx::Util::MakeRawPropertyPath(u"a.b^c"), u".a.b^c");
  EXPECT_EQ(Lyx::Util::EscapePathName(u"\u00e9.\u00e9"), u"\u00e9&d;\u00e9");
}

TEST(UnitPathText, UnescapesLeftToRightWithoutScanningInsertedText) {
  struct Case {
    const char16_t* escaped;
    const char16_t* plain;
  };
  // What an escape turns into is not read again. In "&d;r;" the escape becomes '.', and the "r;"
  // behind it stays as text. In "&&d;;" the first '&' starts no escape and is kept, the "&d;"
  // after it becomes '.', and the last ';' remains, giving "&.;". An unfinished "&d" and an
  // unknown "&amp;" pass through unchanged.
  constexpr Case kCases[] = {
      {u"x&d;y&r;z", u"x.y^z"}, {u"&d;&d;", u".."},     {u"&&d;;", u"&.;"},  {u"&d;r;", u".r;"},
      {u"&&r;d;", u"&^d;"},     {u"&d", u"&d"},         {u"d;&", u"d;&"},    {u"", u""},
      {u"&amp;", u"&amp;"},     {u"&r;&d;", u"^."},
  };
  for (const Case& c : kCases) {
    Common::String text = c.escaped;
    SCOPED_TRACE(Utf8(text));
    Lyx::Util::UnescapePathName(text);
    EXPECT_EQ(text, c.plain);
  }
}

TEST(UnitPathText, FindsTheEndOfTheFirstComponent) {
  struct Case {
    const char16_t* path;
    size_t end;
  };
  // A leading separator belongs to the component. After the name, a doubled separator of one kind
  // is part of the name, while a single one or a mixed pair ends it: ".a^^b.c" ends at 5, in front
  // of ".c", but ".a^.b" already ends at 2. Right behind the leading separator a second one ends
  // the component at once, so "..b" gives 1.
  constexpr Case kCases[] = {
      {u"", 0},     {u".", 1},       {u"^", 1},      {u".a", 2},        {u".a.b", 2},   {u"a.b", 1},
      {u".a^b", 2}, {u".a..b", 5},   {u".a.", 2},    {u".a..", 4},      {u"^t.x", 2},   {u".a^^b.c", 5},
      {u"..b", 1},  {u".^b", 1},     {u"abc", 3},    {u".a^.b", 2},
  };
  for (const Case& c : kCases) {
    const Common::String path = c.path;
    SCOPED_TRACE(Utf8(path));
    const char16_t* begin = path.data();
    // The function returns a pointer into the text; subtracting the start makes it the offset the
    // table lists.
    EXPECT_EQ(Lyx::Util::FindComponentEnd(begin, begin + path.size()) - begin, static_cast<std::ptrdiff_t>(c.end));
  }
}

TEST(UnitPathText, SplitsOffTheLastComponent) {
  struct Case {
    const char16_t* path;
    const char* name;
    const char16_t* rest;
    // -1: the flag is left as it was.
    int is_trait;
  };
  // The last single separator is the place to split, and it is dropped from both parts: ".a^b"
  // gives "b" and ".a", with '^' setting the trait flag. Doubled separators and a trailing one
  // stay in the name, so ".a..b" gives "a..b" and ".a." gives "a.", both with nothing left over. A
  // path that is only a separator gives an empty name and stays as it is.
  constexpr Case kCases[] = {
      {u".a^b", "b", u".a", 1},
      {u".x.y", "y", u".x", 0},
      {u"abc", "abc", u"", -1},
      {u".a.", "a.", u"", 0},
      {u".a..b", "a..b", u"", 0},
      {u".a^^b", "a^^b", u"", 0},
      {u".p.x&d;y", "x.y", u".p", 0},
      {u"x^", "x^", u"", -1},
      {u".a.b.", "b.", u".a", 0},
      {u"", "", u"", -1},
      {u".", "", u".", -1},
      {u"^", "", u"^", -1},
  };
  for (const Case& c : kCases) {
    Common::String path = c.path;
    SCOPED_TRACE(Utf8(path));
    // Runs with the flag starting at both values, because a row of -1 expects it untouched, and
    // with one starting value a wrongly written flag could pass unnoticed.
    for (const bool before : {false, true}) {
      Common::String rest = path;
      bool is_trait = before;
      const StaticName name = Lyx::Util::SplitLastPathComponent(rest, &is_trait);
      EXPECT_EQ(name.GetView(), c.name);
      EXPECT_TRUE(name.OwnsText() || name.GetView().empty());
      EXPECT_EQ(name.GetHash(), 0u);
      EXPECT_EQ(rest, c.rest);
      EXPECT_EQ(is_trait, c.is_trait < 0 ? before : c.is_trait == 1);
    }
    // The flag is optional; leaving it out must not change the name or the rest.
    Common::String without_flag = path;
    EXPECT_EQ(Lyx::Util::SplitLastPathComponent(without_flag).GetView(), c.name);
    EXPECT_EQ(without_flag, c.rest);
  }
}

TEST(UnitPathText, TellsSeparators) {
  EXPECT_TRUE(Lyx::Util::IsPathSeparator(u'.'));
  EXPECT_TRUE(Lyx::Util::IsPathSeparator(u'^'));
  // '&' starts an escape but does not split a path.
  EXPECT_FALSE(Lyx::Util::IsPathSeparator(u'&'));
  EXPECT_TRUE(Lyx::Util::IsPropertySeparator(u'.'));
  // '^' separates paths in general but is not a property separator, so the two functions cannot
  // stand in for each other.
  EXPECT_FALSE(Lyx::Util::IsPropertySeparator(u'^'));
}

}  // namespace
