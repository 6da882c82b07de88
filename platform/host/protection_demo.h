// The host program's protection run: the demo plan through the backup workflow command, with
// the peer commands and the backuper module beside the module, and what the run shows. The
// program's options and their help lines are here too (UsageLines).
//
// Output lines of the run (each after "host: "): "step N: NAME" as each step begins, "skip:
// ..." for a skipped step, "failover: NAME" for each failover step that runs, "progress P%"
// as the workflow's progress rises, what the run left (archives, markers, notices, events);
// then the program's "result: " with the result chain and, after a success, where the
// archives are kept and the command that restores one.
#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/addon_session.h"

namespace PlatformStandin {
class BackuperControl;
class EventHandlerAddonControl;
class PeerCommandsControl;
}  // namespace PlatformStandin

namespace Host {

class ProtectionRun;

struct DemoOptions {
  bool fail_pre = false;
  bool continue_on_pre_error = false;
  bool cdp = false;
  bool forensic = false;
  bool fail_backup = false;
  bool no_staging = false;
  std::string part;
  std::string cancel_during;
  std::string pre_command;
  // Existing folders, absolute: the run's folders (empty: a fresh one under TMPDIR), the folder
  // backed up (empty: a sample tree made in the scratch folder, into which the pre-command
  // writes its file; else the folder is only read and the file goes into the scratch folder),
  // the parent of the stage folders (empty: the scratch folder).
  std::string scratch;
  std::string source;
  std::string target;
  std::string log_file;
  int log_level = -1;  // -1: the library's default
  // What the program shows and does; not read by RunProtectionDemo.
  bool verbose = false;
  bool help = false;
  std::string restore_stream;  // with restore_folder: restore it instead of a run
  std::string restore_folder;
  // For programs that run the demo themselves: where the run's lines go, without the "host: "
  // in front (null: standard output); a cancel as the host's account this long after the
  // workflow starts, unless it has ended by then.
  std::function<void(const std::string&)> print;
  std::optional<std::chrono::microseconds> cancel_after;
};

// A small tree to back up at `source` (made with its parents): "report.txt", "data.bin" of
// `data_bytes` bytes, "notes/todo.txt" and the link "latest" to "report.txt".
bool MakeSampleTree(const std::string& source, size_t data_bytes);

// Blocks SIGINT and SIGTERM in the calling thread and the threads it starts from now on, so
// that the demo run takes Ctrl-C and a termination request as a cancel; the first thing the
// program does.
void BlockInterrupts();
// Unblocks them again in the calling thread, for a program that runs no protection run.
void UnblockInterrupts();
// True when SIGINT or SIGTERM came while no run was there to cancel; takes the signal.
bool TakePendingInterrupt();

// The program's help: the usage line first, then one line per option.
const std::vector<std::string>& UsageLines();

// Options first, then at most one module path; false with the reason in `error`. The folders
// of --scratch, --source and --target must exist; they are made absolute.
bool ParseDemoOptions(int argc, char** argv, DemoOptions& options, std::string& module_path, std::string& error);

// The path of `path` as one word of a POSIX shell: in single quotes unless it is made of plain
// characters alone.
std::string ShellQuoted(const std::string& path);

// The peer modules' controls (null: that module is missing).
struct DemoPeers {
  PlatformStandin::PeerCommandsControl* peers = nullptr;
  PlatformStandin::BackuperControl* backuper = nullptr;
  PlatformStandin::EventHandlerAddonControl* events = nullptr;
};

// The controls the loaded peer modules offer.
DemoPeers FindDemoPeers(const AddonSession& peer_commands, const AddonSession& backuper, const AddonSession& events);

// What a run left for the caller to tell: whether it succeeded, and its archive files (one path
// a line, stage 1 first) that stay after the program ends.
struct DemoOutcome {
  bool succeeded = false;
  std::vector<std::string> kept_archives;
};

// Runs the demo plan through the workflow command of `session` in `run`'s services, printing as
// it goes; the result line is printed by the caller and given in `result_line`, and `outcome`
// (may be null) gets what the run left. False when the run could not be made.
bool RunProtectionDemo(AddonSession& session, ProtectionRun& run, const DemoPeers& peers, const DemoOptions& options,
                       std::string& result_line, DemoOutcome* outcome = nullptr);

}  // namespace Host
