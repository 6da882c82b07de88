// A folder backed up as the host program runs it, against tar. Ours: the backup command made by
// the factory of the loaded module (libbackup_addon_module.so) and run in a host context over the
// host's services, with the backuper module (libbackuper_module.so) loaded beside it, which
// writes the folder into a chunk stream file; the same settings as the host program's first run
// (the folder an item of another instance, its progress through the callback). The peer:
// `tar -cf` of the same folder, its output on the same file system, nothing compressed.
//
// The folder: 10,000 files of 4 KiB and 10 of 32 MiB of pseudo-random bytes, in a scratch folder
// under TMPDIR (or /tmp) that also holds both outputs, removed at exit. Before each timed run the
// folder is read once (page cache warm); after it, its output is checked and removed and the
// file system synced, untimed, so one output of each side exists at a time. Wall time of one
// run per repetition; "units" are the files.
#include <fcntl.h>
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
#include <memory>
#include <optional>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "bench/bench_registry.h"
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
constexpr size_t kSmallFiles = 10000;
constexpr size_t kSmallSize = 4096;
constexpr size_t kLargeFiles = 10;
constexpr size_t kLargeSize = size_t{32} << 20;
// The stream of the plan's archive "weekly" in an empty location.
constexpr char kStreamName[] = "weekly-1.chunks";

using Clock = std::chrono::steady_clock;

// Pseudo-random bytes (xorshift64), so that no file is like another or compresses.
void Fill(std::vector<unsigned char>& bytes, uint64_t& state) {
  for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    for (int b = 0; b < 8; ++b) bytes[i + b] = static_cast<unsigned char>(state >> (8 * b));
  }
}

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  return close(fd) == 0 && done == bytes.size();
}

// Flushes the file system that holds `path`, so that no write-back of one run meets the next.
void SyncFileSystem(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  syncfs(fd);
  close(fd);
}

uint64_t FileSize(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? static_cast<uint64_t>(status.st_size) : 0;
}

// The scratch folder: "source" (what is backed up), "location" (our stream) and "tar" (the
// peer's file). Removed with everything in it when the program exits.
struct BackupFolder {
  std::string scratch;
  std::string source;
  std::string location;
  std::string tar_file;
  std::vector<std::string> files;
  uint64_t bytes = 0;
  bool made = false;
  std::string failure;

  ~BackupFolder() {
    if (scratch.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }

  bool Make() {
    const char* base = std::getenv("TMPDIR");
    std::string path = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/backup_bench.XXXXXX";
    if (mkdtemp(path.data()) == nullptr) return Fail(path);
    scratch = path;
    source = scratch + "/source";
    location = scratch + "/location";
    tar_file = scratch + "/tar/source.tar";
    for (const std::string& folder : {source, source + "/small", source + "/large", location, scratch + "/tar"}) {
      if (mkdir(folder.c_str(), 0700) != 0) return Fail(folder);
    }
    uint64_t state = 0x9E3779B97F4A7C15u;
    std::vector<unsigned char> small(kSmallSize);
    for (size_t i = 0; i < kSmallFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/small/f%05zu.bin", i);
      files.push_back(source + name);
    }
    for (size_t i = 0; i < kLargeFiles; ++i) files.push_back(source + "/large/f" + std::to_string(i) + ".bin");
    std::vector<unsigned char> large(kLargeSize);
    for (size_t i = 0; i < files.size(); ++i) {
      std::vector<unsigned char>& content = i < kSmallFiles ? small : large;
      Fill(content, state);
      if (!WriteFile(files[i], content)) return Fail(files[i]);
      bytes += content.size();
    }
    SyncFileSystem(scratch);
    made = true;
    return true;
  }

  bool Fail(const std::string& path) {
    failure = path + ": " + std::strerror(errno);
    return false;
  }

  // Reads every file once, so that both sides find the folder in the page cache.
  void Warm() const {
    std::vector<unsigned char> buffer(1 << 20);
    for (const std::string& file : files) {
      const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      while (read(fd, buffer.data(), buffer.size()) > 0) {
      }
      close(fd);
    }
  }
};

const BackupFolder& Folder() {
  static BackupFolder folder;
  [[maybe_unused]] static const bool made = [] {
    if (folder.Make()) return true;
    std::fprintf(stderr, "backup bench: cannot make the scratch folder: %s\n", folder.failure.c_str());
    return false;
  }();
  return folder;
}

size_t FileCount(const BackupFolder& folder) { return folder.files.size(); }

// What the host program has for a run: the backuper module and the module loaded, the module's
// addons initialised, the host's services of a run and the folder plan.
struct HostRun {
  Host::AddonSession backuper;
  Host::AddonSession module;
  Host::Services host_services;
  std::unique_ptr<Host::BackupRun> backup;
  PlatformStandin::BackuperControl* control = nullptr;
  Vum::CommandFactory* factory = nullptr;
  std::unique_ptr<Lyx::Construction::Unit> plan;
  std::string failure;

