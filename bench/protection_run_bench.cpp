// The host program's protection run against tar and cp. Ours: the demo plan through the loaded
// module's backup workflow command (Host::RunProtectionDemo), with the backuper module, the
// peer-commands module and the event-handler addon beside it, as the host program runs it; its
// steps pre-command, backup (the folder into one chunk stream file at stage 1), post-command,
// staging (the archive copied to stage 2), validation (stage 1 restored into a fresh folder,
// then removed) and the scheduler notice. The peer, in sequence: `tar -cf` of the folder into
// stage 1, `cp` of that tar file to stage 2, `tar -xf` of it into a fresh empty folder; nothing
// compressed.
//
// The folder: 10,000 files of 4 KiB and 10 of 32 MiB of pseudo-random bytes, made once in a
// scratch folder under TMPDIR (or /tmp) that holds every output too, on the same file system;
// removed at exit.
// The run's lines are taken with a steady-clock time and the count of allocations of every
// thread each, so each step's wall time is known. The module's log lines go to /dev/null (at
// the default level, whose workflow lines name the steps).
//
// The runs: one untimed warm-up of each, then five of each interleaved (ours, tar, ours, tar,
// ...), all made once when the case is first run; the repetitions of "module" and "tar" report
// them in turn, so Google Benchmark's medians are those of the five. Before each run the folder
// is read (page cache warm); after it, its outputs are checked and removed and the file system
// synced, untimed. "units" are the folder's files; per step the files and bytes of the folder
// are taken as that step's work. tar and cp are other processes: their allocations are not
// counted ("other_process").
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "bench/bench_files.h"
#include "bench/bench_registry.h"
#include "bench/malloc_count.h"
#include "platform/backuper_control.h"
#include "platform/event_handler_addon_control.h"
#include "platform/host/addon_session.h"
#include "platform/host/host_units.h"
#include "platform/host/module_path.h"
#include "platform/host/protection_demo.h"
#include "platform/host/protection_run.h"
#include "platform/logging_control.h"
#include "platform/lyx_view_control.h"
#include "platform/peer_commands_control.h"

extern char** environ;

