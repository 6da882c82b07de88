// What the backup command's tests over stand-in backupers share: a journal of the stand-ins'
// calls, stand-in processes, backupers and their addon, the plan and its items, the readers of
// the result and the log, and the fixture that loads the addons.
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/common/log.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/unit_copy.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/runtime/service_holder.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_command.h"
#include "enterprise/managers/vesk/qeb/common/item.h"
#include "enterprise/nrv/common/operation_result.h"
#include "platform/addon.h"
#include "tests/enterprise/managers/vesk/backupers/backup_command/backup_command_host.h"
#include "tests/enterprise/nrv/common/recording_event_handler.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/error_matchers.h"
#include "tests/support/log_capture.h"

namespace BackupCommandTesting {

using BackupHost::Factory;
using BackupHost::Id;
using BackupHost::UnitPointer;
using TestSupport::HasCode;
using TestSupport::IsSuccess;
using Kind = PlatformStandin::ActivityContextStandin::UnitKind;

inline Common::Error Failure(uint32_t code) { return Common::Error(code, u"stand-in failure", COMMON_ERROR_LOCATION()); }

// One line per call of every stand-in, in call order: "create NAME TYPE:ID ...", "types NAME",
// "run NAME", "details NAME", "process gone NAME".
struct Journal {
  void Add(std::string line) {
    std::lock_guard<std::mutex> hold(lock);
    lines.push_back(std::move(line));
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(lock);
    return lines;
  }
  std::vector<std::string> Without(const std::string& prefix) {
    std::vector<std::string> kept;
    for (const std::string& line : Lines()) {
      if (line.rfind(prefix, 0) != 0) kept.push_back(line);
    }
    return kept;
  }
  std::mutex lock;
  std::vector<std::string> lines;
};

struct Event {
  std::string operation;
  NRV::ArchiveEventInfo info;
};

class StubProcess final : public Vesk::Backup::BackupProcess {
 public:
  StubProcess(std::string name, Journal& journal, std::vector<Event> events, Common::Error result,
              UnitPointer details);
  ~StubProcess() override;
  Common::Error Run(NRV::EventHandler& handler) override;
  void CollectDetails(Vesk::Backup::BackupDetails& details) override;

 private:
  std::string name_;
  Journal& journal_;
  std::vector<Event> events_;
  Common::Error result_;
  UnitPointer details_;
};

class StubBackuper final : public Vesk::Backup::Backuper {
 public:
  StubBackuper(std::string name, std::vector<std::string> types, Journal& journal);
  ~StubBackuper() override;

  Common::Error CreateProcess(const Vesk::Dto::BackupPlan& plan, Vum::ActivityContext&,
                              Vesk::Backup::ProgressCallback& progress,
                              std::unique_ptr<Vesk::Backup::BackupProcess>& process) override;
  std::vector<std::string> GetItemTypes() const override;

  std::string name;
  std::vector<Event> events;
  Common::Error run_result;
  Common::Error create_result;
  UnitPointer details;
  std::vector<Vesk::Dto::BackupPlan> plans;
  std::vector<Vesk::Backup::ProgressCallback*> callbacks;
  std::vector<std::string> types;

 private:
  Journal& journal_;
};

// Hands out the same backuper on every request; notes "backuper NAME" and "shutdown NAME".
class StubAddon final : public Core::Addon, public Vesk::Backup::BackuperAddon {
 public:
  StubAddon(std::shared_ptr<StubBackuper> backuper, Journal& journal)
      : backuper_(std::move(backuper)), journal_(journal) {}
  void* DynamicCast(const char* type_name) override {
    if (std::string(type_name) == "PN4Vesk6Backup13BackuperAddonE") return static_cast<Vesk::Backup::BackuperAddon*>(this);
    return nullptr;
  }
  std::string GetName() const override { return "stub " + backuper_->name; }
  uint32_t GetVersion() const override { return 1; }
  void Initialize(const Core::AddonInitContext&) override {}
  std::shared_ptr<Vesk::Backup::Backuper> CreateBackuper(const Lyx::Construction::UnitFactory&,
                                                         Runtime::ServiceProvider&) override {
    journal_.Add("backuper " + backuper_->name);
    return backuper_;
  }
  void Shutdown() override { journal_.Add("shutdown " + backuper_->name); }

 private:
  std::shared_ptr<StubBackuper> backuper_;
  Journal& journal_;
};

std::shared_ptr<const Vesk::Qeb::Item> Item(const char* type, const char16_t* local_id);

Vesk::Dto::BackupPlan Plan();

NRV::ArchiveEventInfo EventInfo(const char16_t* uri, const char16_t* stream_path);

// The result unit the context was given, as a backup operation result.
std::unique_ptr<NRV::BackupOperationResult> Result(const PlatformStandin::ActivityContextStandin& context);

std::vector<std::string> EventLines(const NRV::ArchiveEvents& events);

// "level text" of the lines whose text begins with one of `texts`.
std::vector<std::string> LinesStartingWith(const TestSupport::LogCapture& capture,
                                           const std::vector<std::string>& texts);

class BackupCommandTest : public ::testing::Test {
 protected:
  ~BackupCommandTest() override;

  std::shared_ptr<StubBackuper> Load(const char* name, std::vector<std::string> types);

  // Two backupers ("a" visited first) in map order, ascending address, with those types.
  std::pair<std::shared_ptr<StubBackuper>, std::shared_ptr<StubBackuper>> LoadTwo(
      std::vector<std::string> first_types, std::vector<std::string> second_types);

  // The details the last run published.
  UnitPointer PublishedDetails() const {
    const std::vector<UnitPointer> details = host_.context.Units(Kind::kDetails);
    return details.empty() ? nullptr : details.back();
  }

  Common::Error Execute(Vesk::Backup::BackupCommand& command) { return command.Execute(host_.context); }

  BackupHost::Host host_;
  Journal journal_;
  std::vector<std::unique_ptr<StubAddon>> addons_;
};

}  // namespace BackupCommandTesting
