// Helpers of the backup workflow tests: the host with every service a run asks for, a workflow
// whose body a test gives (run in the command's own context), step handlers of functions,
// scripted sub-commands and a recorder of traces.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/trace.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"
#include "platform/archive_manager_standin.h"
#include "platform/credentials_resolver.h"
#include "platform/machine_information_standin.h"
#include "platform/message_processor_standin.h"
#include "platform/post_office_standin.h"
#include "tests/enterprise/common/vum/command/sub_command_test_support.h"

namespace WorkflowTest {

using Step = Vesk::Backup::BackupWorkflowCommand::WorkflowStep;

// Resolves links by the password text of the link, from a table; an unknown link fails.
class ResolverStandin final : public AccessManagement::CredentialsResolverManager,
                              public ArchiveManagement::CredentialsResolver {
 public:
  Common::Error Resolve(const AccessManagement::Logon& link, AccessManagement::Logon& resolved) override {
    std::lock_guard<std::mutex> hold(lock);
    ++calls;
    resolved_was_empty = resolved.UserName.empty() && resolved.Password.empty();
    const auto found = links.find(link.Password);
    if (found == links.end()) return Common::Error(0x00E10001u, u"unknown link", COMMON_ERROR_LOCATION());
    resolved = found->second;
    return Common::Error();
  }
  std::mutex lock;
  std::map<Common::String, AccessManagement::Logon> links;
  int calls = 0;
  bool resolved_was_empty = false;
};

// The host of a run: the sub-command host with the message processor (304), the post office
// (272), machine information (145), the archive manager (365) and the resolver (627).
struct WorkflowHost : SubCommandTest::SubHost {
  WorkflowHost() {
    processor_component.Offer<Vum::MessageProcessor>(&processor);
    post_office_component.Offer<Zud::PostOffice>(&post_office);
    machine_component.Offer<MachineManagement::Information>(&machine);
    archive_component.Offer<ArchiveManagement::CacheManager>(&archives);
    archive_component.Offer<ArchiveManagement::ArchiveManagerInternal>(&archives);
    resolver_component.Offer<AccessManagement::CredentialsResolverManager>(&resolver);
    resolver_component.Offer<ArchiveManagement::CredentialsResolver>(&resolver);
    services.Register(304, &processor_component);
    services.Register(272, &post_office_component);
    services.Register(145, &machine_component);
    services.Register(365, &archive_component);
    services.Register(627, &resolver_component);
  }

  Runtime::ServiceHolder holder{&services};
  PlatformStandin::MessageProcessorStandin processor;
  PlatformStandin::PostOfficeStandin post_office;
  PlatformStandin::MachineInformationStandin machine;
  PlatformStandin::ArchiveManagerStandin archives;
  ResolverStandin resolver;
  PlatformStandin::ComponentStandin processor_component;
  PlatformStandin::ComponentStandin post_office_component;
  PlatformStandin::ComponentStandin machine_component;
  PlatformStandin::ComponentStandin archive_component;
  PlatformStandin::ComponentStandin resolver_component;
};

// A workflow whose body is the test's, run in the command's context by Execute.
class InContextWorkflow final : public Vesk::Backup::BackupWorkflowCommand {
 public:
  using BackupWorkflowCommand::BackupWorkflowCommand;
  Common::Error SafeExecute(Vum::ActivityContext& context) override {
    return body ? body(*this, context) : BackupWorkflowCommand::SafeExecute(context);
  }
  std::function<Common::Error(BackupWorkflowCommand&, Vum::ActivityContext&)> body;
};

class FunctionHandler final : public Vesk::Backup::BackupWorkflowCommand::ProcessStepHandler {
 public:
  explicit FunctionHandler(std::function<Common::Error()> run) : run_(std::move(run)) {}
  Common::Error Run() override { return run_(); }

 private:
  std::function<Common::Error()> run_;
};

inline Common::Error Failure(uint32_t code, const char16_t* text = u"failure") {
  return Common::Error(code, text, COMMON_ERROR_LOCATION());
}

// A stage at `uri` with the archive "Archive".
inline Vesk::Dto::Stage StageAt(const Common::String& uri) {
  Vesk::Dto::Stage stage;
  stage.LocationUri = uri;
  stage.ArchiveName = u"Archive";
  stage.LocationCredentials = {u"location-user", u"location-secret"};
  return stage;
}

// Records the traces with a code and the traced errors, with their levels.
class TraceEvents final : public Common::TraceLogic {
 public:
  struct Event {
    uint32_t level;
    uint32_t facility;
    uint32_t code;
    std::u16string text;
  };
  TraceEvents() { Common::AddTraceLogic(this); }
  ~TraceEvents() override { Common::RemoveTraceLogic(this); }
  void Trace(uintptr_t, uint32_t level, uint32_t facility, uint32_t code, const char16_t* text) override {
    std::lock_guard<std::mutex> hold(lock_);
    events_.push_back({level, facility, code, text == nullptr ? std::u16string() : std::u16string(text)});
  }
  void TraceError(uintptr_t, uint32_t level, const Common::Error& error) override {
    std::lock_guard<std::mutex> hold(lock_);
    errors_.push_back({level, error});
  }
  bool ForceAll() const override { return true; }
  std::vector<Event> Events() const {
    std::lock_guard<std::mutex> hold(lock_);
    return events_;
  }
  std::vector<TestSupport::TracedError> Errors() const {
    std::lock_guard<std::mutex> hold(lock_);
    return errors_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<Event> events_;
  std::vector<TestSupport::TracedError> errors_;
};

}  // namespace WorkflowTest
