#include "platform/host/protection_demo.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/vum/command/base_factory.h"
#include "platform/backuper_control.h"
#include "platform/event_handler_addon_control.h"
#include "platform/host/host_errors.h"
#include "platform/host/host_units.h"
#include "platform/host/protection_run.h"
#include "platform/logging_control.h"
#include "platform/peer_commands_control.h"

namespace Host {
namespace {

constexpr char kBackupAddon[] = "N3Vum6Addons16IsolatedBusinessIN4Vesk6Backup13BackupCommandEEE";
constexpr char kWorkflowAddon[] = "BackupWorkflowCommandAddon";
// The backuper's run fails with this code under --fail-backup.
constexpr uint32_t kBackupFailure = 0x0FFF0210;
constexpr auto kPatience = std::chrono::seconds(120);


// The steps --cancel-during names, by the names the workflow gives them.
const std::map<std::string, std::string>& CancelSteps() {
  static const auto* steps = new std::map<std::string, std::string>{
      {"pre", "Pre-backup command"},       {"backup", "Backup"},
      {"post", "Post-backup command"},     {"staging", "Staging after backup"},
      {"validation", "Archive validation"}, {"notice", "Scheduler notification"}};
  return *steps;
}

// The signals that cancel a run.
sigset_t Interrupts() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

// The name of the account this program runs as.
Common::String HostAccount() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  std::string name;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    name = found->pw_name;
  } else {
    name = "uid " + std::to_string(getuid());
  }
  return Common::String(name.begin(), name.end());
}

std::mutex& PrintLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// Where the run's lines go while a run has its own printer.
std::function<void(const std::string&)>& Printer() {
  static auto* printer = new std::function<void(const std::string&)>;
  return *printer;
}

// Lines of the run, from any thread, one at a time.
void Print(const std::string& line) {
  std::lock_guard<std::mutex> hold(PrintLock());
  if (Printer()) {
    Printer()(line);
    return;
  }
  std::printf("host: %s\n", line.c_str());
  std::fflush(stdout);
}

// Gives the run's lines to `printer` while it lives.
class PrinterScope {
 public:
  explicit PrinterScope(std::function<void(const std::string&)> printer) {
    std::lock_guard<std::mutex> hold(PrintLock());
    Printer() = std::move(printer);
  }
  ~PrinterScope() {
    std::lock_guard<std::mutex> hold(PrintLock());
    Printer() = nullptr;
  }
  PrinterScope(const PrinterScope&) = delete;
  PrinterScope& operator=(const PrinterScope&) = delete;
};

