// What the host program gives a real run of the backup command, and what it reads back: the
// host services a run uses (object store, activity storage, location manager, session manager
// beside the host's locks and connectivity), the run's activity, a plan of one folder, and the
// report of what the run left: its item's child activity, its events, its stream. Built into
// libaddon_host_backup.so, which carries its own copy of the module code it uses, so that the
// host program itself carries none.
//
//   std::unique_ptr<Host::BackupRun> run = Host::CreateBackupRun(host_services);
//   std::unique_ptr<Lyx::Construction::Unit> plan = run->FolderPlan("/data", "/backups");
//   ... run the command with run->Services(), run->ActivityId(), run->Environment() ...
//   for (const std::string& line : run->Report(result, "/data")) std::puts(line.c_str());
//   Common::Error restored = Host::RestoreStream("/backups/weekly-1.chunks", "/tmp/empty");
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/lyx/forward.h"
#include "platform/service_provider.h"

namespace Host {

// Used by the host's thread; the stand-ins inside take their own locks for the module's threads.
class BackupRun {
 public:
  BackupRun() = default;
  BackupRun(const BackupRun&) = delete;
  BackupRun& operator=(const BackupRun&) = delete;
  virtual ~BackupRun() = default;

  // Services 185 and 527 of the host, 154, 272, 273, 308 and 344 of the stand-ins; valid while
  // the run object lives.
  virtual Runtime::ServiceProvider& Services() = 0;
  // The run's activity, which the activity storage holds.
  virtual Common::Guid ActivityId() const = 0;
  // An instance other than the run's, for the items of another instance.
  virtual Common::Guid OtherInstance() const = 0;
  // {"ProcessRoot": a GUID, "InstanceID": the run's instance}.
  virtual std::shared_ptr<const Lyx::View::Unit> Environment() const = 0;
  // The unit of a plan whose one item is the folder `folder` (type "Folder") and whose one
  // stage is the folder `location` (absolute), archive "weekly"; null when `location` makes
  // no file URI.
  virtual std::unique_ptr<Lyx::Construction::Unit> FolderPlan(const std::string& folder,
                                                              const std::string& location) const = 0;
  // Lines saying what the last run left: the progress and end of each child activity, the
  // events of `result` (null: none) with their attributes, its stream path and the stream's
  // size, and whether the stream restores into a fresh folder beside `location` as the tree of
  // `folder`.
  virtual std::vector<std::string> Report(const Lyx::View::Unit* result, const std::string& folder,
                                          const std::string& location) const = 0;
  // Forgets the child activities of earlier runs.
  virtual void ClearChildren() = 0;
};

// `host` is borrowed and must outlive the run object.
__attribute__((visibility("default"))) std::unique_ptr<BackupRun> CreateBackupRun(Runtime::ServiceProvider& host);

// Restores the stream file `stream_path` into the existing folder `folder` with the restore
// engine the archive validation uses; what the engine returned.
[[nodiscard]] __attribute__((visibility("default"))) Common::Error RestoreStream(const std::string& stream_path,
                                                                               const std::string& folder);

// `text` (UTF-8) without the password of any "user:password@" part of a URI in it.
__attribute__((visibility("default"))) std::string WithoutPasswords(const std::string& text);

}  // namespace Host
