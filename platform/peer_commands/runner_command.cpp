#include "platform/peer_commands/runner_command.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/common/error_location.h"
#include "core/common/log.h"
#include "enterprise/common/lyx/kind_checks.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_value_getter.h"
#include "enterprise/common/strings/utf8.h"
#include "enterprise/common/vum/command/command.h"
#include "platform/peer_commands/command_line.h"
#include "platform/peer_commands/program_run.h"

namespace PlatformStandin {
namespace {

Common::Guid Parse(const char* text) {
  Common::Guid id;
  id.Parse(text);
  return id;
}

class RunnerCommand final : public Vum::CommandBase {
 public:
  RunnerCommand(const Common::Guid& id, std::string program, std::string arguments, std::string directory,
                std::string output_path)
      : id_(id),
        program_(std::move(program)),
        arguments_(std::move(arguments)),
        directory_(std::move(directory)),
        output_path_(std::move(output_path)) {}

  Common::String GetDescription() const override { return u"Runs a program before or after a backup."; }
  Common::Guid GetID() const override { return id_; }
  Common::String GetName() const override { return u"Command runner"; }

  Common::Error SafeExecute(Vum::ActivityContext& context) override {
    std::optional<std::vector<std::string>> words = SplitArguments(arguments_);
    if (!words) {
      return Common::Error(kProgramCommandLineCode, u"The arguments hold an open quote or a NUL character.",
                           COMMON_ERROR_LOCATION());
    }
    COMMON_LOG(Common::kLogInformation, "Running the program %s", program_.c_str());
    const ProgramOutcome outcome =
        RunProgram(ProgramRun{program_, std::move(*words), directory_, output_path_}, stop_);
    if (outcome.stopped) return MakeCancelledResult(id_, context);
    if (outcome.error.IsFailure()) {
      COMMON_LOG(Common::kLogFailure, "The program %s failed: %s", program_.c_str(),
                 Common::Error::GetDescriptionUtf8(outcome.error).c_str());
    }
    return outcome.error;
  }

  // On the cancelling thread.
  void OnCancel() override { stop_.Raise(); }

 private:
  const Common::Guid id_;
  const std::string program_;
  const std::string arguments_;
  const std::string directory_;
  const std::string output_path_;
  StopSignal stop_;
};

}  // namespace

Common::Guid PreCommandRunnerId() { return Parse(kPreCommandRunnerId); }
Common::Guid PostCommandRunnerId() { return Parse(kPostCommandRunnerId); }

RunnerFactory::RunnerFactory(const Common::Guid& id, std::shared_ptr<RunnerOutput> output)
    : BaseCommandFactory({id, "default_queue", 0, u"Business"}), output_(std::move(output)) {}

std::unique_ptr<Vum::Command> RunnerFactory::CreateCommandFromArgument(const Lyx::View::Unit& argument) {
  return std::make_unique<RunnerCommand>(GetID(), ConvertToUtf8(ReadArgumentText(argument, "Command")),
                                         ConvertToUtf8(ReadArgumentText(argument, "Arguments")),
                                         ConvertToUtf8(ReadArgumentText(argument, "WorkingDirectory")),
                                         output_ ? output_->Path() : std::string());
}

Common::String ReadArgumentText(const Lyx::View::Unit& unit, const Lyx::StaticName& name) {
  static const Common::String kEmpty;
  if (!Lyx::Util::IsComposite(unit)) return kEmpty;
  const Lyx::View::Property* property = Lyx::Util::FindProperty(unit, name);
  if (property == nullptr) return kEmpty;
  return *Lyx::Util::GetValueOr<Common::String>(property->GetValue(), &kEmpty);
}

}  // namespace PlatformStandin
