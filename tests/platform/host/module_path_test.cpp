// The host program's default module path: beside the program its own link leads to, and none
// when that link cannot be read.
#include "platform/host/module_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "tests/support/scratch_dir.h"

namespace {

// A symbolic link in the scratch folder to `target`.
std::string LinkTo(const std::string& name, const char* target) {
  const std::string link = TestSupport::ScratchPath(name);
  std::remove(link.c_str());
  EXPECT_EQ(symlink(target, link.c_str()), 0);
  return link;
}

TEST(ModulePath, IsBesideTheProgram) {
  const std::string link = LinkTo("program_link", "/opt/agent/bin/addon_host");
  EXPECT_EQ(Host::ModulePathBesideProgram(link.c_str()),
            std::optional<std::string>("/opt/agent/bin/libbackup_addon_module.so"));
  std::remove(link.c_str());
}

TEST(ModulePath, UnknownWhenTheProgramCannotBeFound) {
  const std::string missing = TestSupport::ScratchPath("no_such_link");
  std::remove(missing.c_str());
  const std::string plain_file = TestSupport::ScratchPath("not_a_link");
  ASSERT_TRUE(TestSupport::WriteWholeFile(plain_file, ""));
  const std::string relative = LinkTo("relative_link", "addon_host");
  for (const std::string& link : {missing, plain_file, relative}) {
    SCOPED_TRACE(link);
    EXPECT_EQ(Host::ModulePathBesideProgram(link.c_str()), std::nullopt);
  }
  std::remove(plain_file.c_str());
  std::remove(relative.c_str());
}

TEST(ModulePath, TheProcessFindsItsOwnFolder) {
  const std::optional<std::string> path = Host::ModulePathBesideProgram();
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->front(), '/');
  EXPECT_TRUE(path->ends_with("/libbackup_addon_module.so"));
}

}  // namespace
