// The host program's protection run: the demo plan through the backup workflow command, with
// the peer commands and the backuper module beside the module, and what the run shows.
//
//   addon_host [--fail-pre] [--continue-on-pre-error] [--cdp] [--forensic] [--part PART]
//              [--fail-backup] [--cancel-during STEP] [--no-staging] [--pre-command "PROGRAM ARGS"]
//              [--scratch FOLDER] [--log FILE] [--log-level N] [MODULE_PATH]
//
// --fail-pre         the pre-command exits with 1
// --continue-on-pre-error   the plan goes on after a failed pre-command
// --cdp, --forensic  continuous data protection, forensic data collection
// --part PART        the run's "ToBeContinued" (InLiveOS, InBootMedia) in a run split by
//                    forensic data (--forensic is implied)
// --fail-backup      the backuper's run fails
// --cancel-during STEP   cancels the run, as the host's account, once STEP (pre, backup, post,
//                    staging, validation, notice) has begun
// --no-staging       the plan has no after-backup staging rule
// --pre-command      the pre-command in place of the demo's
// --scratch FOLDER   the run's folders go into FOLDER (an existing empty folder), which is kept
// --log FILE, --log-level N   where the module's log lines go and the lowest level written
// Ctrl-C cancels the run as the host's account (a Ctrl-C before it cancels it as it begins).
//
// Output lines of the run (each after "host: "): "step N: NAME" as each step begins, "skip:
// ..." for a skipped step, "failover: NAME" for each failover step that runs, "progress P%"
// as the workflow's progress rises, what the run left (archives, markers, notices, events),
// and last "result: " with the result chain.
#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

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
  std::string scratch;
  std::string log_file;
  int log_level = -1;  // -1: the library's default
  // For programs that run the demo themselves: an existing folder to back up in place of the
  // generated one (the pre-command writes its file into it); where the run's lines go, without
  // the "host: " in front (null: standard output); a cancel as the host's account this long
  // after the workflow starts, unless it has ended by then.
  std::string source;
  std::function<void(const std::string&)> print;
  std::optional<std::chrono::microseconds> cancel_after;
};

// A small tree to back up at `source` (made with its parents): "report.txt", "data.bin" of
// `data_bytes` bytes, "notes/todo.txt" and the link "latest" to "report.txt".
bool MakeSampleTree(const std::string& source, size_t data_bytes);

// Blocks SIGINT in the calling thread and the threads it starts from now on, so that the demo
// run takes Ctrl-C as a cancel; the first thing the program does.
void BlockInterrupts();

// Options first, then at most one module path; false with the reason in `error`.
bool ParseDemoOptions(int argc, char** argv, DemoOptions& options, std::string& module_path, std::string& error);

// The peer modules' controls (null: that module is missing).
struct DemoPeers {
  PlatformStandin::PeerCommandsControl* peers = nullptr;
  PlatformStandin::BackuperControl* backuper = nullptr;
  PlatformStandin::EventHandlerAddonControl* events = nullptr;
};

// The controls the loaded peer modules offer.
DemoPeers FindDemoPeers(const AddonSession& peer_commands, const AddonSession& backuper, const AddonSession& events);

// Runs the demo plan through the workflow command of `session` in `run`'s services, printing as
// it goes; the result line is printed by the caller and given in `result_line`. False when the
// run could not be made.
bool RunProtectionDemo(AddonSession& session, ProtectionRun& run, const DemoPeers& peers, const DemoOptions& options,
                       std::string& result_line);

}  // namespace Host
