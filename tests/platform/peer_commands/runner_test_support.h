// Helpers of the runner tests: starting a runner through the facade stand-in, and the
// processes of this test program as /proc shows them.
#pragma once
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/vum/command/command_activity.h"
#include "platform/facade_standin.h"

namespace RunnerTest {

// One line of /proc/PID/stat, cut down to its first five fields. A state of 'Z' is a zombie:
// ended, but not yet waited for by its parent.
struct Process {
  pid_t pid;
  std::string name;
  char state;
  pid_t parent;
  pid_t group;
};

// Every process /proc lists now.
inline std::vector<Process> Processes() {
  std::vector<Process> processes;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return processes;
  while (const dirent* entry = readdir(proc)) {
    const std::string name(entry->d_name);
    // Names made of digits alone are process ids; the other entries of /proc are passed over.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream file("/proc/" + name + "/stat");
    std::string line;
    // A process can end between the listing and this read, in which case it is left out.
    if (!std::getline(file, line)) continue;
    // The name stands in parentheses and may itself hold blanks or parentheses, so it runs from
    // the first '(' to the last ')'. In "42 (a b) c) S 1 42" the name is "a b) c" and the rest is
    // " S 1 42".
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::istringstream rest(line.substr(close + 1));
    Process process{static_cast<pid_t>(std::stol(name)), line.substr(open + 1, close - open - 1), '?', 0, 0};
    // State, parent and group follow the name in this order, and >> skips the blanks between them.
    rest >> process.state >> process.parent >> process.group;
    processes.push_back(process);
  }
  closedir(proc);
  return processes;
}

// The children of this program, zombies included.
inline std::vector<Process> Children() {
  std::vector<Process> children;
  for (const Process& process : Processes()) {
    // Compares with the direct parent only, so grandchildren do not appear; LiveMembers finds them
    // by their group.
    if (process.parent == getpid()) children.push_back(process);
  }
  return children;
}

// The processes of group `group` that are not zombies.
inline std::vector<Process> LiveMembers(pid_t group) {
  std::vector<Process> members;
  for (const Process& process : Processes()) {
    // Zombies are skipped because an ended process stays listed until its parent reaps it, and a
    // test for live processes must not wait on that.
    if (process.group == group && process.state != 'Z') members.push_back(process);
  }
  return members;
}

// The first child named `name`, once there is one; pid 0 after 120 s.
inline Process WaitForChild(const std::string& name) {
  // Uses the steady clock, so a change of the system time neither shortens nor stretches the wait.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < give_up) {
    for (const Process& child : Children()) {
      if (child.name == name) return child;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return Process{0, "", '?', 0, 0};
}

// A Shell::CommandParameters unit.
inline std::shared_ptr<const Lyx::View::Unit> Parameters(const std::u16string& command, const std::u16string& arguments,
                                                         const std::u16string& directory) {
  // One factory makes the composite and its values. The texts go in as C strings, so each ends at
  // its first NUL.
  const Lyx::Construction::UnitFactory& factory = Lyx::GetDefaultUnitFactory();
  std::unique_ptr<Lyx::Construction::Unit> unit = factory.CreateComposite();
  Lyx::Util::AddProperty(*unit, "Command", factory.CreateString(command.c_str()), factory);
  Lyx::Util::AddProperty(*unit, "Arguments", factory.CreateString(arguments.c_str()), factory);
  Lyx::Util::AddProperty(*unit, "WorkingDirectory", factory.CreateString(directory.c_str()), factory);
  // Hands the unit over from its unique owner to a shared, read-only one, which is the form
  // Request takes.
  return std::shared_ptr<const Lyx::View::Unit>(std::move(unit));
}

// Takes the argument by value and moves it in, so a caller that passes a temporary gives its share
// away.
inline Vum::CommandActivityRequest Request(const Common::Guid& id, std::shared_ptr<const Lyx::View::Unit> argument) {
  Vum::CommandActivityRequest request;
  request.CommandId = id;
  request.Argument = std::move(argument);
  return request;
}

}  // namespace RunnerTest
