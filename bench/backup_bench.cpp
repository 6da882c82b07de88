// A folder backed up as the host program runs it, against tar. Ours: the backup command made by
// the factory of the loaded module (libbackup_addon_module.so) and run in a host context over the
// host's services, with the backuper module (libbackuper_module.so) loaded beside it, which
// writes the folder into a chunk stream file; the same settings as the host program's first run
// (the folder an item of another instance, its progress through the callback). The peers:
// `tar -cf` of the same folder, its output on the same file system, nothing compressed; and
// "tar_synced", the same followed by `sync` of the tar file (one fsync), as our backup flushes
// its stream.
//
// The folders ("tree": 10,000 files of 4 KiB and 10 of 32 MiB; "small_files": 100,000 files of
// 100 bytes; pseudo-random bytes), each in a scratch folder under TMPDIR (or /tmp) that also
// holds both outputs, removed at exit. Before each timed run the folder is read once (page cache
// warm); after it, its output is checked and removed and the file system synced, untimed, so
// one output of each side exists at a time. Wall time of one run per repetition; "units" are the
// files; our allocations are those of every thread during the run.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/bench_registry.h"
#include "bench/malloc_count.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/vum/command/base_factory.h"
#include "platform/backuper_control.h"
#include "platform/host/addon_session.h"
#include "platform/host/backup_run.h"
#include "platform/host/host_context.h"
#include "platform/host/host_errors.h"
#include "platform/host/module_path.h"
#include "platform/lyx_view_control.h"

extern char** environ;

namespace {

// The module's units are built on the view unit factory, which the host backs; here the
// in-memory factory does (the first installation in the program wins).
[[maybe_unused]] const bool kViewUnitsBacked =
    PlatformStandin::InstallViewUnitBacking(*Lyx::Construction::MakeInMemoryUnitFactory().release());

constexpr char kBackupAddon[] = "N3Vum6Addons16IsolatedBusinessIN4Vesk6Backup13BackupCommandEEE";
// The stream of the plan's archive "weekly" in an empty location.
constexpr char kStreamName[] = "weekly-1.chunks";

using Clock = std::chrono::steady_clock;

// The scratch folder: "source" (what is backed up), "location" (our stream) and "tar" (the
// peer's file). Removed with everything in it when the program exits.
struct BackupFolder : Bench::SourceFolder {
  std::string location;
  std::string tar_file;
  std::string name;              // the data set's
  mutable bool traced = false;   // its traced runs are made
  bool made = false;

  bool Make(const Bench::TreeShape& shape) {
    if (!SourceFolder::Make("backup_bench", shape, {"location", "tar"})) return false;
    location = scratch + "/location";
    tar_file = scratch + "/tar/source.tar";
    made = true;
    return true;
  }
};

void MakeFolder(BackupFolder& folder, const std::string& name, const Bench::TreeShape& shape) {
  folder.name = name;
  if (!folder.Make(shape)) {
    std::fprintf(stderr, "backup bench: cannot make the scratch folder: %s\n", folder.failure.c_str());
  }
}

const BackupFolder& MixedFolder() {
  static BackupFolder folder;
  [[maybe_unused]] static const bool made = (MakeFolder(folder, "tree", Bench::kMixedTree), true);
  return folder;
}

const BackupFolder& SmallFilesFolder() {
  static BackupFolder folder;
  [[maybe_unused]] static const bool made = (MakeFolder(folder, "small_files", Bench::kSmallFilesTree), true);
  return folder;
}

size_t FileCount(const BackupFolder& folder) { return folder.files.size(); }

// What the host program has for a run: the backuper module and the module loaded, the module's
// addons initialised and the host's services of a run.
struct HostRun {
  Host::AddonSession backuper;
  Host::AddonSession module;
  Host::Services host_services;
  std::unique_ptr<Host::BackupRun> backup;
  PlatformStandin::BackuperControl* control = nullptr;
  Vum::CommandFactory* factory = nullptr;
  std::string failure;

  ~HostRun() {
    backup.reset();
    module.Unload();
    backuper.Unload();
  }

  bool Start() {
    const std::optional<std::string> backuper_path =
        Host::ModulePathBesideProgram("/proc/self/exe", Host::kBackuperModuleFileName);
    const std::optional<std::string> module_path = Host::ModulePathBesideProgram();
    if (!backuper_path || !module_path) return Fail("cannot tell the folder of this program");
    if (!backuper.Load(*backuper_path, failure) || !module.Load(*module_path, failure)) return false;
    backuper.LoadAddons();
    module.LoadAddons();
    module.InitializeAll(2);
    control = static_cast<PlatformStandin::BackuperControl*>(
        backuper.FindInterface("PN15PlatformStandin15BackuperControlE"));
    factory = module.GetFactory(kBackupAddon);
    if (control == nullptr || factory == nullptr) return Fail("no backuper control or no backup command factory");
    backup = Host::CreateBackupRun(host_services);
    control->SetItemInstance(backup->OtherInstance());
    control->SetDirectProgress(true);
    return true;
  }

