#include "platform/host/protection_demo.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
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

// Ctrl-C while it lives cancels through `canceller`: SIGINT, which every thread of the program
// blocks (BlockInterrupts), is waited for on a thread of its own.
class InterruptWatch {
 public:
  explicit InterruptWatch(Canceller& canceller, Common::String user) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    thread_ = std::thread([this, &canceller, user = std::move(user)] {
      const timespec tick{0, 100000000};
      while (!stop_.load()) {
        if (sigtimedwait(&signals_, nullptr, &tick) == SIGINT) {
          Print("Ctrl-C: cancelling the run");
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
  sigset_t signals_;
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
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

bool ParseDemoOptions(int argc, char** argv, DemoOptions& options, std::string& module_path, std::string& error) {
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
    } else if (option == "--part") {
      if (!value(options.part)) return false;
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
      if (!value(options.scratch)) return false;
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
    } else if (option.starts_with("--")) {
      error = "unknown option " + option;
      return false;
    } else if (module_path.empty()) {
      module_path = option;
    } else {
      error = "more than one module path";
      return false;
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
                       std::string& result_line) {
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

  std::string scratch = options.scratch;
  if (scratch.empty()) {
    const char* base = std::getenv("TMPDIR");
    scratch = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/addon_host_run.XXXXXX";
    if (mkdtemp(scratch.data()) == nullptr) {
      Print("cannot make a scratch folder for the protection run");
      return false;
    }
  }
  DemoPlanSettings settings;
  settings.source = options.source.empty() ? scratch + "/source" : options.source;
  settings.stage1 = scratch + "/stage1";
  settings.stage2 = scratch + "/stage2";
  settings.staging = !options.no_staging;
  settings.cdp = options.cdp;
  settings.forensic = options.forensic;
  settings.command_folder = scratch;
  settings.pre_program = "/bin/sh";
  settings.pre_arguments = options.fail_pre ? "-c \"exit 1\"" : "-c \"echo pre-command > source/pre-command.txt\"";
  if (!options.pre_command.empty()) {
    const size_t blank = options.pre_command.find(' ');
    settings.pre_program = options.pre_command.substr(0, blank);
    settings.pre_arguments = blank == std::string::npos ? std::string() : options.pre_command.substr(blank + 1);
  }
  settings.continue_on_pre_error = options.continue_on_pre_error;
  settings.post_program = "/bin/sh";
  settings.post_arguments = "-c \"echo post-command > post-command.marker\"";
  if ((options.source.empty() && !MakeSampleTree(settings.source, 300000)) || !MakeFolder(settings.stage1) || !MakeFolder(settings.stage2)) {
    Print("cannot make the run's folders under " + scratch);
    return false;
  }

  // The host's factories: the module's backup command and the peer commands.
  run.AddFactory(std::shared_ptr<Vum::CommandFactory>(backup, [](Vum::CommandFactory*) {}));
  run.AddPeerCommands(*peers.peers, scratch);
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

  std::unique_ptr<Lyx::Construction::Unit> plan = run.DemoPlan(settings);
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
  if (options.scratch.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }
  result_line = record.made ? ErrorText(record.result) : "no command was made: " + ErrorText(record.creation);
  return true;
}

}  // namespace Host