namespace {

constexpr int kTimedRuns = 5;

using Clock = std::chrono::steady_clock;

// The steps measured, by the names the workflow gives them, beside the peer's.
enum Step { kBackup, kStaging, kValidation, kSteps };
constexpr const char* kStepNames[kSteps] = {"Backup", "Staging after backup", "Archive validation"};
constexpr const char* kStepKeys[kSteps] = {"backup", "staging", "validation"};

// One timed run: the whole run and each step, in seconds, and the allocations of every thread.
struct Timing {
  double whole = 0;
  double steps[kSteps] = {};
  uint64_t mallocs = 0;
  uint64_t step_mallocs[kSteps] = {};
};

// The size of the only regular file in `folder`, or 0.
uint64_t OnlyFileSize(const std::string& folder) {
  uint64_t size = 0;
  size_t count = 0;
  std::error_code failed;
  for (std::filesystem::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
    if (it->is_regular_file(failed)) {
      size = it->file_size(failed);
      ++count;
    }
  }
  return count == 1 ? size : 0;
}

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Runs PROGRAM ARGUMENTS... and waits for it; true when it exits with 0.
bool RunProgram(std::vector<std::string> words) {
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  pid_t child = 0;
  int status = -1;
  if (posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) return false;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The modules as the host program has them, and the run's services; the module's factories
// are made with those.
struct Modules {
  ::Host::AddonSession events;
  ::Host::AddonSession backuper;
  ::Host::AddonSession peer_commands;
  ::Host::Services host_services;
  std::unique_ptr<::Host::ProtectionRun> protection;
  ::Host::AddonSession module;
  ::Host::DemoPeers peers;

  ~Modules() {
    protection.reset();
    module.Unload();
    peer_commands.Unload();
    backuper.Unload();
    events.Unload();
  }

  bool Start(std::string& failure) {
    const std::pair<::Host::AddonSession*, const char*> beside[] = {
        {&events, ::Host::kEventHandlerAddonFileName},
        {&backuper, ::Host::kBackuperModuleFileName},
        {&peer_commands, ::Host::kPeerCommandsFileName}};
    for (const auto& [session, file_name] : beside) {
      const std::optional<std::string> path = ::Host::ModulePathBesideProgram("/proc/self/exe", file_name);
      if (!path) {
        failure = "cannot tell the folder of this program";
        return false;
      }
      if (!session->Load(*path, failure)) return false;
      session->LoadAddons();
    }
    protection = ::Host::CreateProtectionRun(host_services);
    module.SetFactoryServices(&protection->Services());
    const std::optional<std::string> module_path = ::Host::ModulePathBesideProgram();
    if (!module_path || !module.Load(*module_path, failure)) {
      if (failure.empty()) failure = "cannot tell the folder of this program";
      return false;
    }
    module.LoadAddons();
    module.InitializeAll(2);
    peers = ::Host::FindDemoPeers(peer_commands, backuper, events);
    if (peers.peers == nullptr || peers.backuper == nullptr) {
      failure = "no peer-commands or backuper control";
      return false;
    }
    return true;
  }
};

// The scratch folder: "source" (what is backed up; our run's folders are made beside it) and
// "peer" (tar's stages and its fresh folder). The folder, the measured runs and the failure
// that stopped them, if any.
struct ProtectionRuns : Bench::SourceFolder {
  std::string peer;
  size_t file_count = 0;
  uint64_t bytes = 0;
  std::vector<Timing> ours;
  std::vector<Timing> tar;

  bool Make() {
    if (!SourceFolder::Make("protection_run_bench", {"peer"})) return false;
    peer = scratch + "/peer";
    return true;
  }

  // Counts the folder's files and bytes as they are now.
  void Count() {
    file_count = 0;
    bytes = 0;
    std::error_code failed;
    for (std::filesystem::recursive_directory_iterator it(source, failed), end; !failed && it != end;
         it.increment(failed)) {
      if (!it->is_regular_file(failed)) continue;
      ++file_count;
      bytes += it->file_size(failed);
    }
  }

  void Remove(const std::string& path) const {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }

  // The demo run on the folder; its lines with their times give the steps.
  bool RunOurs(Modules& host, Timing& timing) {
    struct Line {
      Clock::time_point at;
      uint64_t mallocs;
      std::string text;
    };
    std::mutex lock;
    std::vector<Line> lines;
    lines.reserve(256);
    ::Host::DemoOptions options;
    options.scratch = scratch;  // the pre-command writes "pre-command.txt" there, beside the source
    options.source = source;
    options.print = [&](const std::string& text) {
      const Clock::time_point at = Clock::now();
      const uint64_t mallocs = Bench::AllThreadsMallocCount();
      std::lock_guard<std::mutex> hold(lock);
      lines.push_back({at, mallocs, text});
    };
    Warm();
    std::string result;
    Bench::CountAllThreads(true);
    const bool ran = ::Host::RunProtectionDemo(host.module, *host.protection, host.peers, options, result);
    Bench::CountAllThreads(false);
    const uint64_t stage1 = OnlyFileSize(scratch + "/stage1");
    const uint64_t stage2 = OnlyFileSize(scratch + "/stage2");
    for (const char* output : {"/stage1", "/stage2", "/post-command.marker"}) Remove(scratch + output);
    Bench::SyncFileSystem(scratch);
    if (!ran || result != "success") return Fail("our run: " + (ran ? result : std::string("not made")));
    if (stage1 < bytes || stage2 != stage1) return Fail("our run: the archives are short or differ");

    // The run: from its first line to the first after it ("stage 1: ..."); a step: from its
    // "step N: NAME" to the next step's line, or to the run's end.
    const Line* start = nullptr;
    const Line* end = nullptr;
    const Line* begun[kSteps] = {};
    const Line* ended[kSteps] = {};
    int open = -1;
    for (const Line& line : lines) {
      if (line.text.starts_with("running the backup workflow")) start = &line;
      const bool is_step = line.text.starts_with("step ") && line.text.find(": ") != std::string::npos;
      const bool is_end = line.text.starts_with("stage 1: ");
      if ((is_step || is_end) && open >= 0 && ended[open] == nullptr) ended[open] = &line;
      if (is_end && end == nullptr) end = &line;
      if (!is_step) continue;
      open = -1;
      const std::string name = line.text.substr(line.text.find(": ") + 2);
      for (int step = 0; step < kSteps; ++step) {
        if (name == kStepNames[step]) {
          begun[step] = &line;
          open = step;
        }
      }
    }
    if (start == nullptr || end == nullptr) return Fail("our run: no start or end line");
    timing.whole = Seconds(end->at - start->at);
    timing.mallocs = end->mallocs - start->mallocs;
    for (int step = 0; step < kSteps; ++step) {
      if (begun[step] == nullptr || ended[step] == nullptr) {
        return Fail(std::string("our run: no step ") + kStepNames[step]);
      }
      timing.steps[step] = Seconds(ended[step]->at - begun[step]->at);
      timing.step_mallocs[step] = ended[step]->mallocs - begun[step]->mallocs;
    }
    return true;
  }

  // tar -cf PEER/stage1/source.tar -C SCRATCH source; cp it to PEER/stage2; tar -xf it into
  // the fresh PEER/restore.
  bool RunTar(Timing& timing) {
    const std::string stage1 = peer + "/stage1";
    const std::string stage2 = peer + "/stage2";
    const std::string restore = peer + "/restore";
    for (const std::string& folder : {stage1, stage2}) {
      if (mkdir(folder.c_str(), 0700) != 0) return FailErrno(folder);
    }
    const std::string archive = stage1 + "/source.tar";
    const std::string copy = stage2 + "/source.tar";
    Warm();
    const Clock::time_point start = Clock::now();
    const bool archived = RunProgram({"tar", "-cf", archive, "-C", scratch, "source"});
    const Clock::time_point archived_at = Clock::now();
    const bool copied = archived && RunProgram({"cp", archive, copy});
    const Clock::time_point copied_at = Clock::now();
    const bool made = copied && mkdir(restore.c_str(), 0700) == 0;
    const bool extracted = made && RunProgram({"tar", "-xf", archive, "-C", restore});
    const Clock::time_point extracted_at = Clock::now();
    const uint64_t archive_size = Bench::FileSize(archive);
    const uint64_t copy_size = Bench::FileSize(copy);
    const uint64_t restored = Bench::FileSize(restore + "/source/large/f0.bin");
    for (const std::string& folder : {stage1, stage2, restore}) Remove(folder);
    Bench::SyncFileSystem(scratch);
    if (!extracted) return Fail("tar, cp or tar -xf failed");
    if (archive_size < bytes || copy_size != archive_size || restored != Bench::kLargeSize) {
      return Fail("the tar file is short, its copy differs or it did not extract");
    }
    timing.whole = Seconds(extracted_at - start);
    timing.steps[kBackup] = Seconds(archived_at - start);
    timing.steps[kStaging] = Seconds(copied_at - archived_at);
    timing.steps[kValidation] = Seconds(extracted_at - copied_at);
    return true;
  }

  // One warm-up of each, then the timed runs, interleaved.
  bool Measure() {
    Modules host;
    if (!host.Start(failure)) return false;
    Timing warm_up;
    if (!RunOurs(host, warm_up)) return false;
    Count();
    if (!RunTar(warm_up)) return false;
    for (int run = 0; run < kTimedRuns; ++run) {
      if (!RunOurs(host, ours.emplace_back()) || !RunTar(tar.emplace_back())) return false;
    }
    return true;
  }
};

const ProtectionRuns& Runs() {
  static ProtectionRuns runs;
  [[maybe_unused]] static const bool measured = [] {
    // The module's lines pass at the default level, for the step lines, into nothing.
    if (!PlatformStandin::SetLogFile("/dev/null")) std::fprintf(stderr, "protection run bench: log lines stay on\n");
    // The host's units back the module's (unless another case installed its backing first).
    PlatformStandin::InstallViewUnitBacking(::Host::UnitFactory());
    const bool done = runs.Make() && runs.Measure();
    PlatformStandin::SetLogToStandardError();
    if (!done) std::fprintf(stderr, "protection run bench: %s\n", runs.failure.c_str());
    return done;
  }();
  return runs;
}

size_t FileCount(const ProtectionRuns& runs) { return runs.file_count; }

// Reports the measured runs of one side in turn, one a repetition.
void Report(benchmark::State& state, const ProtectionRuns& runs, const std::vector<Timing>& timings, size_t& next,
            bool ours) {
  if (!runs.failure.empty() || timings.empty()) return state.SkipWithError(runs.failure.c_str());
  const double files = static_cast<double>(runs.file_count);
  const double megabytes = static_cast<double>(runs.bytes) / 1e6;
  for (auto _ : state) {
    const Timing& timing = timings[next++ % timings.size()];
    state.SetIterationTime(timing.whole);
    state.counters["files_per_s"] = files / timing.whole;
    state.counters["MB_per_s"] = megabytes / timing.whole;
    for (int step = 0; step < kSteps; ++step) {
      const std::string key = kStepKeys[step];
      state.counters[key + "_files_per_s"] = files / timing.steps[step];
      state.counters[key + "_MB_per_s"] = megabytes / timing.steps[step];
      state.counters[key + "_ns_per_file"] = timing.steps[step] * 1e9 / files;
      if (ours) state.counters[key + "_mallocs_per_file"] = static_cast<double>(timing.step_mallocs[step]) / files;
    }
    if (ours) {
      state.counters["mallocs_per_unit"] = static_cast<double>(timing.mallocs) / files;
    } else {
      state.counters["other_process"] = 1;
    }
  }
}

void Ours(benchmark::State& state, const ProtectionRuns& runs) {
  static size_t next = 0;
  Report(state, runs, runs.ours, next, true);
}

void Tar(benchmark::State& state, const ProtectionRuns& runs) {
  static size_t next = 0;
  Report(state, runs, runs.tar, next, false);
}

void FiveRuns(benchmark::internal::Benchmark* benchmark) {
  benchmark->Iterations(1)->Repetitions(kTimedRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const bool kProtectionRun = Bench::RegisterCase<ProtectionRuns>(
    "ProtectionRun", {{"tree", &Runs, &FileCount}}, {{"module", &Ours}, {"tar", &Tar}}, &FiveRuns);

}  // namespace
