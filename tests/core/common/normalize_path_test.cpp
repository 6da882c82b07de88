// Resolving names against POSIX paths.
#include "core/common/normalize_path.h"

#include <gtest/gtest.h>

namespace {

TEST(NormalizePath, ResolvesComponentByComponent) {
  struct Case {
    const char* path;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"/usr/lib", "../share/./doc", "/usr/share/doc"},
      {"/usr", "/etc//x", "/etc/x"},
      {"/", "..", "/"},
      {"/", "../../a", "/a"},
      {"/a", "b/", "/a/b"},
      {"/a/", "b", "/a/b"},
      {"/a", "", "/a"},
      {"/a", ".", "/a"},
      {"a", "b", "a/b"},
      {"a/b", "..", "a"},
      {"a", "..", ""},
      {"", "x", "x"},
      {"/a/b/c", "../../..", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " + " + c.name);
    std::string path = c.path;
    Common::NormalizePath(path, c.name);
    EXPECT_EQ(path, c.expected);
  }
  std::string kept = "/k";
  Common::NormalizePath(kept, nullptr);
  EXPECT_EQ(kept, "/k");
}

}  // namespace