  ~HostRun() {
    backup.reset();
    module.Unload();
    backuper.Unload();
  }

  bool Start(const BackupFolder& folder) {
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
    plan = backup->FolderPlan(folder.source, folder.location);
    return true;
  }

  bool Fail(const std::string& text) {
    failure = text;
    return false;
  }
};

HostRun* StartedHost(const BackupFolder& folder) {
  static HostRun host;
  static const bool started = [&] {
    if (host.Start(folder)) return true;
    std::fprintf(stderr, "backup bench: %s\n", host.failure.c_str());
    return false;
  }();
  return started ? &host : nullptr;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void SetRates(benchmark::State& state, const BackupFolder& folder, double seconds) {
  state.SetIterationTime(seconds);
  state.counters["files_per_s"] = static_cast<double>(folder.files.size()) / seconds;
  state.counters["MB_per_s"] = static_cast<double>(folder.bytes) / 1e6 / seconds;
}

void BackUpThroughTheCommand(benchmark::State& state, const BackupFolder& folder) {
  if (!folder.made) return state.SkipWithError("no scratch folder");
  HostRun* host = StartedHost(folder);
  if (host == nullptr) return state.SkipWithError("the modules do not load");
  const Host::RunSetup setup{&host->backup->Services(), host->backup->ActivityId(), host->backup->Environment(), nullptr};
  const std::string stream = folder.location + "/" + kStreamName;
  for (auto _ : state) {
    host->backup->ClearChildren();
    host->control->ClearRecords();
    folder.Warm();
    const Clock::time_point start = Clock::now();
    const Host::RunRecord run = host->module.Run(*host->factory, *host->plan, nullptr, nullptr, setup);
    const double seconds = Seconds(start);
    const uint64_t size = FileSize(stream);
    unlink(stream.c_str());
    SyncFileSystem(folder.scratch);
    if (!run.made || run.result.IsFailure()) return state.SkipWithError(Host::ErrorText(run.result).c_str());
    if (size < folder.bytes) return state.SkipWithError("the stream is shorter than the folder's files");
    SetRates(state, folder, seconds);
  }
}

void BackUpWithTar(benchmark::State& state, const BackupFolder& folder) {
  if (!folder.made) return state.SkipWithError("no scratch folder");
  // tar -cf SCRATCH/tar/source.tar -C SCRATCH source
  std::string words[] = {"tar", "-cf", folder.tar_file, "-C", folder.scratch, "source"};
  char* const arguments[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(),
                             words[4].data(), words[5].data(), nullptr};
  for (auto _ : state) {
    folder.Warm();
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    int status = -1;
    if (posix_spawnp(&child, "tar", nullptr, nullptr, arguments, environ) == 0) waitpid(child, &status, 0);
    const double seconds = Seconds(start);
    const uint64_t size = FileSize(folder.tar_file);
    unlink(folder.tar_file.c_str());
    SyncFileSystem(folder.scratch);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return state.SkipWithError("tar failed");
    if (size < folder.bytes) return state.SkipWithError("the tar file is shorter than the folder's files");
    SetRates(state, folder, seconds);
  }
}

// One run a repetition, five repetitions, on the wall clock.
void OneRunEach(benchmark::internal::Benchmark* benchmark) {
  benchmark->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const bool kBackup = Bench::RegisterCase<BackupFolder>(
    "BackupFolder", {{"tree", &Folder, &FileCount}},
    {{"module", &BackUpThroughTheCommand}, {"tar", &BackUpWithTar}}, &OneRunEach);

}  // namespace
