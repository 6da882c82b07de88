// Helpers of the host program's tests: the host's account, the entries of a folder and the
// processes working in one.
#pragma once
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/platform/peer_commands/runner_test_support.h"

namespace HostTest {

// The name of this process's user, or "uid N".
inline std::string HostAccount() {
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr ? entry->pw_name : "uid " + std::to_string(getuid());
}

// The names in `folder`, in the order the folder lists them; none if it cannot be read.
inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code failed;
  for (std::filesystem::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
    files.push_back(it->path().filename().string());
  }
  return files;
}

// Live processes whose working folder is `folder`.
inline std::vector<pid_t> ProcessesIn(const std::string& folder) {
  std::vector<pid_t> found;
  for (const RunnerTest::Process& process : RunnerTest::Processes()) {
    if (process.state == 'Z') continue;
    std::error_code failed;
    const std::filesystem::path cwd =
        std::filesystem::read_symlink("/proc/" + std::to_string(process.pid) + "/cwd", failed);
    if (!failed && cwd == folder) found.push_back(process.pid);
  }
  return found;
}

}  // namespace HostTest
