// Process diagnostics: path normalisation, the module's own path and the debugger test.
#include "core/common/diagnostics.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/support/traced_run.h"

namespace Common {
namespace {

struct NormalizeCase {
  const char* base;
  const char* path;
  const char* expected;
};

constexpr NormalizeCase kNormalizeCases[] = {
    {"/usr/lib", "../bin/./x", "/usr/bin/x"},
    {"/usr/lib", "/a//b/..", "/a"},
    {"/usr/lib", "", "/usr/lib"},
    {"/usr/lib", ".//.", "/usr/lib"},
    {"/usr/lib", "/", "/"},
    {"/usr", "..", "/"},
    {"/usr/lib", "../../..", "/"},
    {"/", "..", "/"},
    {"/a/b", "../../../c", "/c"},
    {"/", "a", "/a"},
    {"", "a/b", "a/b"},
    {"", "/a/b/", "/a/b"},
    {"a", "b", "a/b"},
    // A relative base reduced to nothing becomes "/".
    {"a", "..", "/"},
    {"a/b", "..", "a"},
    {"/usr/", "x", "/usr/x"},
    {"/a/", "..", "/"},
    {"/a/b//", "..", "/a"},
    {"/usr", "/etc//x", "/etc/x"},
    {"/a", "", "/a"},
};

TEST(NormalizePath, AppliesThePathToTheBase) {
  for (const NormalizeCase& c : kNormalizeCases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.path);
    std::string base = c.base;
    NormalizePath(base, c.path);
    EXPECT_EQ(base, c.expected);
  }
}

TEST(ModulePath, IsTheFileThisCodeRunsFrom) {
  const std::string path = GetModulePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(path.find("/./"), std::string::npos);
  EXPECT_EQ(path.find("/../"), std::string::npos);
  // The tests link the module's code into their program, so the module file is the program.
  struct stat module_file {};
  struct stat program_file {};
  ASSERT_EQ(stat(path.c_str(), &module_file), 0) << path;
  ASSERT_EQ(stat("/proc/self/exe", &program_file), 0);
  EXPECT_EQ(module_file.st_dev, program_file.st_dev);
  EXPECT_EQ(module_file.st_ino, program_file.st_ino);
}

int DebuggerAttachedAsExitCode() { return IsDebuggerAttached() ? 1 : 0; }

TEST(DebuggerTest, SeesATracerOnlyWhileOneIsAttached) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_FALSE(IsDebuggerAttached());
  const std::string result = TestSupport::ScratchPath("debugger_test");
  EXPECT_EXIT(
      {
        TestSupport::WriteWholeFile(result, Describe(TestSupport::RunUnderTracer(&DebuggerAttachedAsExitCode)));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  const std::string traced = TestSupport::ReadWholeFile(result);
  if (traced == "not traced") GTEST_SKIP() << "tracing is not permitted here";
  EXPECT_EQ(traced, "exit 1, traps 0");
}

}  // namespace
}  // namespace Common
