// The local host name against the kernel's node name.
#include "enterprise/migration/commands/common/local_host.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <string>

#include "enterprise/common/strings/utf8.h"

namespace {

TEST(LocalHostName, IsTheKernelsNodeName) {
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  EXPECT_EQ(ConvertToUtf8(MigrationManagement::GetLocalHostName()), std::string(names.nodename));
}

}  // namespace
