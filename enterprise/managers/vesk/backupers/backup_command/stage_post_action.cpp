// The post action of a plan's stage and the slicing configuration.
#include "enterprise/managers/vesk/backupers/backup_command/stage_post_action.h"

#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/serialize/unit_constants.h"

namespace Vesk::Dto {
namespace {

const Serialization::UnitConstants kUnitConstants;

const Common::String kActionTag = Lyx::MakeTypeName("Vesk::Dto::Action");
const Lyx::RecordDescription kActionDescription = Lyx::DescribeRecord(kActionTag);
constinit Lyx::Util::StaticInstance kActionDefault(&Lyx::CreateRecordDefault<Action>);

const Common::String kSlicingConfigurationTag = Lyx::MakeTypeName("Vesk::Dto::SlicingConfiguration");
const Lyx::RecordDescription kSlicingConfigurationDescription = Lyx::DescribeRecord(kSlicingConfigurationTag);
constinit Lyx::Util::StaticInstance kSlicingConfigurationDefault(&Lyx::CreateRecordDefault<SlicingConfiguration>);

const bool kRegistered = [] {
  Lyx::RegisterType(kActionTag, &Action::BuildSchema);
  Lyx::RegisterType(kSlicingConfigurationTag, &SlicingConfiguration::BuildSchema);
  return true;
}();

}  // namespace

LYX_DECLARED_RECORD_STATICS(Action, kActionDescription, kActionDefault)
const Common::String& Action::TypeName() { return kActionTag; }

LYX_DECLARED_RECORD_STATICS(SlicingConfiguration, kSlicingConfigurationDescription, kSlicingConfigurationDefault)
const Common::String& SlicingConfiguration::TypeName() { return kSlicingConfigurationTag; }

}  // namespace Vesk::Dto
