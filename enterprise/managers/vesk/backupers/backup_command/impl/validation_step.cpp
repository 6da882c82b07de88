// The archive validation step: the first stage's archive, or the seeding copy at the last stage
// of an initial-seeding plan whose online archive is not verified yet, validated by the archive
// validation command; a validated seeding copy is reported to the archive manager.
#include <exception>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/log.h"
#include "core/common/log_section.h"
#include "core/common/safe_assert.h"
#include "core/common/uri/log_text.h"
#include "core/common/uri/uri.h"
#include "enterprise/backup/archive/archive_name_parser.h"
#include "enterprise/common/async/operation_description.h"
#include "enterprise/common/lyx/error_handler.h"
#include "enterprise/management_server/managers/location/impl/helper.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/backup_workflow_command.h"
#include "enterprise/managers/vesk/backupers/backup_command/impl/workflow_results.h"
#include "enterprise/nrv/common/command_requests.h"
#include "platform/archive_manager.h"

namespace Vesk::Backup {
namespace {

// Validates one archive per run through the validation command and passes a failure on to the
// caller. Usually that is the archive of the first stage; for an unverified initial seeding it is
// the copy at the last stage, whose name has to be worked out from the stream path in the backup
// result. In the seeding case a successful validation is followed by a call to the archive
// manager, so the backup result must be in place before this step runs.
constexpr const char16_t kOnlineStreamScheme[] = u"omvx";

Common::Guid ParseId(const char* text) {
  Common::Guid id;
  const bool parsed = id.Parse(text);
  (void)COMMON_SAFE_ASSERT(parsed);
  return id;
}

// The service holder's factory is preferred; the default one stands in when none is set.
const Lyx::Construction::UnitFactory& ViewFactory() {
  const Lyx::Construction::UnitFactory* factory = Runtime::ServiceHolder::GetUnitFactory();
  return factory != nullptr ? *factory : Lyx::GetDefaultUnitFactory();
}

// Missing and ill-typed fields read as their empty values.
class ReturningHandler final : public Lyx::ErrorHandler {
 public:
  void PropertyNotFound(const Lyx::StaticName&) override {}
  void PropertyTypeMismatch(const Lyx::StaticName&, uint32_t, uint32_t) override {}
  void PropertyProcessingError(const Lyx::StaticName&, const Common::Error&) override {}
};

// Views keep using the handler by address, so it is a static object. It has no state, which lets
// all views share it.
ReturningHandler& GetReturningHandler() {
  static ReturningHandler handler;
  return handler;
}

// What the archive manager's post operations throw besides a Common::Error.
class PostOperationsDescription final : public Async::Detail::OperationExceptionDescription {
 protected:
  Common::String OperationName() const override { return u"The archive manager's post operations"; }
};

// The scheme as written: the URI value folds it to lower case.
bool HasScheme(const Common::String& text, const Uri& uri, const char16_t* scheme) {
  // Both tests are needed: for text starting with "OMVX" the folded scheme equals "omvx", but the
  // comparison with the raw text fails, so the answer is false.
  const Common::String wanted(scheme);
  return uri.GetScheme() == wanted && text.compare(0, wanted.size(), wanted) == 0;
}

}  // namespace

const Common::Guid& ArchiveValidationCommandId() {
  static const Common::Guid id = ParseId("E0D08CFE-0C57-11E0-9424-0D4CE0D72085");
  return id;
}

// Wraps the same data in a view with the lenient handler, so a result without a stream path gives
// an empty string instead of an error. A result without a branch is answered before its data is
// touched.
Common::String StreamPathOf(const NRV::BackupOperationResult& result) {
  if (!result.HasBranch()) return Common::String();
  const NRV::BackupOperationResult view(Lyx::PlainObjectData(result.GetData(), &GetReturningHandler()));
  return view.GetStreamPath();
}

// Takes the last path component of the stream. For an online stream the query is itself a URI, and
// the path inside that one counts.
Common::String ArchiveFileNameFromStreamPath(const Common::String& stream_path) {
  const Uri uri(stream_path);
  const Common::String path =
      HasScheme(stream_path, uri, kOnlineStreamScheme) ? Uri(uri.GetQuery()).GetPath() : uri.GetPath();
  // Either kind of slash ends a directory. In "/backups/a.tib" the last one is at index 8, so the
  // name starts at 9: "a.tib". A path without a slash gives an empty name, and so does one that
  // ends in a slash.
  const size_t separator = path.find_last_of(u"/\\");
  if (separator == Common::String::npos) return Common::String();
  return path.substr(separator + 1);
}

// The parser follows the kind of location, not the look of the file name, because online and
// folder archives use different name parsers.
Common::String ArchiveNameFromFileName(const Common::String& location_uri, const Common::String& file_name) {
  const bool online =
      LocationManagement::AnalyzeScheme(location_uri) == LocationManagement::LocationKind::ONLINE_LOCATION;
  const std::unique_ptr<::Backup::Impl::NameParser> parser =
      online ? ::Backup::Impl::CreateOnlineNameParser() : ::Backup::Impl::CreateFolderNameParser();
  return parser->Parse(file_name).Name;
}

Common::Error BackupWorkflowCommand::ProcessArchiveValidation() {
  Logging::Section section(Common::kLogInformation, COMMON_LINE_TAG());
  section.Enter();
  const std::list<Dto::Stage>& stages = plan_.Route.Stages;
  // An empty route is a success with nothing done; front() and back() below rely on this return.
  if (stages.empty()) {
    COMMON_LOG(Common::kLogInformation, "[BackupWorkflowCommand] No stage to validate");
    return Common::Error();
  }
  const Dto::Stage& first = stages.front();
  // The conditions run from left to right, so the check that needs the services is made only when
  // the route has the shape of a seeding plan.
  const bool seeding = HasOnlineStageBeforeLast(stages) && IsLastStageAfterOnlineStage(stages, 1) &&
                       !IsStageInitialSeedingVerified(*services_, first);
  if (!seeding) return RunFirstStageValidation(first);

  const Dto::Stage& last = stages.back();
  Logging::Section seeding_section(Common::kLogInformation, COMMON_LINE_TAG());
  // A location's password stays out of the log.
  seeding_section.Enter("[BackupWorkflowCommand] Run last stage initial seeding validation %s",
                        UriUtils::WithoutPasswordUtf8(last.LocationUri).c_str());
  // The same file name serves twice: parsed into the archive name for validation, and unparsed in
  // the report to the archive manager.
  const Common::String file_name = ArchiveFileNameFromStreamPath(StreamPathOf(backup_result_));

  NRV::PrepareValidationArgument argument(ViewFactory());
  argument.SetPlanID(plan_.ID);
  argument.SetArchiveName(ArchiveNameFromFileName(last.LocationUri, file_name));
  argument.SetLocationUri(last.LocationUri);
  argument.SetLocationCredentials(last.LocationCredentials);
  argument.SetArchiveCredentialsId(plan_.Options.BackupOptions.ArchiveProtection.PasswordUrl);
  // The seeding copy is checked with all its slices, whatever validation scope the stage options
  // give.
  argument.SetValidateLastSliceOnly(false);
  argument.SetOwnerID(plan_.OwnerID);
  {
    std::unique_ptr<Lyx::Construction::Unit> result;
    const Common::Error validated =
        ExecuteCommand(ArchiveValidationCommandId(), argument, WorkflowStepsType::ArchiveValidation, result, nullptr);
    // Must return here: the archive manager may be told of a validated archive only after the
    // validation succeeded.
    if (validated.IsFailure()) return validated;
  }

  try {
    // The lookup is inside the try block, so an exception from it is also turned into a returned
    // error.
    ArchiveManagement::PostOperations& post =
        *services_->GetService<ArchiveManagement::PostOperations>(kArchiveManagerServiceId);
    // The report names the first stage's location and credentials, although the copy just
    // validated lies at the last stage.
    const Common::Credentials credentials{first.LocationCredentials.UserName, first.LocationCredentials.Password};
    (void)post.FinishValidatedArchive(first.LocationUri, file_name, credentials);
  } catch (const Common::Error& error) {
    // A Common::Error keeps its own code and text; the handlers below have to describe exceptions
    // that carry none.
    return error;
  } catch (const std::exception& failure) {
    return PostOperationsDescription().DescribeStdException(failure);
  } catch (...) {
    return PostOperationsDescription().DescribeUnknownException();
  }
  return Common::Error();
}

// Here the archive name comes straight from the stage, so the backup result is not needed.
Common::Error BackupWorkflowCommand::RunFirstStageValidation(const Dto::Stage& stage) {
  Logging::Section section(Common::kLogInformation, COMMON_LINE_TAG());
  section.Enter("[BackupWorkflowCommand] Run first stage validation %s",
                UriUtils::WithoutPasswordUtf8(stage.LocationUri).c_str());
  NRV::PrepareValidationArgument argument(ViewFactory());
  argument.SetPlanID(plan_.ID);
  argument.SetArchiveName(stage.ArchiveName);
  argument.SetLocationUri(stage.LocationUri);
  argument.SetLocationCredentials(stage.LocationCredentials);
  argument.SetArchiveCredentialsId(plan_.Options.BackupOptions.ArchiveProtection.PasswordUrl);
  // Missing options and scope 1 both mean the last slice only; with scope 2, for example, the
  // value is false. IsNull is tested first, so Value is read only when it is set.
  argument.SetValidateLastSliceOnly(stage.ValidationOptions.IsNull || stage.ValidationOptions.Value.ValidationScope == 1);
  argument.SetOwnerID(plan_.OwnerID);
  std::unique_ptr<Lyx::Construction::Unit> result;
  return ExecuteCommand(ArchiveValidationCommandId(), argument, WorkflowStepsType::ArchiveValidation, result, nullptr);
}

}  // namespace Vesk::Backup