  bool Fail(const std::string& text) {
    failure = text;
    return false;
  }
};

HostRun* StartedHost() {
  static HostRun host;
  static const bool started = [&] {
    if (host.Start()) return true;
    std::fprintf(stderr, "backup bench: %s\n", host.failure.c_str());
    return false;
  }();
  return started ? &host : nullptr;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void SetRates(benchmark::State& state, const BackupFolder& folder, double seconds) {
  state.SetIterationTime(seconds);
  state.counters["files_per_s"] = static_cast<double>(folder.files.size()) / seconds;
  state.counters["MB_per_s"] = static_cast<double>(folder.written) / 1e6 / seconds;
}

void BackUpThroughTheCommand(benchmark::State& state, const BackupFolder& folder) {
  if (!folder.made) return state.SkipWithError("no scratch folder");
  HostRun* host = StartedHost();
  if (host == nullptr) return state.SkipWithError("the modules do not load");
  const Host::RunSetup setup{&host->backup->Services(), host->backup->ActivityId(), host->backup->Environment(), nullptr};
  const std::unique_ptr<Lyx::Construction::Unit> plan = host->backup->FolderPlan(folder.source, folder.location);
  const std::string stream = folder.location + "/" + kStreamName;
  for (auto _ : state) {
    host->backup->ClearChildren();
    host->control->ClearRecords();
    folder.Warm();
    Bench::CountAllThreads(true);
    const uint64_t mallocs = Bench::AllThreadsMallocCount();
    const Clock::time_point start = Clock::now();
    const Host::RunRecord run = host->module.Run(*host->factory, *plan, nullptr, nullptr, setup);
    const double seconds = Seconds(start);
    const uint64_t made = Bench::AllThreadsMallocCount() - mallocs;
    Bench::CountAllThreads(false);
    const uint64_t size = Bench::FileSize(stream);
    unlink(stream.c_str());
    Bench::SyncFileSystem(folder.scratch);
    if (!run.made || run.result.IsFailure()) return state.SkipWithError(Host::ErrorText(run.result).c_str());
    if (size < folder.written) return state.SkipWithError("the stream is shorter than the folder's files");
    SetRates(state, folder, seconds);
    state.counters["mallocs_per_unit"] = static_cast<double>(made) / static_cast<double>(folder.files.size());
  }
  // With BENCH_STRACE=FOLDER, once a data set: one more run, untimed, under strace, whose
  // summary goes to FOLDER/backup-DATASET-module.txt (the peer: tar -cf under strace).
  const std::string trace_folder = Bench::TraceFolder();
  if (trace_folder.empty() || folder.traced) return;
  folder.traced = true;
  host->backup->ClearChildren();
  host->control->ClearRecords();
  folder.Warm();
  {
    Bench::SelfTrace trace(trace_folder + "/backup-" + folder.name + "-module.txt");
    if (!trace.Attach()) return state.SkipWithError("no strace");
    (void)host->module.Run(*host->factory, *plan, nullptr, nullptr, setup);
  }
  unlink(stream.c_str());
  folder.Warm();
  (void)Bench::RunProgram({"strace", "-f", "-c", "-o", trace_folder + "/backup-" + folder.name + "-tar.txt", "tar",
                           "-cf", folder.tar_file, "-C", folder.scratch, "source"});
  unlink(folder.tar_file.c_str());
  Bench::SyncFileSystem(folder.scratch);
}

// tar -cf SCRATCH/tar/source.tar -C SCRATCH source; with `synced`, sync of the tar file.
void BackUpWithTar(benchmark::State& state, const BackupFolder& folder, bool synced) {
  if (!folder.made) return state.SkipWithError("no scratch folder");
  for (auto _ : state) {
    folder.Warm();
    const Clock::time_point start = Clock::now();
    const bool archived = Bench::RunProgram({"tar", "-cf", folder.tar_file, "-C", folder.scratch, "source"}) &&
                          (!synced || Bench::RunProgram({"sync", folder.tar_file}));
    const double seconds = Seconds(start);
    const uint64_t size = Bench::FileSize(folder.tar_file);
    unlink(folder.tar_file.c_str());
    Bench::SyncFileSystem(folder.scratch);
    if (!archived) return state.SkipWithError("tar or sync failed");
    if (size < folder.written) return state.SkipWithError("the tar file is shorter than the folder's files");
    SetRates(state, folder, seconds);
    state.counters["other_process"] = 1;
  }
}

// One run a repetition, five repetitions, on the wall clock.
void OneRunEach(benchmark::internal::Benchmark* benchmark) {
  benchmark->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const bool kBackup = Bench::RegisterCase<BackupFolder>(
    "BackupFolder", {{"tree", &MixedFolder, &FileCount}, {"small_files", &SmallFilesFolder, &FileCount}},
    {{"module", &BackUpThroughTheCommand},
     {"tar", [](benchmark::State& state, const BackupFolder& folder) { BackUpWithTar(state, folder, false); }},
     {"tar_synced", [](benchmark::State& state, const BackupFolder& folder) { BackUpWithTar(state, folder, true); }}},
    &OneRunEach);

}  // namespace
