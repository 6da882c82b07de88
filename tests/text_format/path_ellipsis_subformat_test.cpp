// The "path_ellipsis" type: candidate heads and tails, paths never shortened, and bad input.
#include "text_format/path_ellipsis_subformat.h"

#include <gtest/gtest.h>

#include "tests/text_format/format_cases.h"

namespace TextFormatTest {
namespace {

using PathEllipsisSubformatTest = FormatCaseTest;

// Checks how a path longer than the limit in the style field has its middle replaced by "...",
// with the separators around the gap kept as they were. The limit is a goal, not a guarantee: if
// no candidate fits, the shortest one is used.
TEST_F(PathEllipsisSubformatTest, DropsMiddleFoldersUntilThePathFits) {
  // 17 units, separators at 0, 2, 4, 6 and 8.
  constexpr const char16_t* kPath = u"/a/b/c/d/file.txt";
  // For kPath and limit 16, "/a/.../d/file.txt" has 17 units and fails, while "/.../d/file.txt"
  // has 15 and fits. "/a/.../file.txt" would fit too, so a longer tail goes before a longer head.
  // At 14 the last tail is left, with 13 units, and it is also the answer at 10.
  EXPECT_FORMAT_CASES(RunFormatCases(
      "en_US",
      {
          {"fits", u"{0,path_ellipsis,17}", {T(kPath)}, kPath, 0},
          {"fits easily", u"{0,path_ellipsis,100}", {T(kPath)}, kPath, 0},
          {"tail from the last but one", u"{0,path_ellipsis,16}", {T(kPath)}, u"/.../d/file.txt", 0},
          {"longer head first", u"{0,path_ellipsis,17}", {T(u"/a/bbbbbb/c/file.txt")}, u"/a/.../c/file.txt", 0},
          {"tail from the last", u"{0,path_ellipsis,14}", {T(kPath)}, u"/.../file.txt", 0},
          {"nothing fits", u"{0,path_ellipsis,10}", {T(kPath)}, u"/.../file.txt", 0},
          {"trimmed style", u"{0,path_ellipsis, 16 }", {T(kPath)}, u"/.../d/file.txt", 0},
          {"backslashes", u"{0,path_ellipsis,12}", {T(u"C:\\x\\y\\z\\f.txt")}, u"C:\\...\\f.txt", 0},
          {"mixed separators", u"{0,path_ellipsis,13}", {T(u"C:\\x/y\\z/f.txt")}, u"C:\\.../f.txt", 0},
          {"three separators: only the last tail", u"{0,path_ellipsis,8}", {T(u"/aa/bb/cc")}, u"/.../cc", 0},
          {"three separators, nothing fits", u"{0,path_ellipsis,3}", {T(u"/aa/bb/cc")}, u"/.../cc", 0},
          {"two separators never shortened", u"{0,path_ellipsis,5}", {T(u"a/b/longfilename.txt")},
           u"a/b/longfilename.txt", 0},
          {"not a number", u"{0,path_ellipsis,-5}", {T(kPath)}, kPath, 1},
          {"number argument", u"[{0,path_ellipsis,5}]", {I(5)}, u"[]", 1},
      }));
}

}  // namespace
}  // namespace TextFormatTest
