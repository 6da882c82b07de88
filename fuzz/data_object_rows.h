// The data classes as rows of the object-model deserializer's fuzz target and of the round-trip
// tests: every getter's answer as one text, under a handler that records and returns. The
// presence answers come after the getters, which remove the "Nil" marks they read past.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "enterprise/common/lyx/blob_walking_route.h"
#include "enterprise/common/lyx/error_handler.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/plain_object.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit_printing.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/hrl/zelm/zelm_activation.h"
#include "enterprise/managers/vesk/backupers/backup_command/backup_command_description.h"
#include "enterprise/managers/vesk/backupers/backup_command/item_progress.h"
#include "enterprise/managers/vesk/backupers/backup_command/specific_protection_parameters.h"
#include "enterprise/managers/vesk/disk/disk_activity_details.h"
#include "enterprise/managers/vesk/protection/protection_records.h"
#include "enterprise/managers/vesk/workflow/shell_command_data.h"
#include "enterprise/managers/vesk/workflow/staging_command_data.h"
#include "enterprise/migration/commands/common/migration_command_data.h"
#include "enterprise/nrv/common/command_requests.h"
#include "enterprise/nrv/common/operation_result.h"
#include "enterprise/replication/options/replication_options.h"
#include "enterprise/replication/protection/protection_parameters.h"
#include "enterprise/replication/requests/replication_requests.h"
#include "enterprise/replication/vm/hardware_descriptions.h"

