// The argument and result of a shell command.
#include "enterprise/managers/vesk/workflow/shell_command_data.h"

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/serialize/unit_constants.h"

namespace Shell {
namespace {

using Lyx::DataField;
using Lyx::MakeDataField;

const Serialization::UnitConstants kUnitConstants;

const Common::String kParametersTag = Lyx::MakeTypeName("Shell::CommandParameters");
const Lyx::StaticName kCommandName("Command");
const Lyx::StaticName kArgumentsName("Arguments");
const Lyx::StaticName kWorkingDirectoryName("WorkingDirectory");
constinit const DataField<Common::String> kCommand = MakeDataField<Common::String>(kCommandName);
constinit const DataField<Common::String> kArguments = MakeDataField<Common::String>(kArgumentsName);
constinit const DataField<Common::String> kWorkingDirectory = MakeDataField<Common::String>(kWorkingDirectoryName);
const Lyx::FieldDescription kParametersFields[] = {kCommand, kArguments, kWorkingDirectory};
const Lyx::RecordDescription kParametersDescription = Lyx::DescribeRecord(kParametersTag, kParametersFields);
constinit Lyx::Util::StaticInstance kParametersDefault(&Lyx::CreateRecordDefault<CommandParameters>);

const Common::String kResultTag = Lyx::MakeTypeName("Shell::CommandResult");
const Lyx::StaticName kResultCodeName("ResultCode");
const Lyx::FieldDescription kResultFields[] = {{&kResultCodeName, Lyx::FieldDefault::kDWord}};
const Lyx::RecordDescription kResultDescription = Lyx::DescribeRecord(kResultTag, kResultFields);
constinit Lyx::Util::StaticInstance kResultDefault(&Lyx::CreateRecordDefault<CommandResult>);

const bool kRegistered = [] {
  Lyx::RegisterType(kParametersTag, &CommandParameters::BuildSchema);
  Lyx::RegisterType(kResultTag, &CommandResult::BuildSchema);
  return true;
}();

}  // namespace

LYX_DECLARED_RECORD_STATICS(CommandParameters, kParametersDescription, kParametersDefault)
void CommandParameters::SetCommand(const Common::String& value) { Lyx::SetField(*this, kCommand, value); }
void CommandParameters::SetArguments(const Common::String& value) { Lyx::SetField(*this, kArguments, value); }
void CommandParameters::SetWorkingDirectory(const Common::String& value) {
  Lyx::SetField(*this, kWorkingDirectory, value);
}

LYX_DECLARED_RECORD_STATICS(CommandResult, kResultDescription, kResultDefault)

}  // namespace Shell
