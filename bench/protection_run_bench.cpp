// The host program's protection run against tar and cp. Ours: the demo plan through the loaded
// module's backup workflow command (Host::RunProtectionDemo), with the backuper module, the
// peer-commands module and the event-handler addon beside it, as the host program runs it; its
// steps pre-command, backup (the folder into one chunk stream file at stage 1), post-command,
// staging (the archive copied to stage 2), validation (stage 1 read through the restore engine
// as a restore would, nothing written) and the scheduler notice. The peer ("tar"), in sequence: `tar -cf` of the folder
// into stage 1, `cp` of that tar file to stage 2, `tar -xf` of it into a fresh empty folder;
// nothing compressed. "tar_synced" is the same followed by `sync` of the tar file and its copy
// (one fsync each), as our backup and staging flush their outputs; that flush counts in its whole
// run, not in its steps.
//
// The folders ("tree": 10,000 files of 4 KiB and 10 of 32 MiB; "small_files": 100,000 files of
// 100 bytes; pseudo-random bytes), each made once in a scratch folder under TMPDIR (or /tmp) that
// holds every output too, on the same file system; removed at exit.
// The run's lines are taken with a steady-clock time and the count of allocations of every
// thread each, so each step's wall time is known. The module's log lines go to /dev/null (at
// the default level, whose workflow lines name the steps).
//
// The runs: one untimed warm-up of each, then five of each interleaved (ours, tar, tar_synced,
// ours, ...), all made once when the case is first run; the repetitions of each side report
// them in turn, so Google Benchmark's medians are those of the five. Before each run the folder
// is read (page cache warm); after it, its outputs are checked and removed and the file system
// synced, untimed. "units" are the folder's files; per step the files and bytes of the folder
// are taken as that step's work. tar and cp are other processes: their allocations are not
// counted ("other_process").
//
// With BENCH_STRACE=FOLDER set, one more run of each side follows, untimed, under `strace -f -c`
// (ours: the strace attached to this process for the run; the peer: each program under its
// own), whose summaries go to FOLDER/DATASET-SIDE*.txt, for system calls per file.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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

  std::vector<Timing> tar_synced;
  Bench::TreeShape shape{};
  std::string name;

  bool Make(const std::string& data_set, const Bench::TreeShape& tree) {
    name = data_set;
    shape = tree;
    if (!SourceFolder::Make("protection_run_bench", shape, {"peer"})) return false;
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
  // `run_started` and `run_ended` (may be empty) are called right before and after the run itself,
  // without the page-cache warm-up and the clean-up around it.
  bool RunOurs(Modules& host, Timing& timing, const std::function<void()>& run_started = {},
               const std::function<void()>& run_ended = {}) {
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
    if (run_started) run_started();
    Bench::CountAllThreads(true);
    const bool ran = ::Host::RunProtectionDemo(host.module, *host.protection, host.peers, options, result);
    Bench::CountAllThreads(false);
    if (run_ended) run_ended();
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
  // the fresh PEER/restore; with `synced`, sync of both tar files. `trace`: the prefix of
  // each program's words.
  bool RunTar(Timing& timing, bool synced, const std::vector<std::string>& trace = {}) {
    const auto traced = [&](const std::string& key, std::vector<std::string> words) {
      if (trace.empty()) return words;
      std::vector<std::string> all = trace;
      all.back() += "-" + key + ".txt";
      all.insert(all.end(), words.begin(), words.end());
      return all;
    };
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
    const bool archived = Bench::RunProgram(traced("tar-cf", {"tar", "-cf", archive, "-C", scratch, "source"}));
    const Clock::time_point archived_at = Clock::now();
    const bool copied = archived && Bench::RunProgram(traced("cp", {"cp", archive, copy}));
    const Clock::time_point copied_at = Clock::now();
    const bool made = copied && mkdir(restore.c_str(), 0700) == 0;
    const bool extracted = made && Bench::RunProgram(traced("tar-xf", {"tar", "-xf", archive, "-C", restore}));
    const Clock::time_point extracted_at = Clock::now();
    const bool flushed = extracted && (!synced || Bench::RunProgram(traced("sync", {"sync", archive, copy})));
    const Clock::time_point end = Clock::now();
    const uint64_t archive_size = Bench::FileSize(archive);
    const uint64_t copy_size = Bench::FileSize(copy);
    // The last file of the folder, restored.
    const std::string last = files.back().substr(source.size());
    const uint64_t restored = Bench::FileSize(restore + "/source" + last);
    for (const std::string& folder : {stage1, stage2, restore}) Remove(folder);
    Bench::SyncFileSystem(scratch);
    if (!flushed) return Fail("tar, cp, tar -xf or sync failed");
    if (archive_size < bytes || copy_size != archive_size || restored != Bench::FileSize(files.back())) {
      return Fail("the tar file is short, its copy differs or it did not extract");
    }
    timing.whole = Seconds(end - start);
    timing.steps[kBackup] = Seconds(archived_at - start);
    timing.steps[kStaging] = Seconds(copied_at - archived_at);
    timing.steps[kValidation] = Seconds(extracted_at - copied_at);
    return true;
  }

  // One warm-up of each, then the timed runs, interleaved; the traced runs when asked.
  bool Measure(Modules& host) {
    Timing warm_up;
    if (!RunOurs(host, warm_up)) return false;
    Count();
    if (!RunTar(warm_up, false) || !RunTar(warm_up, true)) return false;
    for (int run = 0; run < kTimedRuns; ++run) {
      if (!RunOurs(host, ours.emplace_back()) || !RunTar(tar.emplace_back(), false) ||
          !RunTar(tar_synced.emplace_back(), true)) {
        return false;
      }
    }
    const std::string trace_folder = Bench::TraceFolder();
    if (trace_folder.empty()) return true;
    const std::string prefix = trace_folder + "/" + name;
    Timing traced;
    if (!RunTar(traced, true, {"strace", "-f", "-c", "-o", prefix + "-tar"})) return false;
    // strace attached to this process (every thread, and those the run starts) for our run
    // alone, after the warm-up and before the clean-up.
    Bench::SelfTrace trace(prefix + "-module.txt");
    bool attached = false;
    const bool ran = RunOurs(host, traced, [&] { attached = trace.Attach(); }, [&] { trace.Detach(); });
    if (!attached) return Fail("no strace");
    std::ofstream(prefix + "-files.txt") << file_count << " files\n";
    return ran;
  }
};

// The modules, loaded once for every data set and kept loaded until the program ends.
Modules* StartedModules(std::string& failure) {
  static Modules* const host = new Modules;
  static std::string start_failure;
  static const bool started = [] {
    // The host's units back the module's (unless another case installed its backing first).
    PlatformStandin::InstallViewUnitBacking(::Host::UnitFactory());
    return host->Start(start_failure);
  }();
  failure = start_failure;
  return started ? host : nullptr;
}

// The folder of `shape` made and measured once.
void MakeAndMeasure(ProtectionRuns& runs, const std::string& name, const Bench::TreeShape& shape) {
  // The module's lines pass at the default level, for the step lines, into nothing.
  if (!PlatformStandin::SetLogFile("/dev/null")) std::fprintf(stderr, "protection run bench: log lines stay on\n");
  Modules* host = StartedModules(runs.failure);
  const bool done = host != nullptr && runs.Make(name, shape) && runs.Measure(*host);
  PlatformStandin::SetLogToStandardError();
  if (!done) std::fprintf(stderr, "protection run bench: %s\n", runs.failure.c_str());
}

const ProtectionRuns& MixedRuns() {
  static ProtectionRuns runs;
  [[maybe_unused]] static const bool measured = (MakeAndMeasure(runs, "tree", Bench::kMixedTree), true);
  return runs;
}

const ProtectionRuns& SmallFileRuns() {
  static ProtectionRuns runs;
  [[maybe_unused]] static const bool measured = (MakeAndMeasure(runs, "small_files", Bench::kSmallFilesTree), true);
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

// The repetitions' turns, by data set.
size_t& Next(const ProtectionRuns& runs, int side) {
  static std::map<const ProtectionRuns*, std::array<size_t, 3>> turns;
  return turns[&runs][side];
}

void Ours(benchmark::State& state, const ProtectionRuns& runs) { Report(state, runs, runs.ours, Next(runs, 0), true); }

void Tar(benchmark::State& state, const ProtectionRuns& runs) { Report(state, runs, runs.tar, Next(runs, 1), false); }

void TarSynced(benchmark::State& state, const ProtectionRuns& runs) {
  Report(state, runs, runs.tar_synced, Next(runs, 2), false);
}

void FiveRuns(benchmark::internal::Benchmark* benchmark) {
  benchmark->Iterations(1)->Repetitions(kTimedRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const bool kProtectionRun = Bench::RegisterCase<ProtectionRuns>(
    "ProtectionRun", {{"tree", &MixedRuns, &FileCount}, {"small_files", &SmallFileRuns, &FileCount}},
    {{"module", &Ours}, {"tar", &Tar}, {"tar_synced", &TarSynced}}, &FiveRuns);

}  // namespace
