// Helpers of the host program's tests: the host's account, the entries of a folder and the
// processes working in one.
#pragma once
#include <dirent.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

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
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* entry = readdir(proc)) {
    const std::string name(entry->d_name);
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat("/proc/" + name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z') continue;
    std::error_code failed;
    const std::filesystem::path cwd = std::filesystem::read_symlink("/proc/" + name + "/cwd", failed);
    if (!failed && cwd == folder) found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  closedir(proc);
  return found;
}

}  // namespace HostTest