namespace DataObjectRows {

// Records each report on a line of its own and returns, so getters go on with their fail-safe.
class RecordingHandler final : public Lyx::ErrorHandler {
 public:
  // A report is text in `log`, in the order in which the getters run. ViewAnswers adds the log to
  // the answers, so a report that comes in one pass and not in the other counts as a difference
  // even where the returned values agree.
  void PropertyNotFound(const Lyx::StaticName& name) override { log += "missing " + std::string(name.GetText()) + "\n"; }
  // The expected type index comes first and the actual one second, both as plain numbers.
  void PropertyTypeMismatch(const Lyx::StaticName& name, uint32_t expected, uint32_t actual) override {
    log += "mismatch " + std::string(name.GetText()) + " " + std::to_string(expected) + " " + std::to_string(actual) +
           "\n";
  }
  // Keeps the error's code and drops its text, as Detail::Answer does for an error that is thrown.
  void PropertyProcessingError(const Lyx::StaticName& name, const Common::Error& error) override {
    log += "failed " + std::string(name.GetText()) + " " + std::to_string(error.GetCode()) + "\n";
  }
  std::string log;
};

namespace Detail {

inline std::string Text(const Common::String& text) { return ConvertToUtf8(text); }
// Numbers reach this overload as unsigned int. A signed int or a 64-bit value would convert
// equally well to bool, and the call would be ambiguous, so a getter with such a type needs an
// overload of its own.
inline std::string Text(unsigned int value) { return std::to_string(value); }
// A raw pointer converts to bool more readily than to a class type, so a string literal passed to
// Text would print as "true". Strings have to arrive here as Common::String.
inline std::string Text(bool value) { return value ? "true" : "false"; }
inline std::string Text(const Common::Guid& value) { return value.ToString(); }
inline std::string Text(const Common::Error& value) {
  return std::to_string(value.GetCode()) + " " + ConvertToUtf8(value.GetText());
}
// The three parts are set apart by bars: local ID "x", type "t" and tag "k" give {x|t|k}. The
// local ID is converted to UTF-8, while the other two are appended as they are.
inline std::string Text(const Vesk::Qeb::ItemKey& key) {
  return "{" + ConvertToUtf8(key.GetLocalID()) + "|" + key.GetItemType() + "|" + key.GetKeyTag() + "}";
}
// Each text is followed by its own semicolon, so an empty list, "[]", differs from a list with one
// empty text, "[;]".
inline std::string Text(const std::vector<Common::String>& texts) {
  std::string joined = "[";
  for (const Common::String& text : texts) joined += ConvertToUtf8(text) + ";";
  return joined + "]";
}

// "name=answer\n", or the code of the Common::Error the getter threw.
template <typename F>
void Answer(std::string& out, const char* name, F&& get) {
  // The name is written before the getter runs, so a throwing getter still leaves its line: "Key
  // threw 5" for an error with code 5. The answer is appended in one step after `get` has
  // returned, so no half-built text stays in `out`. Exceptions other than Common::Error pass on to
  // the caller.
  out += name;
  try {
    out += "=" + get() + "\n";
  } catch (const Common::Error& error) {
    out += " threw " + std::to_string(error.GetCode()) + "\n";
  }
}

}  // namespace Detail

inline std::string Answers(const Vesk::Dto::ItemProgressKey& key) {
  using Detail::Answer;
  using Detail::Text;
  std::string out;
  // The getters come before the Has answers here and in the functions below. Asked first, a Has
  // answer could still see a mark that its getter then removes; the pass over the rewritten unit
  // would no longer find it, and ViewRowAgrees would report a difference.
  Answer(out, "ActivityID", [&] { return Text(key.GetActivityID()); });
  Answer(out, "ItemKey", [&] { return Text(key.GetItemKey()); });
  Answer(out, "HasActivityID", [&] { return Text(key.HasActivityID()); });
  Answer(out, "HasItemKey", [&] { return Text(key.HasItemKey()); });
  return out;
}

inline std::string Answers(const Vesk::Dto::ItemProgress& record) {
  using Detail::Answer;
  using Detail::Text;
  std::string out;
  // A nested object is printed by its own Answers overload between braces. An error from one of
  // its getters is caught in there and shows on that getter's line, while an error from GetKey
  // itself replaces the whole block with "Key threw" and the code.
  Answer(out, "Key", [&] { return "{\n" + Answers(record.GetKey()) + "}"; });
  Answer(out, "Progress", [&] { return Text(record.GetProgress()); });
  Answer(out, "CompletionResult", [&] { return Text(record.GetCompletionResult()); });
  Answer(out, "HasKey", [&] { return Text(record.HasKey()); });
  Answer(out, "HasProgress", [&] { return Text(record.HasProgress()); });
  Answer(out, "HasCompletionResult", [&] { return Text(record.HasCompletionResult()); });
  return out;
}

inline std::string Answers(const Vesk::Backup::ItemInfo& item) {
  using Detail::Answer;
  using Detail::Text;
  std::string out;
  Answer(out, "BackupType", [&] { return Text(item.GetBackupType()); });
  // ItemPathes and ItemPath are two separate properties: the first is printed as a bracketed list
  // and the second as a single text, and each has its own presence answer.
  Answer(out, "ItemPathes", [&] { return Text(item.GetItemPathes()); });
  Answer(out, "ItemPath", [&] { return Text(item.GetItemPath()); });
  Answer(out, "ItemKey", [&] { return Text(item.GetItemKey()); });
  Answer(out, "HasBackupType", [&] { return Text(item.HasBackupType()); });
  Answer(out, "HasItemPathes", [&] { return Text(item.HasItemPathes()); });
  Answer(out, "HasItemPath", [&] { return Text(item.HasItemPath()); });
  Answer(out, "HasItemKey", [&] { return Text(item.HasItemKey()); });
  return out;
}

inline std::string Answers(const Vesk::Backup::PersistentData& data) {
  std::string out;
  // The sources are asked for their presence alone, so nothing from inside them appears in this
  // answer.
  Detail::Answer(out, "HasSources", [&] { return Detail::Text(data.HasSources()); });
  return out;
}

inline std::string Answers(const Vesk::Backup::BackupCommandDescription& description) {
  using Detail::Answer;
  using Detail::Text;
  const auto& d = description;
  std::string out;
  Answer(out, "BackupPlanID", [&] { return Text(d.GetBackupPlanID()); });
  Answer(out, "BackupFrameID", [&] { return Text(d.GetBackupFrameID()); });
  // The list is built in a local string inside the callback. If GetSources throws, the partial
  // text is dropped and the line reads "Sources threw" with the code. Errors from the getters of a
  // single item are caught in that item's own Answers and do not end the loop.
  Answer(out, "Sources", [&] {
    std::string items = "[\n";
    for (const Vesk::Backup::ItemInfo& item : d.GetSources()) items += "{\n" + Answers(item) + "}\n";
    return items + "]";
  });
  Answer(out, "ArchiveName", [&] { return Text(d.GetArchiveName()); });
  Answer(out, "ArchiveLocation", [&] { return Text(d.GetArchiveLocation()); });
  Answer(out, "Comments", [&] { return Text(d.GetComments()); });
  Answer(out, "BackupPlanName", [&] { return Text(d.GetBackupPlanName()); });
  Answer(out, "BackupType", [&] { return Text(d.GetBackupType()); });
  // This runs the PersistentData overload, so the block between the braces holds one HasSources
  // line. The HasSources asked further down belongs to the description itself and is a separate
  // answer.
  Answer(out, "Persistent", [&] { return "{\n" + Answers(d.GetPersistent()) + "}"; });
  Answer(out, "HasBackupPlanID", [&] { return Text(d.HasBackupPlanID()); });
  Answer(out, "HasBackupFrameID", [&] { return Text(d.HasBackupFrameID()); });
  Answer(out, "HasSources", [&] { return Text(d.HasSources()); });
  Answer(out, "HasArchiveName", [&] { return Text(d.HasArchiveName()); });
  Answer(out, "HasArchiveLocation", [&] { return Text(d.HasArchiveLocation()); });
  Answer(out, "HasComments", [&] { return Text(d.HasComments()); });
  Answer(out, "HasBackupPlanName", [&] { return Text(d.HasBackupPlanName()); });
  Answer(out, "HasBackupType", [&] { return Text(d.HasBackupType()); });
  Answer(out, "HasPersistent", [&] { return Text(d.HasPersistent()); });
  return out;
}

inline std::string Answers(const NRV::OperationResult& result) {
  using Detail::Answer;
  using Detail::Text;
  std::string out;
  // Each event takes one line that begins with its `first` value and ends with its attributes as
  // name=value pairs. The pairs follow the container's own order, and that order is part of the
  // text the two passes compare.
  Answer(out, "OperationResult", [&] {
    std::string events = "[\n";
    for (const NRV::ArchiveEvent& event : result.GetOperationResult()) {
      const NRV::ArchiveEventInfo& info = event.second;
      events += Text(event.first) + " " + Text(info.Uri) + " " + Text(info.ArchiveCredentials.UserName) + ":" +
                Text(info.ArchiveCredentials.Password) + " " + Text(info.LocationCredentials.UserName) + ":" +
                Text(info.LocationCredentials.Password);
      for (const auto& [name, value] : info.Attributes) events += " " + name + "=" + Text(value);
      events += "\n";
    }
    return events + "]";
  });
  Answer(out, "HasOperationResult", [&] { return Text(result.HasOperationResult()); });
  return out;
}

inline std::string Answers(const NRV::BackupOperationResult& result) {
  // The cast selects the overload for the base class; without it the call would match this same
  // function and recurse without end. The overload for the derived class is needed as well: an
  // object passed without it would bind to the base overload, and StreamPath would not be asked.
  std::string out = Answers(static_cast<const NRV::OperationResult&>(result));
  Detail::Answer(out, "StreamPath", [&] { return Detail::Text(result.GetStreamPath()); });
  return out;
}

// Classes without getters answer with what they hand on: their unit without the unset fields,
// masked.
template <typename T>
std::string UnitAnswers(const T& object) {
  std::string out;
  Detail::Answer(out, "WithoutNil", [&] {
    // The copy is made inside the callback, so a Common::Error from copying or printing becomes a
    // "WithoutNil threw" line. The leading line break puts the printed unit on lines of its own,
    // below the name.
    return "\n" + Detail::Text(Lyx::Util::ToMaskedString(*object.CopyWithoutNil(), 1 << 20));
  });
  return out;
}

// These one-line overloads let ViewAnswers call Answers for any row type in the same way. A new
// class needs its overload above ViewAnswers: the row types live in other namespaces, so lookup by
// argument would not find one declared further down. A class with getters should ask them by name,
// as the longer overloads do, because UnitAnswers calls none.
inline std::string Answers(const NRV::PrepareValidationProxyResponse& r) { return UnitAnswers(r); }
inline std::string Answers(const NRV::PrepareValidationArgument& r) { return UnitAnswers(r); }
inline std::string Answers(const NRV::ReindexArchiveCommand::Request& r) { return UnitAnswers(r); }
inline std::string Answers(const NRV::ReindexArchiveCommand::UriSpecifiedRequest& r) { return UnitAnswers(r); }
inline std::string Answers(const NRV::ReindexArchiveCommand::NameSpecifiedRequest& r) { return UnitAnswers(r); }
inline std::string Answers(const NRV::ReindexArchiveCommand::Response& r) { return UnitAnswers(r); }
inline std::string Answers(const NRV::EjectMediaForSlices::Request& r) { return UnitAnswers(r); }
inline std::string Answers(const Vesk::Dto::BackupFrameData& r) { return UnitAnswers(r); }
inline std::string Answers(const Vesk::Dto::NextExecutionTime& r) { return UnitAnswers(r); }
inline std::string Answers(const Vesk::Dto::Protection& r) { return UnitAnswers(r); }
inline std::string Answers(const Vesk::Dto::CentralizedProtection& r) { return UnitAnswers(r); }
inline std::string Answers(const Vesk::Dto::AutomaticDeploymentRequest& r) { return UnitAnswers(r); }
inline std::string Answers(const Vesk::DiskPerformActivityDetails& r) { return UnitAnswers(r); }
inline std::string Answers(const Vesk::PersistentData& r) { return UnitAnswers(r); }
inline std::string Answers(const Vesk::FileRestoreActivityDetails& r) { return UnitAnswers(r); }
inline std::string Answers(const Vesk::DiskRestoreActivityDetails& r) { return UnitAnswers(r); }
inline std::string Answers(const Vesk::CreateQPVActivityDetails& r) { return UnitAnswers(r); }
inline std::string Answers(const Vesk::PartitioningActivityDetails& r) { return UnitAnswers(r); }
inline std::string Answers(const Shell::CommandParameters& r) { return UnitAnswers(r); }
inline std::string Answers(const Shell::CommandResult& r) { return UnitAnswers(r); }
inline std::string Answers(const Staging::Request& r) { return UnitAnswers(r); }
// A class gets a row even if it also serves as a part of a larger one, so that it can be the T of
// ViewRowAgrees and be viewed directly at the root of a unit.
inline std::string Answers(const Replication::FileInfo& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::DiskType& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::DiskChange& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::MachineInformation& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::HostParameters& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::HostedMachine& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::DestinationHost& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::DestinationSettings& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::NewDestinationSettings& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::ExistingDestinationSettings& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::RemoteTransportOptions& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::ReplicateConfiguration& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::ReplicateRequest& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::ReplicateResponse& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::FallbackConfiguration& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::Fallback& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::FallbackRequest& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::FallbackResponse& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::FailoverConfiguration& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::HostAccess& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::FailoverRequest& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::FailoverResponse& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::StopFailoverRequest& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::StopFailoverResponse& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::RestoreConfiguration& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::Restoration& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::RestoreRequest& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::RestoreResponse& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::VMParameters& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::MappingSubject& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::MappedVM& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::MappingResult& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::StopReplicaTestRequest& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::StopReplicaTestResponse& r) { return UnitAnswers(r); }

inline std::string Answers(const Vesk::Dto::StepDescription& step) {
  std::string out;
  // This class is asked for its two numbers and for no presence answers; a property that is absent
  // can show up through the handler's reports.
  Detail::Answer(out, "StepIndex", [&] { return Detail::Text(step.GetStepIndex()); });
  Detail::Answer(out, "StepsCount", [&] { return Detail::Text(step.GetStepsCount()); });
  return out;
}

inline std::string Answers(const Vesk::Dto::ProtectionEnvironment& environment) {
  std::string out;
  // The StepDescription overload has to be declared above this function, because a function that
  // is no template sees just the overloads declared before it.
  Detail::Answer(out, "StepDescription", [&] { return "{\n" + Answers(environment.GetStepDescription()) + "}"; });
  return out;
}

inline std::string Answers(const Vesk::Dto::SpecificProtectionParameters& parameters) {
  std::string out;
  // The getter is asked before the unit is printed, so the printed part shows the unit as the
  // getter left it. Both go into the result: the getter's line first, then the WithoutNil block.
  Detail::Answer(out, "BackupType", [&] { return Detail::Text(parameters.GetBackupType()); });
  return out + UnitAnswers(parameters);
}

inline std::string Answers(const Vesk::Dto::FactoryConfigurationParameters& parameters) {
  // Gives the same lines as the base class. The cast is what keeps this call from choosing its own
  // overload again.
  return Answers(static_cast<const Vesk::Dto::SpecificProtectionParameters&>(parameters));
}

inline std::string Answers(const Replication::ProtectionParameters& parameters) {
  std::string out;
  Detail::Answer(out, "BackupType", [&] { return Detail::Text(parameters.GetBackupType()); });
  // The settings are printed through UnitAnswers directly, so their block holds a WithoutNil line
  // of its own inside the braces, apart from the one for the whole object that follows. If
  // GetTargetSettings throws, that block is replaced by the code and the outer unit is still
  // printed.
  Detail::Answer(out, "TargetSettings", [&] { return "{\n" + UnitAnswers(parameters.GetTargetSettings()) + "}"; });
  return out + UnitAnswers(parameters);
}

inline std::string Answers(const Staging::Response& response) {
  std::string out;
  Detail::Answer(out, "StageResponses", [&] {
    std::string maps = "[\n";
    // Each map takes one line, and each number and each entry has its own end mark: a map from "a"
    // to 1 and 2 prints as {a:1,2,;}. An empty map prints as {} and an entry without numbers as
    // {a:;}, so the two stay distinct.
    for (const Staging::StageResponse& map : response.GetStageResponses()) {
      maps += "{";
      for (const auto& [text, numbers] : map) {
        maps += Detail::Text(text) + ":";
        for (uint32_t number : numbers) maps += std::to_string(number) + ",";
        maps += ";";
      }
      maps += "}\n";
    }
    return maps + "]";
  });
  Detail::Answer(out, "HasStageResponses", [&] { return Detail::Text(response.HasStageResponses()); });
  return out;
}

// Overload resolution prefers an exact match to a conversion to a base class, so a class with its
// own row here is printed through its own type, whatever it derives from.
inline std::string Answers(const VM::NetworkAdapter& r) { return UnitAnswers(r); }
inline std::string Answers(const VM::DiskInfo& r) { return UnitAnswers(r); }
inline std::string Answers(const VM::NetworkSecurityGroup& r) { return UnitAnswers(r); }
inline std::string Answers(const VM::Subnet& r) { return UnitAnswers(r); }
inline std::string Answers(const VM::PublicIPAddress& r) { return UnitAnswers(r); }
inline std::string Answers(const VM::IPConfiguration& r) { return UnitAnswers(r); }
inline std::string Answers(const VM::AzureNetworkAdapter& r) { return UnitAnswers(r); }
inline std::string Answers(const VM::AzureDiskInfo& r) { return UnitAnswers(r); }
inline std::string Answers(const VM::HardwareSettings& r) { return UnitAnswers(r); }
inline std::string Answers(const Replication::Options& r) { return UnitAnswers(r); }
inline std::string Answers(const HRL::ZELM::ZelmActivationRequest& r) { return UnitAnswers(r); }
inline std::string Answers(const HRL::ZELM::ZelmActivationResponse& r) { return UnitAnswers(r); }
inline std::string Answers(const MigrationManagement::Commands::ArchiveDescription& r) { return UnitAnswers(r); }
inline std::string Answers(const MigrationManagement::Commands::ConvertLastSliceParameters& r) {
  return UnitAnswers(r);
}
inline std::string Answers(const MigrationManagement::Commands::RemoteConvertLastSliceParameters& r) {
  return UnitAnswers(r);
}
inline std::string Answers(const MigrationManagement::Commands::ArchiveDetails& r) { return UnitAnswers(r); }
inline std::string Answers(const MigrationManagement::Commands::RestoreDetails& r) { return UnitAnswers(r); }
inline std::string Answers(const MigrationManagement::Commands::ConvertDetails& r) { return UnitAnswers(r); }
inline std::string Answers(const MigrationManagement::Commands::ConvertLastSliceDetails& r) { return UnitAnswers(r); }
inline std::string Answers(const MigrationManagement::Commands::BackupDetails& r) { return UnitAnswers(r); }

// The settings as their unit prints, masked.
inline std::string Answers(const MigrationManagement::Commands::ConversionToVMAction& action) {
  std::string out;
  Detail::Answer(out, "Parameters", [&] {
    // The parameters are turned into a unit first, because the printer works on units. The unit
    // belongs to this callback and is released once its text is made. Unlike UnitAnswers, this
    // path does not call CopyWithoutNil.
    const std::unique_ptr<Lyx::Construction::Unit> unit =
        Lyx::Serialization::SerializeToUnit(action.GetParameters(), Lyx::GetDefaultUnitFactory());
    return "\n" + Detail::Text(Lyx::Util::ToMaskedString(*unit, 1 << 20));
  });
  Detail::Answer(out, "HasParameters", [&] { return Detail::Text(action.HasParameters()); });
  return out;
}

// Every getter's answer of a T viewing `root`, then the handler's reports.
template <typename T>
std::string ViewAnswers(const std::shared_ptr<Lyx::Construction::Unit>& root) {
  // Declared before the object, which is given a pointer to it. Locals are destroyed in reverse
  // order, so the handler outlives the object and can still take its reports.
  RecordingHandler handler;
  const T object(Lyx::PlainObjectData(root, Lyx::GetDefaultUnitFactory(), &handler));
  // The getters have to run before the log is appended, since it is they who fill it. Reports made
  // while the object was constructed stand in the log ahead of those from the getters.
  std::string answers = Answers(object);
  return answers + "reports:\n" + handler.log;
}

// Reads `unit` as a T and asks every getter, then writes the unit the getters left, reads that
// back as a T and asks again: only Common::Error may leave, and both must answer the same.
// False with the reason in `why` otherwise.
template <typename T>
bool ViewRowAgrees(std::unique_ptr<Lyx::Construction::Unit> unit, std::string& why) {
  // `unit` must not be null, as it is dereferenced below. Shared ownership lets the object in
  // ViewAnswers work on this unit and leaves it alive here afterwards, with the changes the
  // getters made, ready to be written.
  const std::shared_ptr<Lyx::Construction::Unit> root(std::move(unit));
  const std::string first = ViewAnswers<T>(root);
  Lyx::ByteArray written;
  std::shared_ptr<Lyx::Construction::Unit> again;
  // Covers the writing and the reading alone. A Common::Error from a getter has already become
  // part of the answers, and an exception of another type leaves this function.
  try {
    Lyx::Util::UnitToBinary(*root, written);
    again = Lyx::Util::UnitFromBinary(written, Lyx::GetDefaultUnitFactory());
  } catch (const Common::Error& e) {
    why = "the unit the getters left does not write and read: code " + std::to_string(e.GetCode());
    return false;
  }
  // Reading can give a null pointer without throwing, so this case gets a reason of its own before
  // the second pass uses the unit.
  if (again == nullptr) {
    why = "the unit the getters left reads back as none";
    return false;
  }
  // The second pass has its own unit, object and handler, so the two texts are linked by the
  // written bytes alone.
  const std::string second = ViewAnswers<T>(again);
  // The whole text is compared, with the reports and their order. For example, a property reported
  // as absent in the second pass but not in the first is a failure even if the getter's default
  // equals the earlier value. Both texts go into `why`, split by a line of dashes.
  if (second != first) {
    why = "the getters answer otherwise once written and read:\n" + first + "---\n" + second;
    return false;
  }
  return true;
}

}  // namespace DataObjectRows
