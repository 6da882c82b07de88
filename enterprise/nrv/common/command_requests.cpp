// The arguments and answers of the archive validation, re-index and media ejection commands.
#include "enterprise/nrv/common/command_requests.h"

#include "enterprise/common/lyx/data_field.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/type_registry.h"
#include "enterprise/generated/archive_common.h"
#include "enterprise/generated/credentials_common.h"
#include "enterprise/generated/protection_configuration_common.h"
#include "enterprise/serialize/unit_constants.h"

namespace NRV {
namespace {

using AccessManagement::Logon;
using Lyx::DataField;
using Lyx::MakeDataField;
using Texts = std::vector<Common::String>;

const Serialization::UnitConstants kUnitConstants;

const Common::String kProxyResponseTag = Lyx::MakeTypeName("NRV::PrepareValidationProxyResponse");
const Lyx::RecordDescription kProxyResponseDescription = Lyx::DescribeRecord(kProxyResponseTag);
constinit Lyx::Util::StaticInstance kProxyResponseDefault(&Lyx::CreateRecordDefault<PrepareValidationProxyResponse>);

const Common::String kArgumentTag = Lyx::MakeTypeName("NRV::PrepareValidationArgument");
const Lyx::StaticName kPlanIDName("PlanID");
const Lyx::StaticName kArchiveNameName("ArchiveName");
const Lyx::StaticName kArchivePasswordName("ArchivePassword");
const Lyx::StaticName kObscuredName("Obscured");
const Lyx::StaticName kOwnerIDName("OwnerID");
const Lyx::StaticName kLocationUriName("LocationUri");
const Lyx::StaticName kLocationCredentialsName("LocationCredentials");
const Lyx::StaticName kValidateLastSliceOnlyName("ValidateLastSliceOnly");
const Lyx::StaticName kSpeedLimitName("SpeedLimit");
const Lyx::StaticName kArchiveCredentialsIdName("ArchiveCredentialsId");
const Lyx::StaticName kForceAutoRepairName("ForceAutoRepair");
const Lyx::FieldTrait kObscuredTraits[] = {{&kObscuredName}};
constinit const DataField<Common::Guid> kPlanID = MakeDataField<Common::Guid>(kPlanIDName);
constinit const DataField<Common::String> kArchiveName = MakeDataField<Common::String>(kArchiveNameName);
constinit const DataField<Common::String> kObscuredPassword =
    MakeDataField<Common::String>(kArchivePasswordName, kObscuredTraits);
constinit const DataField<Common::Guid> kOwnerID = MakeDataField<Common::Guid>(kOwnerIDName);
constinit const DataField<Common::String> kLocationUri = MakeDataField<Common::String>(kLocationUriName);
constinit const DataField<Logon> kLocationCredentials = MakeDataField<Logon>(kLocationCredentialsName);
constinit const DataField<bool> kValidateLastSliceOnly = MakeDataField<bool>(kValidateLastSliceOnlyName);
constinit const DataField<ConfigurationManagement::SpeedConfiguration> kSpeedLimit =
    MakeDataField<ConfigurationManagement::SpeedConfiguration>(kSpeedLimitName);
constinit const DataField<Logon> kArchiveCredentialsId = MakeDataField<Logon>(kArchiveCredentialsIdName);
constinit const DataField<bool> kForceAutoRepair = MakeDataField<bool>(kForceAutoRepairName);
const Lyx::FieldDescription kArgumentFields[] = {kPlanID,
                                                 kArchiveName,
                                                 kObscuredPassword,
                                                 kOwnerID,
                                                 kLocationUri,
                                                 kLocationCredentials,
                                                 kValidateLastSliceOnly,
                                                 kSpeedLimit,
                                                 kArchiveCredentialsId,
                                                 kForceAutoRepair};
const Lyx::RecordDescription kArgumentDescription = Lyx::DescribeRecord(kArgumentTag, kArgumentFields);
constinit Lyx::Util::StaticInstance kArgumentDefault(&Lyx::CreateRecordDefault<PrepareValidationArgument>);

const Common::String kReindexRequestTag = Lyx::MakeTypeName("NRV::ReindexArchiveCommand::Request");
const Lyx::StaticName kReindexPasswordName("ArchivePassword");
const Lyx::StaticName kReindexCredentialsName("LocationCredentials");
constinit const DataField<Common::String> kReindexPassword = MakeDataField<Common::String>(kReindexPasswordName);
constinit const DataField<Logon> kReindexCredentials = MakeDataField<Logon>(kReindexCredentialsName);
const Lyx::FieldDescription kReindexRequestFields[] = {kReindexPassword, kReindexCredentials};
const Lyx::RecordDescription kReindexRequestDescription =
    Lyx::DescribeRecord(kReindexRequestTag, kReindexRequestFields);
constinit Lyx::Util::StaticInstance kReindexRequestDefault(&Lyx::CreateRecordDefault<ReindexArchiveCommand::Request>);

const Common::String kUriRequestTag = Lyx::MakeTypeName("NRV::ReindexArchiveCommand::UriSpecifiedRequest");
const Lyx::StaticName kArchiveUriName("ArchiveUri");
constinit const DataField<Common::String> kArchiveUri = MakeDataField<Common::String>(kArchiveUriName);
const Lyx::FieldDescription kUriRequestFields[] = {kArchiveUri};
const Lyx::RecordDescription kUriRequestDescription = Lyx::DescribeRecord(kUriRequestTag, kUriRequestFields);
constinit Lyx::Util::StaticInstance kUriRequestDefault(
    &Lyx::CreateRecordDefault<ReindexArchiveCommand::UriSpecifiedRequest>);

const Common::String kNameRequestTag = Lyx::MakeTypeName("NRV::ReindexArchiveCommand::NameSpecifiedRequest");
const Lyx::StaticName kNameLocationUriName("LocationUri");
const Lyx::StaticName kNameArchiveNameName("ArchiveName");
constinit const DataField<Common::String> kNameLocationUri = MakeDataField<Common::String>(kNameLocationUriName);
constinit const DataField<Common::String> kNameArchiveName = MakeDataField<Common::String>(kNameArchiveNameName);
const Lyx::FieldDescription kNameRequestFields[] = {kNameLocationUri, kNameArchiveName};
const Lyx::RecordDescription kNameRequestDescription = Lyx::DescribeRecord(kNameRequestTag, kNameRequestFields);
constinit Lyx::Util::StaticInstance kNameRequestDefault(
    &Lyx::CreateRecordDefault<ReindexArchiveCommand::NameSpecifiedRequest>);

const Common::String kReindexResponseTag = Lyx::MakeTypeName("NRV::ReindexArchiveCommand::Response");
const Lyx::StaticName kArchiveFieldName("Archive");
constinit const DataField<ArchiveManagement::ArchiveInfo> kArchive =
    MakeDataField<ArchiveManagement::ArchiveInfo>(kArchiveFieldName);
const Lyx::FieldDescription kReindexResponseFields[] = {kArchive};
const Lyx::RecordDescription kReindexResponseDescription =
    Lyx::DescribeRecord(kReindexResponseTag, kReindexResponseFields);
constinit Lyx::Util::StaticInstance kReindexResponseDefault(&Lyx::CreateRecordDefault<ReindexArchiveCommand::Response>);

const Common::String kEjectRequestTag = Lyx::MakeTypeName("NRV::EjectMediaForSlices::Request");
const Lyx::StaticName kSlicesUriName("SlicesUri");
const Lyx::StaticName kCredentialsName("Credentials");
constinit const DataField<Texts> kSlicesUri = MakeDataField<Texts>(kSlicesUriName);
constinit const DataField<Logon> kCredentials = MakeDataField<Logon>(kCredentialsName);
const Lyx::FieldDescription kEjectRequestFields[] = {kSlicesUri, kCredentials};
const Lyx::RecordDescription kEjectRequestDescription = Lyx::DescribeRecord(kEjectRequestTag, kEjectRequestFields);
constinit Lyx::Util::StaticInstance kEjectRequestDefault(&Lyx::CreateRecordDefault<EjectMediaForSlices::Request>);

const bool kRegistered = [] {
  Lyx::RegisterType(kProxyResponseTag, &PrepareValidationProxyResponse::BuildSchema);
  Lyx::RegisterType(kArgumentTag, &PrepareValidationArgument::BuildSchema);
  Lyx::RegisterType(kReindexRequestTag, &ReindexArchiveCommand::Request::BuildSchema);
  Lyx::RegisterType(kUriRequestTag, &ReindexArchiveCommand::UriSpecifiedRequest::BuildSchema);
  Lyx::RegisterType(kNameRequestTag, &ReindexArchiveCommand::NameSpecifiedRequest::BuildSchema);
  Lyx::RegisterType(kReindexResponseTag, &ReindexArchiveCommand::Response::BuildSchema);
  Lyx::RegisterType(kEjectRequestTag, &EjectMediaForSlices::Request::BuildSchema);
  return true;
}();

}  // namespace

LYX_DECLARED_RECORD_STATICS(PrepareValidationProxyResponse, kProxyResponseDescription, kProxyResponseDefault)

LYX_DECLARED_RECORD_STATICS(PrepareValidationArgument, kArgumentDescription, kArgumentDefault)
void PrepareValidationArgument::SetPlanID(const Common::Guid& value) { Lyx::SetField(*this, kPlanID, value); }
void PrepareValidationArgument::SetArchiveName(const Common::String& value) {
  Lyx::SetField(*this, kArchiveName, value);
}
void PrepareValidationArgument::SetOwnerID(const Common::Guid& value) { Lyx::SetField(*this, kOwnerID, value); }
void PrepareValidationArgument::SetLocationUri(const Common::String& value) {
  Lyx::SetField(*this, kLocationUri, value);
}
void PrepareValidationArgument::SetLocationCredentials(const Logon& value) {
  Lyx::SetField(*this, kLocationCredentials, value);
}
void PrepareValidationArgument::SetValidateLastSliceOnly(const bool& value) {
  Lyx::SetField(*this, kValidateLastSliceOnly, value);
}
void PrepareValidationArgument::SetArchiveCredentialsId(const Logon& value) {
  Lyx::SetField(*this, kArchiveCredentialsId, value);
}

namespace ReindexArchiveCommand {

LYX_DECLARED_RECORD_STATICS(Request, kReindexRequestDescription, kReindexRequestDefault)
void Request::SetArchivePassword(const Common::String& value) { Lyx::SetField(*this, kReindexPassword, value); }
void Request::SetLocationCredentials(const Logon& value) { Lyx::SetField(*this, kReindexCredentials, value); }

LYX_DECLARED_RECORD_STATICS(UriSpecifiedRequest, kUriRequestDescription, kUriRequestDefault)
void UriSpecifiedRequest::SetArchiveUri(const Common::String& value) { Lyx::SetField(*this, kArchiveUri, value); }

LYX_DECLARED_RECORD_STATICS(NameSpecifiedRequest, kNameRequestDescription, kNameRequestDefault)
LYX_DECLARED_RECORD_STATICS(Response, kReindexResponseDescription, kReindexResponseDefault)

}  // namespace ReindexArchiveCommand

namespace EjectMediaForSlices {

LYX_DECLARED_RECORD_STATICS(Request, kEjectRequestDescription, kEjectRequestDefault)
void Request::SetSlicesUri(const Texts& value) { Lyx::SetField(*this, kSlicesUri, value); }
void Request::SetCredentials(const Logon& value) { Lyx::SetField(*this, kCredentials, value); }

}  // namespace EjectMediaForSlices

}  // namespace NRV
