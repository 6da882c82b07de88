// The activation of one-click recovery by the start-up recovery manager.
#include "enterprise/hrl/zelm/zelm_activation.h"

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/serialize/unit_constants.h"

namespace HRL::ZELM {
namespace {

using Lyx::DataField;
using Lyx::MakeDataField;

const Serialization::UnitConstants kUnitConstants;

const Common::String kRequestTag = Lyx::MakeTypeName("HRL::ZELM::ZelmActivationRequest");
const Lyx::StaticName kIsOcrName("IsOcr");
const Lyx::StaticName kConfigName("Config");
constinit const DataField<bool> kIsOcr = MakeDataField<bool>(kIsOcrName);
constinit const DataField<ZelmManagement::OneClickRecoveryConfig> kConfig =
    MakeDataField<ZelmManagement::OneClickRecoveryConfig>(kConfigName);
const Lyx::FieldDescription kRequestFields[] = {kIsOcr, kConfig};
const Lyx::RecordDescription kRequestDescription = Lyx::DescribeRecord(kRequestTag, kRequestFields);
constinit Lyx::Util::StaticInstance kRequestDefault(&Lyx::CreateRecordDefault<ZelmActivationRequest>);

const Common::String kResponseTag = Lyx::MakeTypeName("HRL::ZELM::ZelmActivationResponse");
const Lyx::RecordDescription kResponseDescription = Lyx::DescribeRecord(kResponseTag);
constinit Lyx::Util::StaticInstance kResponseDefault(&Lyx::CreateRecordDefault<ZelmActivationResponse>);

const bool kRegistered = [] {
  Lyx::RegisterType(kRequestTag, &ZelmActivationRequest::BuildSchema);
  Lyx::RegisterType(kResponseTag, &ZelmActivationResponse::BuildSchema);
  return true;
}();

}  // namespace

LYX_DECLARED_RECORD_STATICS(ZelmActivationRequest, kRequestDescription, kRequestDefault)
void ZelmActivationRequest::SetIsOcr(const bool& value) { Lyx::SetField(*this, kIsOcr, value); }
void ZelmActivationRequest::SetConfig(const ZelmManagement::OneClickRecoveryConfig& value) {
  Lyx::SetField(*this, kConfig, value);
}

LYX_DECLARED_RECORD_STATICS(ZelmActivationResponse, kResponseDescription, kResponseDefault)

}  // namespace HRL::ZELM