// The run's context while it runs; cancels it, or the context it gets later, as one user.
class Canceller {
 public:
  void Attach(ActivityContext* context) {
    std::lock_guard<std::mutex> hold(lock_);
    context_ = context;
    if (context_ != nullptr && cancelled_) context_->Cancel(user_);
  }
  void Cancel(const Common::String& user) {
    std::lock_guard<std::mutex> hold(lock_);
    if (cancelled_) return;
    cancelled_ = true;
    user_ = user;
    if (context_ != nullptr) context_->Cancel(user_);
    done_.notify_all();
  }
  bool WaitCancelled(std::chrono::seconds patience) {
    std::unique_lock<std::mutex> hold(lock_);
    return done_.wait_for(hold, patience, [this] { return cancelled_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable done_;
  ActivityContext* context_ = nullptr;
  bool cancelled_ = false;
  Common::String user_;
};

// Ctrl-C or SIGTERM while it lives cancels through `canceller`: the signals, which every
// thread of the program blocks (BlockInterrupts), are waited for on a thread of its own.
class InterruptWatch {
 public:
  explicit InterruptWatch(Canceller& canceller, Common::String user) : signals_(Interrupts()) {
    thread_ = std::thread([this, &canceller, user = std::move(user)] {
      const timespec tick{0, 100000000};
      while (!stop_.load()) {
        const int signal = sigtimedwait(&signals_, nullptr, &tick);
        if (signal == SIGINT || signal == SIGTERM) {
          Print(signal == SIGINT ? "Ctrl-C: cancelling the run" : "SIGTERM: cancelling the run");
          canceller.Cancel(user);
        }
      }
    });
  }
  ~InterruptWatch() {
    stop_.store(true);
    thread_.join();
  }

 private:
  const sigset_t signals_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Reads the workflow's log entries into step, skip and failover lines, and starts the cancel
// of --cancel-during when its step begins.
class StepWatch {
 public:
  StepWatch(std::string cancel_step, std::function<void()> start_cancel)
      : cancel_step_(std::move(cancel_step)), start_cancel_(std::move(start_cancel)) {}

  void See(std::string_view text) {
    constexpr std::string_view kPrefix = "[BackupWorkflowCommand] ";
    std::lock_guard<std::mutex> hold(lock_);
    if (listing_ && text.size() > 1 && text[0] == '\t') {
      ListStep(text.substr(1));
      return;
    }
    listing_ = false;
    if (!text.starts_with(kPrefix)) return;
    text.remove_prefix(kPrefix.size());
    if (text == "Steps to process:") {
      listing_ = true;
      listed_.clear();
      processed_ = 0;
    } else if (const std::string name = Quoted(text, "Processing step '"); !name.empty()) {
      ++processed_;
      Print("step " + std::to_string(processed_) + ": " + name);
      if (name == cancel_step_ && start_cancel_) start_cancel_();
    } else if (const std::string skipped = Quoted(text, "Step '"); !skipped.empty() &&
                                                                     text.ends_with("skipped since no errors so far")) {
      Print("skip: " + skipped + ": skipped since no errors so far");
    } else if (const std::string failed = Quoted(text, "Mandatory step '"); !failed.empty()) {
      Print("step " + std::to_string(processed_) + " failed: " + failed + "; the failover steps run");
      // Every later listed step that has the failover flag runs now, in list order.
      for (size_t i = processed_; i < listed_.size(); ++i) {
        if (listed_[i].second) Print("failover: " + listed_[i].first);
      }
    } else if (text == "Failover steps completed.") {
      Print("failover steps completed");
    } else if (text.starts_with("Further steps if any will be skipped")) {
      Print("skip: " + std::string(text));
    }
  }

 private:
  // "N. NAME [mandatory=M failover=F skipIfNoError=S]".
  void ListStep(std::string_view line) {
    const size_t dot = line.find(". ");
    const size_t flags = line.rfind(" [mandatory=");
    if (dot == std::string_view::npos || flags == std::string_view::npos || flags < dot + 2) return;
    const std::string_view rest = line.substr(flags);
    listed_.emplace_back(std::string(line.substr(dot + 2, flags - dot - 2)),
                         rest.find("failover=1") != std::string_view::npos);
  }
  // The text between `opening` at the start and the last quote, or "".
  static std::string Quoted(std::string_view text, std::string_view opening) {
    if (!text.starts_with(opening)) return std::string();
    const std::string_view rest = text.substr(opening.size());
    const size_t end = rest.rfind('\'');
    return end == std::string_view::npos ? std::string() : std::string(rest.substr(0, end));
  }

  std::mutex lock_;
  const std::string cancel_step_;
  const std::function<void()> start_cancel_;
  bool listing_ = false;
  std::vector<std::pair<std::string, bool>> listed_;
  size_t processed_ = 0;
};

// "\"Name\": 41" in a unit's text: the number, or -1.
long NumberIn(const std::string& text, const std::string& name) {
  const std::string key = "\"" + name + "\": ";
  const size_t at = text.find(key);
  if (at == std::string::npos) return -1;
  return std::strtol(text.c_str() + at + key.size(), nullptr, 10);
}

// The regular files of `folder`, in name order, with their sizes.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code failed;
  for (std::filesystem::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
    if (!it->is_regular_file(failed)) continue;
    files.push_back(it->path().filename().string() + " (" + std::to_string(it->file_size(failed)) + " bytes)");
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }

// The paths of the regular files in `first`, in name order, then those in `second`.
std::vector<std::string> ArchivePaths(const std::string& first, const std::string& second) {
  std::vector<std::string> paths;
  for (const std::string* folder : {&first, &second}) {
    std::vector<std::string> names;
    std::error_code failed;
    for (std::filesystem::directory_iterator it(*folder, failed), end; !failed && it != end; it.increment(failed)) {
      if (it->is_regular_file(failed)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) paths.push_back(*folder + "/" + name);
  }
  return paths;
}

// A stage folder: made, or one that is there from an earlier run into the same target.
bool StageFolder(const std::string& path) {
  if (MakeFolder(path)) return true;
  struct stat status;
  return errno == EEXIST && lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The password every link resolves to: the environment's ADDON_HOST_RESOLVED_PASSWORD, else
// random.
std::string ResolvedPassword() {
  if (const char* given = std::getenv("ADDON_HOST_RESOLVED_PASSWORD"); given != nullptr && *given != 0) return given;
  std::string password;
  std::ifstream random("/dev/urandom", std::ios::binary);
  for (int i = 0; i < 12; ++i) {
    const int byte = random.get();
    password += "0123456789abcdef"[(byte >> 4) & 15];
    password += "0123456789abcdef"[byte & 15];
  }
  return password;
}

}  // namespace

bool MakeSampleTree(const std::string& source, size_t data_bytes) {
  std::error_code failed;
  if (!std::filesystem::create_directories(source + "/notes", failed)) return false;
  const std::pair<const char*, std::string> files[] = {{"/report.txt", "The quarterly report.\n"},
                                                       {"/data.bin", std::string(data_bytes, 'd')},
                                                       {"/notes/todo.txt", "back up\n"}};
  for (const auto& [name, content] : files) {
    std::ofstream file(source + name, std::ios::binary);
    file << content;
    if (!file) return false;
  }
  std::filesystem::create_symlink("report.txt", source + "/latest", failed);
  return !failed;
}

void BlockInterrupts() {
  const sigset_t signals = Interrupts();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void UnblockInterrupts() {
  const sigset_t signals = Interrupts();
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

bool TakePendingInterrupt() {
  const sigset_t signals = Interrupts();
  const timespec now{0, 0};
  return sigtimedwait(&signals, nullptr, &now) > 0;
}

const std::vector<std::string>& UsageLines() {
  static const auto* lines = new std::vector<std::string>{
      "usage: addon_host [OPTION...] [MODULE_PATH]   or   addon_host --restore STREAM FOLDER",
      "  -h, --help               show these lines and exit",
      "  --verbose                list every addon, factory and declared type and each check of the backup "
      "command in full",
      "  --source FOLDER          back up FOLDER, only read, in place of a sample tree (the pre-command's file "
      "goes into the scratch folder)",
      "  --target FOLDER          make the stage folders stage1 and stage2 in FOLDER, not in the scratch folder",
      "  --scratch FOLDER         the run's folders go into the existing FOLDER, which is kept; without it a fresh "
      "folder under TMPDIR, kept only when it holds the archives of a successful run",
      "  --fail-pre               the pre-command exits with 1",
      "  --continue-on-pre-error  the plan goes on after a failed pre-command",
      "  --cdp                    continuous data protection",
      "  --forensic               forensic data collection",
      "  --part PART              the run's part of a run split by forensic data: InLiveOS or InBootMedia "
      "(--forensic is implied)",
      "  --fail-backup            the backuper's run fails",
      "  --cancel-during STEP     cancel the run as the host's account once STEP (pre, backup, post, staging, "
      "validation, notice) has begun; the notice step comes after the run's last cancel point, so a run cancelled "
      "there still succeeds",
      "  --no-staging             the plan has no after-backup staging rule",
      "  --pre-command \"PROGRAM ARGS\"  the pre-command in place of the demo's",
      "  --log FILE               append the module's log lines to FILE in place of standard error",
      "  --log-level N            the lowest level of log lines written, 0 to 10 (default 2)",
      "  --restore STREAM FOLDER  restore the archive file STREAM into FOLDER (an existing empty folder) and exit",
      "  MODULE_PATH              the module to load; without it, the one beside this program",
      "Ctrl-C (SIGINT) or SIGTERM cancels the run as the host's account and ends its commands.",
      "Exit codes: 0 the protection run or the restore succeeded; 1 it failed or was cancelled, or a check of the "
      "backup command did not give its expected result; 2 a wrong option or folder."};
  return *lines;
}

std::string ShellQuoted(const std::string& path) {
  std::string quoted = "'";
  for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool ParseDemoOptions(int argc, char** argv, DemoOptions& options, std::string& module_path, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      options.help = true;
      return true;
    }
  }
  if (argc > 1 && std::strcmp(argv[1], "--restore") == 0) {
    if (argc != 4) {
      error = "--restore takes a stream file and a folder, and no other option";
      return false;
    }
    options.restore_stream = argv[2];
    options.restore_folder = argv[3];
    return true;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const auto value = [&](std::string& slot) {
      if (i + 1 >= argc) {
        error = option + " needs a value";
        return false;
      }
      slot = argv[++i];
      return true;
    };
    const auto folder = [&](std::string& slot) {
      if (!value(slot)) return false;
      std::error_code failed;
      const std::filesystem::path found = std::filesystem::canonical(slot, failed);
      if (failed || !std::filesystem::is_directory(found, failed)) {
        error = option + " takes an existing folder: " + slot + (failed ? ": " + failed.message() : " is none");
        return false;
      }
      slot = found.string();
      return true;
    };
    if (option == "--fail-pre") {
      options.fail_pre = true;
    } else if (option == "--continue-on-pre-error") {
      options.continue_on_pre_error = true;
    } else if (option == "--cdp") {
      options.cdp = true;
    } else if (option == "--forensic") {
      options.forensic = true;
    } else if (option == "--fail-backup") {
      options.fail_backup = true;
    } else if (option == "--no-staging") {
      options.no_staging = true;
    } else if (option == "--verbose") {
      options.verbose = true;
    } else if (option == "--part") {
      if (!value(options.part)) return false;
      if (options.part != "InLiveOS" && options.part != "InBootMedia") {
        error = "--part takes InLiveOS or InBootMedia, not " + options.part;
        return false;
      }
      // The parts are those of a run split by forensic data.
      options.forensic = true;
    } else if (option == "--cancel-during") {
      if (!value(options.cancel_during)) return false;
      if (CancelSteps().count(options.cancel_during) == 0) {
        error = "--cancel-during takes pre, backup, post, staging, validation or notice";
        return false;
      }
    } else if (option == "--pre-command") {
      if (!value(options.pre_command)) return false;
    } else if (option == "--scratch") {
      if (!folder(options.scratch)) return false;
    } else if (option == "--source") {
      if (!folder(options.source)) return false;
    } else if (option == "--target") {
      if (!folder(options.target)) return false;
    } else if (option == "--log") {
      if (!value(options.log_file)) return false;
    } else if (option == "--log-level") {
      std::string level;
      if (!value(level)) return false;
      char* end = nullptr;
      const long parsed = std::strtol(level.c_str(), &end, 10);
      if (level.empty() || *end != 0 || parsed < 0 || parsed > 10) {
        error = "--log-level takes a number from 0 to 10";
        return false;
      }
      options.log_level = static_cast<int>(parsed);
    } else if (option == "--restore") {
      error = "--restore takes a stream file and a folder, and no other option";
      return false;
    } else if (option.size() > 1 && option[0] == '-') {
      error = "unknown option " + option;
      return false;
    } else if (module_path.empty()) {
      module_path = option;
    } else {
      error = "more than one module path";
      return false;
    }
  }
  // The run writes into the stage folders and the scratch folder, never into the source.
  if (!options.source.empty()) {
    const std::string inside = options.source == "/" ? "/" : options.source + "/";
    for (const auto& [option, folder] :
         {std::pair{"--target", &options.target}, std::pair{"--scratch", &options.scratch}}) {
      if (!folder->empty() && (*folder + "/").starts_with(inside)) {
        error = std::string(option) + " " + *folder + " lies in the --source folder, which is only read";
        return false;
      }
    }
  }
  return true;
}

DemoPeers FindDemoPeers(const AddonSession& peer_commands, const AddonSession& backuper, const AddonSession& events) {
  return {static_cast<PlatformStandin::PeerCommandsControl*>(
              peer_commands.FindInterface("PN15PlatformStandin19PeerCommandsControlE")),
          static_cast<PlatformStandin::BackuperControl*>(backuper.FindInterface("PN15PlatformStandin15BackuperControlE")),
          static_cast<PlatformStandin::EventHandlerAddonControl*>(
              events.FindInterface("PN15PlatformStandin24EventHandlerAddonControlE"))};
}

bool RunProtectionDemo(AddonSession& session, ProtectionRun& run, const DemoPeers& peers, const DemoOptions& options,
                       std::string& result_line, DemoOutcome* outcome) {
  const PrinterScope printing(options.print);
  Vum::CommandFactory* workflow = session.GetFactory(kWorkflowAddon);
  Vum::CommandFactory* backup = session.GetFactory(kBackupAddon);
  if (workflow == nullptr || backup == nullptr) {
    Print("the module gives no workflow or backup factory: no protection run");
    return false;
  }
  if (peers.peers == nullptr || peers.backuper == nullptr) {
    Print("no peer-commands or backuper module: no protection run");
    return false;
  }

  for (const std::string* given : {&options.scratch, &options.source, &options.target}) {
    struct stat status;
    if (!given->empty() && ((*given)[0] != '/' || stat(given->c_str(), &status) != 0 || !S_ISDIR(status.st_mode))) {
      Print("no protection run: " + *given + " is no absolute path of an existing folder");
      return false;
    }
  }
  std::string scratch = options.scratch;
  if (scratch.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::error_code failed;
    scratch = std::filesystem::absolute(base != nullptr && *base != 0 ? base : "/tmp", failed).string() +
              "/addon_host_run.XXXXXX";
    if (failed || mkdtemp(scratch.data()) == nullptr) {
      Print("cannot make a scratch folder for the protection run");
      return false;
    }
  }
  // The folder made here goes at the end unless it holds the archives of a successful run.
  const auto remove_made = [&options, &scratch] {
    if (!options.scratch.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  };
  const std::string stages = options.target.empty() ? scratch : options.target;
  DemoPlanSettings settings;
  settings.source = options.source.empty() ? scratch + "/source" : options.source;
  settings.stage1 = stages + "/stage1";
  settings.stage2 = stages + "/stage2";
  settings.staging = !options.no_staging;
  settings.cdp = options.cdp;
  settings.forensic = options.forensic;
  settings.command_folder = scratch;
  settings.pre_program = "/bin/sh";
  // A folder of the user's is only read: the file goes beside it, into the scratch folder.
  const std::string pre_file = options.source.empty() ? "source/pre-command.txt" : "pre-command.txt";
  settings.pre_arguments = options.fail_pre ? "-c \"exit 1\"" : "-c \"echo pre-command > " + pre_file + "\"";
  if (!options.pre_command.empty()) {
    const size_t blank = options.pre_command.find(' ');
    settings.pre_program = options.pre_command.substr(0, blank);
    settings.pre_arguments = blank == std::string::npos ? std::string() : options.pre_command.substr(blank + 1);
  }
  settings.continue_on_pre_error = options.continue_on_pre_error;
  settings.post_program = "/bin/sh";
  settings.post_arguments = "-c \"echo post-command > post-command.marker\"";
  if ((options.source.empty() && !MakeSampleTree(settings.source, 300000)) || !StageFolder(settings.stage1) ||
      !StageFolder(settings.stage2)) {
    Print("cannot make the run's folders under " + scratch);
    remove_made();
    return false;
  }
  std::unique_ptr<Lyx::Construction::Unit> plan = run.DemoPlan(settings);
  if (plan == nullptr) {
    Print("cannot make the demo plan: a stage folder's path makes no file URI");
    remove_made();
    return false;
  }
  const std::vector<std::string> archives_before = ArchivePaths(settings.stage1, settings.stage2);

  // The host's factories: the module's backup command and the peer commands.
  run.AddFactory(std::shared_ptr<Vum::CommandFactory>(backup, [](Vum::CommandFactory*) {}));
  run.AddPeerCommands(*peers.peers);
  run.SetResolvedPassword(ResolvedPassword());

  peers.backuper->ClearRecords();
  peers.backuper->SetItemInstance(run.ItemInstance());
  peers.backuper->SetDirectProgress(true);
  peers.backuper->FailRun(options.fail_backup ? kBackupFailure : 0);
  if (peers.events != nullptr) peers.events->ClearRecords();

  const Common::String user = HostAccount();
  Canceller canceller;
  InterruptWatch interrupts(canceller, user);

  // --cancel-during: the cancel comes from a thread of its own once the step has begun: for the
  // backup, at its first entry (the backuper waits for it, so that entries are left); for a step
  // that starts a child, once the child is there; else at once.
  std::thread cancelling;
  std::atomic<bool> cancel_started{false};
  const std::string cancel_step =
      options.cancel_during.empty() ? std::string() : CancelSteps().at(options.cancel_during);
  if (options.cancel_during == "backup") {
    peers.backuper->SetEntryObserver([&](const std::string&) {
      if (cancel_started.exchange(true)) return;
      cancelling = std::thread([&] { canceller.Cancel(user); });
      (void)canceller.WaitCancelled(kPatience);
    });
  }
  // Shared with the log observer: a thread that took the observer before it was removed may
  // still hand it a line after this run has returned (not a step's: the workflow has ended).
  const std::string watched_step = options.cancel_during == "backup" ? std::string() : cancel_step;
  const auto steps = std::make_shared<StepWatch>(watched_step, [&] {
    if (cancel_started.exchange(true)) return;
    const size_t children = run.StartedChildren();
    const bool has_child = options.cancel_during != "notice";
    cancelling = std::thread([&, children, has_child] {
      const auto give_up = std::chrono::steady_clock::now() + kPatience;
      while (has_child && run.StartedChildren() <= children && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      canceller.Cancel(user);
    });
  });
  PlatformStandin::SetLogObserver([steps](uint32_t, std::string_view text) { steps->See(text); });

  Print("running the backup workflow on the demo plan: " + settings.source + " into " + settings.stage1 + " and " +
        settings.stage2);
  long shown = -1;
  RunSetup setup{&run.Services(), run.ActivityId(), run.Environment(options.part),
                 [&canceller](ActivityContext* context) { canceller.Attach(context); }};
  std::mutex timer_lock;
  std::condition_variable timer_wake;
  bool run_ended = false;
  std::thread timer;
  if (options.cancel_after) {
    timer = std::thread([&] {
      std::unique_lock<std::mutex> hold(timer_lock);
      if (timer_wake.wait_for(hold, *options.cancel_after, [&] { return run_ended; })) return;
      hold.unlock();
      canceller.Cancel(user);
    });
  }
  const RunRecord record = session.Run(
      *workflow, *plan, nullptr,
      [&shown](const std::string& call) {
        if (!call.starts_with("SetProgress ")) return;
        const long current = NumberIn(call, "Current");
        const long total = NumberIn(call, "Total");
        if (current < 0 || total <= 0) return;
        const long percent = current * 100 / total;
        if (percent == shown) return;
        shown = percent;
        Print("progress " + std::to_string(percent) + "%");
      },
      setup);
  PlatformStandin::SetLogObserver(nullptr);
  if (timer.joinable()) {
    {
      std::lock_guard<std::mutex> hold(timer_lock);
      run_ended = true;
    }
    timer_wake.notify_all();
    timer.join();
  }
  if (cancelling.joinable()) cancelling.join();
  peers.backuper->SetEntryObserver(nullptr);
  peers.backuper->FailRun(0);

  // What the run left.
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (run.EndedChildren() < run.StartedChildren() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (const auto& [label, folder] : {std::pair<const char*, std::string>{"stage 1", settings.stage1},
                                      std::pair<const char*, std::string>{"stage 2", settings.stage2}}) {
    const std::vector<std::string> files = FilesIn(folder);
    if (files.empty()) Print(std::string(label) + ": no archive");
    for (const std::string& file : files) Print(std::string(label) + ": archive " + file);
  }
  struct stat status;
  Print(std::string("pre-command file in the source: ") +
        (stat((settings.source + "/pre-command.txt").c_str(), &status) == 0 ? "present" : "absent"));
  if (!options.source.empty()) {
    Print(std::string("pre-command file in the scratch folder: ") +
          (stat((scratch + "/pre-command.txt").c_str(), &status) == 0 ? "present" : "absent"));
  }
  Print(std::string("post-command marker: ") +
        (stat((scratch + "/post-command.marker").c_str(), &status) == 0 ? "present" : "absent"));
  for (const std::string& task : run.NotifiedTasks()) Print("scheduler notice for the task " + task);
  Print(run.PeerRuns());
  Print("credentials links resolved: " + std::to_string(run.ResolverCalls()));
  if (peers.events != nullptr) {
    // The operation and URI of each replayed event, and its stream path; credentials are not shown.
    for (const std::string& line : peers.events->Records()) {
      const size_t first = line.find(' ');
      const size_t second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
      std::string shown_line = line.substr(0, second);
      const size_t stream = line.find(" StreamPath=");
      if (stream != std::string::npos) shown_line += line.substr(stream, line.find(' ', stream + 1) - stream);
      Print("event handler: " + shown_line);
    }
  }
  const bool succeeded = record.made && record.result.IsSuccess();
  // Without a target, the archives are in the folder made here: it stays after a success.
  if (!succeeded || !options.target.empty()) remove_made();
  if (outcome != nullptr) {
    outcome->succeeded = succeeded;
    outcome->kept_archives.clear();
    if (succeeded) {
      for (const std::string& path : ArchivePaths(settings.stage1, settings.stage2)) {
        if (std::find(archives_before.begin(), archives_before.end(), path) == archives_before.end()) {
          outcome->kept_archives.push_back(path);
        }
      }
    }
  }
  result_line = record.made ? ErrorText(record.result) : "no command was made: " + ErrorText(record.creation);
  return true;
}

}  // namespace Host
